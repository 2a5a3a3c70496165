// Journal reload and workbook export, each against a peer measured in the
// same run: the sqlite3 command-line tool running the same union, and
// python3-xlwt writing the same cells. The reload is the one a user waits
// for: a fresh process, the journal page's window, the click on "查询" until
// the grid is painted; it prints the ratio, the window's worst wait while the
// rows load (a probe timer on the window's thread) and the memory a loaded
// row takes. Not a test: run it by hand, in an X session for the real window.
//   bookkeeping_bench [sizes...]        default 10000 100000 1000000
//   bookkeeping_bench --chart [sizes...] only the chart's year, default 100000 1000000
#include "../common/LoadProbe.h"
#include "bookkeeping/logic/CashFlowReport.h"
#include "bookkeeping/logic/JournalGrid.h"
#include "bookkeeping/logic/JournalQuery.h"
#include "bookkeeping/ui/DlgZiJinLiuShui.h"
#include "bookkeeping/ui/UGZiJinLiuShui.h"
#include "data/logic/Database.h"
#include "data/logic/SchemaUpgrade.h"
#include "export/logic/GridExport.h"
#include "resources/KestrovaIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <limits>
#include <memory>

namespace {

// The machine is shared, so times are CPU times: this process's own, and
// for a peer program the CPU time of the finished child.
class CpuTimer
{
public:
    CpuTimer() { restart(); }
    void restart() { m_start = Now(); }
    double ms() const { return (Now() - m_start) * 1e3; }

private:
    static double Now()
    {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + ts.tv_nsec / 1e9;
    }
    double m_start = 0;
};

double ChildrenCpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

const QDate kFrom(2020, 1, 1);
const QDate kTo(2020, 12, 31);

// Account rows spread over the year, and a few documents in each history.
void MakeJournal(const QString &path, int rows)
{
    if (!UpgradeSchema(path))
        qFatal("the database could not be made");
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt *acc = nullptr;
    sqlite3_prepare_v2(db, "insert into Account values (?,?,?,?,?,?,?,?,?);", -1, &acc, nullptr);
    sqlite3_stmt *doc[2] = {};
    sqlite3_prepare_v2(db, "insert into JinhuoDanLiShi values (?,?,?,?,?,?,?);", -1, &doc[0],
                       nullptr);
    sqlite3_prepare_v2(db, "insert into XiaoShouDanLiShi values (?,?,?,?,?,?,?);", -1, &doc[1],
                       nullptr);
    auto text = [](sqlite3_stmt *s, int i, const QByteArray &v) {
        sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    };
    for (int i = 0; i < rows; ++i) {
        const QByteArray date = kFrom.addDays(i % 366).toString("yyyy-MM-dd").toUtf8();
        if (i % 50 == 0) {
            sqlite3_stmt *s = doc[(i / 50) % 2];
            text(s, 1, date);
            text(s, 2, "DJ" + QByteArray::number(i));
            text(s, 3, QStringLiteral("客户%1").arg(i % 997).toUtf8());
            text(s, 4, QByteArray::number(i % 1000) + ".00");
            text(s, 5, "0");
            text(s, 6, QStringLiteral("销售").toUtf8());
            text(s, 7, QStringLiteral("单据%1").arg(i).toUtf8());
            sqlite3_step(s);
            sqlite3_reset(s);
            continue;
        }
        const bool income = i % 3 == 0;
        text(acc, 1, date);
        text(acc, 2, "SZ" + QByteArray::number(20200000000000LL + i));
        text(acc, 3, QStringLiteral("项目%1").arg(i % 40).toUtf8());
        text(acc, 4, (income ? QStringLiteral("收入") : QStringLiteral("支出")).toUtf8());
        text(acc, 5, income ? QByteArray::number(i % 5000) + ".50" : QByteArray("0"));
        text(acc, 6, income ? QByteArray("0") : QByteArray::number(i % 700) + ".25");
        text(acc, 7, i % 4 ? QStringLiteral("备注第%1条").arg(i).toUtf8() : QByteArray());
        text(acc, 8, "2020-01-01 00:00:00");
        text(acc, 9, QStringLiteral("往来单位%1").arg(i % 1500).toUtf8());
        sqlite3_step(acc);
        sqlite3_reset(acc);
    }
    sqlite3_finalize(acc);
    sqlite3_finalize(doc[0]);
    sqlite3_finalize(doc[1]);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Best of `runs` CPU times of a program run, in milliseconds.
double RunBest(const QString &program, const QStringList &args, int runs)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        const double before = ChildrenCpuSeconds();
        p.start(program, args);
        p.waitForFinished(-1);
        best = std::min(best, (ChildrenCpuSeconds() - before) * 1e3);
        if (p.exitCode() != 0)
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                         p.readAllStandardError().constData());
    }
    return best;
}

