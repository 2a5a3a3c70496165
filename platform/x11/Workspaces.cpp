// EWMH workspaces: _NET_NUMBER_OF_DESKTOPS, _NET_DESKTOP_NAMES,
// _NET_CURRENT_DESKTOP and _NET_WM_DESKTOP.
#include "platform/Workspaces.h"

#include <QDeadlineTimer>

#include "platform/x11/XDisplay.h"

#include <X11/Xatom.h>

#include <functional>
#include <poll.h>

namespace Workspaces {

namespace {

// How long the window manager gets to act on a request; generous, since a
// busy session answers late and a false failure shows the user an error box.
constexpr int kWaitMs = 5000;
// How long a name written is given to stand before it is written again.
constexpr qint64 kRenameMs = 250;

struct Session
{
    x11::DisplayConnection conn;
    Atom cardinal = XA_CARDINAL;
    Atom utf8 = 0;
    Atom number = 0;
    Atom names = 0;
    Atom current = 0;
    Atom wmDesktop = 0;

    Session()
    {
        if (!conn)
            return;
        utf8 = conn.Intern("UTF8_STRING");
        number = conn.Intern("_NET_NUMBER_OF_DESKTOPS");
        names = conn.Intern("_NET_DESKTOP_NAMES");
        current = conn.Intern("_NET_CURRENT_DESKTOP");
        wmDesktop = conn.Intern("_NET_WM_DESKTOP");
    }

    Display *dpy() const { return conn.get(); }
    Window root() const { return conn.Root(); }

    int Count() const
    {
        const QList<long> v = x11::CardinalProperty(dpy(), root(), number, cardinal);
        return v.isEmpty() ? -1 : static_cast<int>(v.first());
    }

    int CurrentIndex() const
    {
        const QList<long> v = x11::CardinalProperty(dpy(), root(), current, cardinal);
        return v.isEmpty() ? -1 : static_cast<int>(v.first());
    }

    // The names as published, without padding or truncation.
    QStringList RawNames() const
    {
        QByteArray bytes = x11::ByteProperty(dpy(), root(), names, utf8);
        QStringList list;
        if (bytes.isEmpty())
            return list;
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        for (const QByteArray &part : bytes.split('\0'))
            list.append(QString::fromUtf8(part));
        return list;
    }

    void WriteNames(const QStringList &list) const
    {
        QByteArray bytes;
        for (const QString &name : list) {
            bytes += name.toUtf8();
            bytes += '\0';
        }
        XChangeProperty(dpy(), root(), names, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(bytes.constData()),
                        static_cast<int>(bytes.size()));
        XFlush(dpy());
    }

