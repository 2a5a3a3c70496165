// The skin's pure computations: gradient rows, glass highlight plan, window
// shape, hit-test table, element states, bounce, key and header rules.
#include "skin/logic/FrameMouse.h"
#include "skin/logic/SkinGeometry.h"

#include <QTest>

using namespace skin;
// Lets HitArea serve as a QtTest data column in hitTest_data.
Q_DECLARE_METATYPE(skin::HitArea)

class SkinLogicTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gradient_data();
    void gradient();
    void gradientRowsAreMonotonicAndStopShort();
    void glassPlanSplitsAtMid();
    void windowShape();
    void hitTest_data();
    void hitTest();
    void bandRects();
    void captionImage();
    void navPlan();
    void pressMoveOutReleaseOutsideGivesNoClick();
    void releaseBackInsideClicks();
    void doubleClickGivesSecondClick();
    void doubleClickOutsideElementsAsksMaximizeButton();
    void pressOutsideStartsMove();
    void hoverStartsClockOnceAndLeaveClearsHot();
    void bounceTicks();
    void orangeEdit_data();
    void orangeEdit();
    void headerGradientClamps();
    void tabControlRect_data();
    void tabControlRect();
};

void SkinLogicTest::gradient_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // The bands and highlights the programs draw.
    QTest::newRow("band -2 (85,15) h44") << 85 << 15 << 44 << 38 << 211;
    // The expected values read percent as transparency: percent p becomes alpha 255 × (100 − p) /
    // 100, truncated, so 85 gives 38, 15 gives 216, 40 gives 153 and 90 gives 25. The last row
    // stops one step short of the bottom value: for (85, 15) over 44 rows, 38 + 43 × 178 / 44 =
    // 211.95, which truncates to 211 rather than 216.
    QTest::newRow("band -1 (15,15)") << 15 << 15 << 592 << 216 << 216;
    QTest::newRow("band 0 (85,85)") << 85 << 85 << 33 << 38 << 38;
    QTest::newRow("glass (40,90) h35") << 40 << 90 << 35 << 153 << 28;
    QTest::newRow("glass (49,90) h35") << 49 << 90 << 35 << 130 << 28;
    QTest::newRow("glass (90,90)") << 90 << 90 << 35 << 25 << 25;
    QTest::newRow("glass (90,40) h35") << 90 << 40 << 35 << 25 << 149;
    QTest::newRow("0 percent is opaque") << 0 << 0 << 3 << 255 << 255;
    QTest::newRow("100 percent is invisible") << 100 << 100 << 3 << 0 << 0;
    QTest::newRow("one row") << 85 << 15 << 1 << 38 << 38;
}

// Each row checks the length, the first and last alpha, and that GradientLastAlpha gives the same
// last value without building the rows.
void SkinLogicTest::gradient()
{
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(int, height);
    QFETCH(int, first);
    QFETCH(int, last);
    const auto rows = GradientRowAlphas(top, bottom, height);
    QCOMPARE(int(rows.size()), height);
    QCOMPARE(rows.front(), first);
    QCOMPARE(rows.back(), last);
    QCOMPARE(GradientLastAlpha(top, bottom, height), last);
}

void SkinLogicTest::gradientRowsAreMonotonicAndStopShort()
{
    // A zero or negative height has no rows: GradientLastAlpha answers a fully opaque 255, and
    // GradientRowAlphas returns nothing.
    QCOMPARE(GradientLastAlpha(85, 15, 0), 255);
    QCOMPARE(GradientLastAlpha(85, 15, -4), 255);
    QVERIFY(GradientRowAlphas(40, 90, 0).empty());
    const auto up = GradientRowAlphas(85, 15, 44);
    // From top 85 to bottom 15 percent, alpha never falls from one row to the next.
    for (size_t i = 1; i < up.size(); ++i)
        QVERIFY(up[i] >= up[i - 1]);
    QVERIFY(up.back() < EdgeAlpha(15)); // one step short of the bottom alpha
    // Row i is truncated, not rounded: (40, 90) over 10 rows steps by -12.8.
    const auto down = GradientRowAlphas(40, 90, 10);
    QCOMPARE(down[1], 140); // 153 - 12.8 = 140.2
    QCOMPARE(down[9], 37);  // 153 - 115.2 = 37.8
}

