#include "platform/WindowStates.h"

#include "platform/x11/XDisplay.h"

#include <X11/Xatom.h>

#include <vector>

namespace WindowStates {

void SetSkipTaskbar(quintptr windowId)
{
    x11::DisplayConnection display;
    if (!display || !windowId)
        return;
    x11::ErrorTrap trap(display.get());
    const Window window = Window(windowId);
    const Atom state = display.Intern("_NET_WM_STATE");
    const Atom skip = display.Intern("_NET_WM_STATE_SKIP_TASKBAR");
    // Unmapped window: the property itself; the window manager reads it at map time.
    QList<long> atoms = x11::CardinalProperty(display.get(), window, state, XA_ATOM);
    if (!atoms.contains(long(skip))) {
        atoms.append(long(skip));
        std::vector<unsigned long> data(atoms.begin(), atoms.end());
        XChangeProperty(display.get(), window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(data.data()), int(data.size()));
    }
    // Mapped window: ask the window manager (action 1 = add, source 1 = application).
    x11::SendRootMessage(display.get(), window, state, 1, long(skip), 0, 1);
    XSync(display.get(), False);
}

} // namespace WindowStates
