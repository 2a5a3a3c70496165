/*
 * A line edit that paints one of two background pictures under its own text, the empty one while
 * the box holds no text and the other once it does, and emits ButtonClicked() on a left-button
 * release inside the button rectangle while it holds text. SetupSearchBox() loads the pictures and
 * sets both rectangles. Each text change runs Layout(), which sizes the box to the picture now
 * shown and turns the text rectangle into text margins.
 */
#include "skin/ui/EditWithButton.h"

#include "skin/ui/SkinPaint.h"

#include <QMouseEvent>
#include <QPainter>

CEditWithButton::CEditWithButton(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    setMouseTracking(true);
    QPalette pal = palette();
    // A transparent base lets the picture painted first show through the line edit's own drawing.
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    connect(this, &QLineEdit::textChanged, this, [this] {
        Layout();
        update(); // the picture follows the text
    });
}

bool CEditWithButton::LoadBitmaps()
{
    m_empty = LoadSkinPicture(QStringLiteral(":/bmp/137.png"));
    m_withText = LoadSkinPicture(QStringLiteral(":/bmp/138.png"));
    return !m_empty.isNull() && !m_withText.isNull();
}

void CEditWithButton::SetupSearchBox()
{
    // The magnifier says what the box is for; a screen reader says it in words.
    if (accessibleName().isEmpty())
        setAccessibleName(QStringLiteral("搜索"));
    LoadBitmaps();
    const int w = m_empty.isNull() ? width() : m_empty.deviceIndependentSize().toSize().width();
    // For a 100 px wide picture the text rectangle is (4, 4, 81, 13), which leaves 15 px at the
    // right for the button.
    SetTextRect(QRect(4, 4, w - 15 - 4, 17 - 4));
    SetButtonRect(QRect(w - 15, 3, 30, 15));
    m_nButtonMessage = kDefaultMessage;
}

void CEditWithButton::SetTextRect(const QRect &r)
{
    m_rcText = r;
    Layout();
}

void CEditWithButton::SetButtonRect(const QRect &r)
{
    m_rcButton = r;
}

const QPixmap &CEditWithButton::CurrentBitmap() const
{
    return text().isEmpty() ? m_empty : m_withText;
}

void CEditWithButton::Layout()
{
    // Until a text rectangle is set, the box keeps its size and margins.
    if (m_rcText.isEmpty())
        return;
    const QPixmap &bmp = CurrentBitmap();
    if (!bmp.isNull() && size() != bmp.deviceIndependentSize().toSize())
        resize(bmp.deviceIndependentSize().toSize());
    // Right margin is the space from the text rectangle's right edge to the box's right edge: box
    // 100, x 4, width 81 gives 15; clamped at 0 when the rectangle runs past the edge.
    const int right = std::max(0, width() - (m_rcText.x() + m_rcText.width()));
    setTextMargins(m_rcText.x(), 0, right, 0);
}

void CEditWithButton::paintEvent(QPaintEvent *event)
{
    {
        // The painter is scoped so it is gone before the base paint opens its own painter to draw
        // the text over the picture.
        QPainter p(this);
        const QPixmap &bmp = CurrentBitmap();
        if (!bmp.isNull())
            p.drawPixmap(0, 0, bmp);
    }
    QLineEdit::paintEvent(event);
}

void CEditWithButton::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // With no text rectangle set, the whole box shows the text cursor.
    setCursor(m_rcText.contains(p) || m_rcText.isEmpty() ? Qt::IBeamCursor : Qt::ArrowCursor);
    QLineEdit::mouseMoveEvent(event);
}

void CEditWithButton::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // The box must already hold text, so a click on an empty box's magnifier emits nothing.
    const bool onButton =
        event->button() == Qt::LeftButton && m_rcButton.contains(p) && !text().isEmpty();
    QLineEdit::mouseReleaseEvent(event);
    if (onButton)
        Q_EMIT ButtonClicked();
}
