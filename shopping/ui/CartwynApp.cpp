#include "shopping/ui/CartwynApp.h"

#include "platform/SingleInstance.h"
#include "platform/Workspaces.h"
#include "shopping/logic/MemoStore.h"
#include "shopping/ui/CartwynDlg.h"
#include "shopping/ui/ShopProfile.h"
#include "shopping/ui/ShopWebPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCartwynStartup)

namespace cartwyn {

namespace {

// What another start asks of the running copy: its window in front of the
// user, restored when minimised, on the workspace the user sees.
void BringForward(QWidget &window)
{
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    const int current = x11 ? Workspaces::Current() : -1;
    if (current >= 0)
        Workspaces::PlaceWindow(window.winId(), current, window.isVisible());
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.showNormal();
    window.raise();
    window.activateWindow();
}

} // namespace

int CCartwynApp::InitInstance()
{
    SingleInstanceGuard guard(QStringLiteral("kestrovashopingapplication"));
    if (!guard.TryAcquire()) {
        // The running copy shows its window instead (if it answers).
        static_cast<void>(guard.AskHolderToShow());
        return 0;
    }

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
    // Without the listener a second start only ends; nothing else is lost.
    static_cast<void>(guard.ListenForShowRequests([&dlg] { BringForward(dlg); }));
    dlg.show();
    return QApplication::exec();
}

} // namespace cartwyn
