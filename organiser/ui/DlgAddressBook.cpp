/*
 * Builds the contacts page, a RecordPage of kind AddressBook. The grid covers the whole page with
 * four columns, and there is an export button. Adding a contact runs the add-contact dialog
 * modally.
 */
#include "organiser/ui/DlgAddressBook.h"

#include "export/ui/ExportDialog.h"
#include "organiser/ui/DlgAddressBookAdd.h"
#include "organiser/ui/UGAddressBook.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/SkinMetrics.h"

using namespace Qt::StringLiterals;

CDlgAddressBook::CDlgAddressBook(Database &database, QWidget *parent)
    : RecordPage(database, RecordKind::AddressBook, kid::IDD_DLG_ADDRESSBOOK, parent)
{
    setGeometry(skin::kPageRect);
    auto *grid = new CUGAddressBook(m_database, this);
    SetUp(grid, kWholePagePlaces, {u"姓名"_s, u"电话"_s, u"地址"_s, u"备注"_s}, false);
    auto *exportButton = new CGdipButton(this, kid::IDB_PNG_DAOCHU, kid::IDC_ORG_EXPORT);
    exportButton->setGeometry(skin::ButtonRect(701, 1));
    connect(exportButton, &QAbstractButton::clicked, this, &CDlgAddressBook::OnExport);
}

void CDlgAddressBook::OnExport()
{
    // The export runs in the callback handed to WhenLoaded. The callback calls Grid() again when
    // it runs, and takes the export columns from the grid's ColumnCount at that moment.
    Grid()->WhenLoaded([this] {
        ExportGrid(this, Grid()->TextSource(), u"人脉"_s,
                   ContactsExportColumns(Grid()->ColumnCount()));
    });
}

bool CDlgAddressBook::RunAddDialog()
{
    CDlgAddressBookAdd dialog(m_database, this);
    dialog.exec();
    // The page learns only whether a record was saved: the return value of exec() is ignored.
    return dialog.Saved();
}
