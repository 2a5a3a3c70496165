/*
 * Carries out FrameMouse's transitions. Each handler takes the frame's elements in hit-test order,
 * updates the hot element, press, capture and tracking state, and returns MouseEffects for the
 * caller to carry out. m_hot indexes the list passed in, so the list must keep the same elements
 * between calls.
 */
#include "skin/logic/FrameMouse.h"

#include "skin/logic/SkinGeometry.h"

namespace skin {

// Inside the hot element, or while a press is held, the hot element stays. Otherwise the first
// visible element under p becomes hot. The old element is repainted unless its clock is running,
// and a new animated element with a stopped clock gets startClock.
MouseEffects FrameMouse::Move(const std::vector<ElementInfo> &elements, QPoint p)
{
    MouseEffects fx;
    m_tracking = true; // leave tracking is always available here
    if (m_hot >= 0 && Inside(elements[m_hot].rect, p)) {
        m_mouse = p; // no element asks for a repaint while moving inside
        return fx;
    }
    if (m_pressed)
        return fx;
    m_mouse = p;
    const int old = m_hot;
    int found = -1;
    for (int i = 0; i < int(elements.size()); ++i) {
        if (elements[i].visible && Inside(elements[i].rect, p)) {
            found = i;
            break;
        }
    }
    if (old >= 0 && !(elements[old].animated && elements[old].clockRunning))
        fx.invalidate.push_back(elements[old].rect);
    if (found < 0) {
        m_hot = -1;
        return fx;
    }
    m_hot = found;
    fx.invalidate.push_back(elements[found].rect);
    if (elements[found].animated && !elements[found].clockRunning)
        fx.startClock = found;
    return fx;
}

// While pressed, nothing changes. When maximized with the cursor still on the hot rectangle, that
// point is kept.
MouseEffects FrameMouse::Leave(const std::vector<ElementInfo> &elements, bool maximized,
                               QPoint cursor)
{
    MouseEffects fx;
    m_tracking = false;
    if (m_pressed)
        return fx;
    if (m_hot >= 0) {
        const QRect r = elements[m_hot].rect;
        m_mouse = (maximized && Inside(r, cursor)) ? cursor : QPoint(-1, -1);
        fx.invalidate.push_back(r);
    }
    m_hot = -1;
    return fx;
}

// A press on the hot element while not captured arms the press rectangle and grabs the mouse. Any
// other press starts a window move.
MouseEffects FrameMouse::Press(const std::vector<ElementInfo> &elements, QPoint p)
{
    MouseEffects fx;
    if (m_hot >= 0 && Inside(elements[m_hot].rect, p) && !m_captured) {
        m_pressRect = elements[m_hot].rect;
        m_pressed = true;
        fx.invalidate.push_back(m_pressRect);
        m_captured = true;
        fx.grab = true;
        return fx;
    }
    m_pressRect = QRect();
    fx.startMove = true;
    return fx;
}

// A release inside the armed press rectangle clicks the hot element. Inside the hot rectangle
// alone it only repaints, and outside it clears the hot element.
MouseEffects FrameMouse::Release(const std::vector<ElementInfo> &elements, QPoint p)
{
    MouseEffects fx;
    if (m_captured) {
        m_captured = false;
        fx.release = true;
    }
    m_pressed = false;
    if (m_hot >= 0) {
        const QRect r = elements[m_hot].rect;
        if (!m_pressRect.isNull() && Inside(m_pressRect, p)) {
            m_mouse = p;
            fx.click = m_hot;
        } else if (Inside(r, p)) {
            m_mouse = p;
        } else {
            m_mouse = QPoint(-1, -1);
            m_hot = -1;
        }
        fx.invalidate.push_back(r);
    }
    m_dblClkOnElement = false;
    m_pressRect = QRect();
    return fx;
}

// Hidden elements also block the maximize, and arming m_pressRect makes the next Release a click.
MouseEffects FrameMouse::DoubleClick(const std::vector<ElementInfo> &elements, QPoint p)
{
    MouseEffects fx;
    for (const ElementInfo &e : elements) {
        if (Inside(e.rect, p)) { // visible or not
            m_pressRect = e.rect;
            m_dblClkOnElement = true;
            return fx;
        }
    }
    fx.maximizeButton = true;
    return fx;
}

} // namespace skin
