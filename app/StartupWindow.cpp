#include "StartupWindow.h"

#include <QApplication>
#include <QWidget>

int RunMainWindow(QApplication &app)
{
    QWidget window;
    window.setObjectName(QStringLiteral("102"));
    window.setWindowTitle(QStringLiteral("Tallymoor 2.0"));
    window.setMinimumSize(920, 680);
    window.resize(920, 680);
    window.show();
    QObject::connect(&window, &QObject::destroyed, &app, &QApplication::quit);
    QApplication::setQuitOnLastWindowClosed(true);
    return app.exec();
}
