/*
 * Supplies the contacts grid's column layout to the RecordGrid base at construction, and opens the
 * contacts change dialog for a record when the base asks for an edit. RunEditDialog tells the
 * caller whether the dialog saved.
 */
#include "organiser/ui/UGAddressBook.h"

#include "organiser/ui/DlgAddressBookChange.h"
#include "resources/KestrovaIds.h"

using namespace Qt::StringLiterals;

GridLayoutSpec CUGAddressBook::Layout()
{
    using C = GridColumnSpec;
    GridLayoutSpec layout;
    layout.minimumRows = GridDef(RecordKind::AddressBook).minimumRows;
    // The visible text columns add up to 40+100+200+200+192 = 732 pixels. The delete and edit
    // buttons share the "操作" heading, and they and the trailing unheaded column are given width 0.
    layout.columns = {
        C::Text(u"行号"_s, 40),
        C::Text(u"姓名"_s, 100, true),
        C::Text(u"电话"_s, 200, true),
        C::Text(u"地址"_s, 200, true),
        C::Text(u"备注"_s, 192, true),
        C::Button(u"操作"_s, 0, u"删除"_s, kid::IDC_GRID_BUTTON_DELETE),
        C::Button(QString(), 0, u"修改"_s, kid::IDC_GRID_BUTTON_EDIT, true),
        C::Text(QString(), 0),
    };
    return layout;
}

CUGAddressBook::CUGAddressBook(Database &database, QWidget *parent)
    : RecordGrid(database, RecordKind::AddressBook, Layout(), parent)
{
}

// exec() blocks until the dialog closes. The answer comes from Saved(), not from exec()'s return
// code.
bool CUGAddressBook::RunEditDialog(const QString &id)
{
    CDlgAddressBookChange dialog(m_database, id, this);
    dialog.exec();
    return dialog.Saved();
}