// Child: the journal page as a window of a fresh process; the first query of
// the year, from the click on "查询" to the painted grid. Prints
// "ms lag-ms bytes-per-row rows".
int ReloadChild(const QString &path)
{
    Database database(path);
    CDlgZiJinLiuShui page(database);
    page.show();
    while (!page.windowHandle() || !page.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    CUGZiJinLiuShui *grid = page.Grid();
    while (grid->Loading()) // this month's rows, as the page starts
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    page.findChild<QDateTimeEdit *>(QString::number(kid::IDC_ZJLS_FROM))
        ->setDateTime(QDateTime(kFrom, QTime(0, 0)));
    page.findChild<QDateTimeEdit *>(QString::number(kid::IDC_ZJLS_TO))
        ->setDateTime(QDateTime(kTo, QTime(23, 59)));
    QAbstractButton *query = nullptr;
    for (QAbstractButton *b :
         page.findChildren<QAbstractButton *>(QString::number(kid::IDC_ZJLS_QUERY)))
        query = b;
    QCoreApplication::processEvents();

    double painted = -1;
    QObject::connect(grid, &CUGZiJinLiuShui::loaded, grid, [&] {
        grid->viewport()->repaint();
        painted = benchprobe::NowMs();
    });
    const long before = benchprobe::StatusKb("VmRSS:");
    benchprobe::LagProbe probe;
    probe.Start();
    const double clicked = benchprobe::NowMs();
    query->click();
    while (painted < 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double lag = probe.Stop();
    const long after = benchprobe::StatusKb("VmRSS:");
    const int rows = grid->RecordCount();
    std::printf("%f %f %f %d\n", painted - clicked, lag,
                rows ? (after - before) * 1024.0 / rows : 0.0, rows);
    return 0;
}

QString CliSql()
{
    QString sql = JournalSql();
    for (const QString &v : JournalBindings(kFrom, kTo))
        sql.replace(sql.indexOf(u'?'), 1, u'\'' + v + u'\'');
    return sql;
}

// A grid as the page holds it: texts already in memory, read by lookup.
ExportTable ExportGridSource(int rows)
{
    auto table = std::make_shared<QList<QStringList>>();
    table->reserve(rows);
    table->append({"行号", "日期", "业务编号", "往来单位", "收支项目", "收入金额", "支出金额",
                   "备注", "操作", "ID"});
    for (int r = 1; r < rows; ++r)
        table->append({QString::number(r), kFrom.addDays(r % 366).toString(u"yyyy-MM-dd"),
                       QStringLiteral("SZ%1").arg(20200000000000LL + r),
                       QStringLiteral("往来单位%1").arg(r % 1500),
                       QStringLiteral("项目%1").arg(r % 40), QStringLiteral("%1.50").arg(r % 5000),
                       QStringLiteral("%1.25").arg(r % 700), QStringLiteral("备注第%1条").arg(r),
                       QString(), QString()});
    ExportTable g;
    g.rows = rows;
    g.text = [table](int r, int c) { return table->at(r).at(c); };
    return g;
}

// The peer of the chart's year: the same union grouped by month and item
// with SQLite's own reading of the amounts.
QString CliGroupingSql()
{
    QString journal = CliSql().trimmed();
    journal.chop(1); // the ';'
    return QStringLiteral("select substr(RiQi, 1, 7), ProjectName, sum(cast(ShouRu as real)), "
                          "sum(cast(ZhiChu as real)) from (") +
           journal + QStringLiteral(") group by 1, 2;");
}

// The chart's aggregation of the year in process against the sqlite3 CLI.
void ChartBench(const QTemporaryDir &dir, const QList<int> &sizes)
{
    std::printf("chart year (months and items) / sqlite3 CLI running the grouping query\n");
    for (int n : sizes) {
        const QString db = dir.filePath(QStringLiteral("c%1.db3").arg(n));
        MakeJournal(db, n);
        const double cli = RunBest(QStringLiteral("sqlite3"), {db, CliGroupingSql()}, 3);
        double best = std::numeric_limits<double>::max();
        for (int i = 0; i < 3; ++i) {
            CpuTimer t;
            const CashFlowReport r = ReadCashFlow(db, kFrom.year());
            best = std::min(best, t.ms());
            if (r.whole.income == 0)
                std::fprintf(stderr, "no income read\n");
        }
        if (qEnvironmentVariableIsSet("BOOKS_BENCH_ABS")) {
            CpuTimer years;
            const qsizetype listed = ReadJournalYears(db).size();
            std::fprintf(stderr, "chart %.0f ms, peer %.0f ms, years list %.0f ms (%d) (CPU)\n",
                         best, cli, years.ms(), int(listed));
        }
        std::printf("  %8d records: ratio %.2f\n", n, best / cli);
        QFile::remove(db);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QStringLiteral("--reload"))
        return ReloadChild(args.value(1));
    if (args.value(0) == QStringLiteral("--make")) { // keep a journal for a closer look
        MakeJournal(args.value(2), args.value(1).toInt());
        return 0;
    }

    QList<int> sizes;
    for (const QString &a : args)
        if (a.toInt() > 0)
            sizes << a.toInt();
    if (args.value(0) == QStringLiteral("--chart")) {
        QTemporaryDir dir;
        ChartBench(dir, sizes.isEmpty() ? QList<int>{100000, 1000000} : sizes);
        return 0;
    }
    if (sizes.isEmpty() && !args.contains(QStringLiteral("--export-only")))
        sizes = {10000, 100000, 1000000};

    QTemporaryDir dir;
    const int runs = qEnvironmentVariableIntValue("BOOKS_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("BOOKS_BENCH_RUNS")
                         : 5;
    std::printf("journal, first query in a fresh process with the page's window, click to "
                "painted grid / sqlite3 CLI running the same union (wall, median of %d)\n",
                runs);
    for (int n : sizes) {
        const QString db = dir.filePath(QStringLiteral("j%1.db3").arg(n));
        MakeJournal(db, n);
        QList<double> ours, floors, lags, bytes;
        int rows = 0;
        for (int i = 0; i < runs; ++i) {
            floors.append(benchprobe::RunWallMs(QStringLiteral("sqlite3"), {db, CliSql()}));
            const QList<QByteArray> out =
                benchprobe::RunChild({QStringLiteral("--reload"), db}).split(' ');
            ours.append(out.value(0).toDouble());
            lags.append(out.value(1).toDouble());
            bytes.append(out.value(2).toDouble());
            rows = out.value(3).toInt();
        }
        const double o = benchprobe::Median(ours);
        const double f = benchprobe::Median(floors);
        if (qEnvironmentVariableIsSet("BOOKS_BENCH_ABS"))
            std::fprintf(stderr, "reload %.0f ms, sqlite3 %.0f ms (wall, medians)\n", o, f);
        std::printf("  %8d records (%d rows listed): ratio %.2f, window's worst wait %.0f ms, "
                    "%.0f bytes per loaded row\n",
                    n, rows, o / f, benchprobe::Median(lags), benchprobe::Median(bytes));
        QFile::remove(db);
    }

    // 65,536 grid rows x 6 exported columns: one full sheet.
    const ExportTable grid = ExportGridSource(65536);
    const QString ours = dir.filePath(QStringLiteral("ours.xls"));
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < 5; ++i) {
        CpuTimer t;
        if (!WriteGridWorkbook(grid, journalgrid::ExportColumns(10), ours))
            std::fprintf(stderr, "export failed\n");
        best = std::min(best, t.ms());
    }
    // The peer gets the very same texts from a file.
    const QString cells = dir.filePath(QStringLiteral("cells.txt"));
    {
        QFile f(cells);
        f.open(QIODevice::WriteOnly);
        for (int r = 0; r < grid.rows; ++r) {
            QStringList line;
            for (const auto &[c, sc] : journalgrid::ExportColumns(10)) {
                Q_UNUSED(sc);
                line << grid.text(r, c);
            }
            f.write(line.join(u'\t').toUtf8() + '\n');
        }
    }
    const QString script = QStringLiteral(
        "import sys, xlwt\n"
        "rows = [l.rstrip('\\n').split('\\t') for l in open(sys.argv[1], encoding='utf-8')]\n"
        "b = xlwt.Workbook(encoding='utf-8'); s = b.add_sheet('Sheet1')\n"
        "for r, row in enumerate(rows):\n"
        "    for c, v in enumerate(row):\n"
        "        if v: s.write(r, c, v)\n"
        "b.save(sys.argv[2])\n");
    const double xlwt =
        RunBest(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), script, cells, dir.filePath(QStringLiteral("peer.xls"))}, 1);
    if (qEnvironmentVariableIsSet("BOOKS_BENCH_ABS"))
        std::fprintf(stderr, "export %.0f ms, peer %.0f ms (CPU)\n", best, xlwt);
    std::printf("export of 65,536 x 6 text cells / python3-xlwt writing the same cells: "
                "ratio %.3f (1/%.0f)\n",
                best / xlwt, xlwt / best);
    return 0;
}
