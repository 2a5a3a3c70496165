// Start-up of Kestrova as the user meets it, against floors measured in the
// same run. Each run is a fresh process with its real window on the X
// display; the bench watches the display for the process's window to be
// mapped, and reads the process's page-load log for the moment the first
// page has painted its rows. Figures:
//   map      start of the process to its window mapped (Kestrova: minus the
//            deliberate 1 s wait of its start-up)
//   rows     start to the first page's rows painted (Kestrova only)
//   peak     the process's peak resident memory when its window is mapped,
//            and once its first page is up
// Floors: a plain Qt window of the same size; the same with one web view.
// Databases of 0, 100k and 1M rows per table are made by the bench.
//
//   scripts/x11-session build/bin/bench_startup [runs=7] [sizes=0,100000,1000000]
// The floors are the programs startup_floor (Qt Widgets only) and
// startup_floor_web (with Qt WebEngine), built beside this one.
#include "data/logic/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Last: Xlib's macros would clash with the Qt headers above.
#include "../common/PingProbe.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace {

constexpr double kDeliberateWaitMs = 1000.0;
constexpr int kTimeoutMs = 60000;

// ----- the databases ----------------------------------------------------

bool Exec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
        sqlite3_free(error);
        return false;
    }
    return true;
}

// The schema as the program makes it, then `rows` rows in every record table,
// each table filled by one statement inside one transaction.
bool MakeDatabase(const QString &path, int rows)
{
    QFile::remove(path);
    if (!UpgradeSchema(path))
        return false;
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    const QString series = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                          "FROM n WHERE i < %1) ")
                               .arg(rows);
    // Ten years of dates, one record a few minutes after the other.
    const QString day = QStringLiteral("date('now', '-' || (i % 3650) || ' days')");
    const QStringList fills = {
        QStringLiteral("INSERT INTO Memo(MemoTime, Title, Content, CategoryName) %1 "
                       "SELECT %2 || ' 09:05', '标题' || i, '内容第' || i || '条，今天去超市买菜', "
                       "'默认' FROM n")
            .arg(series, day),
        QStringLiteral(
            "INSERT INTO AddressBook(Name, Tel, Address, Remark, CategoryName) %1 "
            "SELECT '张三' || i, '138' || printf('%08d', i), '北京市海淀区' || i || '号', "
            "'同学', '默认' FROM n")
            .arg(series),
        QStringLiteral("INSERT INTO Website(Name, Address, Remark, CategoryName) %1 "
                       "SELECT '网站' || i, 'http://example' || i || '.com/', '备注' || i, '默认' "
                       "FROM n")
            .arg(series),
        QStringLiteral("INSERT INTO Account(AccountDate, AccountCode, ProjectName, AccountType, "
                       "InAmount, OutAmount, Remark, CreateDate, CompanyName) %1 "
                       "SELECT %2, 'SZ' || printf('%09d', i), '工资', "
                       "CASE i % 2 WHEN 0 THEN '收入' ELSE '支出' END, "
                       "CASE i % 2 WHEN 0 THEN '100.50' ELSE '0' END, "
                       "CASE i % 2 WHEN 0 THEN '0' ELSE '20.25' END, '备注' || i, "
                       "%2 || ' 10:00:00', '' FROM n")
            .arg(series, day),
        QStringLiteral("INSERT INTO Project(ProjectName, AccountType, ShuoMing) %1 "
                       "SELECT '项目' || i, CASE i % 2 WHEN 0 THEN '收入' ELSE '支出' END, "
                       "'说明' || i FROM n")
            .arg(series),
        QStringLiteral("INSERT INTO JinhuoDanLiShi(XiaoShouRiQi, DanJuBianHao, KeHuMingCheng, "
                       "ShouKuanJinE, Sync, ProjectName, ShuoMing) %1 "
                       "SELECT %2, 'JH' || i, '客户' || i, '12.00', '0', '进货', '说明' FROM n")
            .arg(series, day),
        QStringLiteral("INSERT INTO XiaoShouDanLiShi(XiaoShouRiQi, DanJuBianHao, KeHuMingCheng, "
                       "ShouKuanJinE, Sync, ProjectName, ShuoMing) %1 "
                       "SELECT %2, 'XS' || i, '客户' || i, '15.00', '0', '销售', '说明' FROM n")
            .arg(series, day),
    };
    bool ok = Exec(db, QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN"));
    if (rows > 0)
        for (const QString &fill : fills)
            ok = ok && Exec(db, fill);
    ok = ok && Exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
    return ok;
}

// ----- one run ----------------------------------------------------------

