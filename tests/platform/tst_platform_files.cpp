// Files the platform layer reads and makes on its own: settings files, the
// one-instance lock and the choice of the data folder, each against what
// another program or another local user could have put in their place.
#include "platform/AppFolders.h"
#include "platform/PrivateProfile.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Each case lays out its own files in a fresh temporary folder, or points the XDG and TMPDIR
// variables at one, and restores the variables when it ends.
class PlatformFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void profileReadsOnlyRegularFiles_data();
    void profileReadsOnlyRegularFiles();
    void lockFolderMustBeOurs_data();
    void lockFolderMustBeOurs();
    void dataFolderKeepsExistingData_data();
    void dataFolderKeepsExistingData();
    void showRequestsReachTheHolder();
    void waitForGuardIsBounded();
};

// kind picks what stands at config.ini before the reads and the write.
void PlatformFilesTest::profileReadsOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected"); // what GetString gives for [Main] Site
    QTest::addColumn<bool>("writable");    // whether WriteString may replace it
    // The value comes back as written: the comma and the quote are neither a list separator nor
    // quoting.
    QTest::newRow("regular file") << QStringLiteral("regular") << QStringLiteral("a,b\"c") << true;
    QTest::newRow("missing file") << QStringLiteral("missing") << QStringLiteral("def") << true;
    // A FIFO would block the reader until some writer came, forever at start.
    QTest::newRow("fifo") << QStringLiteral("fifo") << QStringLiteral("def") << false;
    // Far more than any settings file needs: not read, and not cut short by a write.
    QTest::newRow("huge file") << QStringLiteral("huge") << QStringLiteral("def") << false;
    // A folder cannot be read as settings, and no write may replace it.
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("def") << false;
}

void PlatformFilesTest::profileReadsOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QFETCH(bool, writable);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("config.ini"));
    // Lines end in CRLF; the regular and huge cases both start with this entry.
    const QByteArray entry = "[Main]\r\nSite=a,b\"c\r\n";
    if (kind == u"regular") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(entry);
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == u"huge") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(entry);
        // The entry stays at the start of the enlarged file, so it would be found if the reader
        // looked at content; the default result shows the file is refused by its size alone.
        QVERIFY(f.resize(PrivateProfile::kMaxFileBytes * 50));
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(file));
    }
    const qint64 sizeBefore = QFileInfo(file).size();

    QCOMPARE(PrivateProfile::GetString(QStringLiteral("Main"), QStringLiteral("Site"),
                                       QStringLiteral("def"), file),
             expected);
    // A value that is not a number gives 0, while a missing value gives the default 7.
    QCOMPARE(PrivateProfile::GetInt(QStringLiteral("Main"), QStringLiteral("Site"), 7, file),
             expected == u"def" ? 7 : 0);
    QCOMPARE(PrivateProfile::WriteString(QStringLiteral("Main"), QStringLiteral("Other"),
                                         QStringLiteral("1"), file),
             writable);
    // A file that may be written must show the new key on the next read.
    if (writable) {
        QCOMPARE(PrivateProfile::GetString(QStringLiteral("Main"), QStringLiteral("Other"),
                                           QString(), file),
                 QStringLiteral("1"));
    } else if (kind != u"folder") {
        QCOMPARE(QFileInfo(file).size(), sizeBefore);
        // The FIFO stays a FIFO: the refused write never replaced it with a regular file.
        QCOMPARE(QFileInfo(file).isFile(), kind == u"huge");
    }
}

void PlatformFilesTest::lockFolderMustBeOurs_data()
{
    QTest::addColumn<QString>("kind"); // what stands at /tmp/kestrova-<uid> beforehand
    QTest::newRow("nothing") << QStringLiteral("none");
    QTest::newRow("our private folder") << QStringLiteral("private");
    QTest::newRow("open to everyone") << QStringLiteral("mode");
    QTest::newRow("owned by another user") << QStringLiteral("owner");
    QTest::newRow("link to elsewhere") << QStringLiteral("link");
}

void PlatformFilesTest::lockFolderMustBeOurs()
{
    QFETCH(QString, kind);
    QTemporaryDir tmp;
    QTemporaryDir home;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    // With XDG_RUNTIME_DIR unset, the rows expect the lock in <TMPDIR>/kestrova-<uid> when that
    // folder is usable, and otherwise in a folder under XDG_CACHE_HOME.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    const auto restore = qScopeGuard([&] {
        qputenv("TMPDIR", oldTmp);
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("XDG_CACHE_HOME", oldCache);
    });

    // The user's number is part of the name: for uid 1000 the folder is kestrova-1000.
    const QString shared = tmp.filePath(QStringLiteral("kestrova-%1").arg(::getuid()));
    const QByteArray native = QFile::encodeName(shared);
    bool usable = true;
    if (kind == u"private") {
        QCOMPARE(::mkdir(native.constData(), 0700), 0);
    } else if (kind == u"mode") {
        QCOMPARE(::mkdir(native.constData(), 0700), 0);
        // mkdir's mode is reduced by the umask, so chmod is what makes the folder open to
        // everyone.
        QCOMPARE(::chmod(native.constData(), 0777), 0);
        usable = false;
    } else if (kind == u"owner") {
        QCOMPARE(::mkdir(native.constData(), 0700), 0);
        // Uid and gid 65534 are not the test's own; giving a folder away needs root, so the row is
        // skipped otherwise.
        if (::chown(native.constData(), 65534, 65534) != 0)
            QSKIP("giving a folder to another user needs root");
        usable = false;
    } else if (kind == u"link") {
        // A link counts as unusable even though its target folder belongs to the same user.
        QVERIFY(QFile::link(home.path(), shared));
        usable = false;
    }

    SingleInstanceGuard first(QStringLiteral("kestrova-test"));
    const QString path = first.LockPath();
    QVERIFY(!path.isEmpty());
    // The lock lies directly in the shared folder exactly when that folder is usable.
    QCOMPARE(QFileInfo(path).absolutePath() == QFileInfo(shared).absoluteFilePath(), usable);
    if (!usable) {
        // A private folder of ours in the per-user cache instead.
        QVERIFY2(path.startsWith(home.path() + QStringLiteral("/cache/")), qPrintable(path));
        struct stat st
        {
        };
        // lstat examines the folder itself, so a link there would be seen as a link and not as its
        // target.
        QCOMPARE(::lstat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st), 0);
        QCOMPARE(st.st_uid, ::getuid());
        // Neither group nor others may have any access to the folder that replaces the shared one.
        QCOMPARE(st.st_mode & 077, 0u);
    }
    QVERIFY(first.TryAcquire());
    // A second guard of the same name must reach the same lock file and fail to take it while the
    // first one holds it.
    SingleInstanceGuard second(QStringLiteral("kestrova-test"));
    QCOMPARE(second.LockPath(), path);
    QVERIFY(!second.TryAcquire());
}

