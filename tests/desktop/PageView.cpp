// Shows the workspace page or the odometer page alone at its place size,
// for looking at it (screenshots) and trying it by hand.
#include "desktop/ui/DlgDesktop.h"
#include "desktop/ui/DlgKeyboard.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool keyboard = argc > 1 && qstrcmp(argv[1], "keyboard") == 0;
    QWidget *page = keyboard ? static_cast<QWidget *>(new CDlgKeyboard)
                             : static_cast<QWidget *>(new CDlgDesktop);
    page->setWindowTitle(keyboard ? QStringLiteral("里程表") : QStringLiteral("多桌面"));
    page->resize(916, 550);
    page->move(0, 0);
    page->show();
    const int rc = QApplication::exec();
    delete page;
    return rc;
}
