// Sync's cost, as ratios against floors measured in the same run:
//   apply:  another computer's 100k new journal records read from the folder
//           and applied (sqlite3changeset_apply_v2 and the field clocks)
//           against the sqlite3 tool inserting the same rows in one
//           transaction into the same schema;
//   record: 1000 bookings, each its own transaction as the entry dialog
//           makes it, and a 10k-record import in one transaction, with and
//           without recording.
#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"
#include "sync/logic/SyncCapture.h"
#include "sync/logic/SyncEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Builds one Account row as nine values in the column order of kInsert. The code is the index
// padded to ten digits, so i = 42 gives "SZ20260000000042". InAmount is i % 997, so i = 1000 gives
// "3".
QStringList Row(int i)
{
    const QString code = u"SZ2026%1"_s.arg(i, 10, 10, QLatin1Char('0'));
    return {u"2026-12-16"_s,
            code,
            u"工资"_s,
            u"收入"_s,
            QString::number(i % 997),
            u"0"_s,
            u"备注"_s,
            u"2026-12-16 09:00:00"_s,
            u"公司"_s};
}

// Nine placeholders, one for each value Row returns, bound in the same order.
const QString kInsert = u"insert into Account (AccountDate, AccountCode, ProjectName, "
                        u"AccountType, InAmount, OutAmount, Remark, CreateDate, CompanyName) "
                        u"values (?,?,?,?,?,?,?,?,?)"_s;

// Inserts rows from to from + count - 1 in one transaction, reusing one prepared statement. The
// inner scope ends the statement and transaction before Close.
void Import(const QString &path, int from, int count)
{
    CppSQLite3DB db;
    db.Open(path);
    {
        SqlTransaction t(db);
        CppSQLite3Statement insert(db, kInsert);
        for (int i = from; i < from + count; ++i)
            insert.Run(Row(i));
        t.Commit();
    }
    db.Close();
}

// Times count bookings, each opening the database, committing its own one-row transaction and
// closing. The opening and closing are part of the returned milliseconds.
double Bookings(const QString &path, int from, int count)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = from; i < from + count; ++i) {
        CppSQLite3DB db;
        db.Open(path);
        SqlTransaction t(db);
        db.ExecuteChecked(kInsert, Row(i));
        t.Commit();
        db.Close();
    }
    return timer.nsecsElapsed() / 1e6;
}

// Makes the program's schema in a new file. The process exits on failure, since every later step
// needs the file.
QString Fresh(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    if (!UpgradeSchema(Database(path))) {
        std::fprintf(stderr, "bench_sync: %s could not be made\n", qPrintable(path));
        std::exit(1);
    }
    return path;
}

} // namespace

int Run(int argc, char **argv);

// Failures inside Run surface here as a CppSQLite3Exception and end the bench with status 1.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        return Run(argc, argv);
    } catch (const CppSQLite3Exception &e) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(e.Message()));
        return 1;
    }
}

int Run(int argc, char **argv)
{
    // A non-numeric argument gives 0 changes.
    const int changes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Sync"_s);
    QDir().mkpath(folder);

    // Floor: the sqlite3 tool, one transaction, the same rows.
    const QString floorDb = Fresh(dir, u"floor.db3"_s);
    {
        // Written inside a scope so the file is closed and flushed before sqlite3 reads it as its
        // input.
        QFile sql(dir.filePath(u"rows.sql"_s));
        sql.open(QIODevice::WriteOnly);
        sql.write("BEGIN;\n");
        for (int i = 0; i < changes; ++i) {
            const QStringList r = Row(i);
            QStringList quoted;
            for (const QString &v : r)
                quoted.append(u'\'' + v + u'\'');
            // Names no columns, so Row's order must match Account's declared column order. The
            // values are quoted without escaping.
            sql.write((u"insert into Account values ("_s + quoted.join(u',') + u");\n"_s).toUtf8());
        }
        sql.write("COMMIT;\n");
    }
    QElapsedTimer timer;
    QProcess sqlite;
    sqlite.setStandardInputFile(dir.filePath(u"rows.sql"_s));
    timer.start();
    // The timing includes starting the sqlite3 process, as the floor's cost.
    sqlite.start(u"sqlite3"_s, {floorDb});
    sqlite.waitForFinished(-1);
    const double floorMs = timer.nsecsElapsed() / 1e6;

    const QString source = Fresh(dir, u"source.db3"_s);
    const QString target = Fresh(dir, u"target.db3"_s);
    // Both databases join before the import, so the import is recorded. The source's sync puts the
    // changes in the folder, and only the target's sync, the apply, is timed.
    JoinSyncGroup(Database(source), folder, u"source"_s);
    JoinSyncGroup(Database(target), folder, u"target"_s);
    Import(source, 0, changes);
    SyncNow(Database(source));
    timer.restart();
    const SyncRunReport report = SyncNow(Database(target));
    const double applyMs = timer.nsecsElapsed() / 1e6;

    // Recording: the same work on a database outside any group and in one.
    const QString plain = Fresh(dir, u"plain.db3"_s);
    const QString member = Fresh(dir, u"member.db3"_s);
    // Only member belongs to a group, so only its writes are recorded; plain is the baseline.
    JoinSyncGroup(Database(member), folder, u"member"_s);
    const int bookings = 1000;
    const double plainBookings = Bookings(plain, 0, bookings);
    const double memberBookings = Bookings(member, 0, bookings);
    timer.restart();
    // Starts at index 1000 so the import's codes follow those of the bookings.
    Import(plain, bookings, 10000);
    const double plainImport = timer.nsecsElapsed() / 1e6;
    timer.restart();
    Import(member, bookings, 10000);
    const double memberImport = timer.nsecsElapsed() / 1e6;

    // The second figure is report.applied.
    std::printf("apply %d changes: %.0f ms (%d file), sqlite3 tool one transaction: %.0f ms, "
                "ratio %.2f (goal <= 2)\n",
                changes, applyMs, report.applied, floorMs, applyMs / floorMs);
    // Overhead is the relative excess: for example, 1100 ms recorded against 1000 ms not gives
    // 10.0%.
    std::printf("%d bookings: %.0f ms recorded vs %.0f ms not, overhead %.1f%% (goal <= 10%%)\n",
                bookings, memberBookings, plainBookings,
                100.0 * (memberBookings / plainBookings - 1));
    std::printf("10k import: %.0f ms recorded vs %.0f ms not, overhead %.1f%% (goal <= 10%%)\n",
                memberImport, plainImport, 100.0 * (memberImport / plainImport - 1));
    return 0;
}
