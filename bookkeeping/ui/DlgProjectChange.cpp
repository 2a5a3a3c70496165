/*
 * Edits an existing income/expense item in a modal dialog. Load fills the form from the row named
 * by m_previous. exec() opens the dialog only after that read succeeds. OnSave checks the new name
 * against the old one and updates the row keyed by the old name. m_loaded makes sure the read
 * happens once, whether the caller runs Load first or exec() does it.
 */
#include "bookkeeping/ui/DlgProjectChange.h"

#include "bookkeeping/ui/BookkeepingUi.h"
#include "data/logic/CppSQLite3.h"
#include "data/ui/DbErrorBox.h"
#include "data/ui/Notice.h"
#include "resources/KestrovaIds.h"

#include <QComboBox>
#include <QLineEdit>

CDlgProjectChange::CDlgProjectChange(const Database &database, QWidget *parent)
    : CProjectDialog(database, parent, kid::IDD_DLG_PROJECT_CHANGE, QStringLiteral("修改项目"))
{
}

bool CDlgProjectChange::Load()
{
    // Set before the read, so exec() never reads a second time, even after a failed read. m_ready
    // stays false until the form is filled.
    m_loaded = true;
    m_ready = false;
    // Notices go over the parent when there is one, because the dialog itself is not on screen
    // yet.
    QWidget *owner = parentWidget() ? parentWidget() : this;
    NameEdit()->setText(m_previous);
    ProjectItem item;
    try {
        if (!ReadProject(m_database, m_previous, item)) {
            ShowNotice(owner, QString::fromUtf16(kItemMissing));
            return false;
        }
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(owner, e);
        return false;
    }
    // An account type that is not among the box's entries leaves the box on its current choice.
    const int kind = KindBox()->findText(item.accountType);
    if (kind >= 0)
        KindBox()->setCurrentIndex(kind);
    NoteEdit()->setText(item.shuoMing);
    m_ready = true;
    return true;
}

int CDlgProjectChange::exec()
{
    if (!m_loaded)
        Load();
    if (!m_ready)
        return QDialog::Rejected;
    return CProjectDialog::exec();
}

void CDlgProjectChange::OnSave()
{
    const ProjectItem item = Item();
    if (item.name.isEmpty()) {
        ShowDbError(this, QString::fromUtf16(kNameEmpty));
        return;
    }
    const std::optional<int> sameName = SameNameCount(item.name);
    // With no count, the save stops and the form stays as typed.
    if (!sameName)
        return;
    const QString notice = ValidateChangedProject(item.name, m_previous, *sameName);
    if (!notice.isEmpty()) {
        ShowDbError(this, notice);
        return;
    }
    int changed = 0;
    try {
        // The update is keyed by the previous name, so a renamed item still finds its row. The
        // result is the number of rows changed.
        changed = UpdateProject(m_database, m_previous, item);
    } catch (const CppSQLite3Exception &e) {
        // The item is as it was; the input stays for another try.
        ShowDbError(this, e);
        return;
    }
    if (changed == 0) {
        // Deleted since the dialog opened: nothing was saved.
        ShowNotice(this, QString::fromUtf16(kItemMissing));
        reject();
        return;
    }
    CloseSaved();
}
