// Journal reload, 统计, the chart and workbook export, each against a peer
// measured in the same run: the sqlite3 command-line tool running the same
// union (or the same year grouped by month and item), and python3-xlwt
// writing the same cells. Times are what a user waits for: a fresh process
// with the page's window; the click on "查询" until the grid has painted the
// rows of the finished read; the choice of a year until the chart has painted
// that year's bars. Every figure comes with the window's worst and 99th
// percentile reply to a _NET_WM_PING probe sent from a thread of its own
// every 20 ms during the measured work, and the load average of the machine.
// Not a test: run it by hand, in an X session (scripts/x11-session).
//   bookkeeping_bench [sizes...]        default 10000 100000 1000000
//   bookkeeping_bench --chart [sizes...] only the chart, default 100000 1000000
#include "../common/LoadProbe.h"
#include "bookkeeping/logic/CashFlowReport.h"
#include "bookkeeping/logic/JournalGrid.h"
#include "bookkeeping/logic/JournalQuery.h"
#include "bookkeeping/ui/DlgTongJiTu.h"
#include "bookkeeping/ui/DlgZiJinLiuShui.h"
#include "bookkeeping/ui/UGZiJinLiuShui.h"
#include "data/logic/Database.h"
#include "data/logic/SchemaUpgrade.h"
#include "export/logic/GridExport.h"
#include "resources/KestrovaIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

// Last: Xlib's macros would clash with the Qt headers above.
#include "../common/PingProbe.h"
#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <functional>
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

// Tells when a widget paints once it is armed; the turn of the event loop
// that painted it is over when the loop next returns.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    void Arm() { m_armed = true; }
    bool Painted() const { return m_painted; }
    void Reset() { m_armed = m_painted = false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_armed && watched == m_widget && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QWidget *m_widget;
    bool m_armed = false;
    bool m_painted = false;
};

void WaitUntil(const std::function<bool()> &done)
{
    // A run that never gets there says so and goes on, rather than hang.
    // The wait sleeps until an event comes (the timer wakes it to look at
    // the deadline): processEvents() with a time limit drops the wait and
    // would spin, taking a core from the reader thread being measured.
    QDeadlineTimer deadline(120000);
    QTimer wake;
    wake.start(100);
    while (!done()) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "gave up waiting after two minutes\n");
            return;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void WaitExposed(QWidget *w)
{
    WaitUntil([w] { return w->windowHandle() && w->windowHandle()->isExposed(); });
}

