#include "platform/DisplayPlatform.h"
#include "shopping/ui/ShopProfile.h"
#include "shopping/ui/TestApp.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <vector>

int main(int argc, char *argv[])
{
    // The web pages share one GL context with the window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Same display as Kestrova: XWayland in a Wayland session.
    PreferX11Display display(argc, argv);
    // The web engine's own texts (error pages, dialogs) in Chinese, unless
    // the user named a language on the command line.
    std::vector<char *> args = cartwyn::WithChineseEngine(argc, argv);
    int count = int(args.size()) - 1;
    QApplication app(count, args.data());
    display.Forget();
    QApplication::setApplicationName(QStringLiteral("Cartwyn"));
    QApplication::setOrganizationName(QStringLiteral("Cartwyn"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.32012.305"));
    // Qt's own dialogs (the download's file chooser) and the engine's texts.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), QStringLiteral("qt"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QTranslator engineTexts;
    if (engineTexts.load(QLocale(), QStringLiteral("qtwebengine"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&engineTexts);
    cartwyn::CTestApp theApp;
    return theApp.InitInstance();
}
