// The frame and the skinned controls rendered offscreen: pixels of the
// bands, border and caption strip, hover and bounce, click dispatch and page
// switching, Enter filtering, the image button's pictures, the search box,
// the numeric edit, the list colours and the tab containers.
#include "skin/ui/DlgBase.h"
#include "skin/ui/EditWithButton.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/ListCtrlCl.h"
#include "skin/ui/OrangeEdit.h"
#include "skin/ui/SkinPaint.h"
#include "skin/ui/TabContainer.h"
#include "skin/ui/XColorStatic.h"

#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// Background colour an unconfigured frame paints; framePixels compares the caption strip of a
// default FrameConfig against it.
const QColor kNavy(0x10, 0x3C, 0x5D);

// Source-over of `src` at constant alpha onto `dst`.
QColor Blend(QColor dst, QColor src, int alpha)
{
    // Per channel (s*alpha + d*(255-alpha))/255, rounded. For example, navy red 16 under white at
    // alpha 38 gives (255*38 + 16*217)/255 = 51.6, so 52.
    auto mix = [alpha](int d, int s) { return (s * alpha + d * (255 - alpha)) / 255.0; };
    return QColor(int(mix(dst.red(), src.red()) + 0.5), int(mix(dst.green(), src.green()) + 0.5),
                  int(mix(dst.blue(), src.blue()) + 0.5));
}

// Compares only red, green and blue; alpha is ignored. The default slack of 2 per channel absorbs
// rounding in the painter's blending.
bool Near(QColor a, QColor b, int tolerance = 2)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// A plain mouse move straight to the widget (the frame tracks the mouse itself).
void Move(QWidget *w, QPoint pos)
{
    // Delivered synchronously through sendEvent with no button held, so hover state is up to date
    // as soon as this returns.
    QMouseEvent me(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(w, &me);
}

// What a real double click delivers: press, release, double click, release.
void DoubleClick(QWidget *w, QPoint pos)
{
    // mouseClick supplies the press and first release; the double-click event and a second release
    // complete the sequence.
    QTest::mouseClick(w, Qt::LeftButton, {}, pos);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, pos, w->mapToGlobal(pos), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &dbl);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
}

// Formats a colour as an RGB triple for failure messages.
QString Describe(QColor c)
{
    return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// On mismatch the failure message shows both triples, e.g. "(52,90,117) vs (50,88,115)".
#define COMPARE_COLOR(actual, expected)                                                            \
    QVERIFY2(Near(actual, expected),                                                               \
             qPrintable(Describe(actual) + QStringLiteral(" vs ") + Describe(expected)))

// Frame with two pages stacked at the same geometry, bound to navigation controls 10 and 11,
// starting on the first. The edit lives on the first page so the Enter filter can be tested inside
// the frame.
class TwoPageFrame : public CDlgBase
{
public:
    explicit TwoPageFrame(const FrameConfig &cfg = FrameConfig{}) : CDlgBase(cfg)
    {
        first = new QWidget(this);
        // The page area sits inside the one-pixel border: 1 + 918 = 919 and 96 + 583 = 679,
        // leaving the last column and row of the 920x680 frame for the border.
        first->setGeometry(1, 96, 918, 583);
        second = new QWidget(this);
        second->setGeometry(1, 96, 918, 583);
        edit = new QLineEdit(first);
        // Clicking control 10 or 11 shows its page and hides the other, as the click tests check.
        SetNavigationPage(10, first);
        SetNavigationPage(11, second);
        SetSwitchOrder({first, second});
        ShowPage(first);
    }
    // Paints the frame offscreen without showing it. The magenta fill makes any pixel PaintFrame
    // leaves untouched fail the colour checks.
    QImage Render()
    {
        QImage img(size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::magenta);
        QPainter p(&img);
        PaintFrame(p, rect());
        return img;
    }
    QWidget *first;
    QWidget *second;
    QLineEdit *edit;
};

// Collects the union of every paint region the watched widget receives. Returning false lets each
// paint go ahead normally.
class PaintSpy : public QObject
{
public:
    QRegion region;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(e)->region();
        return false;
    }
};

} // namespace

class SkinWidgetsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frameSizeAndShape();
    void framePixels();
    void cartwynValues();
    void hoverHighlightsAndBouncesOnce();
    void leavingMidBounceStillCompletes();
    void hoverRepaintsOnlyTheSquares();
    void enteringAPageLeavesTheButton();
    void clickSwitchesPagesPressOutsideDoesNot();
    void doubleClickOnNavigationSwitches();
    void closeButtonEndsDialog();
    void enterIsSwallowedUnlessPassed();
    void gdipButtonPictures();
    void gdipButtonStates();
    void gdipButtonDoubleClickIsTwoClicks();
    void searchBoxClearMark();
    void orangeEditTyping_data();
    void orangeEditTyping();
    void listColoursAndHeader();
    void colorStatic();
    void tabContainer();
};

void SkinWidgetsTest::frameSizeAndShape()
{
    TwoPageFrame f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Default size equals the default minimum size.
    QCOMPARE(f.size(), QSize(920, 680));
    QCOMPARE(f.minimumSize(), QSize(920, 680));
    f.resize(600, 400);
    // A resize below the minimum is clamped back to 920x680.
    QCOMPARE(f.size(), QSize(920, 680)); // never below the minimum
    const QRegion mask = f.mask();
    // Only the top corners are cut: (4, 0) and (915, 0) fall outside, while (5, 0) and (914, 0)
    // fall inside. The two sides are symmetric, since 919 - 915 = 4.
    QVERIFY(!mask.contains(QPoint(4, 0)));
    QVERIFY(mask.contains(QPoint(5, 0)));
    QVERIFY(!mask.contains(QPoint(915, 0)));
    QVERIFY(mask.contains(QPoint(914, 0)));
    QVERIFY(!mask.contains(QPoint(0, 4)));
    QVERIFY(mask.contains(QPoint(0, 5)));
    QVERIFY(mask.contains(QPoint(0, 679))); // square bottom corners
    QVERIFY(mask.contains(QPoint(919, 679)));
    // Growing moves the bands, not the buttons.
    f.resize(1000, 700);
    // Area 2 stays 33 pixels tall at the bottom: 700 - 33 = 667. The close button keeps its
    // 920-wide position, 881..920.
    QCOMPARE(f.Areas().at(2)->m_rect, skin::RectLTRB(0, 667, 1000, 700));
    QCOMPARE(f.Control(1)->m_rect, skin::RectLTRB(881, -2, 920, 18));
}

void SkinWidgetsTest::framePixels()
{
    TwoPageFrame f;
    const QImage img = f.Render();
    // Takes coordinates in frame pixels.
    auto at = [&](int x, int y) { return img.pixelColor(x, y); };
    // Caption strip: the background colour.
    COMPARE_COLOR(at(400, 20), kNavy);
    COMPARE_COLOR(at(700, 40), kNavy);
    // Band -2: white from alpha 38 (row 0) to 211 (row 43).
    COMPARE_COLOR(at(700, 44), Blend(kNavy, Qt::white, 38));
    COMPARE_COLOR(at(700, 87), Blend(kNavy, Qt::white, 211));
    // Band -1: white at 216 throughout; band 0 the background colour at 38 on top.
    const QColor body = Blend(kNavy, Qt::white, 216);
    COMPARE_COLOR(at(700, 300), body);
    COMPARE_COLOR(at(700, 660), Blend(body, kNavy, 38));
    // Border: half-transparent dark outer line, light inner line.
    COMPARE_COLOR(at(0, 300), Blend(body, Qt::black, 128));
    COMPARE_COLOR(at(1, 300), Blend(body, Qt::white, 128));
    COMPARE_COLOR(at(919, 300), Blend(body, Qt::black, 128));
    COMPARE_COLOR(at(918, 300), Blend(body, Qt::white, 128));
    COMPARE_COLOR(at(400, 0), Blend(kNavy, Qt::black, 128));
    COMPARE_COLOR(at(400, 1), Blend(kNavy, Qt::white, 128));
    // The bottom row stacks three layers: body, then band 0's navy, then the black border.
    COMPARE_COLOR(at(400, 679), Blend(Blend(body, kNavy, 38), Qt::black, 128));
    // Caption text: white pixels inside (7, 7, 127, 19), none right of it.
    int white = 0;
    // Scans (7, 7) to (126, 18) and needs more than 20 bright pixels. Point (200, 12), right of
    // that box, must stay background.
    for (int y = 7; y < 19; ++y)
        for (int x = 7; x < 127; ++x)
            white += at(x, y).lightness() > 200;
    QVERIFY2(white > 20, qPrintable(QString::number(white)));
    COMPARE_COLOR(at(200, 12), kNavy);
    // Close button picture stretched into (881, -2, 920, 18): its white cross.
    int cross = 0;
    // The close rectangle starts at y -2, above the image, so the scan begins at row 0.
    for (int y = 0; y < 18; ++y)
        for (int x = 881; x < 919; ++x)
            cross += at(x, y).lightness() > 220;
    QVERIFY(cross > 5);

    // Maximised: no border, no caption text.
    f.setWindowState(Qt::WindowMaximized);
    const QImage maxed = f.Render();
    COMPARE_COLOR(maxed.pixelColor(0, 300), Blend(kNavy, Qt::white, 216));
    white = 0;
    for (int y = 7; y < 19; ++y)
        for (int x = 7; x < 127; ++x)
            white += maxed.pixelColor(x, y).lightness() > 200;
    QCOMPARE(white, 0);
}

