#include "platform/ProcessClock.h"

#include <QFile>
#include <QThread>

#include <algorithm>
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

qint64 AgeFromStartTicks(qint64 startTicks, long ticksPerSecond, qint64 nowMs)
{
    if (startTicks < 0 || ticksPerSecond <= 0)
        return -1;
    // The system counts the start in whole ticks (10 ms): the process began
    // somewhere inside that tick, so its end is taken, and the age is never
    // more than the real one (a wait for an age lasts at least that long).
    // Still inside the start tick: no whole age yet.
    const qint64 startMs = (startTicks + 1) * 1000 / ticksPerSecond;
    return std::max<qint64>(0, nowMs - startMs);
}

qint64 MillisecondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    timespec now{};
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    return AgeFromStartTicks(StartTicksFromStat(stat.readAll()), ::sysconf(_SC_CLK_TCK),
                             qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

void SleepUntilProcessAge(qint64 ms)
{
    qint64 age = MillisecondsSinceProcessStart();
    if (age < 0) {
        QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, ms)));
        return;
    }
    // Read again after each sleep: inside the start tick the age reads 0
    // while the tick's end is still ahead.
    while (age >= 0 && age < ms) {
        QThread::msleep(static_cast<unsigned long>(ms - age));
        age = MillisecondsSinceProcessStart();
    }
}