void PlatformFilesTest::dataFolderKeepsExistingData_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("existing"); // what already lies beside the executable
    QTest::addColumn<bool>("beside");
    QTest::newRow("own writable folder") << true << QString() << true;
    // An installed copy: nothing of the user's beside it.
    QTest::newRow("read-only, empty") << false << QString() << false;
    // A copy whose folder became read-only keeps its database, never an empty one.
    QTest::newRow("read-only with database") << false << QStringLiteral("Kestrova.db3") << true;
    QTest::newRow("read-only with notes") << false << QStringLiteral("memo/") << true;
}

void PlatformFilesTest::dataFolderKeepsExistingData()
{
    QFETCH(bool, writable);
    QFETCH(QString, existing);
    QFETCH(bool, beside);
    QTemporaryDir exe;
    QTemporaryDir home;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", oldData); });
    if (existing.endsWith(u'/')) {
        QVERIFY(QDir(exe.path()).mkdir(existing.chopped(1)));
    } else if (!existing.isEmpty()) {
        QFile f(exe.filePath(existing));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString folder =
        DataFolderFor(exe.path(), [writable](const QString &) { return writable; });
    if (beside) {
        QCOMPARE(folder, exe.path());
    } else {
        QVERIFY2(folder.startsWith(home.path()), qPrintable(folder));
        QVERIFY(QFileInfo(folder).isDir());
    }
}

void PlatformFilesTest::showRequestsReachTheHolder()
{
    QTemporaryDir runtime;
    // Owner-only access, as a private runtime folder has.
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", oldRuntime); });

    auto holder = std::make_unique<SingleInstanceGuard>(QStringLiteral("kestrova-show"));
    SingleInstanceGuard other(QStringLiteral("kestrova-show"));
    // A holder killed earlier left its socket behind: nobody answers there.
    QFile stale(holder->RequestPath());
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    QVERIFY(!other.AskHolderToShow());

    QVERIFY(holder->TryAcquire());
    int shown = 0;
    // The callback only counts requests; the QTRY macros wait because each request arrives through
    // the event loop.
    QVERIFY(holder->ListenForShowRequests([&shown] { ++shown; }));
    QVERIFY(!other.TryAcquire());
    // A guard that could not take the lock can still ask its holder to show itself, and every
    // request counts once.
    QVERIFY(other.AskHolderToShow());
    QTRY_COMPARE(shown, 1);
    QVERIFY(other.AskHolderToShow());
    QTRY_COMPARE(shown, 2);

    // The holder goes: its socket with it, and the guard is free.
    holder.reset();
    QVERIFY(!QFileInfo::exists(other.RequestPath()));
    QVERIFY(!other.AskHolderToShow());
    QVERIFY(other.TryAcquire());
}

void PlatformFilesTest::waitForGuardIsBounded()
{
    // Another process holds the lock (flock(1) on the same file): the wait
    // ends when it lets go, and gives up when it does not.
    QTemporaryDir runtime;
    // Owner-only access, as a private runtime folder has, so the guard keeps its lock in this
    // folder.
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", oldRuntime); });

    SingleInstanceGuard guard(QStringLiteral("kestrova-wait"));
    const QString lock = guard.LockPath();
    // -o: only flock itself holds the lock, not the command it runs.
    auto hold = [&](QProcess &p, const QString &then) {
        // The echo runs only after flock holds the lock, so reading "held" proves the lock is
        // taken before the test goes on.
        p.start(QStringLiteral("flock"), {QStringLiteral("-o"), lock, QStringLiteral("-c"),
                                          QStringLiteral("echo held; ") + then});
        return p.waitForReadyRead(5000) && p.readAll().contains("held");
    };
    QProcess longHolder; // holds until its input closes
    // read x blocks until standard input closes, so this holder keeps the lock for as long as the
    // test wants; without flock installed the case is skipped.
    if (!hold(longHolder, QStringLiteral("read x")))
        QSKIP("needs flock(1)");
    // While the lock is held, a 600 ms wait must give up and return false.
    QVERIFY(!guard.WaitToAcquire(600));
    // Closing the input ends read, flock exits, and the lock is free again.
    longHolder.closeWriteChannel();
    QVERIFY(longHolder.waitForFinished(5000));

    QProcess shortHolder;
    // sleep 1 holds the lock about a second: too long for TryAcquire, but well inside the
    // 10-second wait.
    QVERIFY(hold(shortHolder, QStringLiteral("sleep 1")));
    QVERIFY(!guard.TryAcquire());
    QVERIFY(guard.WaitToAcquire(10000));
    shortHolder.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(PlatformFilesTest)
#include "tst_platform_files.moc"
