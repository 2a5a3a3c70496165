/*
 * Builds the notes page, a Memo RecordPage whose grid covers the whole page with time, title and
 * content columns. Adding a note runs the add-note dialog modally and reports whether it saved.
 */
#include "organiser/ui/DlgMemo.h"

#include "organiser/ui/DlgMemoAdd.h"
#include "organiser/ui/UGMemo.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/SkinMetrics.h"

using namespace Qt::StringLiterals;

CDlgMemo::CDlgMemo(Database &database, QWidget *parent)
    : RecordPage(database, RecordKind::Memo, kid::IDD_DLG_MEMO, parent)
{
    setGeometry(skin::kPageRect);
    auto *grid = new CUGMemo(m_database, this);
    SetUp(grid, kWholePagePlaces, {u"时间"_s, u"标题"_s, u"内容"_s}, true);
}

bool CDlgMemo::RunAddDialog()
{
    CDlgMemoAdd dialog(m_database, this);
    dialog.exec();
    return dialog.Saved();
}