struct RunResult
{
    double mapMs = -1;
    double rowsMs = -1;
    double mapPeakMb = -1;
    double peakMb = -1;
    // The window's replies to a ping from its map until its rows are painted.
    double replyWorstMs = -1;
    double replyP99Ms = -1;
};

double PeakMb(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

std::optional<long> WindowPid(Display *dpy, Window w)
{
    static const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::optional<long> pid;
    if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && count == 1 && format == 32)
        pid = *reinterpret_cast<long *>(data);
    if (data)
        XFree(data);
    return pid;
}

int IgnoreXErrors(Display *, XErrorEvent *)
{
    return 0; // windows come and go while we look at them
}

// A big window of ours that is viewable now.
bool IsOurMainWindow(Display *dpy, Window w, pid_t pid)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable || a.width < 400)
        return false;
    const std::optional<long> owner = WindowPid(dpy, w);
    return owner && *owner == pid;
}

// Starts `program` with `args` and `env` added; times its window and, when
// `waitRows`, the first page's rows; reads its peak memory; ends it.
RunResult RunOnce(Display *dpy, const QString &program, const QStringList &args, bool waitRows)
{
    RunResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return result;
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, True); // drop what came before this run

    QList<QByteArray> argStore{QFile::encodeName(program)};
    for (const QString &a : args)
        argStore << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        setenv("QT_LOGGING_RULES", "qt.qpa.*=false;kestrova.pageload.info=true", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);

    QByteArray log;
    bool done = false;
    std::unique_ptr<benchprobe::PingProbe> ping;
    const auto mapped = [&](Window w) {
        result.mapMs = clock.nsecsElapsed() / 1e6;
        result.mapPeakMb = PeakMb(pid);
        if (waitRows) {
            ping = std::make_unique<benchprobe::PingProbe>(quintptr(w));
            ping->Start();
        }
    };
    const auto rowsPainted = [&] {
        result.rowsMs = clock.nsecsElapsed() / 1e6;
        if (ping) {
            const benchprobe::ReplyTimes r = ping->Stop();
            result.replyWorstMs = r.worst;
            result.replyP99Ms = r.p99;
        }
    };
    while (!done && clock.elapsed() < kTimeoutMs) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == CreateNotify) {
                XSelectInput(dpy, ev.xcreatewindow.window, StructureNotifyMask);
                XSync(dpy, False);
                // Mapped before we listened: take it now.
                if (result.mapMs < 0 && IsOurMainWindow(dpy, ev.xcreatewindow.window, pid))
                    mapped(ev.xcreatewindow.window);
            } else if (ev.type == MapNotify && result.mapMs < 0 &&
                       IsOurMainWindow(dpy, ev.xmap.window, pid)) {
                mapped(ev.xmap.window);
            }
        }
        if (result.mapMs >= 0 && (!waitRows || result.rowsMs >= 0))
            done = true;
        if (done)
            break;
        pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {pipeFds[0], POLLIN, 0}};
        // Events Xlib read while answering our own requests wait in its queue.
        const int wait = XEventsQueued(dpy, QueuedAlready) > 0 ? 0 : 50;
        if (poll(fds, 2, wait) > 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
            char buffer[4096];
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0) {
                log.append(buffer, n);
                if (result.rowsMs < 0 && log.contains("painted its rows"))
                    rowsPainted();
            } else if (n == 0 && waitpid(pid, nullptr, WNOHANG) == pid) {
                std::fprintf(stderr, "%s ended early:\n%s\n", qPrintable(program), log.constData());
                close(pipeFds[0]);
                return RunResult{};
            }
        }
    }
    if (!done)
        std::fprintf(stderr, "run timed out; its log:\n%s\n", log.constData());
    ping.reset();
    usleep(300 * 1000); // let the first page settle before reading the peak
    result.peakMb = PeakMb(pid);
    kill(pid, SIGTERM);
    for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
        usleep(50 * 1000);
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(pipeFds[0]);
    XSelectInput(dpy, DefaultRootWindow(dpy), NoEventMask);
    return result;
}

double Median(QList<double> v)
{
    v.removeIf([](double x) { return x < 0; });
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v.at(v.size() / 2) : (v.at(v.size() / 2 - 1) + v.at(v.size() / 2)) / 2;
}