void SkinLogicTest::glassPlanSplitsAtMid()
{
    // The 71 × 71 outline is shrunk by one pixel on each side to the inner rectangle (6, 25)–(75,
    // 94), and the upper half ends exactly where the lower half begins.
    const QRect nav = RectLTRB(5, 24, 76, 95); // 71 x 71
    GlassPlan rest = PlanGlassHighlight(nav, 40, 90);
    // inner top 25, mid = 25 + 71/2 = 60
    QCOMPARE(rest.upper.rect, RectLTRB(6, 25, 75, 60));
    QCOMPARE(rest.lower.rect, RectLTRB(6, 60, 75, 94));
    // At rest (40, 90), the upper half fades from 40 to 90 and the lower half starts at 90.
    // Pressed (90, 40), the upper half stays flat at 90 and the lower half fades from 90 to 40.
    QCOMPARE(rest.upper.topPercent, 40);
    QCOMPARE(rest.upper.bottomPercent, 90);
    QCOMPARE(rest.lower.topPercent, 90);
    GlassPlan pressed = PlanGlassHighlight(nav, 90, 40);
    QCOMPARE(pressed.upper.topPercent, 90);
    QCOMPARE(pressed.upper.bottomPercent, 90);
    QCOMPARE(pressed.lower.topPercent, 90);
    QCOMPARE(pressed.lower.bottomPercent, 40);
    // The four edge strips, in the order left, top, right, bottom, are 2 px thick and stop 2 px
    // short of each corner: the left strip starts at y 26, which is 24 + 2, and runs 67 rows down
    // to 92.
    QCOMPARE(rest.edges[0], QRect(5, 26, 2, 67));
    QCOMPARE(rest.edges[1], QRect(7, 24, 67, 2));
    QCOMPARE(rest.edges[2], QRect(74, 26, 2, 67));
    QCOMPARE(rest.edges[3], QRect(7, 93, 67, 2));
    // Twelve single corner pixels, each with its own position and alpha; only a few of them are
    // checked.
    QCOMPARE(int(rest.corners.size()), 12);
    QCOMPARE(rest.corners[0].alpha, 32);
    QCOMPARE(rest.corners[1].at, QPoint(75, 24));
    QCOMPARE(rest.corners[11].at, QPoint(75, 93));
    QCOMPARE(rest.corners[11].alpha, 64);
}

void SkinLogicTest::windowShape()
{
    // Five one-pixel rows cut 5, 3, 2, 1 and 1 px from each side to round the top corners. The
    // sixth rectangle covers the rest, from y 5 down: 680 − 5 = 675 rows.
    const auto rects = WindowShapeRects(920, 680);
    QCOMPARE(int(rects.size()), 6);
    const int cut[5] = {5, 3, 2, 1, 1};
    for (int y = 0; y < 5; ++y)
        QCOMPARE(rects[size_t(y)], QRect(cut[y], y, 920 - 2 * cut[y], 1));
    QCOMPARE(rects[5], QRect(0, 5, 920, 675)); // square bottom corners
    // A width of zero gives no shape rectangles at all.
    QVERIFY(WindowShapeRects(0, 10).empty());
}

void SkinLogicTest::hitTest_data()
{
    QTest::addColumn<QPoint>("p");
    QTest::addColumn<HitArea>("expected");
    // The rows pin each zone boundary pixel by pixel, because the comparisons differ from zone to
    // zone. At x 3 the top-left corner has already ended, yet the bottom-left has not. At y h − 3,
    // x 400 is Client while x 3 is BottomLeft. Top-right needs x above w − 3, while Right already
    // starts at w − 3.
    const int w = 920, h = 680;
    QTest::newRow("top-left") << QPoint(2, 2) << HitArea::TopLeft;
    QTest::newRow("left edge of top-left zone") << QPoint(3, 2) << HitArea::Top;
    QTest::newRow("bottom-left uses <= bx") << QPoint(3, h - 3) << HitArea::BottomLeft;
    QTest::newRow("bottom-left above zone") << QPoint(3, h - 4) << HitArea::Client;
    QTest::newRow("top-right needs x > w-bx") << QPoint(w - 3, 0) << HitArea::Right;
    QTest::newRow("top-right") << QPoint(w - 2, 2) << HitArea::TopRight;
    QTest::newRow("bottom-right") << QPoint(w - 3, h - 3) << HitArea::BottomRight;
    QTest::newRow("left") << QPoint(0, 300) << HitArea::Left;
    QTest::newRow("right at w-bx") << QPoint(w - 3, 300) << HitArea::Right;
    QTest::newRow("top") << QPoint(400, 2) << HitArea::Top;
    QTest::newRow("bottom needs y > h-by") << QPoint(400, h - 3) << HitArea::Client;
    QTest::newRow("bottom") << QPoint(400, h - 2) << HitArea::Bottom;
    QTest::newRow("client") << QPoint(400, 300) << HitArea::Client;
}

