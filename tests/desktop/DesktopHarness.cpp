// A stand-in main window for the workspace tests: starts like the program
// (one-second wait, single-instance guard), shows a plain window titled
// "KestrovaHarness" and lets DesktopIntegration do the rest.
#include "desktop/ui/DesktopIntegration.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QThread::msleep(1000);
    SingleInstanceGuard guard(QStringLiteral("kestrovadesktopharness"));
    if (!guard.TryAcquire())
        return 0;

    QWidget window;
    window.setWindowTitle(QStringLiteral("KestrovaHarness"));
    window.resize(320, 200);
    // Set up before the window shows, as the main window does.
    auto *desktop = new DesktopIntegration(&window);
    window.show();
    const int rc = QApplication::exec();
    delete desktop;
    return rc;
}