    // Blocks on the connection until `done` holds or the time is up; every
    // property change on the root window wakes it for another look.
    bool WaitFor(const std::function<bool()> &done, int ms) const
    {
        XSelectInput(dpy(), root(), PropertyChangeMask);
        XFlush(dpy());
        QDeadlineTimer deadline(ms);
        for (;;) {
            if (done())
                return true;
            while (XPending(dpy())) {
                XEvent event;
                XNextEvent(dpy(), &event);
            }
            if (done())
                return true;
            const qint64 left = deadline.remainingTime();
            if (left <= 0)
                return false;
            pollfd pfd{ConnectionNumber(dpy()), POLLIN, 0};
            poll(&pfd, 1, static_cast<int>(left));
        }
    }
};

} // namespace

bool Available()
{
    Session s;
    return s.conn && s.Count() > 0;
}

QStringList Names()
{
    Session s;
    if (!s.conn)
        return {};
    const int count = s.Count();
    if (count <= 0)
        return {};
    QStringList list = s.RawNames();
    // Names may run short of or beyond the count; the count rules.
    while (list.size() < count)
        list.append(QString());
    list = list.mid(0, count);
    list[0] = QStringLiteral("Default");
    return list;
}

int Current()
{
    Session s;
    return s.conn ? s.CurrentIndex() : -1;
}

bool ManagerAnswers()
{
    Session s;
    if (!s.conn)
        return false;
    // EWMH: the root names a window of the manager's, and that window names
    // itself. A manager still starting (or gone, its window left) fails it.
    const Atom check = s.conn.Intern("_NET_SUPPORTING_WM_CHECK");
    const QList<long> root = x11::CardinalProperty(s.dpy(), s.root(), check, XA_WINDOW);
    if (root.isEmpty() || root.first() == 0)
        return false;
    const QList<long> own =
        x11::CardinalProperty(s.dpy(), static_cast<Window>(root.first()), check, XA_WINDOW);
    return !own.isEmpty() && own.first() == root.first();
}

bool Append(const QString &name)
{
    Session s;
    if (!s.conn)
        return false;
    const int count = s.Count();
    if (count <= 0)
        return false;
    // A workspace the manager adds after we gave up, or one it adds but
    // lets nobody name, is not left behind: asking for the count as it was
    // takes it away again (the manager acts on requests in their order).
    const auto giveBack = [&s, count] {
        x11::SendRootMessage(s.dpy(), s.root(), s.number, count);
        XFlush(s.dpy());
    };
    x11::SendRootMessage(s.dpy(), s.root(), s.number, count + 1);
    if (!s.WaitFor([&] { return s.Count() == count + 1; }, kWaitMs)) {
        giveBack();
        return false;
    }

    // The window manager may name the new workspace itself right after
    // publishing the count; write ours until it stands.
    bool named = false;
    QDeadlineTimer deadline(kWaitMs);
    while (!named && !deadline.hasExpired()) {
        QStringList list = s.RawNames();
        while (list.size() <= count)
            list.append(QString());
        if (list.at(count) == name) {
            named = true;
            break;
        }
        list[count] = name;
        s.WriteNames(list);
        named = s.WaitFor(
            [&] {
                const QStringList now = s.RawNames();
                return now.size() > count && now.at(count) == name;
            },
            // A short look each time: a manager still starting writes its own
            // names over ours, and only writing ours again makes it stand.
            static_cast<int>(qBound<qint64>(1, deadline.remainingTime(), kRenameMs)));
        if (named) {
            // A late default name from the window manager may still follow.
            s.WaitFor([] { return false; }, 50);
            const QStringList now = s.RawNames();
            named = now.size() > count && now.at(count) == name;
        }
    }
    if (!named)
        giveBack();
    return named;
}

bool Switch(int index)
{
    Session s;
    if (!s.conn || index < 0 || index >= s.Count())
        return false;
    if (s.CurrentIndex() == index)
        return true;
    x11::SendRootMessage(s.dpy(), s.root(), s.current, index, CurrentTime);
    return s.WaitFor([&] { return s.CurrentIndex() == index; }, kWaitMs);
}

int WindowWorkspace(quintptr window)
{
    Session s;
    if (!s.conn || !window)
        return -1;
    const QList<long> v =
        x11::CardinalProperty(s.dpy(), static_cast<Window>(window), s.wmDesktop, s.cardinal);
    if (v.isEmpty())
        return -1;
    if (static_cast<unsigned long>(v.first()) == 0xFFFFFFFFUL)
        return kAllWorkspaces;
    return static_cast<int>(v.first());
}

void PlaceWindow(quintptr window, int index, bool shown)
{
    Session s;
    if (!s.conn || !window || index < 0)
        return;
    const auto win = static_cast<Window>(window);
    x11::ErrorTrap trap(s.dpy());
    if (shown) {
        // Source indication 1: a normal application asks.
        x11::SendRootMessage(s.dpy(), win, s.wmDesktop, index, 1);
    } else {
        const long value = index;
        XChangeProperty(s.dpy(), win, s.wmDesktop, s.cardinal, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&value), 1);
    }
    XSync(s.dpy(), False);
}

} // namespace Workspaces