void SkinWidgetsTest::cartwynValues()
{
    // A smaller minimum size sets the frame size. Right-side controls follow the width: the close
    // button moves from 881 to 850 - 39 = 811, and control 4 sits 28 pixels to its left.
    FrameConfig cfg;
    cfg.minSize = {850, 622};
    cfg.back = QColor(0x69, 0xA1, 0xBF);
    cfg.caption = QStringLiteral("Cartwyn");
    TwoPageFrame f(cfg);
    QCOMPARE(f.size(), QSize(850, 622));
    QCOMPARE(f.Control(1)->m_rect, skin::RectLTRB(811, -2, 850, 18));
    QCOMPARE(f.Control(4)->m_rect, skin::RectLTRB(783, -2, 811, 18));
    QCOMPARE(f.Control(17)->m_rect, skin::RectLTRB(537, 24, 608, 95));
    const QImage img = f.Render();
    COMPARE_COLOR(img.pixelColor(400, 20), cfg.back);
    COMPARE_COLOR(img.pixelColor(700, 300), Blend(cfg.back, Qt::white, 216));
}

void SkinWidgetsTest::hoverHighlightsAndBouncesOnce()
{
    TwoPageFrame f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QImage before = f.Render();
    // Hot() reports an index, not the control ID: hovering control 10 gives 2.
    auto *nav = static_cast<CSolelyButton *>(f.Control(10));
    Move(&f, QPoint(40, 60));
    QCOMPARE(f.MouseState().Hot(), 2);
    QVERIFY(nav->ClockRunning());
    // The glass face brightens the corner of the square outside the icon tile.
    const QImage hover = f.Render();
    // The hover face must raise lightness at (8, 30) by more than 40.
    QVERIFY(hover.pixelColor(8, 30).lightness() > before.pixelColor(8, 30).lightness() + 40);
    // The bounce shows up while the clock runs. Afterwards the clock stops and Bounce() is false
    // again, so the animation plays once per entry.
    QTRY_VERIFY_WITH_TIMEOUT(nav->Bounce(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!nav->ClockRunning(), 2000);
    QVERIFY(!nav->Bounce());
    // Resting on it does not start the clock again.
    Move(&f, QPoint(41, 61));
    QVERIFY(!nav->ClockRunning());
}

void SkinWidgetsTest::leavingMidBounceStillCompletes()
{
    TwoPageFrame f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Control 12 has no page bound; it only needs to animate.
    auto *nav = static_cast<CSolelyButton *>(f.Control(12));
    Move(&f, QPoint(nav->m_rect.center()));
    QVERIFY(nav->ClockRunning());
    // (800, 30) is in the caption strip with no control under it, so nothing is hot, yet the
    // running bounce goes on to its end.
    Move(&f, QPoint(800, 30));
    QCOMPARE(f.MouseState().Hot(), -1);
    QVERIFY(nav->ClockRunning());
    QTRY_VERIFY_WITH_TIMEOUT(nav->Bounce(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!nav->ClockRunning(), 2000);
    QVERIFY(!nav->Bounce());
}

void SkinWidgetsTest::hoverRepaintsOnlyTheSquares()
{
    TwoPageFrame f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Hidden so that cursor-blink repaints do not add to the spied region.
    f.edit->hide(); // its blinking cursor repaints through the frame
    CControlBase *from = f.Control(10);
    CControlBase *to = f.Control(11);
    Move(&f, from->m_rect.center());
    // Waits until the first button's animation has finished, then 50 ms more, so its paints land
    // before the spy starts.
    QTRY_VERIFY_WITH_TIMEOUT(!from->ClockRunning(), 2000);
    QTest::qWait(50);
    PaintSpy spy;
    f.installEventFilter(&spy);
    Move(&f, to->m_rect.center());
    QTRY_VERIFY_WITH_TIMEOUT(!to->ClockRunning(), 2000);
    QTest::qWait(50);
    f.removeEventFilter(&spy);
    QVERIFY(!spy.region.isEmpty());
    const QRegion squares = QRegion(from->m_rect) + QRegion(to->m_rect);
    // Every repaint during the move must fall inside the squares of the old and the new hot
    // button.
    QCOMPARE(spy.region.subtracted(squares), QRegion());
}

void SkinWidgetsTest::enteringAPageLeavesTheButton()
{
    TwoPageFrame f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    Move(&f, f.Control(11)->m_rect.center());
    // Control 11 reports hot index 3.
    QCOMPARE(f.MouseState().Hot(), 3);
    // The mouse goes from the button straight onto the page below it.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(f.first, &enter);
    QCOMPARE(f.MouseState().Hot(), -1);
    QCOMPARE(f.MouseState().MousePoint(), QPoint(-1, -1));
}

void SkinWidgetsTest::clickSwitchesPagesPressOutsideDoesNot()
{
    TwoPageFrame f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(f.first->isVisible());
    const QPoint nav11 = f.Control(11)->m_rect.center();
    Move(&f, nav11);
    // Press on the button, then release over the page area: no page switch, because dispatch needs
    // press and release on the same control.
    QTest::mousePress(&f, Qt::LeftButton, {}, nav11);
    Move(&f, QPoint(500, 400));
    QTest::mouseRelease(&f, Qt::LeftButton, {}, QPoint(500, 400));
    QVERIFY(f.first->isVisible());
    QVERIFY(!f.second->isVisible());
    Move(&f, nav11);
    QTest::mousePress(&f, Qt::LeftButton, {}, nav11);
    QTest::mouseRelease(&f, Qt::LeftButton, {}, nav11);
    QVERIFY(!f.first->isVisible());
    QVERIFY(f.second->isVisible());
    QCOMPARE(f.CurrentPage(), f.second);
    // A disabled button hit-tests but does not dispatch.
    f.Control(10)->m_bDisabled = true;
    const QPoint nav10 = f.Control(10)->m_rect.center();
    Move(&f, nav10);
    QTest::mouseClick(&f, Qt::LeftButton, {}, nav10);
    QCOMPARE(f.CurrentPage(), f.second);
}

void SkinWidgetsTest::doubleClickOnNavigationSwitches()
{
    TwoPageFrame f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QPoint nav11 = f.Control(11)->m_rect.center();
    Move(&f, nav11);
    // The double-click sequence must end on the second page, the same as a single click.
    DoubleClick(&f, nav11);
    QCOMPARE(f.CurrentPage(), f.second);
}

void SkinWidgetsTest::closeButtonEndsDialog()
{
    TwoPageFrame f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QSignalSpy ended(&f, &CDlgBase::DialogEnded);
    // Falls inside the close rectangle, 881..920 by -2..18.
    const QPoint close(905, 8);
    Move(&f, close);
    QTest::mouseClick(&f, Qt::LeftButton, {}, close);
    // DialogEnded fires exactly once and the frame hides itself.
    QCOMPARE(ended.count(), 1);
    QVERIFY(!f.isVisible());
}

void SkinWidgetsTest::enterIsSwallowedUnlessPassed()
{
    TwoPageFrame f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QSignalSpy returned(f.edit, &QLineEdit::returnPressed);
    // Both Return and Enter are swallowed for widgets inside the frame, while ordinary keys still
    // type.
    QTest::keyClick(f.edit, Qt::Key_Return);
    QTest::keyClick(f.edit, Qt::Key_Enter);
    QCOMPARE(returned.count(), 0);
    QTest::keyClicks(f.edit, QStringLiteral("ab"));
    QCOMPARE(f.edit->text(), QStringLiteral("ab")); // other keys pass
    // The skinPassEnter property on a widget lets Return through to it.
    f.edit->setProperty("skinPassEnter", true);
    QTest::keyClick(f.edit, Qt::Key_Return);
    QCOMPARE(returned.count(), 1);
    // A widget outside the frame is not filtered.
    QLineEdit outside;
    QSignalSpy outsideReturned(&outside, &QLineEdit::returnPressed);
    // A widget outside the frame gets Return untouched, so the filter covers only the frame's
    // descendants.
    QTest::keyClick(&outside, Qt::Key_Return);
    QCOMPARE(outsideReturned.count(), 1);
}

void SkinWidgetsTest::gdipButtonPictures()
{
    QImage src(4, 4, QImage::Format_ARGB32);
    src.fill(QColor(100, 200, 50, 255));
    // A half-transparent corner pixel checks clamping and alpha handling.
    src.setPixelColor(0, 0, QColor(250, 10, 0, 128));
    const QImage hover = CGdipButton::HoverImage(src);
    // Each channel becomes c*1.05 + 0.05*255: 100 gives 117.75, rounded to 118; 200 gives 222.75,
    // rounded to 223; 50 gives 65.25, rounded to 65.
    QCOMPARE(hover.pixelColor(1, 1), QColor(118, 223, 65, 255)); // x1.05 + 0.05
    // 250*1.05 + 12.75 = 275.25, which is clamped to 255.
    QCOMPARE(hover.pixelColor(0, 0).red(), 255);                 // clamped
    QCOMPARE(hover.pixelColor(0, 0).alpha(), 128);               // alpha unchanged
    const QImage grey = CGdipButton::GreyImage(src);
    // 153.5 rounds to 154 and is written to all three channels.
    QCOMPARE(grey.pixelColor(1, 1), QColor(154, 154, 154, 255)); // .3 r + .59 g + .11 b = 153.5
    QCOMPARE(grey.pixelColor(0, 0).alpha(), 128);

    // The third argument becomes the object name; the size follows the loaded picture.
    CGdipButton b(nullptr, 228, 1008);
    QCOMPARE(b.objectName(), QStringLiteral("1008"));
    QCOMPARE(b.size(), QSize(63, 24));
    const QImage std = b.Prepared(CGdipButton::Picture::Standard).toImage();
    const QImage pressed = b.Prepared(CGdipButton::Picture::StandardPressed).toImage();
    // The pressed picture is the standard one moved one pixel right and down.
    QCOMPARE(std.pixelColor(10, 10), pressed.pixelColor(11, 11)); // shifted by (1, 1)
    const QColor g = b.Prepared(CGdipButton::Picture::Grey).toImage().pixelColor(30, 5);
    QCOMPARE(g.red(), g.green());
    QCOMPARE(g.green(), g.blue());

    // An ID with no picture yields Picture::None rather than a blank picture.
    CGdipButton missing(nullptr, 99999);
    QCOMPARE(missing.CurrentPicture(), CGdipButton::Picture::None);
}

void SkinWidgetsTest::gdipButtonStates()
{
    QWidget parent;
    auto *b = new CGdipButton(&parent, 221);
    parent.resize(200, 100);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QEvent leave(QEvent::Leave);
    // Resets hover state whatever the real cursor position is, so the test starts from Standard.
    QApplication::sendEvent(b, &leave); // wherever the cursor was left
    QCOMPARE(b->CurrentPicture(), CGdipButton::Picture::Standard);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(b, &enter);
    QCOMPARE(b->CurrentPicture(), CGdipButton::Picture::StandardHover);
    QSignalSpy clicked(b, &CGdipButton::clicked);
    b->SetDisabled(true);
    // The disabled picture takes precedence over hover, and clicks emit nothing.
    QCOMPARE(b->CurrentPicture(), CGdipButton::Picture::Grey); // even under the mouse
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.count(), 0);
    b->SetDisabled(false);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.count(), 1);
    // Toggle: each press switches the picture set.
    b->SetAltImage(222);
    // In toggle mode each click switches between the standard and alt picture sets. The cursor is
    // still over the button, so the hover variant shows.
    b->SetToggle(true);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(b->IsAlt());
    QCOMPARE(b->CurrentPicture(), CGdipButton::Picture::AltHover);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!b->IsAlt());
}

