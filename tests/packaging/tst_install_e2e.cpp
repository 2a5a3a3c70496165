// Kestrova and Cartwyn as a user gets them from `cmake --install`: installed
// under a temporary DESTDIR with the prefix /usr, their desktop entries and
// AppStream files pass the two validators, every icon is where the entries
// name it, and the installed programs, started with a temporary HOME in the X
// session, keep their data in the user's data folder, load the counter from
// the installed tree and write nothing into it.
#include "common/X11Tools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using x11test::WaitFor;

namespace {

const QStringList kIconSizes = {QStringLiteral("16x16"),   QStringLiteral("22x22"),
                                QStringLiteral("24x24"),   QStringLiteral("32x32"),
                                QStringLiteral("48x48"),   QStringLiteral("64x64"),
                                QStringLiteral("128x128"), QStringLiteral("256x256")};

struct Program
{
    QString id;
    QString binary;
};

QList<Program> Programs()
{
    QList<Program> programs{{QStringLiteral("org.tallymoor.kestrova"), QStringLiteral("Kestrova")}};
    if (KESTROVA_WITH_CARTWYN)
        programs.append({QStringLiteral("org.tallymoor.cartwyn"), QStringLiteral("Cartwyn")});
    return programs;
}

struct Result
{
    int code = -1;
    QString output;
};

// Runs a program to its end in the given environment: its exit code (-1
// when it crashed or was killed) and everything it printed.
Result Run(const QString &program, const QStringList &args,
           const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
           int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll()).trimmed()};
}

// The program's main window by its title (its tray icon is a window too).
QStringList VisibleWindows(qint64 pid, const QString &title)
{
    return x11test::Xdotool({QStringLiteral("search"), QStringLiteral("--all"),
                             QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                             QString::number(pid), QStringLiteral("--name"), title},
                            10000)
        .split(u'\n', Qt::SkipEmptyParts);
}

const QString kKestrovaTitle = QStringLiteral("^Tallymoor 2\\.0$");
const QString kCartwynTitle = QStringLiteral("^Cartwyn$");

QPoint WindowOrigin(const QString &window)
{
    const QString shell = x11test::Xdotool(
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, 10000);
    const auto x = QRegularExpression(QStringLiteral("X=(\\d+)")).match(shell);
    const auto y = QRegularExpression(QStringLiteral("Y=(\\d+)")).match(shell);
    return {x.captured(1).toInt(), y.captured(1).toInt()};
}

void Click(const QPoint &at)
{
    // The frame tracks the element under the mouse from its moves first.
    x11test::Xdotool(
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}, 10000);
    QTest::qWait(150);
    x11test::Xdotool(
        {QStringLiteral("mousemove"), QString::number(at.x() + 1), QString::number(at.y())}, 10000);
    QTest::qWait(150);
    x11test::Xdotool({QStringLiteral("click"), QStringLiteral("1")}, 10000);
    QTest::qWait(300);
}

// Every entry under a folder with its size and modification time: any file
// written, added or removed changes it.
QStringList Snapshot(const QString &root)
{
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        lines << QStringLiteral("%1 %2 %3")
                     .arg(info.filePath())
                     .arg(info.isDir() ? -1 : info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    lines.sort();
    return lines;
}

// Ends a started program however the test leaves.
struct Ending
{
    QProcess &process;
    ~Ending()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
};

} // namespace

class TestInstallE2E : public QObject
{
    Q_OBJECT

    QTemporaryDir m_stage; // the DESTDIR
    QString m_prefix;      // <DESTDIR>/usr
    QStringList m_installed;

    QString Installed(const QString &relative) const { return m_prefix + u'/' + relative; }

