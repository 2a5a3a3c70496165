#include "desktop/ui/LEDScreen.h"

#include <QPainter>
#include <QPen>

CLEDScreen::CLEDScreen(QWidget *parent) : QWidget(parent)
{
    // The display has no background of its own: wherever no segment is
    // drawn the parent window shows through (the images keep those pixels
    // fully transparent), so it never asks for an opaque paint.
}

namespace {
// Images of the display keep the key colour as fully transparent pixels.
constexpr QImage::Format kKeyedFormat = QImage::Format_ARGB32_Premultiplied;
} // namespace

void CLEDScreen::Layout()
{
    m_laidOut = true;
    m_geometry = Led::Geometry::ForHeight(height());
    if (!m_geometry.valid) {
        m_strip = QImage();
        m_screen = QImage();
        return;
    }
    m_screen = QImage(qMax(1, width()), qMax(1, height()), kKeyedFormat);
    DrawStrip();
    Render();
}

void CLEDScreen::DrawStrip()
{
    const int w = Led::kStripCells * m_geometry.cellWidth;
    const int h = m_geometry.cellHeight;
    if (w <= 0 || h <= 0) {
        m_strip = QImage();
        return;
    }
    m_strip = QImage(w, h, kKeyedFormat);
    m_strip.fill(Qt::transparent);
    QPainter p(&m_strip);
    auto draw = [&](int cell, int bits, const QColor &colour) {
        QPen pen(colour, m_geometry.pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        for (int bit = 0; bit < Led::kSegmentBits; ++bit) {
            if (bits & (1 << bit))
                p.drawLine(Led::SegmentLine(m_geometry, bit, cell));
        }
    };
    if (m_unlit.isValid()) {
        for (int cell = 0; cell < Led::kStripCells; ++cell)
            draw(cell, Led::kSevenSegments, m_unlit);
    }
    for (int cell = 0; cell < Led::kBlankCell; ++cell)
        draw(cell, Led::GlyphBits(cell), m_lit);
}

QList<int> CLEDScreen::Cells() const
{
    const int n = m_geometry.CellCount(width());
    return Led::TextToCells(m_text, n, 0, false);
}

void CLEDScreen::Render()
{
    if (m_screen.isNull())
        return;
    m_screen.fill(Qt::transparent);
    if (m_strip.isNull())
        return;
    QPainter p(&m_screen);
    const QList<int> cells = Cells();
    const int cw = m_geometry.cellWidth;
    const int ch = m_geometry.cellHeight;
    for (int i = 0; i < cells.size(); ++i) {
        const int cell = cells.at(i);
        if (cell == Led::kBackground)
            continue;
        p.drawImage(QPoint(m_geometry.CellX(i), m_geometry.margin), m_strip,
                    QRect(cell * cw, 0, cw, ch));
    }
}

void CLEDScreen::SetText(const QString &text)
{
    m_text = text;
    Render();
    InvalidateAll();
}

void CLEDScreen::Clear()
{
    SetText(QString());
}

void CLEDScreen::InvalidateAll()
{
    QWidget *behind = m_parentWindow ? m_parentWindow.data() : parentWidget();
    if (behind && behind == parentWidget())
        behind->update(geometry());
    update();
}

void CLEDScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_laidOut)
        Layout();
}

void CLEDScreen::paintEvent(QPaintEvent *)
{
    if (m_screen.isNull() && !m_laidOut) {
        m_screen = QImage(qMax(1, width()), qMax(1, height()), kKeyedFormat);
        Render();
    }
    if (m_screen.isNull())
        return; // nothing but key colour: the parent shows through
    QPainter p(this);
    p.drawImage(0, 0, m_screen);
}