void SkinWidgetsTest::gdipButtonDoubleClickIsTwoClicks()
{
    QWidget parent;
    auto *b = new CGdipButton(&parent, 223);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy clicked(b, &CGdipButton::clicked);
    DoubleClick(b, QPoint(5, 5));
    // Both the first press/release and the double-click/release count as clicks.
    QCOMPARE(clicked.count(), 2);
}

void SkinWidgetsTest::searchBoxClearMark()
{
    QWidget page;
    auto *box = new CEditWithButton(&page);
    box->SetupSearchBox();
    // SetupSearchBox fixes the size; (160, 10) lies on the mark near the right edge.
    QCOMPARE(box->size(), QSize(170, 21));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QSignalSpy cleared(box, &CEditWithButton::ButtonClicked);
    const QPoint mark(160, 10);
    QTest::mouseClick(box, Qt::LeftButton, {}, mark);
    // With the box empty, a click on the mark emits nothing, and the empty-box bitmap shows.
    QCOMPARE(cleared.count(), 0); // magnifier of an empty box
    QCOMPARE(box->CurrentBitmap().toImage(), QPixmap(QStringLiteral(":/bmp/137.png")).toImage());
    box->setText(QStringLiteral("abc"));
    // Typing text swaps the bitmap without a click.
    QCOMPARE(box->CurrentBitmap().toImage(), QPixmap(QStringLiteral(":/bmp/138.png")).toImage());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(cleared.count(), 0); // the text area
    // Only a click on the mark while text is present emits ButtonClicked.
    QTest::mouseClick(box, Qt::LeftButton, {}, mark);
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(box->m_nButtonMessage, 4024u);
}

