#include "platform/DisplayPlatform.h"
#include "shopping/ui/CartwynApp.h"
#include "shopping/ui/ShopProfile.h"
#include "skin/ui/FocusReturn.h"
#include "skin/ui/QtTranslations.h"
#include "skin/ui/SkinAccessible.h"

#include <QApplication>

#include <vector>

int main(int argc, char *argv[])
{
    // The web pages share one GL context with the window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Same display as Kestrova: XWayland in a Wayland session.
    PreferX11Display display(argc, argv);
    // The web engine's own texts (error pages, dialogs) in Chinese, unless
    // the user named a language on the command line.
    std::vector<char *> args = WithChineseWebEngine(argc, argv);
    int count = int(args.size()) - 1;
    QApplication app(count, args.data());
    display.Forget();
    QApplication::setApplicationName(QStringLiteral("Cartwyn"));
    QApplication::setOrganizationName(QStringLiteral("Cartwyn"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.32012.305"));
    // Qt's own dialogs speak the interface's language; the skinned windows
    // tell screen readers their painted buttons and the fields' labels.
    LoadQtTranslations();
    skin::InstallAccessibility();
    skin::InstallFocusReturn(app);
    cartwyn::CCartwynApp theApp;
    return theApp.InitInstance();
}
