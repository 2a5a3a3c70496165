// What the X11 and end-to-end tests share: running a tool of the X session
// (xdotool, xprop, xwininfo, wmctrl) to its end and reading its answer, and
// waiting for a condition while the test's own event loop turns.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

namespace x11test {

// Runs a tool to its end, killed after timeoutMs, and gives its standard
// output without the surrounding blanks. A query that walks the window tree
// (xdotool search, xprop, xwininfo) dies with BadWindow when another program
// closes a window under it; it is asked again rather than read as empty.
inline QString Run(const QString &program, const QStringList &args, int timeoutMs = 20000)
{
    const bool query = program != QLatin1String("xdotool") || args.isEmpty() ||
                       args.first() == QLatin1String("search") ||
                       args.first().startsWith(QLatin1String("get"));
    for (int attempt = 0;; ++attempt) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(timeoutMs)) {
            qWarning() << program << "timed out" << args;
            p.kill();
            p.waitForFinished(1000);
        }
        const QByteArray out = p.readAllStandardOutput();
        if (query && attempt < 5 && p.readAllStandardError().contains("BadWindow"))
            continue;
        return QString::fromLocal8Bit(out).trimmed();
    }
}

inline QString Xdotool(const QStringList &args, int timeoutMs = 20000)
{
    return Run(QStringLiteral("xdotool"), args, timeoutMs);
}

// Runs xdotool to its end; true when it finished in time and succeeded.
inline bool XdotoolSucceeds(const QStringList &args, int timeoutMs = 20000)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// xdotool acting on this process's own windows: the event loop keeps turning
// while the tool works, so the windows answer it. True when the tool succeeded.
inline bool XdotoolServing(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted())
        return false;
    while (p.state() != QProcess::NotRunning)
        QTest::qWait(10);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The window the window manager names as active (_NET_ACTIVE_WINDOW on the
// root window), or 0 when it names none or cannot be asked.
inline quint64 ActiveWindow()
{
    const QString out = Run(QStringLiteral("xprop"),
                            {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x600006"
    bool ok = false;
    const quint64 id = out.section(u' ', -1).toULongLong(&ok, 0);
    return ok ? id : 0;
}

inline bool WaitFor(const std::function<bool()> &condition, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (condition())
            return true;
        QTest::qWait(100);
    }
    return condition();
}

} // namespace x11test
