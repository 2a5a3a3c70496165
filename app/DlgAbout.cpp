#include "app/DlgAbout.h"

#include "resources/KestrovaIds.h"
#include "skin/ui/SkinPaint.h"

#include <QLabel>
#include <QVBoxLayout>

CDlgAbout::CDlgAbout(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::number(kid::IDD_DLG_ABOUT));
    setGeometry(1, 96, 918, 583);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(218, 225, 230));
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(2);
    auto *icon = new QLabel(this);
    icon->setPixmap(LoadPngImage(kid::IDR_MAINFRAME));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Tallymoor 2.0"), this);
    title->setFont(SkinFont(16));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: rgb(16,60,93);"));
    layout->addWidget(title);
    layout->addStretch(3);
}