void SkinLogicTest::hitTest()
{
    QFETCH(QPoint, p);
    QFETCH(HitArea, expected);
    // Uses the same 920 × 680 as w and h in the data.
    QCOMPARE(FrameHitTest(p, 920, 680), expected);
}

void SkinLogicTest::bandRects()
{
    // RectLTRB takes left, top, right, bottom. Band −2 covers rows 44 to 88, band −1 runs from 88
    // to the client's bottom, and band 0 is the last 33 rows (667 to 700); any other index gives a
    // null rectangle. The heights 44 and 33 match the band rows in gradient_data.
    const QRect client(0, 0, 1000, 700);
    QCOMPARE(BandRect(-2, client), RectLTRB(0, 44, 1000, 88));
    QCOMPARE(BandRect(-1, client), RectLTRB(0, 88, 1000, 700));
    QCOMPARE(BandRect(0, client), RectLTRB(0, 667, 1000, 700));
    QVERIFY(BandRect(5, client).isNull());
    // Meets counts rectangles that only share an edge; Inside treats the right and bottom edges as
    // outside, so (9, 9) is in and (10, 5) is out.
    QVERIFY(Meets(RectLTRB(0, 0, 10, 10), RectLTRB(10, 10, 20, 20))); // touching counts
    QVERIFY(!Meets(RectLTRB(0, 0, 10, 10), RectLTRB(11, 0, 20, 20)));
    QVERIFY(Inside(RectLTRB(0, 0, 10, 10), QPoint(9, 9)));
    QVERIFY(!Inside(RectLTRB(0, 0, 10, 10), QPoint(10, 5)));
}

void SkinLogicTest::captionImage()
{
    // A true first argument wins over the others. The third argument without the second gives
    // Normal, and only with the second does it give Pressed.
    QCOMPARE(CaptionButtonImage(false, false, false), ImageState::Normal);
    QCOMPARE(CaptionButtonImage(false, false, true), ImageState::Normal);
    QCOMPARE(CaptionButtonImage(false, true, false), ImageState::Hover);
    QCOMPARE(CaptionButtonImage(false, true, true), ImageState::Pressed);
    QCOMPARE(CaptionButtonImage(true, true, true), ImageState::Disabled);
}

void SkinLogicTest::navPlan()
{
    // a and b take the same pairs as the glass plan test: 40 and 90 on hover, 90 and 40 when
    // pressed. iconDy moves the icon up 3 px while bouncing and down 3 px while pressed.
    NavPlan idle = NavButtonPlan(false, false, false, false);
    QVERIFY(!idle.highlight);
    NavPlan hover = NavButtonPlan(false, true, false, false);
    QVERIFY(hover.highlight);
    QCOMPARE(hover.a, 40);
    QCOMPARE(hover.b, 90);
    QCOMPARE(hover.iconDy, 0);
    NavPlan up = NavButtonPlan(false, false, true, false); // bouncing after the mouse left
    QVERIFY(up.highlight);
    QCOMPARE(up.a, 49);
    QCOMPARE(up.iconDy, -3);
    NavPlan pressed = NavButtonPlan(false, true, true, true);
    QCOMPARE(pressed.a, 90);
    QCOMPARE(pressed.b, 40);
    QCOMPARE(pressed.iconDy, 3);
    QVERIFY(!NavButtonPlan(true, true, true, false).highlight); // disabled: icon only

    // The current page's button keeps a steady pressed look once the mouse
    // has gone; under the mouse it behaves as any other.
    NavPlan current = NavButtonPlan(false, false, false, false, true);
    QVERIFY(current.highlight);
    QCOMPARE(current.a, 90);
    QCOMPARE(current.b, 40);
    QCOMPARE(current.iconDy, 0);
    NavPlan currentHover = NavButtonPlan(false, true, false, false, true);
    QCOMPARE(currentHover.a, hover.a);
    QCOMPARE(currentHover.b, hover.b);
    // A true first argument still wins on the current page's button: no highlight.
    QVERIFY(!NavButtonPlan(true, false, false, false, true).highlight);
}

namespace {
// Element 0 is a caption button at the top right whose rectangle starts two pixels above the
// window. Element 1 is a 71 × 71 navigation button, the same rectangle used in
// glassPlanSplitsAtMid. The two differ in their second flag, and only element 1 gets a clock in
// the hover test.
std::vector<ElementInfo> TwoButtons()
{
    return {{RectLTRB(880, -2, 920, 18), true, false, false},
            {RectLTRB(5, 24, 76, 95), true, true, false}};
}
} // namespace

