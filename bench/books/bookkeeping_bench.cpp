// Journal reload and workbook export, each against a peer measured in the
// same run: the sqlite3 command-line tool running the same union, and
// python3-xlwt writing the same cells. Prints ratios (ours / peer) and the
// peak memory of a reload per 100k rows. Not a test: run it by hand.
//   bookkeeping_bench [sizes...]        default 10000 100000 1000000
//   bookkeeping_bench --chart [sizes...] only the chart's year, default 100000 1000000
#include "bookkeeping/logic/CashFlowReport.h"
#include "bookkeeping/logic/JournalQuery.h"
#include "bookkeeping/ui/UGZiJinLiuShui.h"
#include "data/logic/DatabasePath.h"
#include "data/logic/SchemaUpgrade.h"
#include "export/logic/GridExport.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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

long StatusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Account rows spread over the year, and a few documents in each history.
void MakeJournal(const QString &path, int rows)
{
    UpgradeSchema(path);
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

// Child mode: reload the grid over the database, print "best-ms peak-kb rows".
int ReloadChild(const QString &path)
{
    const long before = StatusKb("VmRSS:");
    SetDatabasePath(path);
    CUGZiJinLiuShui grid;
    grid.resize(918, 475);
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i) {
        CpuTimer t;
        grid.Reload(QDateTime(kFrom, QTime(0, 0)), QDateTime(kTo, QTime(23, 59)));
        QCoreApplication::processEvents();
        best = std::min(best, t.ms());
    }
    const long peak = StatusKb("VmHWM:") - before;
    std::printf("%f %ld %d\n", best, peak, grid.RecordCount());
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
GridTextSource ExportGridSource(int rows)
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
    GridTextSource g;
    g.rows = rows;
    g.columns = 10;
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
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
    std::printf("journal reload (grid filled) / sqlite3 CLI running the same union\n");
    for (int n : sizes) {
        const QString db = dir.filePath(QStringLiteral("j%1.db3").arg(n));
        MakeJournal(db, n);
        const double cli = RunBest(QStringLiteral("sqlite3"), {db, CliSql()}, 3);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--reload"), db});
        child.waitForFinished(-1);
        const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
        const double ours = out.value(0).toDouble();
        const double peakKb = out.value(1).toDouble();
        const int rows = out.value(2).toInt();
        std::printf(
            "  %8d records (%d rows listed): ratio %.2f, peak memory %.1f MB per 100k rows\n", n,
            rows, ours / cli, peakKb / 1024.0 / (rows / 100000.0));
        QFile::remove(db);
    }

    // 65,536 grid rows x 6 exported columns: one full sheet.
    const GridTextSource grid = ExportGridSource(65536);
    const QString ours = dir.filePath(QStringLiteral("ours.xls"));
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < 5; ++i) {
        CpuTimer t;
        if (!WriteGridWorkbook(grid, JournalExportColumns(10), ours))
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
            for (const auto &[c, sc] : JournalExportColumns(10)) {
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
