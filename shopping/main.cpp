#include "shopping/ui/TestApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The web pages share one GL context with the window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Cartwyn"));
    QApplication::setOrganizationName(QStringLiteral("Cartwyn"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.32012.305"));
    cartwyn::CTestApp theApp;
    return theApp.InitInstance();
}
