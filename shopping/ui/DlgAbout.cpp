/*
 * The about page fills the page rectangle on white. Its icon stands at the left, and lines of
 * text, all made by Line, are stacked at x 300. The maker's site is shown as a link that opens in
 * the browser. An invisible button takes the focus so that no visible control shows it.
 */
#include "shopping/ui/DlgAbout.h"

#include "platform/BrowserLauncher.h"
#include "platform/MakerSettings.h"
#include "resources/CartwynIds.h"
#include "skin/ui/SkinMetrics.h"

#include <QLabel>
#include <QPushButton>

namespace cartwyn {

namespace {

// Each line is a 宋体 label at x 300, 500 pixels wide and ten pixels taller than its font; for
// example, a size of 16 gives a height of 26.
QLabel *Line(QWidget *parent, const QString &text, int y, int pixelSize)
{
    auto *label = new QLabel(text, parent);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(pixelSize);
    label->setFont(f);
    label->setGeometry(300, y, 500, pixelSize + 10);
    return label;
}

} // namespace

CDlgAbout::CDlgAbout(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::number(cid::IDD_DLG_ABOUT));
    setGeometry(skin::kCartwynPageRect);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    auto *icon = new QLabel(this);
    icon->setObjectName(QString::number(cid::IDR_MAINFRAME));
    icon->setPixmap(QPixmap(QStringLiteral(":/png/%1.png").arg(cid::IDR_MAINFRAME)));
    icon->setGeometry(220, 150, 64, 64);
    icon->setScaledContents(true);

    Line(this, QStringLiteral("Cartwyn ") + Version(), 150, 16);
    Line(this, QStringLiteral("购物从这里开始"), 185, 12);
    Line(this, QStringLiteral("客服邮箱：service@kestrovasoft.com"), 210, 12);
    Line(this, QStringLiteral("客服 QQ：800012203"), 235, 12);

    const QString site = MakerSite();
    auto *link =
        Line(this, QStringLiteral("<a href=\"%1\">%1</a>").arg(site.toHtmlEscaped()), 260, 12);
    link->setObjectName(QString::number(cid::IDC_ABOUT_LINK));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    link->setCursor(Qt::PointingHandCursor);
    // The link's href is handed to the external browser; the label itself never navigates.
    connect(link, &QLabel::linkActivated, this, [](const QString &url) { OpenInBrowser(url); });

    // An invisible button holds the focus, so no visible control shows it.
    auto *focus = new QPushButton(this);
    focus->setObjectName(QString::number(cid::IDC_ABOUT_FOCUS));
    // At zero size, the button holds the focus without being seen.
    focus->setGeometry(0, 0, 0, 0);
    focus->setFocus();
}

} // namespace cartwyn
