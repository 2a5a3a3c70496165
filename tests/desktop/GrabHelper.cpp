// Holds Ctrl+Shift+<key> on the root window (with the NumLock and CapsLock
// variants) until its standard input closes, to stand for another program
// that took the combination first. Prints "ready" once the grabs are held, or
// "taken" (and ends) when another client holds the combination already.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstring>

namespace {
bool g_failed = false;
int RecordError(Display *, XErrorEvent *)
{
    g_failed = true;
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const char *key = argc > 1 ? argv[1] : "1";
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key));
    const unsigned int variants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
    XSetErrorHandler(RecordError);
    for (unsigned int v : variants)
        XGrabKey(display, code, ControlMask | ShiftMask | v, DefaultRootWindow(display), False,
                 GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    if (g_failed) {
        std::puts("taken");
        XCloseDisplay(display);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
    }
    XCloseDisplay(display);
    return 0;
}
