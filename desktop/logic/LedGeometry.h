// The seven-segment display's arithmetic: cell size from the display height,
// the glyph table, where each segment runs, and which strip cell every
// display cell shows for a text. Pure integers; drawing lives in CLEDScreen.
#pragma once

#include <QLine>
#include <QList>
#include <QStringView>

namespace Led {

// Strip cells: 0-9 the digits, 10 '#', 11 '*', 12 blank (unlit segments only).
inline constexpr int kStripCells = 13;
inline constexpr int kHashCell = 10;
inline constexpr int kStarCell = 11;
inline constexpr int kBlankCell = 12;
// A display cell that shows only the background (a character without glyph).
inline constexpr int kBackground = -1;
// Bits 0-6: top, upper right, lower right, bottom, lower left, upper left,
// middle. Bits 7-13 draw '#' and '*'.
inline constexpr int kSegmentBits = 14;
inline constexpr int kSevenSegments = 127;

// Segment bits of a strip cell; 0 for the blank cell or anything else.
int GlyphBits(int stripCell);

// The strip cell of a character ('0'-'9', '#', '*'), or kBackground.
int StripCellFor(QChar ch);

struct Geometry
{
    int margin = 0;
    int gap = 2;
    int inset = 0;
    int pen = 3;
    int segment = 0; // L
    int cellWidth = 0;
    int cellHeight = 0;
    bool valid = false; // false: the display is too low for any cell

    static Geometry ForHeight(int clientHeight);
    // Cells that fit across a display of this width (0 when not valid).
    int CellCount(int clientWidth) const;
    // Left edge of display cell i.
    int CellX(int i) const { return margin + i * (cellWidth + gap); }
};

// The line of one segment bit in strip cell `stripCell`; a null line for a
// bit outside 0-13.
QLine SegmentLine(const Geometry &g, int bit, int stripCell);

// For each of `cellCount` display cells, the strip cell it shows. Left
// aligned, cell i shows character scroll + i; right aligned, character
// i + length - scroll - cellCount, so the end of the text fills the last
// cells. Past either end of the text: kBlankCell.
QList<int> TextToCells(QStringView text, int cellCount, int scroll, bool rightAligned);

} // namespace Led
