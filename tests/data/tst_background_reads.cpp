// Reads off the window's thread: only the newest request's result arrives,
// a superseded read is stopped inside SQLite, and compact rows keep every
// row across their blocks.
#include "data/logic/BackgroundReads.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/TextRows.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {
// A statement that runs for a long time unless it is stopped.
const QString kEndless =
    QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n) "
                   "select count(*) from n;");

// A read of the endless statement on its own connection: says when it has
// started, and keeps the code SQLite stopped it with.
auto EndlessRead(const QString &path, QSemaphore *started, int *code)
{
    return [path, started, code](const BackgroundReads::Request &request) {
        CppSQLite3DB db;
        db.SetCancelCheck(request.CancelCheck());
        db.Open(path);
        started->release();
        try {
            return db.QueryInt(kEndless);
        } catch (const CppSQLite3Exception &e) {
            *code = e.Code();
            return -1;
        }
    };
}
} // namespace

class TestBackgroundReads : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString Path() const { return m_dir.filePath(QStringLiteral("reads.db3")); }

private Q_SLOTS:
    void onlyTheNewestResultArrives();
    void supersededStatementIsInterrupted();
    void ownerGoingAwayStopsTheRead();
    void compactRowsAcrossBlocks();
};

void TestBackgroundReads::onlyTheNewestResultArrives()
{
    QObject owner;
    BackgroundReads reads(&owner);
    QSemaphore firstStarted, releaseFirst;
    QList<int> delivered;
    bool firstSawCancel = false;
    reads.Start<int>(
        [&](const BackgroundReads::Request &request) {
            firstStarted.release();
            releaseFirst.acquire();
            firstSawCancel = request.Cancelled();
            return 1;
        },
        [&](int &v) { delivered.append(v); });
    QVERIFY(reads.Busy());
    firstStarted.acquire();
    // A second and third request while the first still runs: the second is
    // dropped before it starts, the first finishes but is stale.
    reads.Start<int>([](const BackgroundReads::Request &) { return 2; },
                     [&](int &v) { delivered.append(v); });
    reads.Start<int>([](const BackgroundReads::Request &) { return 3; },
                     [&](int &v) { delivered.append(v); });
    releaseFirst.release();
    QTRY_VERIFY(!reads.Busy());
    QTest::qWait(50); // anything late would arrive now
    QCOMPARE(delivered, QList<int>{3});
    QVERIFY(firstSawCancel);
}

void TestBackgroundReads::supersededStatementIsInterrupted()
{
    QObject owner;
    BackgroundReads reads(&owner);
    QSemaphore started;
    int firstCode = 0;
    QList<int> delivered;
    const QString path = Path();
    reads.Start<int>(EndlessRead(path, &started, &firstCode), [&](int &v) { delivered.append(v); });
    started.acquire();
    QTest::qWait(20);
    reads.Start<int>(
        [path](const BackgroundReads::Request &request) {
            CppSQLite3DB db;
            db.SetCancelCheck(request.CancelCheck());
            db.Open(path);
            return db.QueryInt(QStringLiteral("select 42;"));
        },
        [&](int &v) { delivered.append(v); });
    QTRY_VERIFY(!reads.Busy());
    QCOMPARE(delivered, QList<int>{42});
    QCOMPARE(firstCode, SQLITE_INTERRUPT);
}

void TestBackgroundReads::ownerGoingAwayStopsTheRead()
{
    QSemaphore started;
    int code = 0;
    bool delivered = false;
    const QString path = Path();
    {
        QObject owner;
        BackgroundReads reads(&owner);
        reads.Start<int>(EndlessRead(path, &started, &code), [&](int &) { delivered = true; });
        started.acquire();
    } // waits for the read, which must stop rather than run on
    QCOMPARE(code, SQLITE_INTERRUPT);
    QCoreApplication::processEvents();
    QVERIFY(!delivered);
}

void TestBackgroundReads::compactRowsAcrossBlocks()
{
    // More rows than one block holds, texts of every length and script.
    const QStringList samples = {QString(), QStringLiteral("a"), QStringLiteral("默认分类"),
                                 QString::fromUtf8("\xF0\x9F\x98\x80 emoji"),
                                 QString(300, QChar(u'长'))};
    TextRows rows(3);
    constexpr int kRows = 10000;
    for (int r = 0; r < kRows; ++r)
        rows.AddRow({samples.at(r % samples.size()), QString::number(r),
                     samples.at((r + 2) % samples.size())});
    QCOMPARE(rows.Size(), kRows);
    for (int r : {0, 1, 4095, 4096, 4097, 8191, 8192, kRows - 1}) {
        QCOMPARE(rows.Text(r, 0), samples.at(r % samples.size()));
        QCOMPARE(rows.Text(r, 1), QString::number(r));
        QCOMPARE(rows.Text(r, 2), samples.at((r + 2) % samples.size()));
    }
    // Outside the rows or the fields: empty, never a crash.
    QCOMPARE(rows.Text(kRows, 0), QString());
    QCOMPARE(rows.Text(0, 3), QString());
    QCOMPARE(rows.Text(-1, 0), QString());
}

QTEST_GUILESS_MAIN(TestBackgroundReads)
#include "tst_background_reads.moc"
