/*
 * Wraps a private Xlib connection and adds scoped capture of protocol errors, reads of window
 * properties, and client messages sent to the root window. ErrorTrap swaps in RecordError for its
 * lifetime. It syncs before the swap so older errors still reach the previous handler. It syncs
 * again in Failed and in its destructor so that errors from requests made inside the scope arrive
 * while the recorder is installed. CardinalProperty and ByteProperty each run under such a trap,
 * so a bad window or property gives an empty result instead of the default handler's response.
 * Traps share one process-wide code, so a nested trap resets the value an outer one would read.
 */
#include "platform/x11/XDisplay.h"

#include <X11/Xatom.h>

#include <atomic>

namespace x11 {

namespace {
// Xlib's handler is process-wide; the trap records into this while active.
std::atomic<int> g_lastError{0};

int RecordError(Display *, XErrorEvent *event)
{
    // Each error overwrites the last one, so after several failed requests only the final code
    // remains.
    g_lastError.store(event->error_code);
    return 0;
}
} // namespace

// XOpenDisplay(nullptr) connects to the display named by the DISPLAY environment variable and
// returns null on failure; operator bool reports that, and Root and Intern need a live connection.
DisplayConnection::DisplayConnection() : m_display(XOpenDisplay(nullptr)) {}

DisplayConnection::~DisplayConnection()
{
    if (m_display)
        XCloseDisplay(m_display);
}

Window DisplayConnection::Root() const
{
    return DefaultRootWindow(m_display);
}

Atom DisplayConnection::Intern(const char *name) const
{
    // Passing False for only_if_exists makes the server create the atom if it does not exist yet.
    return XInternAtom(m_display, name, False);
}

ErrorTrap::ErrorTrap(Display *display) : m_display(display)
{
    // Flushes and waits first, so errors from requests sent before the trap reach the old handler
    // instead of being counted here.
    XSync(m_display, False);
    g_lastError.store(0);
    m_previous = XSetErrorHandler(&RecordError);
}

ErrorTrap::~ErrorTrap()
{
    // Syncing before restoring the handler delivers errors from the trap's last requests to
    // RecordError rather than to the previous handler.
    XSync(m_display, False);
    XSetErrorHandler(m_previous);
}

bool ErrorTrap::Failed()
{
    // XSync waits until the server has answered every earlier request, so their errors have been
    // recorded before the value is read.
    XSync(m_display, False);
    return g_lastError.load() != 0;
}

unsigned char ErrorTrap::Code() const
{
    // Does not sync, so it reflects only errors already delivered; call Failed first to include
    // the latest requests.
    return static_cast<unsigned char>(g_lastError.load());
}

QList<long> CardinalProperty(Display *display, Window window, Atom property, Atom type)
{
    QList<long> values;
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    ErrorTrap trap(display);
    // The length 1024 counts 32-bit units, so at most 1024 items are returned; any remainder is
    // reported in `after` and is not read.
    const int rc = XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType,
                                      &actualFormat, &count, &after, &data);
    // Requiring the requested type and format 32 turns a missing property, a different type, or 8-
    // or 16-bit data into an empty list.
    if (rc == Success && data && actualType == type && actualFormat == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto *items = reinterpret_cast<const long *>(data);
        for (unsigned long i = 0; i < count; ++i)
            values.append(items[i]);
    }
    // XGetWindowProperty can allocate data even when the checks above fail, so it is freed on
    // every path.
    if (data)
        XFree(data);
    return values;
}

QByteArray ByteProperty(Display *display, Window window, Atom property, Atom type)
{
    QByteArray bytes;
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    ErrorTrap trap(display);
    const int rc = XGetWindowProperty(display, window, property, 0, 65536, False, type, &actualType,
                                      &actualFormat, &count, &after, &data);
    // Only 8-bit data of the requested type is copied, and `count` is the byte length; up to 65536
    // 32-bit units (256 KiB) are requested.
    if (rc == Success && data && actualType == type && actualFormat == 8)
        bytes = QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(count));
    if (data)
        XFree(data);
    return bytes;
}

void SendRootMessage(Display *display, Window window, Atom type, long d0, long d1, long d2, long d3,
                     long d4)
{
    // Value-initialised so the unused fields of the union are zero.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.serial = 0;
    event.xclient.send_event = True;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = d0;
    event.xclient.data.l[1] = d1;
    event.xclient.data.l[2] = d2;
    event.xclient.data.l[3] = d3;
    event.xclient.data.l[4] = d4;
    // Sending to the root window with the substructure masks is the form window managers listen
    // for; the event's window field names the window the message is about, not its destination.
    // XFlush pushes the request out without waiting for a reply.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

} // namespace x11
