// The notes page on big tables as a user meets it: a fresh process, the
// page's window, its first load and one keystroke's search, each until the
// grid is painted, as ratios to the sqlite3 command-line tool running the
// same count and rows statements on the same file (the floor, measured in
// this run), with the window's worst wait while the rows load (a probe timer
// on the window's thread) and the memory a loaded row takes.
//
//   bench_organiser [records=100000] [runs=5]
// Run in an X session for the real window (offscreen without a display).
#include "../common/LoadProbe.h"
#include "data/logic/Database.h"
#include "data/logic/SchemaUpgrade.h"
#include "organiser/logic/RecordGridQuery.h"
#include "organiser/ui/DlgMemo.h"
#include "organiser/ui/RecordGrid.h"
#include "skin/ui/EditWithButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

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

// The floor: the sqlite3 tool running a search's count and rows statements.
double CliMs(const QString &db, const RecordGridDef &def, const RecordSearch &search)
{
    return benchprobe::RunWallMs(u"sqlite3"_s, {db, Literal(CountStatement(def, search)),
                                                Literal(RowsStatement(def, search))});
}

void WaitFor(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Child: the notes page as a window of a fresh process. Its first load (the
// page made until its grid is painted with every note), then one keystroke
// in the search box until the grid is painted with the matches. Prints
// "load-ms load-lag-ms search-ms search-lag-ms held-bytes-per-row rows
// matches".
int PageChild(const QString &path)
{
    Database database(path);
    double painted = -1;
    benchprobe::LagProbe probe;
    const double made = benchprobe::NowMs();
    CDlgMemo page(database);
    // The window's waits while the rows load (making the page is start-up's).
    probe.Start();
    RecordGrid *grid = page.Grid();
    QObject::connect(grid, &RecordGrid::loaded, grid, [&] {
        grid->viewport()->repaint();
        painted = benchprobe::NowMs();
    });
    page.show();
    WaitFor([&] { return painted >= 0; });
    const double loadMs = painted - made;
    const double loadLag = probe.Stop();
    const int rows = grid->RecordCount();
    WaitFor([&] { return page.windowHandle() && page.windowHandle()->isExposed(); });
    QCoreApplication::processEvents();

    painted = -1;
    probe.Start();
    const double typed = benchprobe::NowMs();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, u"2"_s);
    QCoreApplication::sendEvent(page.SearchBox(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_2, Qt::NoModifier, u"2"_s);
    QCoreApplication::sendEvent(page.SearchBox(), &release);
    WaitFor([&] { return painted >= 0; });
    const double searchLag = probe.Stop();
    std::printf("%f %f %f %f %f %d %d\n", loadMs, loadLag, painted - typed, searchLag,
                rows ? double(grid->Model()->Rows()->HeldBytes()) / rows : 0.0, rows,
                grid->RecordCount());
    return 0;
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"--page"_s)
        return PageChild(args.value(1));
    const int n = args.value(0).toInt() > 0 ? args.value(0).toInt() : 100000;
    const int runs = args.value(1).toInt() > 0 ? args.value(1).toInt() : 5;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Kestrova.db3"_s);
    if (!UpgradeSchema(path))
        qFatal("the database could not be made");
    Fill(path, n);
    std::printf("notes page in a fresh process with its window, %d records per table, "
                "median of %d runs (wall)\n",
                n, runs);
    const RecordGridDef &def = GridDef(RecordKind::Memo);
    const RecordSearch all{};
    // The page's first kind (the time) with "2": every note matches, the
    // heaviest keystroke there is.
    const RecordSearch typed{0, u"2"_s};
    QList<double> load, loadLag, loadFloor, search, searchLag, searchFloor, bytes;
    int rows = 0, matches = 0;
    for (int i = 0; i < runs; ++i) {
        loadFloor.append(CliMs(path, def, all));
        searchFloor.append(CliMs(path, def, typed));
        const QList<QByteArray> out = benchprobe::RunChild({u"--page"_s, path}).split(' ');
        load.append(out.value(0).toDouble());
        loadLag.append(out.value(1).toDouble());
        search.append(out.value(2).toDouble());
        searchLag.append(out.value(3).toDouble());
        bytes.append(out.value(4).toDouble());
        rows = out.value(5).toInt();
        matches = out.value(6).toInt();
    }
    using benchprobe::Median;
    if (qEnvironmentVariableIsSet("BOOKS_BENCH_ABS"))
        std::fprintf(stderr, "load %.0f / %.0f ms, search %.0f / %.0f ms (ours / sqlite3)\n",
                     Median(load), Median(loadFloor), Median(search), Median(searchFloor));
    std::printf("  first load, page made to painted grid (%d rows) / sqlite3 count + rows: "
                "ratio %.2f, window's worst wait %.0f ms, %.0f bytes held per loaded row\n",
                rows, Median(load) / Median(loadFloor), Median(loadLag), Median(bytes));
    std::printf("  search, keystroke to painted grid (%d matches) / sqlite3 count + rows: "
                "ratio %.2f, window's worst wait %.0f ms\n",
                matches, Median(search) / Median(searchFloor), Median(searchLag));
    return 0;
}
