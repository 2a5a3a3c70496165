// The process's age, which start-up's one-second wait counts from: read from
// the system's record of the process, whatever its command name holds.
#include "platform/ProcessClock.h"

#include <QFile>
#include <QTest>

class ProcessClockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startTicksFromStat_data()
    {
        QTest::addColumn<QByteArray>("stat");
        QTest::addColumn<qint64>("ticks");
        const QByteArray tail = " S 1 2 3 0 -1 4194304 100 0 0 0 5 6 0 0 20 0 1 0 987654 1000 2000";
        QTest::newRow("plain name") << QByteArray("4242 (Kestrova)" + tail) << qint64(987654);
        QTest::newRow("blanks and parentheses in the name")
            << QByteArray("4242 (a) (b c)" + tail) << qint64(987654);
        QTest::newRow("no name") << QByteArray("4242 Kestrova" + tail) << qint64(-1);
        QTest::newRow("cut short") << QByteArray("4242 (Kestrova) S 1 2 3") << qint64(-1);
        QTest::newRow("not a number")
            << QByteArray("4242 (Kestrova) S 1 2 3 0 -1 4 1 0 0 0 5 6 0 0 20 0 1 0 x 1 2")
            << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
    }
    void startTicksFromStat()
    {
        QFETCH(QByteArray, stat);
        QFETCH(qint64, ticks);
        QCOMPARE(StartTicksFromStat(stat), ticks);
    }

    void ageFromStartTicks_data()
    {
        QTest::addColumn<qint64>("ticks");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("age");
        // 100 ticks a second: tick 500 runs from 5000 to 5010 ms.
        QTest::newRow("inside the start tick") << qint64(500) << qint64(5004) << qint64(0);
        QTest::newRow("at the tick's end") << qint64(500) << qint64(5010) << qint64(0);
        QTest::newRow("a second on") << qint64(500) << qint64(6010) << qint64(1000);
        QTest::newRow("no start") << qint64(-1) << qint64(6010) << qint64(-1);
    }
    void ageFromStartTicks()
    {
        QFETCH(qint64, ticks);
        QFETCH(qint64, now);
        QFETCH(qint64, age);
        QCOMPARE(AgeFromStartTicks(ticks, 100, now), age);
        QCOMPARE(AgeFromStartTicks(ticks, 0, now), qint64(-1));
    }

    // The age is known here and grows; a wait for an age already reached
    // returns at once, one for a later age lasts until then.
    void sleepsUntilTheAge()
    {
        QVERIFY(QFile::exists(QStringLiteral("/proc/self/stat")));
        const qint64 before = MillisecondsSinceProcessStart();
        QVERIFY(before >= 0);
        SleepUntilProcessAge(before + 150);
        const qint64 after = MillisecondsSinceProcessStart();
        QVERIFY2(after >= before + 150,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        SleepUntilProcessAge(0);
        QVERIFY(MillisecondsSinceProcessStart() >= after);
    }
};

QTEST_GUILESS_MAIN(ProcessClockTest)
#include "tst_process_clock.moc"