void SkinWidgetsTest::orangeEditTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    // Only digits and one point are kept. A point at the very start is refused, and later points
    // are dropped.
    QTest::newRow("decimal") << "12.5"
                             << "12.5";
    QTest::newRow("leading point dropped") << ".5"
                                           << "5";
    QTest::newRow("second point dropped") << "1.2.3"
                                          << "1.23";
    QTest::newRow("letters dropped") << "a1b2"
                                     << "12";
    QTest::newRow("minus dropped") << "-3"
                                   << "3";
}

void SkinWidgetsTest::orangeEditTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, result);
    COrangeEdit edit;
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), result);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // Backspace removes one character, so "12.5" becomes "12." and "5" becomes "".
    QCOMPARE(edit.text(), result.chopped(1));
    // Moving to the start and typing a point is refused.
    edit.setText(QStringLiteral("5"));
    // The point is refused at position 0 even though the text has no point yet.
    edit.setCursorPosition(0);
    QTest::keyClick(&edit, Qt::Key_Period);
    QCOMPARE(edit.text(), QStringLiteral("5"));
}

void SkinWidgetsTest::listColoursAndHeader()
{
    CListCtrlCl list;
    list.InsertColumn(QStringLiteral("A"), 0, 80);
    list.InsertColumn(QStringLiteral("B"), 1, 60);
    QCOMPARE(list.Header()->m_strFormat, QStringLiteral("00"));
    // Row height set before inserting applies to rows inserted later.
    list.SetRowHeight(25);
    list.InsertItem(0, QStringLiteral("x"));
    list.InsertItem(1, QStringLiteral("y"));
    list.SetItemText(1, 1, QStringLiteral("z"));
    QCOMPARE(list.GetItemText(1, 1), QStringLiteral("z"));
    QCOMPARE(list.rowHeight(1), 25);
    list.SetBkColor(Qt::white);
    list.SetColColor(0, Qt::yellow);
    list.SetItemColor(0, 1, Qt::green);
    list.SetItemColor(0, 1, Qt::red); // first entry found wins
    QCOMPARE(list.CellBackground(0, 0), QColor(Qt::yellow));
    QCOMPARE(list.CellBackground(1, 0), QColor(Qt::green));
    QCOMPARE(list.CellBackground(1, 1), QColor(Qt::white));
    list.SetColTextColor(1, Qt::blue);
    QCOMPARE(list.CellTextColor(0, 1), QColor(Qt::blue));
    QCOMPARE(list.CellTextColor(0, 0), QColor(Qt::black));
    // RowColor darkens each channel by the step per row: with step 1, row 10 is 76-10, 85-10,
    // 89-10.
    list.Header()->SetBkColor(76, 85, 89, 1);
    QCOMPARE(list.Header()->RowColor(0), QColor(76, 85, 89));
    QCOMPARE(list.Header()->RowColor(10), QColor(66, 75, 79));
    list.Header()->SetBkColor(171, 199, 235, 8);
    // With step 8, row 40 would be 171 - 320, so every channel clamps to 0.
    QCOMPARE(list.Header()->RowColor(40), QColor(0, 0, 0));
    list.resize(300, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QImage header = list.Header()->grab().toImage();
    QCOMPARE(header.pixelColor(2, 0), QColor(171, 199, 235));
    // Row 2 of the painted header is 171-16, 199-16, 235-16.
    QCOMPARE(header.pixelColor(2, 2), QColor(155, 183, 219));
    // Past both columns (80 + 60 = 140), the header strip is still painted with the gradient; row
    // 1 is 171-8.
    QCOMPARE(header.pixelColor(250, 1), QColor(163, 191, 227)); // right of the last column
    list.selectRow(1);
    QCOMPARE(list.GetSelectedRow(), 1);
    const QImage rows = list.viewport()->grab().toImage();
    // With rows 25 high, y 28 is in row 1, the selected one, and y 3 is in row 0.
    QCOMPARE(rows.pixelColor(100, 25 + 3), CListCtrlCl::SelectedBackground());
    QCOMPARE(rows.pixelColor(100, 3), QColor(Qt::white));
    // Clears every row.
    list.DeleteAllItems();
    QCOMPARE(list.GetItemCount(), 0);
}

void SkinWidgetsTest::colorStatic()
{
    CXColorStatic s;
    s.setText(QStringLiteral("提示"));
    s.resize(60, 20);
    // The low byte is red: 0xDA = 218, 0xE1 = 225, 0xE6 = 230.
    s.SetBackgroundColor(FromColorRef(0xE6E1DA));
    QCOMPARE(s.BackgroundColor(), QColor(218, 225, 230));
    // The fill reaches pixel (58, 1), near the widget's right edge.
    QCOMPARE(s.grab().toImage().pixelColor(58, 1), QColor(218, 225, 230));
}

void SkinWidgetsTest::tabContainer()
{
    QWidget frame;
    frame.resize(920, 680);
    CTabContainer c(&frame, 3156, 1066);
    auto *a = new QLineEdit(c.TabControl());
    auto *b = new QWidget(c.TabControl());
    // Page IDs are attached to the widgets before they are added as tabs.
    CTabContainer::SetPageId(a, 3011);
    CTabContainer::SetPageId(b, 3010);
    c.AddTab(a, QStringLiteral("记账"));
    c.AddTab(b, QStringLiteral("收支项目"));
    // After placement the placeholder is hidden and the tab control occupies the container: (1, 0,
    // 917, 583) inside the placed rectangle.
    c.Place(QRect(1, 96, 918, 583));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(c.objectName(), QStringLiteral("3156"));
    QCOMPARE(c.TabControl()->objectName(), QStringLiteral("3001"));
    QVERIFY(c.Placeholder()->isHidden());
    QCOMPARE(c.TabControl()->currentIndex(), 0);
    QVERIFY(a->isVisible());
    QVERIFY(!b->isVisible());
    QCOMPARE(c.TabControl()->tabText(1), QStringLiteral("收支项目"));
    // The tab bar font is set to 10 points.
    QCOMPARE(c.TabControl()->tabBar()->font().pointSize(), 10);
    QCOMPARE(c.TabControl()->geometry(), skin::RectLTRB(1, 0, 917, 583));
    // Switching tabs away and back keeps the page widget and its text.
    a->setText(QStringLiteral("kept"));
    c.TabControl()->setCurrentIndex(1);
    QVERIFY(b->isVisible());
    c.TabControl()->setCurrentIndex(0);
    QCOMPARE(a->text(), QStringLiteral("kept"));
    // The tab control's width stops at 0 instead of going negative.
    c.resize(1, 583); // narrower than the placeholder's left edge + 1
    QCOMPARE(c.TabControl()->width(), 0);
}

// QTEST_MAIN provides the application object these widget tests need.
QTEST_MAIN(SkinWidgetsTest)
#include "tst_skin_widgets.moc"
