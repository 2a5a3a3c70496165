// Window-manager states of a top-level window that the toolkit has no call for.
#pragma once

#include <QtGlobal>

namespace WindowStates {

// Gives the window the skip-taskbar state, so it has no taskbar button. Call
// it before the window is mapped (the state is part of the window from the
// start) and again after; silently nothing without a display.
void SetSkipTaskbar(quintptr windowId);

} // namespace WindowStates
