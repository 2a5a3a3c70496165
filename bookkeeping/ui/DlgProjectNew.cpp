/*
 * Adds a new income/expense item. OnSave takes the form's item and rejects an empty name. It then
 * validates the name against how many items already bear it. Only after the insert succeeds does
 * it close the dialog as saved.
 */
#include "bookkeeping/ui/DlgProjectNew.h"

#include "bookkeeping/ui/BookkeepingUi.h"
#include "data/logic/CppSQLite3.h"
#include "data/ui/DbErrorBox.h"
#include "resources/KestrovaIds.h"

#include <QComboBox>

CDlgProjectNew::CDlgProjectNew(const Database &database, QWidget *parent)
    : CProjectDialog(database, parent, kid::IDD_DLG_PROJECT_NEW, QStringLiteral("新增项目"))
{
    // The dialog opens with the first kind chosen rather than with no choice.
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
    if (!sameName)
        return;
    const QString notice = ValidateNewProject(item.name, *sameName);
    if (!notice.isEmpty()) {
        ShowDbError(this, notice);
        return;
    }
    try {
        InsertProject(m_database, item);
    } catch (const CppSQLite3Exception &e) {
        // Nothing was written; the item stays on screen to be saved again.
        ShowDbError(this, e);
        return;
    }
    CloseSaved();
}
