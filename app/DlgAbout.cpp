/*
 * Builds the about page as a fixed-rectangle widget filled with the page colour, with the program
 * icon and a centred title in the frame colour stacked in a vertical layout.
 */
#include "app/DlgAbout.h"

#include "resources/KestrovaIds.h"
#include "skin/ui/SkinMetrics.h"
#include "skin/ui/SkinPaint.h"

#include <QLabel>
#include <QVBoxLayout>

CDlgAbout::CDlgAbout(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::number(kid::IDD_DLG_ABOUT));
    setGeometry(skin::kPageRect);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, skin::kPageColour);
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    // Stretch factors 2 above and 3 below split the spare height 2:3, so the icon and title sit a
    // little above the middle.
    layout->addStretch(2);
    auto *icon = new QLabel(this);
    icon->setPixmap(LoadPngImage(kid::IDR_MAINFRAME));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Tallymoor 2.0"), this);
    title->setFont(SkinFont(skin::kTitleFontPixels));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(skin::CssRgb(skin::kFrameColour)));
    layout->addWidget(title);
    layout->addStretch(3);
}
