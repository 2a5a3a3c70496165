#include "platform/DisplayPlatform.h"
#include "shopping/ui/TestApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The web pages share one GL context with the window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Same display as Kestrova: XWayland in a Wayland session.
    PreferX11Display display(argc, argv);
    QApplication app(argc, argv);
    display.Forget();
    QApplication::setApplicationName(QStringLiteral("Cartwyn"));
    QApplication::setOrganizationName(QStringLiteral("Cartwyn"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.32012.305"));
    cartwyn::CTestApp theApp;
    return theApp.InitInstance();
}
