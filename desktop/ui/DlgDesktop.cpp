#include "desktop/ui/DlgDesktop.h"

#include "desktop/ui/DesktopManager.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/SkinMetrics.h"
#include "skin/ui/SkinPaint.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace {

QPixmap Png(int number, QSize fallback)
{
    QPixmap pixmap = LoadPngImage(number);
    if (pixmap.isNull()) {
        // Keep the layout when a picture is missing from the resources.
        pixmap = QPixmap(fallback);
        pixmap.fill(Qt::transparent);
    }
    return pixmap;
}

// A button that is only its picture.
class ImageButton : public QAbstractButton
{
public:
    ImageButton(const QPixmap &pixmap, QWidget *parent) : QAbstractButton(parent), m_pixmap(pixmap)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus); // Tab reaches it, Space presses it
        resize(sizeHint());
    }
    QSize sizeHint() const override { return m_pixmap.deviceIndependentSize().toSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Pressed: shifted by one pixel, as a pushed button does.
        p.drawPixmap(isDown() ? QPoint(1, 1) : QPoint(0, 0), m_pixmap);
        if (hasFocus()) {
            p.setPen(QPen(Qt::white, 1, Qt::DotLine));
            p.drawRect(rect().adjusted(2, 2, -3, -3));
        }
    }

private:
    QPixmap m_pixmap;
};

QLabel *Picture(QWidget *parent, int id, int png, QSize fallback, QPoint at)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::number(id));
    const QPixmap pixmap = Png(png, fallback);
    label->setPixmap(pixmap);
    label->setGeometry(QRect(at, pixmap.deviceIndependentSize().toSize()));
    return label;
}

} // namespace

CDlgDesktop::CDlgDesktop(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::number(kid::IDD_DLG_DESKTOP));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, skin::kPageColour);
    setPalette(pal);
    setAutoFillBackground(true);

    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(14);

    struct Row
    {
        int button, png;
        QString label;
        int pictures[5];
        int keyPng;
        void (CDlgDesktop::*slot)();
    };
    const Row rows[2] = {
        {kid::IDC_BTN_DESKTOP_MAIN,
         kid::IDB_PNG_SCREEN1,
         QStringLiteral("主桌面"),
         {kid::IDC_PIC_MAIN_CTRL, kid::IDC_PIC_MAIN_SEP1, kid::IDC_PIC_MAIN_SHIFT,
          kid::IDC_PIC_MAIN_SEP2, kid::IDC_PIC_MAIN_KEY},
         kid::IDB_PNG_KEY1,
         &CDlgDesktop::OnMainDesktop},
        {kid::IDC_BTN_DESKTOP_SECOND,
         kid::IDB_PNG_SCREEN2,
         QStringLiteral("Kestrova桌面"),
         {kid::IDC_PIC_SECOND_CTRL, kid::IDC_PIC_SECOND_SEP1, kid::IDC_PIC_SECOND_SHIFT,
          kid::IDC_PIC_SECOND_SEP2, kid::IDC_PIC_SECOND_KEY},
         kid::IDB_PNG_KEY2,
         &CDlgDesktop::OnSecondDesktop},
    };

    const int left = 80;
    const int rowHeight = 60;
    for (int r = 0; r < 2; ++r) {
        const Row &row = rows[r];
        const int top = 60 + r * 110;

        auto *button = new ImageButton(Png(row.png, QSize(72, 60)), this);
        button->setObjectName(QString::number(row.button));
        button->setAccessibleName(row.label); // the picture is a screen: say which
        button->move(left, top + (rowHeight - button->height()) / 2);
        connect(button, &QAbstractButton::clicked, this, row.slot);

        auto *label = new QLabel(row.label, this);
        label->setFont(font);
        label->setGeometry(left + 90, top, 120, rowHeight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

        // Ctrl, separator, Shift, separator, the digit key.
        const int pngs[5] = {kid::IDB_PNG_CTRL, kid::IDB_PNG_SEPARATOR, kid::IDB_PNG_SHIFT,
                             kid::IDB_PNG_SEPARATOR, row.keyPng};
        const QSize fallbacks[5] = {{48, 34}, {16, 34}, {56, 34}, {16, 34}, {34, 34}};
        int x = left + 220;
        for (int i = 0; i < 5; ++i) {
            QLabel *pic = Picture(this, row.pictures[i], pngs[i], fallbacks[i], QPoint(x, 0));
            pic->move(x, top + (rowHeight - pic->height()) / 2);
            x += pic->width() + 4;
        }
    }
}

void CDlgDesktop::OnMainDesktop()
{
    MoveToDesktop(DesktopNames::kDefault, window());
}

void CDlgDesktop::OnSecondDesktop()
{
    MoveToDesktop(DesktopNames::kSecond, window());
}

void CDlgDesktop::keyPressEvent(QKeyEvent *event)
{
    // Esc and Enter would end the dialog that holds the page.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
