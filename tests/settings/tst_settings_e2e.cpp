// The real Kestrova, copied into a folder whose name holds a space, Chinese
// characters and a dollar sign: its settings page turns start at login on and
// off, the written entry starts that very copy, and a backup lands whole.
#include "SettingsFixture.h"
#include "common/X11Tools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <unistd.h>

namespace {

using x11test::Run;
using x11test::WaitFor;
using x11test::Xdotool;

// Runs xdotool search with --onlyvisible plus the given terms and returns one window id per output
// line, with empty lines dropped, so no match gives an empty list.
QStringList VisibleWindows(const QStringList &query)
{
    return Xdotool(QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + query)
        .split(u'\n', Qt::SkipEmptyParts);
}

QPoint WindowOrigin(const QString &window)
{
    // --shell prints lines such as X=120 and Y=40; these are read into the point, and a missing
    // line leaves that coordinate at 0.
    const QString shell =
        Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    QPoint at;
    for (const QString &line : shell.split(u'\n')) {
        if (line.startsWith(u"X="))
            at.setX(line.mid(2).toInt());
        if (line.startsWith(u"Y="))
            at.setY(line.mid(2).toInt());
    }
    return at;
}

void Click(const QPoint &at)
{
    // Moves the pointer, pauses 0.2 s, then clicks the left button, all in one xdotool call, so
    // the pointer is in place before the button goes down.
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"),
             QStringLiteral("1")});
}

} // namespace

class TestSettingsE2E : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_folder;
    QProcessEnvironment m_env;
    qint64 m_launched = 0; // a copy started through the entry, to end by its id

    QString Entry() const
    {
        // The autostart folder lies under the XDG_CONFIG_HOME that initTestCase points into
        // m_home, so the real user's entries are not touched.
        return m_home.filePath(QStringLiteral("config/autostart/Kestrova.desktop"));
    }

    // Frame coordinates: navigation cell 16 (settings) and, on the page at
    // (1, 96), its controls.
    static QPoint SettingsCell() { return {496, 60}; }
    // Each control point is the page origin (1, 96) plus an offset within the page, and all of
    // them are relative to the window origin they are added to.
    static QPoint AutostartBox() { return {1 + 52, 96 + 56}; }
    static QPoint BackupField() { return {1 + 200, 96 + 177}; }
    static QPoint BackupButton() { return {1 + 653, 96 + 177}; }