// Child: the journal page as a window of a fresh process; the first query of
// the year, from the click on "查询" until the grid has painted rows of the
// finished read, then 统计 until its totals are painted; before the click,
// the idle window's replies for a second (the floor on a loaded machine).
// Prints "ms worst-ms p99-ms bytes-per-row rows totals-ms totals-worst-ms
// idle-worst-ms idle-p99-ms".
int ReloadChild(const QString &path)
{
    Database database(path);
    CDlgZiJinLiuShui page(database);
    page.show();
    WaitExposed(&page);
    CUGZiJinLiuShui *grid = page.Grid();
    WaitUntil([grid] { return !grid->Loading(); }); // this month's rows, as the page starts
    page.findChild<QDateTimeEdit *>(QString::number(kid::IDC_ZJLS_FROM))
        ->setDateTime(QDateTime(kFrom, QTime(0, 0)));
    page.findChild<QDateTimeEdit *>(QString::number(kid::IDC_ZJLS_TO))
        ->setDateTime(QDateTime(kTo, QTime(23, 59)));
    QAbstractButton *query = nullptr;
    for (QAbstractButton *b :
         page.findChildren<QAbstractButton *>(QString::number(kid::IDC_ZJLS_QUERY)))
        query = b;
    QAbstractButton *totals = nullptr;
    for (QAbstractButton *b :
         page.findChildren<QAbstractButton *>(QString::number(kid::IDC_ZJLS_TOTALS)))
        totals = b;
    QCoreApplication::processEvents();

    PaintWatch rowsPainted(grid->viewport());
    bool delivered = false;
    QObject::connect(grid, &CUGZiJinLiuShui::loaded, grid, [&] {
        delivered = true;
        rowsPainted.Arm(); // the next paint shows rows of the finished read
    });
    // The floor of the replies: the same window idle for a second, on the
    // machine as loaded as it is now.
    benchprobe::ReplyTimes idle;
    {
        benchprobe::PingProbe idleProbe(page.winId());
        idleProbe.Start();
        const double until = benchprobe::NowMs() + 1000;
        WaitUntil([until] { return benchprobe::NowMs() >= until; });
        idle = idleProbe.Stop();
    }
    const long before = benchprobe::StatusKb("VmRSS:");
    benchprobe::PingProbe probe(page.winId());
    probe.Start();
    const double clicked = benchprobe::NowMs();
    query->click();
    WaitUntil([&] { return delivered && rowsPainted.Painted(); });
    const double painted = benchprobe::NowMs();
    const benchprobe::ReplyTimes replies = probe.Stop();
    // The memory once every slice of rows reached the view (its per-row
    // bookkeeping included).
    WaitUntil([grid] { return grid->Model()->ShownRows() == grid->RowCount(); });
    const long after = benchprobe::StatusKb("VmRSS:");
    const int rows = grid->RecordCount();
    if (qEnvironmentVariableIsSet("BOOKS_BENCH_ABS") && rows)
        std::fprintf(stderr, "rows held: %.1f bytes a row\n",
                     double(grid->Model()->Rows()->HeldBytes()) / rows);

    // 统计 on the rows shown: until its figures are painted.
    auto *income = page.findChild<QLineEdit *>(QString::number(kid::IDC_ZJLS_INCOME_TOTAL));
    PaintWatch totalsPainted(income);
    totalsPainted.Arm();
    benchprobe::PingProbe totalsProbe(page.winId());
    totalsProbe.Start();
    const double asked = benchprobe::NowMs();
    totals->click();
    WaitUntil([&] { return !income->text().isEmpty() && totalsPainted.Painted(); });
    const double shown = benchprobe::NowMs();
    const benchprobe::ReplyTimes totalsReplies = totalsProbe.Stop();
    std::printf("%f %f %f %f %d %f %f %f %f\n", painted - clicked, replies.worst, replies.p99,
                rows ? (after - before) * 1024.0 / rows : 0.0, rows, shown - asked,
                totalsReplies.worst, idle.worst, idle.p99);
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

// Child: the chart page as a window of a fresh process, its first read done
// (this year, empty, and the years on offer). Then, each timed with the
// window's replies to the ping probe:
//   visit   the page hidden and shown again with the book unchanged, until
//           its figures are current (Loaded)
//   year    kFrom's year chosen in the year box, until the monthly chart has
//           painted that year's bars
//   changed the book written elsewhere (one note), then a visit: the year
//           and the years on offer read again, until the figures are current
// Prints "visit worst p99 year worst p99 changed worst p99".
int ChartChild(const QString &path)
{
    Database database(path);
    CDlgTongJiTu page(database);
    bool loaded = false;
    bool armBars = false;
    PaintWatch *barsWatch = nullptr;
    QObject::connect(&page, &CDlgTongJiTu::Loaded, &page, [&] {
        loaded = true;
        if (armBars && barsWatch)
            barsWatch->Arm(); // the next paint shows the delivered figures
    });
    page.show();
    WaitExposed(&page);
    WaitUntil([&] { return loaded; });
    QCoreApplication::processEvents();
    QWidget *bars = page.MonthlyView()->viewport();
    PaintWatch barsPainted(bars);
    barsWatch = &barsPainted;
    auto *year = page.findChild<QComboBox *>(QString::number(kid::IDC_TJT_YEAR));
    QList<double> out;
    auto measure = [&](const std::function<void()> &act, bool waitBars) {
        loaded = false;
        barsPainted.Reset();
        armBars = waitBars;
        benchprobe::PingProbe probe(page.winId());
        probe.Start();
        const double start = benchprobe::NowMs();
        act();
        WaitUntil([&] { return loaded && (!waitBars || barsPainted.Painted()); });
        const double took = benchprobe::NowMs() - start;
        const benchprobe::ReplyTimes r = probe.Stop();
        out << took << r.worst << r.p99;
    };
    measure(
        [&] {
            page.hide();
            QCoreApplication::processEvents();
            page.show();
        },
        false);
    measure([&] { year->setCurrentIndex(year->findData(kFrom.year())); }, true);
    {
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, "insert into Memo(Title) values ('x');", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // The same figures read again: nothing new to paint, so until Loaded.
    measure(
        [&] {
            page.hide();
            QCoreApplication::processEvents();
            page.show();
        },
        false);
    if (page.Report().whole.income == 0)
        std::fprintf(stderr, "no income read\n");
    QStringList text;
    for (double v : out)
        text << QString::number(v, 'f', 2);
    std::printf("%s\n", qPrintable(text.join(u' ')));
    return 0;
}

// The chart in a window against the sqlite3 CLI grouping the same year.
void ChartBench(const QTemporaryDir &dir, const QList<int> &sizes, int runs)
{
    std::printf("chart page in a fresh process's window: a visit with the book unchanged; a year "
                "chosen until its bars are painted / sqlite3 CLI grouping the year by month and "
                "item (wall, median of %d); a visit after a write elsewhere in the file\n",
                runs);
    for (int n : sizes) {
        const QString db = dir.filePath(QStringLiteral("c%1.db3").arg(n));
        MakeJournal(db, n);
        QList<QList<double>> columns(9);
        QList<double> floors;
        for (int i = 0; i < runs; ++i) {
            floors.append(benchprobe::RunWallMs(QStringLiteral("sqlite3"), {db, CliGroupingSql()}));
            const QList<QByteArray> out =
                benchprobe::RunChild({QStringLiteral("--chart-child"), db}).split(' ');
            for (int c = 0; c < 9; ++c)
                columns[c].append(out.value(c).toDouble());
        }
        const auto m = [&](int c) { return benchprobe::Median(columns[c]); };
        const double floor = benchprobe::Median(floors);
        std::printf("  %8d records: visit %.1f ms (reply worst %.0f, p99 %.0f); year %.0f ms, "
                    "ratio %.2f to sqlite3's %.0f ms (reply worst %.0f, p99 %.0f); visit after a "
                    "write %.0f ms (reply worst %.0f, p99 %.0f); load %s\n",
                    n, m(0), m(1), m(2), m(3), m(3) / floor, floor, m(4), m(5), m(6), m(7), m(8),
                    benchprobe::LoadAverage().constData());
        std::fflush(stdout);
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
    if (args.value(0) == QStringLiteral("--chart-child"))
        return ChartChild(args.value(1));
    if (args.value(0) == QStringLiteral("--make")) { // keep a journal for a closer look
        MakeJournal(args.value(2), args.value(1).toInt());
        return 0;
    }

    QList<int> sizes;
    for (const QString &a : args)
        if (a.toInt() > 0)
            sizes << a.toInt();
    const int runs = qEnvironmentVariableIntValue("BOOKS_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("BOOKS_BENCH_RUNS")
                         : 5;
    if (args.value(0) == QStringLiteral("--chart")) {
        QTemporaryDir dir;
        ChartBench(dir, sizes.isEmpty() ? QList<int>{100000, 1000000} : sizes, runs);
        return 0;
    }
    if (sizes.isEmpty() && !args.contains(QStringLiteral("--export-only")))
        sizes = {10000, 100000, 1000000};

    QTemporaryDir dir;
    std::printf("journal, first query in a fresh process with the page's window, click to "
                "the grid painted with the read's rows / sqlite3 CLI running the same union "
                "(wall, median of %d); window's replies to a ping every 20 ms\n",
                runs);
    for (int n : sizes) {
        const QString db = dir.filePath(QStringLiteral("j%1.db3").arg(n));
        MakeJournal(db, n);
        QList<double> ours, floors, worst, p99, bytes, totalsMs, totalsWorst, idleWorst, idleP99;
        int rows = 0;
        for (int i = 0; i < runs; ++i) {
            floors.append(benchprobe::RunWallMs(QStringLiteral("sqlite3"), {db, CliSql()}));
            const QList<QByteArray> out =
                benchprobe::RunChild({QStringLiteral("--reload"), db}).split(' ');
            ours.append(out.value(0).toDouble());
            worst.append(out.value(1).toDouble());
            p99.append(out.value(2).toDouble());
            bytes.append(out.value(3).toDouble());
            rows = out.value(4).toInt();
            totalsMs.append(out.value(5).toDouble());
            totalsWorst.append(out.value(6).toDouble());
            idleWorst.append(out.value(7).toDouble());
            idleP99.append(out.value(8).toDouble());
        }
        const double o = benchprobe::Median(ours);
        const double f = benchprobe::Median(floors);
        std::printf("  %8d records (%d rows listed): ratio %.2f (%.0f / %.0f ms), window's reply "
                    "worst %.0f ms (worst run %.0f), p99 %.0f ms, %.0f bytes per loaded row; "
                    "统计 painted in %.0f ms, worst reply %.0f ms; the idle window's reply "
                    "worst %.0f ms, p99 %.0f ms; load %s\n",
                    n, rows, o / f, o, f, benchprobe::Median(worst),
                    *std::max_element(worst.begin(), worst.end()), benchprobe::Median(p99),
                    benchprobe::Median(bytes), benchprobe::Median(totalsMs),
                    benchprobe::Median(totalsWorst), benchprobe::Median(idleWorst),
                    benchprobe::Median(idleP99), benchprobe::LoadAverage().constData());
        std::fflush(stdout);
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
                "ratio %.3f (1/%.0f); load %s\n",
                best / xlwt, xlwt / best, benchprobe::LoadAverage().constData());
    return 0;
}
