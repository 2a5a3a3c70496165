// Shows CDlgBase with Cartwyn's values and a placeholder page, so the frame
// can be looked at before the shopping program exists.
#include "skin/ui/DlgBase.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FrameConfig cfg;
    cfg.minSize = {850, 622};
    cfg.back = QColor(0x69, 0xA1, 0xBF);
    cfg.caption = QStringLiteral("Cartwyn");
    cfg.closeImages = {152, 151, 150};
    cfg.minimizeImages = {155, 154, 153};
    cfg.navIcons = {143, 144, 145, 146, 147, 148, 149, 157};
    CDlgBase frame(cfg);
    auto *page = new QLabel(QStringLiteral("placeholder"), &frame);
    page->setGeometry(1, 96, 848, 525);
    page->setAutoFillBackground(true);
    page->setAlignment(Qt::AlignCenter);
    frame.SetNavigationPage(10, page);
    frame.ShowPage(page);
    QObject::connect(&frame, &CDlgBase::DialogEnded, &app, &QApplication::quit);
    frame.show();
    return app.exec();
}
