/*
 * Pure geometry and state helpers for the skinned frame: point and overlap tests, alpha gradients,
 * highlight and border pixel plans, window shape, border hit testing and button state choices.
 * Each result comes from the arguments alone, except BounceState, which holds one flag.
 */
#include "skin/logic/SkinGeometry.h"

#include <QString>
#include <algorithm>

namespace skin {

// The test is half-open: points on Right(r) or Bottom(r) are outside.
bool Inside(const QRect &r, QPoint p)
{
    return p.x() >= r.x() && p.x() < Right(r) && p.y() >= r.y() && p.y() < Bottom(r);
}

// Unlike Inside, touching edges count, so rectangles that share only an edge meet.
bool Meets(const QRect &a, const QRect &b)
{
    return std::min(Right(a), Right(b)) >= std::max(a.x(), b.x()) &&
           std::min(Bottom(a), Bottom(b)) >= std::max(a.y(), b.y());
}

// Example: 0 gives 255, 100 gives 0, and 30 gives 255*70/100 = 178.
int EdgeAlpha(int percent)
{
    percent = std::clamp(percent, 0, 100);
    return 255 * (100 - percent) / 100;
}

// Row i gets top + i*(bottom-top)/height, so the last row stops one step short of bottom. Example:
// 0% to 100% over 4 rows gives 255, 191, 127, 63.
std::vector<int> GradientRowAlphas(int topPercent, int bottomPercent, int height)
{
    std::vector<int> rows;
    if (height <= 0)
        return rows;
    const int top = EdgeAlpha(topPercent);
    const int bottom = EdgeAlpha(bottomPercent);
    const double step = double(bottom - top) / height;
    rows.reserve(height);
    for (int i = 0; i < height; ++i)
        rows.push_back(int(top + i * step)); // truncated toward zero
    return rows;
}

// A height of 0 or less has no rows and gives 255.
int GradientLastAlpha(int topPercent, int bottomPercent, int height)
{
    const auto rows = GradientRowAlphas(topPercent, bottomPercent, height);
    return rows.empty() ? 255 : rows.back();
}

// The 1 px inset inner area is split at half height. The (a, b) gradient goes on the upper half
// when a <= b and on the lower half otherwise, with the other half fixed at 90, 90. The edges are
// 2 px strips, 2 px short at each end. The four outermost corner pixels get 32 and their eight
// neighbours get 64.
GlassPlan PlanGlassHighlight(const QRect &rect, int a, int b)
{
    GlassPlan plan;
    const int l = rect.x(), t = rect.y(), r = Right(rect), bt = Bottom(rect);
    const int w = rect.width(), h = rect.height();
    const int il = l + 1, it = t + 1, ir = r - 1;
    const int mid = it + h / 2;
    const QRect upper = RectLTRB(il, it, ir, mid);
    const QRect lower = RectLTRB(il, mid, ir, bt - 1);
    if (a <= b) {
        plan.upper = {upper, a, b};
        plan.lower = {lower, 90, 90};
    } else {
        plan.upper = {upper, 90, 90};
        plan.lower = {lower, a, b};
    }
    plan.edges = {QRect(l, t + 2, 2, h - 4), QRect(l + 2, t, w - 4, 2),
                  QRect(r - 2, t + 2, 2, h - 4), QRect(l + 2, bt - 2, w - 4, 2)};
    for (QPoint p : {QPoint(l, t), QPoint(r - 1, t), QPoint(l, bt - 1), QPoint(r - 1, bt - 1)})
        plan.corners.push_back({p, 32});
    for (QPoint p :
         {QPoint(l, t + 1), QPoint(l + 1, t), QPoint(r - 1, t + 1), QPoint(r - 2, t),
          QPoint(l, bt - 2), QPoint(l + 1, bt - 1), QPoint(r - 2, bt - 1), QPoint(r - 1, bt - 2)})
        plan.corners.push_back({p, 64});
    return plan;
}

// The top five rows are inset by kCut on both sides, and rows with no width left are dropped.
// Example: width 100 gives row 0 at x = 5 with width 90. Rows from 5 down form one full-width
// rectangle.
std::vector<QRect> WindowShapeRects(int width, int height)
{
    static constexpr int kCut[5] = {5, 3, 2, 1, 1};
    std::vector<QRect> rects;
    if (width <= 0 || height <= 0)
        return rects;
    for (int y = 0; y < 5 && y < height; ++y) {
        const int w = width - 2 * kCut[y];
        if (w > 0)
            rects.emplace_back(kCut[y], y, w, 1);
    }
    if (height > 5)
        rects.emplace_back(0, 5, width, height - 5);
    return rects;
}

std::array<QRect, 4> BorderStrips(int w, int h)
{
    return {QRect(0, 0, 2, h), QRect(2, 0, w - 2, 2), QRect(w - 2, 0, 2, h),
            QRect(2, h - 2, w - 2, 2)};
}

// Gives 24 pixels: for each of the three steps, four are flagged false and four flagged true.
std::vector<CornerPixel> BorderCornerPixels(int w, int h)
{
    std::vector<CornerPixel> px;
    for (QPoint xy : {QPoint(0, 3), QPoint(1, 2), QPoint(2, 1)}) {
        const int x = xy.x(), y = xy.y();
        for (QPoint p : {QPoint(x, y), QPoint(w + x - 4, x), QPoint(x, h + x - 4),
                         QPoint(w + x - 4, h - x - 1)})
            px.push_back({p, false});
        for (QPoint p : {QPoint(x + 1, y), QPoint(w + x - 4, x + 1), QPoint(x + 1, h + x - 4),
                         QPoint(w + x - 4, h - x - 2)})
            px.push_back({p, true});
    }
    return px;
}

// Corners are tested before edges, so a point in both border bands reports the corner. Example:
// with w = 200, h = 100 and bx = by = 4, (2, 2) is TopLeft, (100, 1) is Top and (100, 50) is
// Client.
HitArea FrameHitTest(QPoint p, int w, int h, int bx, int by)
{
    const int x = p.x(), y = p.y();
    if (x < bx && y < by)
        return HitArea::TopLeft;
    if (x <= bx && y >= h - by)
        return HitArea::BottomLeft;
    if (x > w - bx && y < by)
        return HitArea::TopRight;
    if (x >= w - bx && y >= h - by)
        return HitArea::BottomRight;
    if (x < bx)
        return HitArea::Left;
    if (x >= w - bx)
        return HitArea::Right;
    if (y < by)
        return HitArea::Top;
    if (y > h - by)
        return HitArea::Bottom;
    return HitArea::Client;
}

bool IsSizingArea(HitArea area)
{
    return area != HitArea::Client;
}

// Ids -2, -1 and 0 pick fixed bands across the client width. Any other id gives a null rectangle.
QRect BandRect(int id, const QRect &client)
{
    const int r = Right(client), b = Bottom(client);
    switch (id) {
    case -2:
        return RectLTRB(0, 44, r, 88);
    case -1:
        return RectLTRB(0, 88, r, b);
    case 0:
        return RectLTRB(0, b - 33, r, b);
    default:
        return {};
    }
}

// Disabled wins over everything, and pressed shows only while the mouse is inside.
ImageState CaptionButtonImage(bool disabled, bool mouseInside, bool pressed)
{
    if (disabled)
        return ImageState::Disabled;
    if (mouseInside)
        return pressed ? ImageState::Pressed : ImageState::Hover;
    return ImageState::Normal;
}

// Bounce acts like hover and moves the icon 3 px: down when pressed, up otherwise. A non-pressed
// bounce also raises a from 40 to 49. With neither hover nor bounce, only the current button is
// highlighted.
NavPlan NavButtonPlan(bool disabled, bool mouseInside, bool bounce, bool pressed, bool current)
{
    NavPlan plan;
    const int dy = bounce ? 3 : 0;
    if (disabled)
        return plan;
    if (!(mouseInside || bounce)) {
        if (current) {
            plan.highlight = true;
            plan.a = 90;
            plan.b = 40;
        }
        return plan;
    }
    plan.highlight = true;
    if (pressed) {
        plan.iconDy = dy;
        plan.a = 90;
        plan.b = 40;
    } else {
        plan.iconDy = -dy;
        plan.a = 40 + 3 * dy;
        plan.b = 90;
    }
    return plan;
}

// Flips the flag and returns true only when it found it set, so consecutive calls alternate.
bool BounceState::Tick()
{
    if (m_bounce) {
        m_bounce = false;
        return true;
    }
    m_bounce = true;
    return false;
}

// Accepts digits and backspace. A dot is accepted only away from position 0 and only while the
// text has no dot.
bool OrangeEditAccepts(char16_t ch, int selectionStart, const QString &text)
{
    if ((ch >= u'0' && ch <= u'9') || ch == u'\b')
        return true;
    if (ch == u'.')
        return selectionStart != 0 && !text.contains(u'.');
    return false;
}

// Falls by step per row and stops at 0. Example: start 200, step 30, row 7 gives max(0, -10) = 0.
int HeaderComponent(int start, int step, int row)
{
    return std::max(0, start - step * row);
}

// The max calls keep the rectangle from inverting when the client area is smaller than the
// placeholder's offset.
QRect TabControlRect(const QRect &placeholder, const QRect &client)
{
    const int left = placeholder.x() + 1;
    const int top = placeholder.y();
    const int right = std::max(left, Right(client) - 1);
    const int bottom = std::max(top, Bottom(client));
    return RectLTRB(left, top, right, bottom);
}

} // namespace skin
