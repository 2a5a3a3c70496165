// What the window benchmarks share: wall-clock stamps, a probe of how late
// the window's event loop answers while a load runs, the process's memory,
// and a peer program timed as a whole process.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace benchprobe {

inline double NowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed() / 1e6;
}

// A timer every few milliseconds on the window's thread: the longest wait
// between two of its ticks beyond the interval is how long the window could
// not repaint or answer input.
class LagProbe : public QObject
{
public:
    static constexpr int kIntervalMs = 5;
    LagProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const double now = NowMs();
            m_worst = std::max(m_worst, now - m_last - kIntervalMs);
            m_last = now;
        });
    }
    void Start()
    {
        m_worst = 0;
        m_last = NowMs();
        m_timer.start();
    }
    // Worst lateness in milliseconds since Start(), the wait up to now included.
    double Stop()
    {
        m_timer.stop();
        return std::max(m_worst, NowMs() - m_last - kIntervalMs);
    }

private:
    QTimer m_timer;
    double m_last = 0;
    double m_worst = 0;
};

inline long StatusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Wall time of a whole run of `program`, its output thrown away.
inline double RunWallMs(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    const double start = NowMs();
    p.start(program, args);
    p.waitForFinished(-1);
    const double ms = NowMs() - start;
    if (p.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return ms;
}

// Runs this program again with `args` and returns what it printed.
inline QByteArray RunChild(const QStringList &args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed();
}

inline double Median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

} // namespace benchprobe