    // A user of our own: empty HOME, no XDG variables pointing elsewhere.
    QProcessEnvironment UserEnvironment(const QTemporaryDir &home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), home.path());
        const QString runtime = home.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        return env;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_stage.isValid());
        m_prefix = m_stage.filePath(QStringLiteral("usr"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DESTDIR"), m_stage.path());
        const Result install = Run(QStringLiteral(KESTROVA_CMAKE),
                                   {QStringLiteral("--install"), QStringLiteral(KESTROVA_BUILD_DIR),
                                    QStringLiteral("--prefix"), QStringLiteral("/usr"),
                                    QStringLiteral("--component"), QStringLiteral("kestrova")},
                                   env);
        QVERIFY2(install.code == 0, qPrintable(install.output));
        m_installed = Snapshot(m_stage.path());
    }

    void programsAndCounterInstalled()
    {
        for (const Program &p : Programs()) {
            const QFileInfo binary(Installed(QStringLiteral("bin/") + p.binary));
            QVERIFY2(binary.isFile() && binary.isExecutable(), qPrintable(binary.filePath()));
        }
        QVERIFY(QFileInfo(Installed(QStringLiteral(KESTROVA_INSTALL_PRIVATE_LIBDIR
                                                   "/libKestrovaHook.so")))
                    .isFile());
        QVERIFY(QFileInfo(Installed(QStringLiteral("share/kestrova/installed"))).isFile());
        // Nothing of the build tree's own data or test doubles comes along.
        for (const QString &line : m_installed)
            QVERIFY2(!line.contains(QStringLiteral(".db3")) &&
                         !line.contains(QStringLiteral("config.ini")) &&
                         !line.contains(QStringLiteral("kestrovadesktop")),
                     qPrintable(line));
    }

    void desktopEntryValid_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("binary");
        for (const Program &p : Programs())
            QTest::newRow(qPrintable(p.id)) << p.id << p.binary;
    }

    void desktopEntryValid()
    {
        QFETCH(QString, id);
        QFETCH(QString, binary);
        const QString entry = Installed(QStringLiteral("share/applications/%1.desktop").arg(id));
        const QString validator =
            QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate missing (scripts/setup-deps)");
        const Result r = Run(validator, {entry});
        QVERIFY2(r.code == 0 && r.output.isEmpty(), qPrintable(r.output));

        // Exec and Icon name what the install put in place.
        QSettings desktop(entry, QSettings::IniFormat);
        desktop.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(desktop.value(QStringLiteral("Exec")).toString(), binary);
        QVERIFY(QFileInfo(Installed(QStringLiteral("bin/") + binary)).isExecutable());
        QCOMPARE(desktop.value(QStringLiteral("Icon")).toString(), id);
    }

    void iconsAtEverySize_data() { desktopEntryValid_data(); }

    void iconsAtEverySize()
    {
        QFETCH(QString, id);
        for (const QString &size : kIconSizes) {
            const QString path =
                Installed(QStringLiteral("share/icons/hicolor/%1/apps/%2.png").arg(size, id));
            const QImage icon(path);
            QVERIFY2(!icon.isNull(), qPrintable(path));
            const int side = size.section(u'x', 0, 0).toInt();
            QCOMPARE(icon.size(), QSize(side, side));
            QVERIFY(icon.hasAlphaChannel());
        }
        const QString svg =
            Installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(id));
        QFile scalable(svg);
        QVERIFY2(scalable.open(QIODevice::ReadOnly), qPrintable(svg));
        QVERIFY(scalable.readAll().contains("<svg"));
    }

    void metainfoValid_data() { desktopEntryValid_data(); }

    void metainfoValid()
    {
        QFETCH(QString, id);
        const QString metainfo =
            Installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(id));
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
        QVERIFY2(!validator.isEmpty(), "appstreamcli missing (scripts/setup-deps)");
        const Result r = Run(validator, {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                         QStringLiteral("--pedantic"), metainfo});
        QVERIFY2(r.code == 0, qPrintable(r.output));
        // Errors and warnings fail the validator; hints are not allowed either.
        QVERIFY2(!QRegularExpression(QStringLiteral("^\\s*[EWIP]: "),
                                     QRegularExpression::MultilineOption)
                      .match(r.output)
                      .hasMatch(),
                 qPrintable(r.output));
        QFile file(metainfo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        QVERIFY(xml.contains(
            QByteArray("<launchable type=\"desktop-id\">" + id.toUtf8() + ".desktop<")));
        QVERIFY(xml.contains("<summary xml:lang=\"zh_CN\">"));
    }

    // The installed Kestrova: window, database in the user's data folder, the
    // counter from the installed tree, start at login naming the installed
    // program, and nothing written into the install tree.
    void installedKestrovaUsesTheUserDataFolder()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the X session");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString program = Installed(QStringLiteral("bin/Kestrova"));
        QProcess kestrova;
        kestrova.setProcessEnvironment(UserEnvironment(home));
        kestrova.setStandardOutputFile(QProcess::nullDevice());
        kestrova.setStandardErrorFile(QProcess::nullDevice());
        kestrova.start(program, {});
        Ending ending{kestrova};
        QVERIFY(kestrova.waitForStarted());
        QVERIFY(
            WaitFor([&] { return !VisibleWindows(kestrova.processId(), kKestrovaTitle).isEmpty(); },
                    60000));

        const QString data = home.filePath(QStringLiteral(".local/share/Tallymoor/Kestrova"));
        QVERIFY(QFileInfo(data + QStringLiteral("/Kestrova.db3")).isFile());

        // The odometer page loads the counter as it starts: from the installed tree.
        const QString counter =
            Installed(QStringLiteral(KESTROVA_INSTALL_PRIVATE_LIBDIR "/libKestrovaHook.so"));
        const auto mapped = [&] {
            QFile maps(QStringLiteral("/proc/%1/maps").arg(kestrova.processId()));
            return maps.open(QIODevice::ReadOnly) &&
                   QString::fromUtf8(maps.readAll()).contains(counter);
        };
        QVERIFY2(WaitFor(mapped, 30000), "the counter was not loaded from the installed tree");

        // Start at login, from the settings page: the entry starts this program.
        QTest::qWait(1000); // placed by the window manager
        const QPoint origin =
            WindowOrigin(VisibleWindows(kestrova.processId(), kKestrovaTitle).constFirst());
        Click(origin + QPoint(496, 60));         // 设置
        Click(origin + QPoint(1 + 52, 96 + 56)); // 开机启动本软件
        const QString entry = home.filePath(QStringLiteral(".config/autostart/Kestrova.desktop"));
        QVERIFY(WaitFor([&] { return QFileInfo::exists(entry); }, 20000));
        QSettings autostart(entry, QSettings::IniFormat);
        QCOMPARE(autostart.value(QStringLiteral("Desktop Entry/Exec")).toString(), program);

        kestrova.kill();
        kestrova.waitForFinished(10000);
        QCOMPARE(Snapshot(m_stage.path()), m_installed);
    }

    // The installed Cartwyn keeps its notes in the user's data folder too.
    void installedCartwynKeepsNotesInTheUserDataFolder()
    {
        if (!KESTROVA_WITH_CARTWYN)
            QSKIP("Cartwyn is not built");
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the X session");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess cartwyn;
        cartwyn.setProcessEnvironment(UserEnvironment(home));
        // The engine talks a lot on stderr; an unread pipe would stall it.
        cartwyn.setStandardOutputFile(QProcess::nullDevice());
        cartwyn.setStandardErrorFile(QProcess::nullDevice());
        cartwyn.start(Installed(QStringLiteral("bin/Cartwyn")), {});
        Ending ending{cartwyn};
        QVERIFY(cartwyn.waitForStarted());
        QVERIFY(WaitFor(
            [&] { return !VisibleWindows(cartwyn.processId(), kCartwynTitle).isEmpty(); }, 60000));
        QTest::qWait(1000); // placed by the window manager
        const QPoint origin =
            WindowOrigin(VisibleWindows(cartwyn.processId(), kCartwynTitle).constFirst());

        const QString memo = home.filePath(QStringLiteral(".local/share/Cartwyn/Cartwyn/memo"));
        Click(origin + QPoint(5 + 76 * 6 + 35, 60));   // 备忘
        Click(origin + QPoint(1 + 201 + 31, 96 + 13)); // 新建
        // A note's file comes with its first save.
        Click(origin + QPoint(1 + 200 + 300, 96 + 51 + 100)); // content
        x11test::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
                          QStringLiteral("tea")});
        Click(origin + QPoint(1 + 722 + 31, 96 + 13)); // 保存
        QVERIFY(WaitFor(
            [&] {
                return QDir(memo).entryList({QStringLiteral("*.txt")}, QDir::Files).size() == 1;
            },
            20000));

        cartwyn.kill();
        cartwyn.waitForFinished(10000);
        QCOMPARE(Snapshot(m_stage.path()), m_installed);
    }
};

QTEST_GUILESS_MAIN(TestInstallE2E)
#include "tst_install_e2e.moc"
