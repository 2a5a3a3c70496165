/*
 * Turns a display size and a text into seven-segment drawing data. ForHeight derives the segment
 * length and cell size from the height, CellCount fits cells across the width, TextToCells picks a
 * strip cell for each display cell, and GlyphBits with SegmentLine give the lines that strip cell
 * lights. Strip cells sit side by side with no gap, while display cells are spaced by the
 * geometry's gap.
 */
#include "desktop/logic/LedGeometry.h"

#include <array>
#include <cmath>

namespace Led {

namespace {
constexpr std::array<int, kStripCells> kGlyphs = {
    63,    6, 91, 79, 102, 109, 125, 7, 127, 111, // 0-9
    1920,                                         // '#': bits 7-10
    14336,                                        // '*': bits 11-13
    0,                                            // blank
};

// Coordinates with fractions are cut toward zero, as integer pixel
// arithmetic would.
int Cut(double v)
{
    return static_cast<int>(std::trunc(v));
}
} // namespace

int GlyphBits(int stripCell)
{
    // An out-of-range strip cell yields no lit segments rather than a read past the table.
    if (stripCell < 0 || stripCell >= kStripCells)
        return 0;
    return kGlyphs[static_cast<size_t>(stripCell)];
}

int StripCellFor(QChar ch)
{
    if (ch >= u'0' && ch <= u'9')
        return ch.unicode() - u'0';
    if (ch == u'#')
        return kHashCell;
    if (ch == u'*')
        return kStarCell;
    return kBackground;
}

Geometry Geometry::ForHeight(int clientHeight)
{
    Geometry g;
    // Example: height 29 gives segment (29-9)/2 = 10, so cellWidth 16 and cellHeight 2*10+9 = 29;
    // height 30 also gives segment 10.
    g.segment = (clientHeight - 9) / 2; // C++ division cuts toward zero
    if (g.segment < -6)
        return g;
    g.cellWidth = g.segment + 6;
    g.cellHeight = 2 * g.segment + 9;
    g.valid = true;
    return g;
}

int Geometry::CellCount(int clientWidth) const
{
    if (!valid || cellWidth + gap <= 0)
        return 0;
    // Adding one gap accounts for the last cell having none after it: width 100, margin 0, gap 2,
    // cellWidth 16 gives 102/18 = 5 cells, which take 5*16+4*2 = 88 pixels.
    const int n = (clientWidth + gap - 2 * margin) / (cellWidth + gap);
    return n > 0 ? n : 0;
}

QLine SegmentLine(const Geometry &g, int bit, int stripCell)
{
    // X is the strip cell's left edge in the glyph strip, cellWidth apart, with no gap.
    const double X = stripCell * g.cellWidth;
    const double P = g.pen;
    const double L = g.segment;
    const double H = g.cellHeight;
    const double W = g.cellWidth;
    auto line = [](double x1, double y1, double x2, double y2) {
        return QLine(Cut(x1), Cut(y1), Cut(x2), Cut(y2));
    };
    // Bits 6 and 11 draw the same middle line, so '*' reuses the middle bar and adds the two
    // diagonals of bits 12 and 13.
    switch (bit) {
    case 0:
        return line(X + P, Cut(P / 2), X + P + L - 1, Cut(P / 2));
    case 1:
        return line(X + 1.5 * P + L, P, X + 1.5 * P + L, P + L - 1);
    case 2:
        return line(X + 1.5 * P + L, L + 2 * P, X + 1.5 * P + L, 2 * L + 2 * P - 1);
    case 3:
        return line(X + P, 2.5 * P + 2 * L, X + P + L - 1, 2.5 * P + 2 * L);
    case 4:
        return line(X + Cut(P / 2), L + 2 * P, X + Cut(P / 2), 2 * L + 2 * P - 1);
    case 5:
        return line(X + Cut(P / 2), P, X + Cut(P / 2), P + L - 1);
    case 6:
    case 11:
        return line(X + P, 1.5 * P + L, X + P + L - 1, 1.5 * P + L);
    case 7:
        return line(X + P, L, X + W - P, L);
    case 8:
        return line(X + P, H - L, X + W - P, H - L);
    case 9:
        return line(X + 2 * P, 0.6 * L, X + 2 * P, H - 0.6 * L);
    case 10:
        return line(X + W - 2 * P, 0.6 * L, X + W - 2 * P, H - 0.6 * L);
    case 12:
        return line(X + 1.3 * P, P + Cut(H / 4), X + W - 1.3 * P, H - P - Cut(H / 4));
    case 13:
        return line(X + W - 1.3 * P, P + Cut(H / 4), X + 1.3 * P, H - P - Cut(H / 4));
    default:
        return {};
    }
}

QList<int> TextToCells(QStringView text, int cellCount, int scroll, bool rightAligned)
{
    QList<int> cells;
    const qsizetype length = text.size();
    for (int i = 0; i < cellCount; ++i) {
        // Right aligned example: text "123", 5 cells, scroll 0 gives indexes -2, -1, 0, 1, 2, so
        // two blanks and then "123".
        const qsizetype index = rightAligned ? i + length - scroll - cellCount : scroll + i;
        if (index >= 0 && index < length)
            cells.append(StripCellFor(text[index]));
        else
            cells.append(kBlankCell);
    }
    return cells;
}

} // namespace Led
