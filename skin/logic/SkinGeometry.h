// Pure computations of the skin: which alpha each gradient row gets, where
// the glass highlight and the frame border go, the window shape, the
// hit-test table, which picture a button shows. No painting here, so all of
// it runs (and is tested) without a display.
//
// Rectangles follow the frame's own convention: left/top inclusive,
// right/bottom exclusive. RectLTRB builds a QRect from such edges, and
// Inside()/Meets() are the point and overlap tests the frame uses.
#pragma once

#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>
#include <vector>

namespace skin {

inline QRect RectLTRB(int l, int t, int r, int b)
{
    return QRect(l, t, r - l, b - t);
}
inline int Right(const QRect &r)
{
    return r.x() + r.width();
} // exclusive
inline int Bottom(const QRect &r)
{
    return r.y() + r.height();
} // exclusive
// Point in rectangle (right and bottom edges excluded).
bool Inside(const QRect &r, QPoint p);
// Rectangles meet; touching edges count.
bool Meets(const QRect &a, const QRect &b);

// ---- alpha gradient -----------------------------------------------------
// Alpha of the top/bottom edge for a transparency percentage (0 opaque, 100 invisible).
int EdgeAlpha(int percent);
// Constant alpha of each pixel row, top to bottom; empty when height <= 0.
std::vector<int> GradientRowAlphas(int topPercent, int bottomPercent, int height);
// The alpha of the last row, or 255 when there are no rows.
int GradientLastAlpha(int topPercent, int bottomPercent, int height);

// ---- glass highlight ----------------------------------------------------
struct GradientPart
{
    QRect rect;
    int topPercent;
    int bottomPercent;
};
struct PixelBlend
{
    QPoint at;
    int alpha;
};
struct GlassPlan
{
    GradientPart upper;
    GradientPart lower;
    std::array<QRect, 4> edges; // left, top, right, bottom; blended at alpha 96
    std::vector<PixelBlend> corners;
};
inline constexpr int kGlassEdgeAlpha = 96;
// Plan of the highlight over rect with percentages a and b. The source face is
// rect filled black with a white inner rectangle (1 pixel inset).
GlassPlan PlanGlassHighlight(const QRect &rect, int a, int b);

// ---- frame ----------------------------------------------------------------
// Rectangles that together make the window shape: rows 0..4 lose 5, 3, 2, 1, 1
// pixels at each end (rounded top corners); the bottom corners stay square.
std::vector<QRect> WindowShapeRects(int width, int height);

// Border strips (left, top, right, bottom), each 2 pixels thick, blended at alpha 128
// from a black picture with a white inner rectangle.
std::array<QRect, 4> BorderStrips(int width, int height);
struct CornerPixel
{
    QPoint at;
    bool light; // light pixels take white, dark ones black; both at alpha 128
};
std::vector<CornerPixel> BorderCornerPixels(int width, int height);

enum class HitArea { Client, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
// The frame's hit-test table; point in client pixels, w/h the window size,
// bx/by the widths of the sizing zones.
HitArea FrameHitTest(QPoint p, int w, int h, int bx = 3, int by = 3);
// True for the eight sizing answers.
bool IsSizingArea(HitArea area);

// The bands' places by id (-2, -1, 0) for a client rectangle.
QRect BandRect(int id, const QRect &client);

// ---- elements -------------------------------------------------------------
enum class ImageState { Normal, Hover, Pressed, Disabled };
// Which picture a caption button draws.
ImageState CaptionButtonImage(bool disabled, bool mouseInside, bool pressed);

struct NavPlan
{
    bool highlight = false; // draw the glass highlight over the unmoved rectangle
    int a = 0;
    int b = 0;
    int iconDy = 0; // vertical offset of the icon (negative = up)
};
// current: the button's page is the one shown; with the mouse elsewhere it
// keeps the pressed look, so the bar always tells where the user is.
NavPlan NavButtonPlan(bool disabled, bool mouseInside, bool bounce, bool pressed,
                      bool current = false);

// Hover bounce of a navigation button: rises at the first tick of its clock,
// drops back at the second, and the clock stops there.
class BounceState
{
public:
    bool Bounce() const { return m_bounce; }
    // One clock tick; returns true when the clock has to stop now.
    bool Tick();

private:
    bool m_bounce = false;
};

// ---- controls ---------------------------------------------------------
// The numeric edit's key rule: digits and backspace pass; a decimal point only
// when the selection does not start at 0 and the text has none yet.
bool OrangeEditAccepts(char16_t ch, int selectionStart, const QString &text);

// One colour component of header row `row`: start minus step per row, never below 0.
int HeaderComponent(int start, int step, int row);

// Where a container's tab control goes: from (placeholder.left + 1,
// placeholder.top) to (client.right - 1, client.bottom), never negative in size.
QRect TabControlRect(const QRect &placeholder, const QRect &client);

} // namespace skin
