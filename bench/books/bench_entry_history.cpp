// The entry dialogs' completion (the most used companies and remarks that
// begin with what was typed) on a journal of many records, against the
// sqlite3 tool's indexed prefix query of the same journal (the same
// statement through SQLite's own interface) in the same run. Prints each median, the ratio and the
// load average.
//   bench_entry_history [records=1000000] [runs=21]
#include "bookkeeping/logic/EntryHistory.h"
#include "data/logic/Database.h"
#include "data/logic/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const char16_t *const kLeads[] = {u"超", u"示", u"北", u"上", u"中", u"美", u"华", u"东"};

QString LoadAverage()
{
    QFile f(u"/proc/loadavg"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2)
                                       : u"?"_s;
}

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// `records` journal records: companies of a few thousand names, most of
// them beginning with a handful of characters, and remarks mostly their own.
void Fill(const QString &path, int records)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "insert into Account values (?, ?, '餐饮', '支出', '0', ?, ?, ?, ?)", -1,
                       &stmt, nullptr);
    QRandomGenerator random(20261216);
    for (int i = 0; i < records; ++i) {
        const int c = int(random.bounded(4000));
        const QByteArray company =
            (QString::fromUtf16(kLeads[c % 8]) + u"店"_s + QString::number(c)).toUtf8();
        const QByteArray remark =
            (QString::fromUtf16(kLeads[i % 8]) + u"备注"_s + QString::number(i % 300000)).toUtf8();
        const QByteArray code = "SZ" + QByteArray::number(20000000000000LL + i);
        const QByteArray date = "2024-01-01";
        const QByteArray amount = QByteArray::number(1 + i % 500);
        sqlite3_bind_text(stmt, 1, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, amount.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, remark.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 5, "2024-01-01 00:00:00", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 6, company.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The floor: the indexed prefix query the sqlite3 tool runs (prepare, step
// through twelve rows, finalize) on a connection already open, timed here
// in-process since the tool's own timer counts whole milliseconds.
double PeerMs(sqlite3 *db, const QString &column, const QString &prefix, int runs)
{
    const QByteArray sql =
        u"select %1 from Account where %1 >= ?1 and %1 < ?2 limit 12;"_s.arg(column).toUtf8();
    const QByteArray low = prefix.toUtf8();
    const QByteArray high = (prefix + QString::fromUcs4(U"\U0010FFFF")).toUtf8();
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, low.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, high.constData(), -1, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            (void)sqlite3_column_text(stmt, 0);
        sqlite3_finalize(stmt);
        times.append(double(t.nsecsElapsed()) / 1e6);
    }
    return Median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 21;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Kestrova.db3"_s);
    if (!UpgradeSchema(path).ok())
        return 1;
    Fill(path, records);
    std::printf("records %d; load average %s\n", records, qPrintable(LoadAverage()));
    const Database database(path);
    struct Case
    {
        HistoryField field;
        const char16_t *column;
        const char16_t *prefix;
    };
    const Case cases[] = {{HistoryField::Company, u"CompanyName", u"超"},
                          {HistoryField::Company, u"CompanyName", u"超店1"},
                          {HistoryField::Remark, u"Remark", u"示"},
                          {HistoryField::Remark, u"Remark", u"示备注12"}};
    // The completer's way: one connection on its reader thread for every key.
    HistoryLookUp lookUp(database);
    sqlite3 *peerDb = nullptr;
    sqlite3_open(path.toUtf8().constData(), &peerDb);
    std::printf("%-12s %-10s %10s %10s %10s %8s\n", "field", "prefix", "ours-ms", "+open-ms",
                "sqlite3-ms", "ratio");
    for (const Case &c : cases) {
        const QString prefix = QString::fromUtf16(c.prefix);
        QList<double> ours;
        QList<double> opening;
        QStringList offered;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            offered = lookUp.Completions(c.field, prefix);
            ours.append(double(t.nsecsElapsed()) / 1e6);
            t.start();
            (void)HistoryCompletions(database, c.field, prefix);
            opening.append(double(t.nsecsElapsed()) / 1e6);
        }
        const double peer = PeerMs(peerDb, QString::fromUtf16(c.column), prefix, runs);
        std::printf("%-12s %-10s %10.3f %10.3f %10.3f %8.2f   (%lld offered)\n",
                    qPrintable(QString::fromUtf16(c.column)), qPrintable(prefix), Median(ours),
                    Median(opening), peer, Median(ours) / std::max(peer, 0.001),
                    qlonglong(offered.size()));
    }
    sqlite3_close(peerDb);
    std::printf("load average at end: %s\n", qPrintable(LoadAverage()));
    return 0;
}
