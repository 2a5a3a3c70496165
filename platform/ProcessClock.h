// How long the running process has existed, counted from the moment the
// system started it (before the dynamic loader ran), so that a wait "from the
// start" includes the loading of the program and its libraries.
#pragma once

#include <QByteArray>

// Milliseconds since this process was started, never more than the real
// age (the system's record is in ticks of 10 ms); -1 when the system does
// not say (no /proc).
qint64 MillisecondsSinceProcessStart();

// The start time, in clock ticks since boot, read from the text of a
// /proc/<pid>/stat file; -1 when the text does not hold it.
qint64 StartTicksFromStat(const QByteArray &stat);

// The age at `nowMs` (boot clock) of a process started in tick `startTicks`
// of `ticksPerSecond`, counted from the end of that tick: 0 inside it, -1
// for a start or a clock the system did not give.
qint64 AgeFromStartTicks(qint64 startTicks, long ticksPerSecond, qint64 nowMs);

// Sleeps until the process is at least `ms` old; when its age is unknown,
// sleeps the whole `ms`.
void SleepUntilProcessAge(qint64 ms);
