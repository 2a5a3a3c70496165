#include "StartupWindow.h"

#include "KestrovaDlg.h"

#include <QApplication>

int RunMainWindow(QApplication &app)
{
    CKestrovaDlg window;
    QObject::connect(&window, &CDlgBase::DialogEnded, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
