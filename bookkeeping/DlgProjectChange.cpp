/*
 * An edit dialog for one existing project, found by its name before the edit, `m_previous`. The
 * first `exec` runs `Load`, which fills the name and reads the stored project to pick its kind and
 * fill its note. `OnSave` rejects an empty name, or one that `ValidateChangedProject` refuses for
 * its same-name count. It then updates the row stored under the old name and closes the dialog.
 */
#include "DlgProjectChange.h"

#include "CppSQLite3.h"
#include "DatabasePath.h"
#include "DbErrorBox.h"
#include "KestrovaIds.h"

#include <QComboBox>
#include <QLineEdit>

CDlgProjectChange::CDlgProjectChange(QWidget *parent)
    : CProjectDialog(parent, kid::IDD_DLG_PROJECT_CHANGE, QStringLiteral("修改项目"))
{
}

void CDlgProjectChange::Load()
{
    // Set before the read, so a later `exec` never reloads, even after the read has failed.
    m_loaded = true;
    NameEdit()->setText(m_previous);
    ProjectItem item;
    try {
        ReadProject(DatabasePath(), m_previous, item);
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(this, e);
    }
    // `findText` gives -1 when the stored type is not one of the combo's items, or when the read
    // failed and left it empty; the combo then keeps its current choice.
    const int kind = KindBox()->findText(item.accountType);
    if (kind >= 0)
        KindBox()->setCurrentIndex(kind);
    NoteEdit()->setText(item.shuoMing);
}

int CDlgProjectChange::exec()
{
    if (!m_loaded)
        Load();
    return CProjectDialog::exec();
}

void CDlgProjectChange::OnSave()
{
    const ProjectItem item = Item();
    if (item.name.isEmpty()) {
        ShowDbError(this, QString::fromUtf16(kNameEmpty));
        return;
    }
    const QString notice = ValidateChangedProject(item.name, m_previous, SameNameCount(item.name));
    if (!notice.isEmpty()) {
        ShowDbError(this, notice);
        return;
    }
    try {
        UpdateProject(DatabasePath(), m_previous, item);
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(this, e);
    }
    CloseSaved();
}
