// How long a window takes to answer the window manager's ping, measured on a
// thread of its own with its own X connection: every few milliseconds it
// sends the window a _NET_WM_PING client message, as a window manager does,
// and times the window's reply (the toolkit answers on the window's thread,
// so a busy thread answers late). While one ping waits for its reply no
// other is sent; the wait counts as it grows. Without an X display (the
// offscreen platform) it falls back to a timer on the window's thread.
//
//   benchprobe::PingProbe probe(window->winId());
//   probe.Start();  ...the work...  const auto r = probe.Stop();  r.worst, r.p99
#pragma once

#include "LoadProbe.h"

#include <QList>
#include <QtGlobal>

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace benchprobe {

struct ReplyTimes
{
    double worst = 0; // ms
    double p99 = 0;   // ms
    int pings = 0;
    bool x11 = false; // false: the fallback timer on the window's thread
};

inline double Percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype i = std::min(v.size() - 1, qsizetype(std::ceil(p * double(v.size())) - 1));
    return v.at(std::max<qsizetype>(0, i));
}

// The load average over the last minute, as /proc/loadavg says it.
inline QByteArray LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return "?";
    return f.readAll().split(' ').mid(0, 3).join(' ');
}

class PingProbe
{
public:
    static constexpr int kIntervalMs = 20;

    explicit PingProbe(quintptr window) : m_window(window) {}
    ~PingProbe() { Stop(); }
    PingProbe(const PingProbe &) = delete;
    PingProbe &operator=(const PingProbe &) = delete;

    void Start()
    {
        m_replies.clear();
        m_stop = false;
        const char *name = std::getenv("DISPLAY");
        m_display = name && *name && m_window ? XOpenDisplay(nullptr) : nullptr;
        if (!m_display) {
            m_fallback.Start();
            m_fallbackStarted = true;
            return;
        }
        m_thread = std::thread([this] { Loop(); });
    }

    ReplyTimes Stop()
    {
        ReplyTimes r;
        if (!m_display) {
            if (m_fallbackStarted) {
                m_fallbackStarted = false;
                r.worst = m_fallback.Stop();
                r.p99 = r.worst;
            }
            return r;
        }
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        XCloseDisplay(m_display);
        m_display = nullptr;
        std::lock_guard lock(m_mutex);
        r.x11 = true;
        r.pings = int(m_replies.size());
        r.worst = m_replies.isEmpty() ? 0 : *std::max_element(m_replies.begin(), m_replies.end());
        r.p99 = Percentile(m_replies, 0.99);
        return r;
    }

private:
    void Loop()
    {
        Display *dpy = m_display;
        const Window root = DefaultRootWindow(dpy);
        const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
        const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
        // The reply goes to the root window, for the clients that listen to
        // its structure (Qt's mask) or its children's (a manager's).
        XSelectInput(dpy, root, StructureNotifyMask | SubstructureNotifyMask);
        XSync(dpy, False);
        long stamp = 1;
        while (!m_stop) {
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = Window(m_window);
            ev.xclient.message_type = protocols;
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = long(ping);
            ev.xclient.data.l[1] = stamp;
            ev.xclient.data.l[2] = long(m_window);
            XSendEvent(dpy, Window(m_window), False, NoEventMask, &ev);
            XFlush(dpy);
            const double sent = NowMs();
            bool answered = false;
            while (!answered && !m_stop) {
                while (XPending(dpy)) {
                    XEvent in;
                    XNextEvent(dpy, &in);
                    if (in.type == ClientMessage && in.xclient.message_type == protocols &&
                        Atom(in.xclient.data.l[0]) == ping && in.xclient.data.l[1] == stamp)
                        answered = true;
                }
                if (answered)
                    break;
                pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
                poll(&fd, 1, 2);
            }
            const double took = NowMs() - sent;
            {
                std::lock_guard lock(m_mutex);
                m_replies.append(took); // a ping cut short by Stop counts as it stood
            }
            ++stamp;
            const double rest = kIntervalMs - took;
            for (double waited = 0; waited < rest && !m_stop; waited += 2)
                poll(nullptr, 0, 2);
        }
        XSelectInput(dpy, root, NoEventMask);
    }

    quintptr m_window;
    Display *m_display = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    QList<double> m_replies;
    LagProbe m_fallback;
    bool m_fallbackStarted = false;
};

// "worst W ms, p99 P ms (N pings)" for a report line.
inline QByteArray ReplyText(const ReplyTimes &r)
{
    return QByteArray::number(r.worst, 'f', 0) + " ms worst, " + QByteArray::number(r.p99, 'f', 0) +
           " ms p99" +
           (r.x11 ? " (" + QByteArray::number(r.pings) + " pings)" : QByteArray(" (timer)"));
}

} // namespace benchprobe
