/*
 * Paints a label with its own background and text colours in place of the style's, keeping
 * QLabel's text, font and alignment.
 */
#include "skin/ui/XColorStatic.h"

#include <QPainter>

CXColorStatic::CXColorStatic(QWidget *parent)
    : QLabel(parent), m_text(palette().color(QPalette::ButtonText)),
      m_back(palette().color(QPalette::Button))
{
}

void CXColorStatic::SetTextColor(const QColor &c)
{
    m_text = c;
    update();
}

void CXColorStatic::SetBackgroundColor(const QColor &c)
{
    m_back = c;
    // repaint draws the new background at once, while SetTextColor only schedules a redraw through
    // update.
    repaint();
}

void CXColorStatic::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_back);
    p.setPen(m_text);
    p.setFont(font());
    const QRect r = rect();
    const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
    // An alignment with AlignVCenter draws one centred line; any other is drawn from the top with
    // word wrap.
    if (alignment() & Qt::AlignVCenter)
        p.drawText(r, int(h | Qt::AlignVCenter | Qt::TextSingleLine), text());
    else
        p.drawText(r, int(h | Qt::AlignTop | Qt::TextWordWrap), text());
}
