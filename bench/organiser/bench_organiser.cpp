// Search and set-up cost of the notes, contacts and web-sites grids on big
// tables, as ratios to the sqlite3 command-line tool running the same count
// and rows statements on the same file (the floor, measured in this run).
//
//   bench_organiser [records=100000] [repeats=7]
// Run with QT_QPA_PLATFORM=offscreen.
#include "data/logic/DatabasePath.h"
#include "data/logic/SchemaUpgrade.h"
#include "organiser/logic/RecordGridQuery.h"
#include "organiser/ui/DlgAddressBook.h"
#include "organiser/ui/DlgMemo.h"
#include "organiser/ui/DlgWebsite.h"
#include "organiser/ui/RecordGrid.h"
#include "skin/grid/RecordGridModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

double MedianMs(int repeats, const std::function<void()> &run)
{
    QList<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        times.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// The statement with its one value spliced in as an SQL literal, for the CLI.
QString Literal(const SqlStatement &s)
{
    QString sql = s.sql;
    if (!s.values.isEmpty()) {
        QString v = s.values.first();
        v.replace(u'\'', u"''"_s);
        sql.replace(sql.indexOf(u'?'), 1, u'\'' + v + u'\'');
    }
    return sql + u';';
}

double CliMs(const QString &db, const QStringList &statements, int repeats)
{
    return MedianMs(repeats, [&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(u"sqlite3"_s, QStringList{db} + statements);
        p.waitForFinished(-1);
    });
}

void Fill(const QString &path, int n)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const char *inserts[] = {
        "insert into Memo(MemoTime,Title,Content,CategoryName) values(?1,?2,?3,?4)",
        "insert into AddressBook(Name,Tel,Address,Remark,CategoryName) values(?2,?1,?3,?3,?4)",
        "insert into Website(Name,Address,Remark,CategoryName) values(?2,?1,?3,?4)"};
    const char *letters = "abcdefghijklmnopqrstuvwxyz";
    for (const char *sql : inserts) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        for (int i = 0; i < n; ++i) {
            const QByteArray a = QStringLiteral("2011-%1-%2 09:05")
                                     .arg(i % 12 + 1, 2, 10, QChar(u'0'))
                                     .arg(i % 28 + 1, 2, 10, QChar(u'0'))
                                     .toUtf8();
            const QByteArray b =
                QByteArray(1, letters[i % 26]) + "title " + QByteArray::number(i) + " 标题";
            const QByteArray c =
                "some longer body text for record " + QByteArray::number(i * 7919) + " 内容内容";
            const QByteArray d = i % 10 ? "默认" : "工作";
            sqlite3_bind_text(st, 1, a.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, b.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, c.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, d.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    const int repeats = argc > 2 ? atoi(argv[2]) : 7;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Kestrova.db3"_s);
    UpgradeSchema(path);
    Fill(path, n);
    SetDatabasePath(path);
    std::printf("records per table: %d, median of %d runs\n\n", n, repeats);
    std::printf("%-34s %9s %9s %9s %7s\n", "search (count + rows + model)", "rows", "ours ms",
                "cli ms", "ratio");

    struct Case
    {
        const char *name;
        RecordKind kind;
        RecordSearch search;
    };
    const Case cases[] = {
        {"notes, all", RecordKind::Memo, {}},
        {"notes, title 'a' (1/26)", RecordKind::Memo, {1, u"a"_s}},
        {"notes, title 'btitle 1' (1/260)", RecordKind::Memo, {1, u"btitle 1"_s}},
        {"notes, category", RecordKind::Memo, {3, u"工作"_s}},
        {"contacts, all", RecordKind::AddressBook, {}},
        {"contacts, tel '2011-01'", RecordKind::AddressBook, {1, u"2011-01"_s}},
        {"sites, all", RecordKind::Website, {}},
        {"sites, name 'z'", RecordKind::Website, {0, u"z"_s}},
    };
    const auto layoutFor = [](RecordKind k) {
        GridLayoutSpec layout;
        layout.minimumRows = GridDef(k).minimumRows;
        for (int c = 0; c < GridDef(k).gridFields.size(); ++c)
            layout.columns.append(GridColumnSpec::Text(QString::number(c), 50));
        return layout;
    };
    double worst = 0;
    for (const Case &c : cases) {
        const RecordGridDef &def = GridDef(c.kind);
        RecordGridModel model;
        model.SetLayout(layoutFor(c.kind));
        int rows = 0;
        const double ours = MedianMs(repeats, [&] {
            LoadedRecords loaded = LoadRecords(def, c.search, path);
            rows = int(loaded.records.size());
            model.SetRecords(std::move(loaded.records), loaded.count);
        });
        const double cli = CliMs(
            path, {Literal(CountStatement(def, c.search)), Literal(RowsStatement(def, c.search))},
            repeats);
        worst = std::max(worst, ours / cli);
        std::printf("%-34s %9d %9.1f %9.1f %7.2f\n", c.name, rows, ours, cli, ours / cli);
    }
    std::printf("worst search ratio: %.2f\n\n", worst);

    // The whole page set-up at start: grid set-up (all records) and the
    // category list, against the CLI reading all rows.
    std::printf("%-34s %9s %9s %7s\n", "page set-up", "ours ms", "cli ms", "ratio");
    const auto page = [&](const char *name, RecordKind kind, const std::function<void()> &make) {
        const double ours = MedianMs(std::max(3, repeats / 2), make);
        const RecordGridDef &def = GridDef(kind);
        const double cli = CliMs(
            path, {Literal(CountStatement(def, {})), Literal(RowsStatement(def, {}))}, repeats);
        std::printf("%-34s %9.1f %9.1f %7.2f\n", name, ours, cli, ours / cli);
    };
    page("notes page", RecordKind::Memo, [] { CDlgMemo p; });
    page("contacts page", RecordKind::AddressBook, [] { CDlgAddressBook p; });
    page("web-sites page", RecordKind::Website, [] { CDlgWebsite p; });

    // Would an index help the prefix search? Only with NOCASE and only when
    // SQLite may use the LIKE optimisation for a bound value.
    {
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "CREATE INDEX IF NOT EXISTS bench_memo_title ON Memo(Title COLLATE NOCASE)",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        const RecordGridDef &def = GridDef(RecordKind::Memo);
        const RecordSearch narrow{1, u"btitle 1"_s};
        // The plan SQLite makes for the statement as our layer prepares it.
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_stmt *st = nullptr;
        const QString explain = u"EXPLAIN QUERY PLAN "_s + RowsStatement(def, narrow).sql;
        sqlite3_prepare16(db, explain.utf16(), -1, &st, nullptr);
        const QByteArray value = (narrow.text + u'%').toUtf8();
        sqlite3_bind_text(st, 1, value.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            std::printf("plan with the index: %s\n", sqlite3_column_text(st, 3));
        sqlite3_finalize(st);
        sqlite3_close(db);
        const double with = MedianMs(repeats, [&] { LoadRecords(def, narrow, path); });
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, "DROP INDEX bench_memo_title", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        const double without = MedianMs(repeats, [&] { LoadRecords(def, narrow, path); });
        std::printf("\nnarrow title search with a NOCASE index / without: %.1f / %.1f ms (%.2f)\n",
                    with, without, with / without);
    }
    return 0;
}
