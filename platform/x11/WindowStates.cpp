#include "platform/WindowStates.h"

#include "platform/x11/XDisplay.h"

#include <X11/Xatom.h>

#include <vector>

namespace WindowStates {

void SetSkipTaskbar(quintptr windowId, bool skip)
{
    x11::DisplayConnection display;
    if (!display || !windowId)
        return;
    x11::ErrorTrap trap(display.get());
    const Window window = Window(windowId);
    const Atom state = display.Intern("_NET_WM_STATE");
    const Atom skipTaskbar = display.Intern("_NET_WM_STATE_SKIP_TASKBAR");
    const Atom skipPager = display.Intern("_NET_WM_STATE_SKIP_PAGER");
    // Unmapped window: the property itself; the window manager reads it at map time.
    QList<long> atoms = x11::CardinalProperty(display.get(), window, state, XA_ATOM);
    bool changed = false;
    for (Atom a : {skipTaskbar, skipPager}) {
        if (skip && !atoms.contains(long(a))) {
            atoms.append(long(a));
            changed = true;
        } else if (!skip && atoms.removeAll(long(a)) > 0) {
            changed = true;
        }
    }
    if (changed) {
        std::vector<unsigned long> data(atoms.begin(), atoms.end());
        XChangeProperty(display.get(), window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(data.data()), int(data.size()));
    }
    // Mapped window: ask the window manager (action 1 = add, 0 = remove;
    // source 1 = application). One message carries both states.
    x11::SendRootMessage(display.get(), window, state, skip ? 1 : 0, long(skipTaskbar),
                         long(skipPager), 1);
    XSync(display.get(), False);
}

} // namespace WindowStates