void SkinLogicTest::pressMoveOutReleaseOutsideGivesNoClick()
{
    // A press on an element grabs the mouse and records the element's rectangle. While the button
    // is held, moving away keeps hot on that element and repaints nothing. A release outside gives
    // no click but still reports release, and it resets hot to −1, the mouse point to (−1, −1) and
    // the press rectangle to null.
    FrameMouse m;
    const auto els = TwoButtons();
    m.Move(els, {20, 40});
    QCOMPARE(m.Hot(), 1);
    MouseEffects press = m.Press(els, {20, 40});
    QVERIFY(press.grab);
    QVERIFY(m.Pressed());
    QCOMPARE(m.PressRect(), els[1].rect);
    MouseEffects moved = m.Move(els, {300, 300}); // pressed: hot is kept
    QVERIFY(moved.invalidate.empty());
    QCOMPARE(m.Hot(), 1);
    MouseEffects release = m.Release(els, {300, 300});
    QCOMPARE(release.click, -1);
    QVERIFY(release.release);
    QCOMPARE(m.Hot(), -1);
    QCOMPARE(m.MousePoint(), QPoint(-1, -1));
    QVERIFY(m.PressRect().isNull());
    QVERIFY(!m.Pressed());
}

void SkinLogicTest::releaseBackInsideClicks()
{
    // The pointer leaves the caption button while pressed and returns before release, so the
    // release clicks element 0; hot and the mouse point follow the release position.
    FrameMouse m;
    const auto els = TwoButtons();
    m.Move(els, {900, 5});
    m.Press(els, {900, 5});
    m.Move(els, {600, 300});
    m.Move(els, {901, 6});
    MouseEffects release = m.Release(els, {901, 6});
    QCOMPARE(release.click, 0);
    QCOMPARE(m.Hot(), 0);
    QCOMPARE(m.MousePoint(), QPoint(901, 6));
}

void SkinLogicTest::doubleClickGivesSecondClick()
{
    // The first release clicks element 1. DoubleClick on the same element makes no maximize
    // request but sets a flag, and the release after it gives a second click for element 1 and
    // clears that flag.
    FrameMouse m;
    const auto els = TwoButtons();
    m.Move(els, {30, 50});
    m.Press(els, {30, 50});
    QCOMPARE(m.Release(els, {30, 50}).click, 1);
    MouseEffects dbl = m.DoubleClick(els, {30, 50});
    QVERIFY(!dbl.maximizeButton);
    QVERIFY(m.DoubleClickOnElement());
    QCOMPARE(m.Release(els, {30, 50}).click, 1);
    QVERIFY(!m.DoubleClickOnElement());
}

void SkinLogicTest::doubleClickOutsideElementsAsksMaximizeButton()
{
    // FrameMouse takes the element list on every call, so a fresh TwoButtons list works. On an
    // empty caption area, the double click asks for the maximize button, and the release that
    // follows clicks nothing.
    FrameMouse m;
    MouseEffects dbl = m.DoubleClick(TwoButtons(), {400, 10});
    QVERIFY(dbl.maximizeButton);
    QCOMPARE(m.Release(TwoButtons(), {400, 10}).click, -1);
}

void SkinLogicTest::pressOutsideStartsMove()
{
    // A press on no element starts a window move and leaves nothing pressed. This holds both on
    // the caption strip and at y 60, which falls inside band −2 (rows 44 to 88 in bandRects).
    FrameMouse m;
    const auto els = TwoButtons();
    m.Move(els, {400, 10}); // caption strip
    MouseEffects press = m.Press(els, {400, 10});
    QVERIFY(press.startMove);
    QVERIFY(!m.Pressed());
    m.Move(els, {400, 60}); // band
    QVERIFY(m.Press(els, {400, 60}).startMove);
}

void SkinLogicTest::hoverStartsClockOnceAndLeaveClearsHot()
{
    // Entering element 1 asks to start its clock, index 1, and repaints one rectangle. The test
    // then marks the clock as running itself, as a caller would, and a further move inside starts
    // nothing.
    FrameMouse m;
    auto els = TwoButtons();
    MouseEffects enter = m.Move(els, {20, 40});
    QCOMPARE(enter.startClock, 1);
    QCOMPARE(int(enter.invalidate.size()), 1);
    els[1].clockRunning = true;
    QCOMPARE(m.Move(els, {21, 41}).startClock, -1);
    // Moving onto the caption button: the running nav clock is left alone,
    // so the old rectangle is not repainted by the move.
    MouseEffects onto = m.Move(els, {900, 5});
    QCOMPARE(int(onto.invalidate.size()), 1);
    QCOMPARE(onto.invalidate[0], els[0].rect);
    QCOMPARE(onto.startClock, -1); // caption buttons have no clock
    MouseEffects leave = m.Leave(els, false, {2000, 2000});
    // Leave with a false second argument and a point far outside: one repaint, hot cleared,
    // tracking ended and the mouse point reset to (−1, −1).
    QCOMPARE(int(leave.invalidate.size()), 1);
    QCOMPARE(m.Hot(), -1);
    QVERIFY(!m.Tracking());
    QCOMPARE(m.MousePoint(), QPoint(-1, -1));
}

