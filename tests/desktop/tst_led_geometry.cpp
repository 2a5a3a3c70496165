// The seven-segment arithmetic: glyph bits, cell geometry, segment end
// points and which strip cell each display cell shows.
#include "desktop/logic/LedGeometry.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestLedGeometry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void glyphBits_data();
    void glyphBits();
    void geometryFromHeight_data();
    void geometryFromHeight();
    void cellCount_data();
    void cellCount();
    void segmentLine_data();
    void segmentLine();
    void textToCells_data();
    void textToCells();
};

void TestLedGeometry::glyphBits_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QChar>("ch");
    // Expected glyph masks for the digits 0 to 9, indexed by digit, so the row for digit d also
    // checks that StripCellFor maps '0' + d to strip cell d.
    const int bits[] = {63, 6, 91, 79, 102, 109, 125, 7, 127, 111};
    for (int d = 0; d < 10; ++d)
        QTest::addRow("digit %d", d) << d << bits[d] << QChar(u'0' + d);
    // The two strip cells after the digits, reached from '#' and '*'; the textToCells rows expect
    // the same 10 and 11.
    QTest::newRow("hash") << 10 << 1920 << QChar(u'#');
    QTest::newRow("star") << 11 << 14336 << QChar(u'*');
}

void TestLedGeometry::glyphBits()
{
    QFETCH(int, cell);
    QFETCH(int, bits);
    QFETCH(QChar, ch);
    QCOMPARE(Led::GlyphBits(cell), bits);
    QCOMPARE(Led::StripCellFor(ch), cell);
}

void TestLedGeometry::geometryFromHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("segment");
    QTest::addColumn<int>("cellWidth");
    QTest::addColumn<int>("cellHeight");
    // The rows fit segment = (height − 9) / 2 cut toward zero, cellWidth = segment + 6 and
    // cellHeight = 2 × segment + 9: 46 gives 18.5, cut to 18, so it draws like 45; 8 gives −0.5,
    // cut to 0.
    QTest::newRow("45") << 45 << true << 18 << 24 << 45;
    QTest::newRow("46 cuts the half") << 46 << true << 18 << 24 << 45;
    QTest::newRow("9") << 9 << true << 0 << 6 << 9;
    QTest::newRow("8 cuts toward zero") << 8 << true << 0 << 6 << 9;
    // Height 0 still counts as valid with a negative segment and a 2 × 1 cell; only −10 is marked
    // invalid, and then both cell sizes are 0.
    QTest::newRow("0") << 0 << true << -4 << 2 << 1;
    QTest::newRow("far too low") << -10 << false << -9 << 0 << 0;
}

void TestLedGeometry::geometryFromHeight()
{
    QFETCH(int, height);
    QFETCH(bool, valid);
    QFETCH(int, segment);
    QFETCH(int, cellWidth);
    QFETCH(int, cellHeight);
    const Led::Geometry g = Led::Geometry::ForHeight(height);
    QCOMPARE(g.valid, valid);
    QCOMPARE(g.segment, segment);
    QCOMPARE(g.cellWidth, cellWidth);
    QCOMPARE(g.cellHeight, cellHeight);
    // Pen, gap and margin are checked on every row, including the invalid one.
    QCOMPARE(g.pen, 3);
    QCOMPARE(g.gap, 2);
    QCOMPARE(g.margin, 0);
}

void TestLedGeometry::cellCount_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("cells");
    // Cells are 24 wide at height 45, with 2 pixels between neighbours, so n cells need 24n + 2(n
    // − 1): ten need 258, and 257 leaves room for only nine.
    QTest::newRow("page display") << 258 << 45 << 10;
    QTest::newRow("one pixel short of ten") << 257 << 45 << 9;
    QTest::newRow("exactly one cell") << 24 << 45 << 1;
    QTest::newRow("narrower than a cell") << 23 << 45 << 0;
    QTest::newRow("zero width") << 0 << 45 << 0;
    // An invalid geometry yields no cells whatever the width.
    QTest::newRow("too low") << 300 << -10 << 0;
}

void TestLedGeometry::cellCount()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, cells);
    QCOMPARE(Led::Geometry::ForHeight(height).CellCount(width), cells);
}

