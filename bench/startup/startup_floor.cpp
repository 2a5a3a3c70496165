// A floor of the start-up benchmark: the least a Qt program does to show a
// frameless window of the main window's size, optionally with one web view
// (built with STARTUP_FLOOR_WEB) as the navigation page has. Runs until it
// is ended.
#include <QApplication>
#include <QWidget>
#ifdef STARTUP_FLOOR_WEB
#include <QWebEngineView>
#endif

int main(int argc, char *argv[])
{
#ifdef STARTUP_FLOOR_WEB
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.resize(920, 683);
#ifdef STARTUP_FLOOR_WEB
    auto *view = new QWebEngineView(&window);
    view->setGeometry(1, 96, 918, 583);
    view->setHtml(QStringLiteral("<html><body>floor</body></html>"));
#endif
    window.show();
    return app.exec();
}