struct Series
{
    QList<double> map, rows, mapPeak, peak, worst, p99;
    void Add(const RunResult &r)
    {
        worst << r.replyWorstMs;
        p99 << r.replyP99Ms;
        map << r.mapMs;
        rows << r.rowsMs;
        mapPeak << r.mapPeakMb;
        peak << r.peakMb;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv); // for Qt's file and string classes only
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7;
    QList<int> sizes{0, 100000, 1000000};
    if (argc > 2) {
        sizes.clear();
        for (const QString &s : QString::fromLocal8Bit(argv[2]).split(u','))
            sizes << s.toInt();
    }
    if (getuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox"); // the web floor, as root

    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "no X display: run inside scripts/x11-session\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXErrors);

    // Each database beside its own copy of the program (the program keeps
    // its database in its own folder when that folder is writable).
    QTemporaryDir work;
    std::map<int, QString> programs;
    for (int size : sizes) {
        const QString folder = work.filePath(QString::number(size));
        QDir().mkpath(folder);
        const QString program = folder + QStringLiteral("/Kestrova");
        if (!QFile::copy(QStringLiteral(KESTROVA_EXECUTABLE), program)) {
            std::fprintf(stderr, "cannot copy %s\n", KESTROVA_EXECUTABLE);
            return 1;
        }
        QElapsedTimer t;
        t.start();
        if (!MakeDatabase(folder + QStringLiteral("/Kestrova.db3"), size)) {
            std::fprintf(stderr, "cannot make the database of %d rows\n", size);
            return 1;
        }
        std::printf("database with %d rows per table made in %.1f s (%.0f MB)\n", size,
                    t.elapsed() / 1000.0,
                    QFileInfo(folder + QStringLiteral("/Kestrova.db3")).size() / 1048576.0);
        std::fflush(stdout);
        programs[size] = program;
    }

    const QString here = QCoreApplication::applicationDirPath();
    const QString plainFloor = here + QStringLiteral("/startup_floor");
    const QString webFloor = here + QStringLiteral("/startup_floor_web");
    const bool haveWebFloor = QFileInfo::exists(webFloor);
    Series plain, web;
    std::map<int, Series> kestrova;
    // One warm-up round (page cache, fonts), then the counted rounds, the
    // commands taking turns so a drift of the machine hits all alike.
    for (int round = 0; round <= runs; ++round) {
        const RunResult p = RunOnce(dpy, plainFloor, {}, false);
        const RunResult w = haveWebFloor ? RunOnce(dpy, webFloor, {}, false) : RunResult{};
        std::map<int, RunResult> k;
        for (int size : sizes) {
            k[size] = RunOnce(dpy, programs[size], {}, true);
            k[size].mapMs -= kDeliberateWaitMs;
            k[size].rowsMs -= kDeliberateWaitMs;
        }
        if (round == 0)
            continue;
        plain.Add(p);
        web.Add(w);
        for (int size : sizes)
            kestrova[size].Add(k[size]);
        std::fprintf(stderr, "round %d of %d done\n", round, runs);
    }

    const double floorMap = Median(plain.map);
    std::printf("\nmedians of %d fresh processes each; Kestrova's times exclude its 1 s wait\n",
                runs);
    std::printf("%-28s %8s %8s %12s %12s %10s %8s\n", "", "map ms", "rows ms", "peak@map MB",
                "peak@rows MB", "map/plain", "map/web");
    const double webMap = Median(web.map);
    std::printf("%-28s %8.0f %8s %12.0f %12s %10.2f %8s\n", "floor: plain Qt window", floorMap, "-",
                Median(plain.mapPeak), "-", 1.0, "-");
    std::printf("%-28s %8.0f %8s %12.0f %12s %10.2f %8.2f\n", "floor: window with web view", webMap,
                "-", Median(web.mapPeak), "-", webMap / floorMap, 1.0);
    for (int size : sizes) {
        const Series &s = kestrova[size];
        const double map = Median(s.map);
        std::printf("%-28s %8.0f %8.0f %12.0f %12.0f %10.2f %8.2f\n",
                    qPrintable(QStringLiteral("Kestrova, %1 rows/table").arg(size)), map,
                    Median(s.rows), Median(s.mapPeak), Median(s.peak), map / floorMap,
                    map / webMap);
    }
    for (int size : sizes) {
        const Series &s = kestrova[size];
        std::printf("Kestrova, %d rows/table: window's reply to a ping from map to rows painted: "
                    "worst %.0f ms (worst run %.0f), p99 %.0f ms\n",
                    size, Median(s.worst), *std::max_element(s.worst.begin(), s.worst.end()),
                    Median(s.p99));
    }
    std::printf("load average at the end: %s\n", benchprobe::LoadAverage().constData());
    if (kestrova.count(0) && sizes.size() > 1) {
        const double empty = Median(kestrova[0].map);
        for (int size : sizes)
            if (size != 0)
                std::printf("map with %d rows/table / map with an empty database: %.2f\n", size,
                            Median(kestrova[size].map) / empty);
    }
    XCloseDisplay(dpy);
    return 0;
}
