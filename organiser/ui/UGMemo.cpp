/*
 * Supplies the notes grid's column layout to the RecordGrid base at construction, and opens the
 * notes change dialog for a record. The dialog's saved state is returned to the caller.
 */
#include "organiser/ui/UGMemo.h"

#include "organiser/ui/DlgMemoChange.h"
#include "resources/KestrovaIds.h"

using namespace Qt::StringLiterals;

GridLayoutSpec CUGMemo::Layout()
{
    using C = GridColumnSpec;
    GridLayoutSpec layout;
    layout.minimumRows = GridDef(RecordKind::Memo).minimumRows;
    // The text columns add up to 40+125+180+387 = 732, the same width as the contacts grid. The
    // last column is headed "ID" and is given width 0.
    layout.columns = {
        C::Text(u"行号"_s, 40),
        C::Text(u"时间"_s, 125, true),
        C::Text(u"标题"_s, 180, true),
        C::Text(u"内容"_s, 387, true),
        C::Button(u"操作"_s, 0, u"删除"_s, kid::IDC_GRID_BUTTON_DELETE),
        C::Button(QString(), 0, u"修改"_s, kid::IDC_GRID_BUTTON_EDIT, true),
        C::Text(u"ID"_s, 0),
    };
    return layout;
}

CUGMemo::CUGMemo(Database &database, QWidget *parent)
    : RecordGrid(database, RecordKind::Memo, Layout(), parent)
{
}

// Modal: the saved state is read only after exec() has returned.
bool CUGMemo::RunEditDialog(const QString &id)
{
    CDlgMemoChange dialog(m_database, id, this);
    dialog.exec();
    return dialog.Saved();
}