void SkinLogicTest::bounceTicks()
{
    // A fresh state is not bouncing. Two ticks make one full bounce, and Tick's result tells the
    // caller whether to stop the clock.
    BounceState b;
    QVERIFY(!b.Bounce());
    QVERIFY(!b.Tick()); // first tick: up, clock goes on
    QVERIFY(b.Bounce());
    QVERIFY(b.Tick()); // second tick: down, clock stops
    QVERIFY(!b.Bounce());
}

void SkinLogicTest::orangeEdit_data()
{
    QTest::addColumn<QString>("ch");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Accepted: ASCII digits, backspace, and a decimal point that is neither at position 0 nor a
    // second one. Rejected: letters, minus, space and the full-width digit U+FF11, so only ASCII
    // digits count.
    QTest::newRow("digit") << "7" << 0 << "" << true;
    QTest::newRow("backspace") << "\b" << 0 << "12" << true;
    QTest::newRow("point after digits") << "." << 2 << "12" << true;
    QTest::newRow("point first") << "." << 0 << "" << false;
    QTest::newRow("point at 0 before digits") << "." << 0 << "5" << false;
    QTest::newRow("second point") << "." << 4 << "12.5" << false;
    QTest::newRow("letter") << "a" << 0 << "" << false;
    QTest::newRow("minus") << "-" << 0 << "" << false;
    QTest::newRow("space") << " " << 1 << "1" << false;
    QTest::newRow("full-width digit") << QString(QChar(0xFF11)) << 0 << "" << false;
}

void SkinLogicTest::orangeEdit()
{
    QFETCH(QString, ch);
    QFETCH(int, selStart);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    // Only the first UTF-16 unit of ch goes in, as a character code, together with the selection
    // start and the current text.
    QCOMPARE(OrangeEditAccepts(ch.at(0).unicode(), selStart, text), accepted);
}

void SkinLogicTest::headerGradientClamps()
{
    // The expected values fit start − step × row, floored at 0: 171 − 8 × 21 = 3; 171 − 8 × 22 =
    // −5 gives 0; 235 − 8 × 30 = −5 gives 0; and 76 − 1 × 25 = 51.
    QCOMPARE(HeaderComponent(171, 8, 0), 171);
    QCOMPARE(HeaderComponent(171, 8, 21), 3);
    QCOMPARE(HeaderComponent(171, 8, 22), 0); // never wraps
    QCOMPARE(HeaderComponent(235, 8, 30), 0); // black after about 30 rows
    QCOMPARE(HeaderComponent(76, 1, 25), 51);
}

void SkinLogicTest::tabControlRect_data()
{
    QTest::addColumn<QRect>("placeholder");
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QRect>("expected");
    // Left is the placeholder's left + 1, and top is the placeholder's top. Right and bottom
    // follow the client (917 and 583 for 918 × 583) and are raised to left and top when the client
    // is too small: a client 10 wide gives right 21, equal to left, and one 10 high gives bottom
    // 30, equal to top.
    QTest::newRow("normal") << QRect(0, 0, 10, 10) << QRect(0, 0, 918, 583)
                            << RectLTRB(1, 0, 917, 583);
    QTest::newRow("narrower than placeholder")
        << QRect(20, 5, 10, 10) << QRect(0, 0, 10, 583) << RectLTRB(21, 5, 21, 583);
    QTest::newRow("no height") << QRect(0, 30, 10, 10) << QRect(0, 0, 918, 10)
                               << RectLTRB(1, 30, 917, 30);
}

void SkinLogicTest::tabControlRect()
{
    QFETCH(QRect, placeholder);
    QFETCH(QRect, client);
    QFETCH(QRect, expected);
    const QRect r = TabControlRect(placeholder, client);
    QCOMPARE(r, expected);
    // Whatever the input, the result never has a negative width or height.
    QVERIFY(r.width() >= 0 && r.height() >= 0);
}

// These computations need no QApplication, so the test runs without one.
QTEST_APPLESS_MAIN(SkinLogicTest)
#include "tst_skin_logic.moc"
