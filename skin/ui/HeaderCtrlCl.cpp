/*
 * A horizontal header view that fills each section, and the empty strip right of the last visible
 * section, with one colour per pixel row from RowColor, then draws the column's title over it. The
 * setters only store state and ask for a repaint or a new size; paintSection reads that state on
 * each paint. m_strFormat holds one alignment character per column, and the list's cell delegate
 * reads it too.
 */
#include "skin/ui/HeaderCtrlCl.h"

#include "skin/logic/SkinGeometry.h"
#include "skin/ui/SkinPaint.h"

#include <QPainter>

CHeaderCtrlCl::CHeaderCtrlCl(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // Sections cannot be clicked and do not highlight with the selection.
    setSectionsClickable(false);
    setHighlightSections(false);
}

void CHeaderCtrlCl::SetBkColor(int r, int g, int b, int gradient)
{
    m_r = r;
    m_g = g;
    m_b = b;
    m_nGradient = gradient;
    viewport()->update();
}

void CHeaderCtrlCl::SetHeightFactor(float factor)
{
    m_fHeightFactor = factor;
    // The new factor only takes effect through sizeHint, so this header and the view that owns it
    // must both lay out again.
    updateGeometry();
    if (auto *view = parentWidget())
        view->updateGeometry();
}

void CHeaderCtrlCl::SetFontHW(int height, int width)
{
    m_fontHeight = height;
    m_fontWidth = width;
    viewport()->update();
}

void CHeaderCtrlCl::SetTextColor(const QColor &c)
{
    m_textColor = c;
    viewport()->update();
}

QColor CHeaderCtrlCl::RowColor(int row) const
{
    return QColor(skin::HeaderComponent(m_r, m_nGradient, row),
                  skin::HeaderComponent(m_g, m_nGradient, row),
                  skin::HeaderComponent(m_b, m_nGradient, row));
}

QSize CHeaderCtrlCl::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // The base height is scaled and truncated, e.g. a hint of 21 with factor 1.5 gives 31.
    s.setHeight(int(s.height() * m_fHeightFactor));
    return s;
}

void CHeaderCtrlCl::PaintGradient(QPainter &p, const QRect &r) const
{
    // y counts from the rectangle's top, so each section and the trailing strip start at the same
    // colour.
    for (int y = 0; y < r.height(); ++y)
        p.fillRect(QRect(r.x(), r.y() + y, r.width(), 1), RowColor(y));
}

void CHeaderCtrlCl::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    // The area right of the last column gets the same gradient.
    int end = 0;
    // end becomes the rightmost right edge of any visible section, in viewport coordinates,
    // whatever the visual order.
    for (int i = 0; i < count(); ++i)
        if (!isSectionHidden(i))
            end = std::max(end, sectionViewportPosition(i) + sectionSize(i));
    if (end < viewport()->width()) {
        QPainter p(viewport());
        PaintGradient(p, QRect(end, 0, viewport()->width() - end, viewport()->height()));
    }
}

void CHeaderCtrlCl::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    PaintGradient(*painter, rect);
    QFont f = SkinFont(m_fontHeight);
    if (m_fontWidth > 0)
        f.setStretch(qBound(1, m_fontWidth * 200 / std::max(1, m_fontHeight), 4000));
    painter->save();
    painter->setFont(f);
    painter->setPen(m_textColor);
    const QString title =
        model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    // A column without a format character is drawn left-aligned.
    const QChar fmt =
        logicalIndex < m_strFormat.size() ? m_strFormat.at(logicalIndex) : QChar(u'0');
    QRect r = rect;
    Qt::Alignment align = Qt::AlignVCenter;
    if (fmt == u'1') {
        align |= Qt::AlignHCenter;
    } else if (fmt == u'2') {
        align |= Qt::AlignRight;
        r.setRight(r.right() - 3);
    } else {
        align |= Qt::AlignLeft;
        // Left and right alignment keep 3 pixels off the section edge; centred text uses the full
        // rectangle.
        r.setLeft(r.left() + 3);
    }
    painter->drawText(r, int(align | Qt::TextSingleLine), title);
    painter->restore();
}
