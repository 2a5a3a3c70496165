/*
 * Starts the program unless another copy holds the single-instance guard, in which case it returns
 * 0; otherwise it shows the dialog and runs the event loop until the dialog ends.
 */
#include "TestApp.h"

#include "MemoStore.h"
#include "SingleInstance.h"
#include "TestDlg.h"

#include <QApplication>

namespace cartwyn {

int CTestApp::InitInstance()
{
    SingleInstanceGuard guard(QStringLiteral("kestrovashopingapplication"));
    if (!guard.TryAcquire())
        return 0;

    m_notesFolder = cartwyn::NotesFolder();

    CTestDlg dlg(m_notesFolder);
    QObject::connect(&dlg, &CDlgBase::DialogEnded, qApp, &QCoreApplication::quit);
    dlg.show();
    return QApplication::exec();
}

} // namespace cartwyn
