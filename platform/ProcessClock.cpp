#include "platform/ProcessClock.h"

#include <QFile>
#include <QThread>

#include <ctime>
#include <unistd.h>

qint64 StartTicksFromStat(const QByteArray &stat)
{
    // Field 22 is the start time. The command name (field 2) may hold blanks
    // and parentheses, so fields are counted after its last ')': there the
    // state (field 3) comes first and field 22 is the 20th.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    if (fields.size() < 20)
        return -1;
    bool ok = false;
    const qint64 ticks = fields.at(19).toLongLong(&ok);
    return ok && ticks >= 0 ? ticks : -1;
}

qint64 MillisecondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const qint64 ticks = StartTicksFromStat(stat.readAll());
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    if (ticks < 0 || perSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const qint64 nowMs = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    // The system counts the start in whole ticks (10 ms): the process began
    // somewhere inside that tick, so its end is taken, and the age is never
    // more than the real one (a wait for an age lasts at least that long).
    const qint64 startMs = (ticks + 1) * 1000 / perSecond;
    return nowMs >= startMs ? nowMs - startMs : -1;
}

void SleepUntilProcessAge(qint64 ms)
{
    const qint64 age = MillisecondsSinceProcessStart();
    const qint64 remaining = age < 0 ? ms : ms - age;
    if (remaining > 0)
        QThread::msleep(static_cast<unsigned long>(remaining));
}
