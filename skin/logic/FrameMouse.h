// The frame's mouse state machine over its elements (caption and navigation
// buttons), kept apart from the widget so it can be driven by tables in
// tests. The frame describes its elements in hit-test order, feeds each mouse
// event in, and carries out the returned effects (repaint, click, window
// move, animation start).
//
// State: (hot element, pressed, captured, press rectangle, tracking).
// Press on the hot element, move out and release outside: no click.
// Release back inside the pressed rectangle: click. A double click on an
// element arms the press rectangle, so its release is a second click.
#pragma once

#include <QPoint>
#include <QRect>
#include <vector>

namespace skin {

struct ElementInfo
{
    QRect rect;
    bool visible = true;
    bool animated = false;     // has a hover animation clock
    bool clockRunning = false; // that clock is running now
};

struct MouseEffects
{
    std::vector<QRect> invalidate; // element rectangles to repaint
    int click = -1;                // element index to dispatch a click to
    int startClock = -1;           // element index whose 150 ms clock starts
    bool startMove = false;        // hand the press to the window manager's move
    bool maximizeButton = false;   // double click outside the elements
    bool grab = false;             // take the mouse
    bool release = false;          // let the mouse go
};

class FrameMouse
{
public:
    MouseEffects Move(const std::vector<ElementInfo> &elements, QPoint p);
    // The mouse left the window; `cursor` is where it is now.
    MouseEffects Leave(const std::vector<ElementInfo> &elements, bool maximized, QPoint cursor);
    MouseEffects Press(const std::vector<ElementInfo> &elements, QPoint p);
    MouseEffects Release(const std::vector<ElementInfo> &elements, QPoint p);
    MouseEffects DoubleClick(const std::vector<ElementInfo> &elements, QPoint p);

    int Hot() const { return m_hot; }
    bool Pressed() const { return m_pressed; }
    bool Tracking() const { return m_tracking; }
    bool DoubleClickOnElement() const { return m_dblClkOnElement; }
    // (-1, -1) when none.
    QPoint MousePoint() const { return m_mouse; }
    // Null when no element is pressed.
    QRect PressRect() const { return m_pressRect; }

    static constexpr int kHoverDelayMs = 150;

private:
    int m_hot = -1;
    bool m_pressed = false;
    bool m_captured = false;
    bool m_tracking = false;
    bool m_dblClkOnElement = false;
    QRect m_pressRect;
    QPoint m_mouse{-1, -1};
};

} // namespace skin
