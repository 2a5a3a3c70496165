#include "shopping/ui/CartwynApp.h"

#include "platform/SingleInstance.h"
#include "shopping/logic/MemoStore.h"
#include "shopping/ui/CartwynDlg.h"
#include "shopping/ui/ShopProfile.h"
#include "shopping/ui/ShopWebPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCartwynStartup)

namespace cartwyn {

int CCartwynApp::InitInstance()
{
    SingleInstanceGuard guard(QStringLiteral("kestrovashopingapplication"));
    if (!guard.TryAcquire())
        return 0;

    m_notesFolder = cartwyn::NotesFolder();
    // Made before the pages and ended after them: the engine writes the
    // cookies to disk when the last page of the profile is gone.
    CShopProfile profile(CShopProfile::DefaultStorageFolder());

    // The window comes first; the web pages start loading right after its
    // first paint.
    CShopWebPage::SetDeferredStart(true);
    QElapsedTimer clock;
    clock.start();
    CCartwynDlg dlg(m_notesFolder);
    qCInfo(lcCartwynStartup, "window and pages made in %lld ms", clock.elapsed());
    QObject::connect(&dlg, &CDlgBase::DialogEnded, qApp, &QCoreApplication::quit);
    dlg.show();
    return QApplication::exec();
}

} // namespace cartwyn