void TestLedGeometry::segmentLine_data()
{
    // A 45-pixel display: L = 18, P = 3, cell 24 x 45. Strip cell 1 starts
    // at x = 24.
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QLine>("line");
    // Cell 0's top line, 3 to 20, is cell 1's top line, 27 to 44, shifted left by the cell width
    // 24.
    QTest::newRow("top, cell 0") << 0 << 0 << QLine(3, 1, 20, 1);
    QTest::newRow("top") << 0 << 1 << QLine(27, 1, 44, 1);
    QTest::newRow("upper right") << 1 << 1 << QLine(46, 3, 46, 20);
    QTest::newRow("lower right") << 2 << 1 << QLine(46, 24, 46, 41);
    QTest::newRow("bottom") << 3 << 1 << QLine(27, 43, 44, 43);
    QTest::newRow("lower left") << 4 << 1 << QLine(25, 24, 25, 41);
    QTest::newRow("upper left") << 5 << 1 << QLine(25, 3, 25, 20);
    QTest::newRow("middle") << 6 << 1 << QLine(27, 22, 44, 22);
    // The bars reach one pixel further right than the top line, and bit 11 gives the same line as
    // the middle segment, bit 6.
    QTest::newRow("upper bar") << 7 << 1 << QLine(27, 18, 45, 18);
    QTest::newRow("lower bar") << 8 << 1 << QLine(27, 27, 45, 27);
    QTest::newRow("left post") << 9 << 1 << QLine(30, 10, 30, 34);
    QTest::newRow("right post") << 10 << 1 << QLine(42, 10, 42, 34);
    QTest::newRow("star middle") << 11 << 1 << QLine(27, 22, 44, 22);
    QTest::newRow("diagonal down") << 12 << 1 << QLine(27, 14, 44, 31);
    QTest::newRow("diagonal up") << 13 << 1 << QLine(44, 14, 27, 31);
    // Strip cells follow one another at the cell width with no gap: cell 12 starts at 12 × 24 =
    // 288, so its top line runs 291 to 308.
    QTest::newRow("last strip cell") << 0 << 12 << QLine(291, 1, 308, 1);
    // A bit past 13 gives a null QLine.
    QTest::newRow("no such bit") << 14 << 0 << QLine();
}

void TestLedGeometry::segmentLine()
{
    QFETCH(int, bit);
    QFETCH(int, cell);
    QFETCH(QLine, line);
    QCOMPARE(Led::SegmentLine(Led::Geometry::ForHeight(45), bit, cell), line);
}

void TestLedGeometry::textToCells_data()
{
    using Cells = QList<int>;
    // B fills cells past the end of the text; G stands for a character with no glyph, such as '-'
    // or 'x'.
    constexpr int B = Led::kBlankCell;
    constexpr int G = Led::kBackground;
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<bool>("right");
    QTest::addColumn<Cells>("cells");
    QTest::newRow("12345 fills the first cells")
        << u"12345"_s << 8 << 0 << false << Cells{1, 2, 3, 4, 5, B, B, B};
    QTest::newRow("0") << u"0"_s << 4 << 0 << false << Cells{0, B, B, B};
    QTest::newRow("7") << u"7"_s << 4 << 0 << false << Cells{7, B, B, B};
    // Eleven characters in twelve cells: the minus sign becomes G, each digit its own cell, and
    // one B pads the end.
    QTest::newRow("negative: the sign is background")
        << u"-2147483648"_s << 12 << 0 << false << Cells{G, 2, 1, 4, 7, 4, 8, 3, 6, 4, 8, B};
    // Left aligned, text longer than the cells loses its end; right aligned, it loses its start
    // instead.
    QTest::newRow("more digits than cells: the first ones")
        << u"123456789012"_s << 10 << 0 << false << Cells{1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    QTest::newRow("empty") << QString() << 3 << 0 << false << Cells{B, B, B};
    QTest::newRow("hash and star") << u"#*x"_s << 4 << 0 << false << Cells{10, 11, G, B};
    // Scroll skips characters from the start: scroll 2 begins at '3'; right aligned, scroll 1
    // makes the window end one character before the last.
    QTest::newRow("scrolled") << u"12345"_s << 3 << 2 << false << Cells{3, 4, 5};
    QTest::newRow("right aligned") << u"42"_s << 5 << 0 << true << Cells{B, B, B, 4, 2};
    QTest::newRow("right aligned, too long: the end")
        << u"1234567"_s << 5 << 0 << true << Cells{3, 4, 5, 6, 7};
    QTest::newRow("right aligned, scrolled") << u"12345"_s << 3 << 1 << true << Cells{2, 3, 4};
    // A count of 0 yields an empty list even when there is text.
    QTest::newRow("no cells") << u"1"_s << 0 << 0 << false << Cells{};
}

void TestLedGeometry::textToCells()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, scroll);
    QFETCH(bool, right);
    QFETCH(QList<int>, cells);
    QCOMPARE(Led::TextToCells(text, count, scroll, right), cells);
}

QTEST_APPLESS_MAIN(TestLedGeometry)
#include "tst_led_geometry.moc"
