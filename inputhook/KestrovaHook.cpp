// Counting over XInput2 raw events: they report every device's presses to a
// listener on the root window without grabbing anything and without being
// stolen by other clients' grabs. The thread sleeps in poll() on the display
// connection and on an eventfd that StopHook signals.
#include "inputhook/KestrovaHook.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#define KESTROVA_EXPORT __attribute__((visibility("default")))

namespace {

std::atomic<uint32_t> g_keys{0};
std::atomic<uint32_t> g_left{0};
std::atomic<uint32_t> g_right{0};

struct Hook
{
    Display *display = nullptr;
    int xiOpcode = 0;
    int stopFd = -1;
    KestrovaHookNotify notify = nullptr;
    void *context = nullptr;
    std::thread thread;
};

std::mutex g_mutex; // guards g_hook between Start and Stop
Hook *g_hook = nullptr;

int ToInt(uint32_t v)
{
    // Two's complement wrap: past INT_MAX the count reads negative.
    return static_cast<int>(v);
}

bool HandleEvent(Hook &hook, XEvent &event)
{
    if (event.type != GenericEvent || event.xcookie.extension != hook.xiOpcode)
        return false;
    if (!XGetEventData(hook.display, &event.xcookie))
        return false;
    bool changed = false;
    const auto *raw = static_cast<const XIRawEvent *>(event.xcookie.data);
    switch (event.xcookie.evtype) {
    case XI_RawKeyPress:
        g_keys.fetch_add(1);
        changed = true;
        break;
    case XI_RawButtonPress:
        if (raw->detail == 1) {
            g_left.fetch_add(1);
            changed = true;
        } else if (raw->detail == 3) {
            g_right.fetch_add(1);
            changed = true;
        }
        break;
    default:
        break;
    }
    XFreeEventData(hook.display, &event.xcookie);
    return changed;
}

void Run(Hook *hook)
{
    pollfd fds[2] = {{ConnectionNumber(hook->display), POLLIN, 0}, {hook->stopFd, POLLIN, 0}};
    for (;;) {
        bool changed = false;
        while (XPending(hook->display)) {
            XEvent event;
            XNextEvent(hook->display, &event);
            changed |= HandleEvent(*hook, event);
        }
        if (changed && hook->notify)
            hook->notify(hook->context);
        fds[0].revents = fds[1].revents = 0;
        if (poll(fds, 2, -1) < 0)
            continue; // interrupted by a signal
        if (fds[1].revents)
            return;
        if (fds[0].revents & (POLLERR | POLLHUP))
            return; // the display went away
    }
}

} // namespace

extern "C" {

KESTROVA_EXPORT int StartHook(KestrovaHookNotify notify, void *context)
{
    std::lock_guard lock(g_mutex);
    if (g_hook)
        return 1;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 1; // raw events regardless of grabs need 2.1
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success || major < 2 ||
        (major == 2 && minor < 1)) {
        XCloseDisplay(display);
        return 0;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof(bits)), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XSync(display, False);

    auto *hook = new Hook;
    hook->display = display;
    hook->xiOpcode = opcode;
    hook->stopFd = eventfd(0, EFD_CLOEXEC);
    hook->notify = notify;
    hook->context = context;
    if (hook->stopFd < 0) {
        XCloseDisplay(display);
        delete hook;
        return 0;
    }
    hook->thread = std::thread(Run, hook);
    g_hook = hook;
    return 1;
}

KESTROVA_EXPORT void StopHook(void)
{
    std::lock_guard lock(g_mutex);
    Hook *hook = g_hook;
    if (!hook)
        return;
    g_hook = nullptr;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(hook->stopFd, &one, sizeof one);
    hook->thread.join();
    close(hook->stopFd);
    XCloseDisplay(hook->display);
    delete hook;
}

KESTROVA_EXPORT int GetKeyBoardCount(void)
{
    return ToInt(g_keys.load());
}

KESTROVA_EXPORT int GetLButtonCount(void)
{
    return ToInt(g_left.load());
}

KESTROVA_EXPORT int GetRButtonCount(void)
{
    return ToInt(g_right.load());
}

KESTROVA_EXPORT void ResetMouseCount(void)
{
    g_left.store(0);
    g_right.store(0);
}

KESTROVA_EXPORT void ResetKeyBoardCount(void)
{
    g_keys.store(0);
}

} // extern "C"
