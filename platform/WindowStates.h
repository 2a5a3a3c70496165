// Window-manager states of a top-level window that the toolkit has no call for.
#pragma once

#include <QtGlobal>

namespace WindowStates {

// Gives the window the skip-taskbar and skip-pager states, so it has no
// taskbar button and stays out of pagers and window switchers. Call it before
// the window is mapped (the states are part of the window from the start) and
// again after; silently nothing without a display. skip = false takes both
// states away again.
void SetSkipTaskbar(quintptr windowId, bool skip = true);

} // namespace WindowStates
