/*
 * A dialog for a new project, opening with the first kind chosen. `OnSave` refuses an empty name,
 * then asks `ValidateNewProject` about the same-name count. Only then does it insert the row and
 * close.
 */
#include "DlgProjectNew.h"

#include "BookkeepingUi.h"
#include "CppSQLite3.h"
#include "DatabasePath.h"
#include "DbErrorBox.h"
#include "KestrovaIds.h"

#include <QComboBox>

CDlgProjectNew::CDlgProjectNew(QWidget *parent)
    : CProjectDialog(parent, kid::IDD_DLG_PROJECT_NEW, QStringLiteral("新增项目"))
{
    KindBox()->setCurrentIndex(0);
}

void CDlgProjectNew::OnSave()
{
    const ProjectItem item = Item();
    if (item.name.isEmpty()) {
        ShowDbError(this, QString::fromUtf16(kNameEmpty));
        return;
    }
    const std::optional<int> sameName = SameNameCount(item.name);
    // With no count, the save stops here and shows no notice of its own.
    if (!sameName)
        return;
    const QString notice = ValidateNewProject(item.name, *sameName);
    if (!notice.isEmpty()) {
        ShowDbError(this, notice);
        return;
    }
    try {
        InsertProject(DatabasePath(), item);
    } catch (const CppSQLite3Exception &e) {
        // Nothing was written; the item stays on screen to be saved again.
        ShowDbError(this, e);
        return;
    }
    CloseSaved();
}