private Q_SLOTS:
    void initTestCase()
    {
        // Without an X display, neither xdotool nor the program's windows can work, so the whole
        // test is skipped.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the X session");
        QVERIFY(QFile::exists(QStringLiteral(KESTROVA_BIN_DIR "/Kestrova")));
        // The folder name holds a literal $HOME as well as a space, so the Exec line must quote
        // and escape it for the entry to start this very copy.
        m_folder = m_home.filePath(QStringLiteral("Kes trova 记账 $HOME"));
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(QFile::copy(QStringLiteral(KESTROVA_BIN_DIR "/Kestrova"),
                            m_folder + QStringLiteral("/Kestrova")));
        // XDG_RUNTIME_DIR must be owned by the user with mode 0700, so the folder is given exactly
        // owner read, write and execute.
        QDir().mkpath(m_home.filePath(QStringLiteral("run")));
        QFile::setPermissions(m_home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                          QFileDevice::WriteOwner |
                                                                          QFileDevice::ExeOwner);
        // The runtime, config and data folders and HOME all point into the temporary home, so the
        // program's settings and entries land there.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        m_env.insert(QStringLiteral("HOME"), m_home.path());
        // Its web pages run Chromium, which refuses root without this.
        if (::geteuid() == 0)
            m_env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                         QStringLiteral("--no-sandbox"));
    }

    void cleanupTestCase()
    {
        // Only a copy found through its /proc entry has an id here; gio started it, not this
        // test's QProcess, so it is killed by id.
        if (m_launched > 0)
            ::kill(pid_t(m_launched), SIGKILL);
    }

    void settingsPageEndToEnd()
    {
        QProcess kestrova;
        kestrova.setProcessEnvironment(m_env);
        kestrova.start(m_folder + QStringLiteral("/Kestrova"), {});
        QVERIFY(kestrova.waitForStarted());
        // Windows are matched by the started process's id, so other programs' windows never count.
        const auto windows = [&] {
            return VisibleWindows({QStringLiteral("--pid"), QString::number(kestrova.processId())});
        };
        QVERIFY(WaitFor([&] { return !windows().isEmpty(); }));
        QTest::qWait(500);
        // Clicks are offsets from this window's top-left corner, which is read once after a short
        // pause for the window to settle.
        const QPoint origin = WindowOrigin(windows().constFirst());

        Click(origin + SettingsCell());
        QTest::qWait(400);
        const QString shots = qEnvironmentVariable("KESTROVA_SHOT_DIR");
        if (!shots.isEmpty())
            Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                           shots + QStringLiteral("/kestrova-settings.png")});

        // Start at login on: the entry names this copy, and starts it.
        QVERIFY(!QFileInfo::exists(Entry()));
        Click(origin + AutostartBox());
        QVERIFY(WaitFor([&] { return QFileInfo::exists(Entry()); }));
        const QByteArray entry = fixture::ReadAll(Entry());
        // Desktop Entry quoting escapes $ with a backslash, and the string escaping doubles that
        // backslash, so the file must hold \\$ before HOME; the path is compared as its encoded
        // file-name bytes.
        const QByteArray exec =
            "\nExec=\"" + QFile::encodeName(m_folder).replace("$", "\\\\$") + "/Kestrova\"\n";
        QVERIFY2(entry.contains(exec), entry.constData());

        // Backup into a folder typed by hand.
        const QString backups = m_home.filePath(QStringLiteral("backup dir"));
        QDir().mkpath(backups);
        Click(origin + BackupField());
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), backups});
        Click(origin + BackupButton());
        // The notice is a window titled exactly 提示, matched against the whole name; its appearance
        // marks the backup as finished.
        QVERIFY(WaitFor([&] {
            return !VisibleWindows({QStringLiteral("--name"), QStringLiteral("^提示$")}).isEmpty();
        }));
        if (!shots.isEmpty())
            Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                           shots + QStringLiteral("/kestrova-backup-done.png")});
        // Hidden files are listed too, so a leftover temporary file would push the count above
        // one.
        const QStringList made = QDir(backups).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(made.size(), 1);
        QVERIFY(
            QRegularExpression(QStringLiteral("^\\d{14}\\.data$")).match(made.first()).hasMatch());
        // The backup must match, byte for byte, the Kestrova.db3 that sits beside the copied
        // program.
        QCOMPARE(fixture::ReadAll(backups + u'/' + made.first()),
                 fixture::ReadAll(m_folder + QStringLiteral("/Kestrova.db3")));
        // Return closes the notice, and the wait confirms it has gone before the next click.
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY(WaitFor([&] {
            return VisibleWindows({QStringLiteral("--name"), QStringLiteral("^提示$")}).isEmpty();
        }));

        // Off again: the entry goes; on again: exactly one entry.
        Click(origin + AutostartBox());
        QVERIFY(WaitFor([&] { return !QFileInfo::exists(Entry()); }));
        Click(origin + AutostartBox());
        QVERIFY(WaitFor([&] { return QFileInfo::exists(Entry()); }));
        // After switching off and on again, the autostart folder holds just Kestrova.desktop.
        QCOMPARE(fixture::Entries(QFileInfo(Entry()).absolutePath()),
                 QStringList{QStringLiteral("Kestrova.desktop")});

        ::kill(pid_t(kestrova.processId()), SIGKILL);
        // The first copy is killed and reaped, so it is no longer in /proc when the test looks for
        // the copy the entry starts.
        kestrova.waitForFinished(5000);

        // What a session does at login: launch the entry.
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (gio.isEmpty())
            QSKIP("gio is not installed");
        QProcess launch;
        launch.setProcessEnvironment(m_env);
        // The program outlives gio; pipes that close with gio would end it
        // on its first line of output.
        launch.setStandardOutputFile(QProcess::nullDevice());
        launch.setStandardErrorFile(QProcess::nullDevice());
        // gio launch starts the program the entry names, as a session does at login, and then
        // exits.
        launch.start(gio, {QStringLiteral("launch"), Entry()});
        QVERIFY(launch.waitForFinished(10000));
        QCOMPARE(launch.exitCode(), 0);
        const QString exe = m_folder + QStringLiteral("/Kestrova");
        // The copy that came up runs the program in our folder and shows its window.
        QVERIFY(WaitFor(
            [&] {
                // Every numeric /proc entry is checked; a process whose exe link points at the
                // copy's path is the launched one, its id is kept for cleanupTestCase, and the
                // wait ends once it shows a visible window.
                const QStringList pids =
                    QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
                for (const QString &pid : pids) {
                    if (QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"))
                            .symLinkTarget() != exe)
                        continue;
                    m_launched = pid.toLongLong();
                    return !VisibleWindows({QStringLiteral("--pid"), pid}).isEmpty();
                }
                return false;
            },
            20000));
    }
};

// The test shows no widgets of its own; it drives the program only through xdotool and files.
QTEST_GUILESS_MAIN(TestSettingsE2E)
#include "tst_settings_e2e.moc"
