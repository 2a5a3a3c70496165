/*
 * Tests the desktop-entry autostart: the folder derived from XDG_CONFIG_HOME, when an entry file
 * counts as on, the quoting of the program path into Exec, enabling and disabling, and that the
 * written Exec really starts the program. ParseExec and ExecValue read an entry back independently
 * of the code under test, so quoting is checked by round trip, not only against fixed strings.
 * initTestCase points XDG_CONFIG_HOME at a temporary folder whose name holds a space and Chinese
 * characters, and init empties its autostart folder before every test. The tests that point the
 * variable elsewhere set it back at their end.
 */
#include "SettingsFixture.h"
#include "settings/logic/Autostart.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using fixture::Entries;
using fixture::ReadAll;

namespace {

// Reads an Exec value the way a desktop-entry launcher does: string escapes
// first, then the quoting rules, then %% as a literal percent sign.
QStringList ParseExec(const QString &value)
{
    // First pass: \s, \n, \t and \r become their characters, and any other escaped character
    // stands for itself, so a doubled backslash becomes one. A lone backslash at the very end is
    // kept as is.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar n = value[++i];
            unescaped += n == u's'   ? QChar(u' ')
                         : n == u'n' ? QChar(u'\n')
                         : n == u't' ? QChar(u'\t')
                         : n == u'r' ? QChar(u'\r')
                                     : n;
        } else {
            unescaped += value[i];
        }
    }
    // Second pass: split on unquoted space, tab or newline. Inside double quotes, a backslash
    // escapes only ", `, $ and \; any other backslash is kept. Example: the file text
    // "/a\\$b/Kestrova" becomes "/a\$b/Kestrova" after the first pass and /a$b/Kestrova after this
    // one.
    QStringList args;
    QString current;
    bool inArg = false, quoted = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < unescaped.size() &&
                QStringLiteral("\"`$\\").contains(unescaped[i + 1]))
                current += unescaped[++i];
            else if (c == u'"')
                quoted = false;
            else
                current += c;
        } else if (c == u'"') {
            // An opening quote starts an argument even when nothing follows, so "" yields one
            // empty argument.
            quoted = inArg = true;
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            // inArg is false after a separator, so runs of spaces produce no empty arguments.
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args << current;
    // %% turns into % only after splitting, so percent signs never take part in quoting.
    for (QString &a : args)
        a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

// Takes the text after the first line that begins exactly "Exec=", with no trimming. Lines such as
// "Exec = x" or localised keys do not match. An entry without such a line gives an empty string.
QString ExecValue(const QByteArray &entry)
{
    for (const QByteArray &line : entry.split('\n')) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    }
    return {};
}

} // namespace

class TestAutostart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The path holds a space and Chinese characters so every file operation meets both.
    QString m_config;

    QString Entry() const { return m_config + QStringLiteral("/autostart/Kestrova.desktop"); }
    // Creates the autostart folder first, because init removes it before each test.
    void Put(const QByteArray &content)
    {
        QDir().mkpath(m_config + QStringLiteral("/autostart"));
        QVERIFY(fixture::WriteAll(Entry(), content));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_config = m_dir.filePath(QStringLiteral("配置 home/.config"));
        // encodeName turns the path into the local file-name encoding that getenv callers expect.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config));
    }
    void init() { QDir(m_config + QStringLiteral("/autostart")).removeRecursively(); }

    void folderFromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("xdgConfigHome");
        QTest::addColumn<QString>("expected");
        const QString home = QDir::homePath();
        QTest::newRow("set") << QByteArray("/srv/cfg") << QStringLiteral("/srv/cfg/autostart");
        // Unset falls back to ~/.config, as the XDG base directory rules say.
        QTest::newRow("unset") << QByteArray() << home + QStringLiteral("/.config/autostart");
        // The XDG rules make a relative value invalid, so it is treated as unset.
        QTest::newRow("relative is ignored")
            << QByteArray("cfg") << home + QStringLiteral("/.config/autostart");
    }
    void folderFromEnvironment()
    {
        QFETCH(QByteArray, xdgConfigHome);
        QFETCH(QString, expected);
        if (xdgConfigHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdgConfigHome);
        QCOMPARE(AutostartFolder(), expected);
        QCOMPARE(AutostartEntryPath(), expected + QStringLiteral("/Kestrova.desktop"));
        // Points the variable back at the temporary folder so later tests do not write to the real
        // one.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config));
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("on");
        QTest::newRow("ours") << AutostartEntry(QStringLiteral("/opt/kestrova")) << true;
        // Naming another program still counts as on: the verdict rests on the file's shape, not on
        // which program it starts.
        QTest::newRow("another program")
            << QByteArray("[Desktop Entry]\nType=Application\nName=X\nExec=/usr/bin/other --flag\n")
            << true;
        QTest::newRow("comments, blanks, CRLF, spaces around =")
            << QByteArray(
                   "# made by hand\r\n\r\n[Desktop Entry]\r\nType = Application\r\nExec = k\r\n")
            << true;
        QTest::newRow("Hidden=true")
            << QByteArray("[Desktop Entry]\nType=Application\nExec=/opt/k/Kestrova\nHidden=true\n")
            << false;
        QTest::newRow("Hidden=false")
            << QByteArray("[Desktop Entry]\nType=Application\nExec=/opt/k/Kestrova\nHidden=false\n")
            << true;
        // Hidden counts only inside [Desktop Entry]; the same key in an action group leaves the
        // entry on.
        QTest::newRow("Hidden in another group")
            << QByteArray(
                   "[Desktop Entry]\nType=Application\nExec=k\n[Desktop Action x]\nHidden=true\n")
            << true;
        // Every row from here on is off. An Exec that is missing, empty or only localised is off,
        // and so is a Link entry or one with no Type. The entry is also off when [Desktop Entry]
        // is not the first group or a key comes before any group, and for text, binary or empty
        // content.
        QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nType=Application\nName=X\n")
                                 << false;
        QTest::newRow("empty Exec")
            << QByteArray("[Desktop Entry]\nType=Application\nExec=\n") << false;
        QTest::newRow("localised Exec only")
            << QByteArray("[Desktop Entry]\nType=Application\nExec[zh_CN]=k\n") << false;
        QTest::newRow("a link") << QByteArray("[Desktop Entry]\nType=Link\nURL=http://x\nExec=k\n")
                                << false;
        QTest::newRow("no Type") << QByteArray("[Desktop Entry]\nExec=k\n") << false;
        QTest::newRow("other group first")
            << QByteArray("[Other]\nA=b\n[Desktop Entry]\nType=Application\nExec=k\n") << false;
        QTest::newRow("key before any group")
            << QByteArray("Exec=k\n[Desktop Entry]\nType=Application\n") << false;
        QTest::newRow("garbage") << QByteArray("this is not an entry\nType=Application\nExec=x\n")
                                 << false;
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void reading()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, on);
        // The same verdict is required from the bytes alone and from the file on disk.
        QCOMPARE(IsAutostartEntryOn(content), on);
        Put(content);
        QCOMPARE(IsAutostartOn(), on);
    }

    void readingWithoutEntry()
    {
        QVERIFY(!IsAutostartOn());
        // A folder where the entry should be is no entry.
        QDir().mkpath(Entry());
        QVERIFY(!IsAutostartOn());
    }

    void quoting_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("value");
        // Each value is the file text written as a C++ literal. For instance, the backslash row's
        // single backslash is four in the file: the quoting rule doubles it and the string-escape
        // rule doubles both again.
        QTest::newRow("plain") << QStringLiteral("/opt/kestrova/Kestrova")
                               << QStringLiteral("/opt/kestrova/Kestrova");
        QTest::newRow("chinese, no reserved")
            << QStringLiteral("/opt/记账/Kestrova") << QStringLiteral("/opt/记账/Kestrova");
        QTest::newRow("space") << QStringLiteral("/opt/my apps/Kestrova")
                               << QStringLiteral("\"/opt/my apps/Kestrova\"");
        QTest::newRow("dollar") << QStringLiteral("/a$b/Kestrova")
                                << QStringLiteral("\"/a\\\\$b/Kestrova\"");
        QTest::newRow("double quote")
            << QStringLiteral("/a\"b/K") << QStringLiteral("\"/a\\\\\"b/K\"");
        QTest::newRow("backslash")
            << QStringLiteral("/a\\b/K") << QStringLiteral("\"/a\\\\\\\\b/K\"");
        // A percent sign alone needs no quotes but is written as %%. A single quote forces quotes
        // but is not escaped, and a newline is quoted and written as \n.
        QTest::newRow("percent only") << QStringLiteral("/100%/K") << QStringLiteral("/100%%/K");
        QTest::newRow("single quote") << QStringLiteral("/it's/K") << QStringLiteral("\"/it's/K\"");
        QTest::newRow("newline") << QStringLiteral("/a\nb/K") << QStringLiteral("\"/a\\nb/K\"");
    }
    void quoting()
    {
        QFETCH(QString, argument);
        QFETCH(QString, value);
        QCOMPARE(QuoteExecArgument(argument), value);
        // Parsing the written value must give back exactly the one original argument.
        QCOMPARE(ParseExec(value), QStringList{argument});
    }

    void entryNamesProgramBesideUs_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << QStringLiteral("/opt/k") << QStringLiteral("/opt/k/Kestrova");
        // A trailing slash and the root folder both give exactly one slash before the program
        // name.
        QTest::newRow("trailing slash")
            << QStringLiteral("/opt/k/") << QStringLiteral("/opt/k/Kestrova");
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/Kestrova");
        QTest::newRow("reserved characters")
            << QStringLiteral("/home/u/我的 程序 (1) & $x `y` #z; 50%")
            << QStringLiteral("/home/u/我的 程序 (1) & $x `y` #z; 50%/Kestrova");
    }
    void entryNamesProgramBesideUs()
    {
        QFETCH(QString, folder);
        QFETCH(QString, program);
        const QByteArray entry = AutostartEntry(folder);
        QVERIFY(IsAutostartEntryOn(entry));
        QVERIFY(entry.startsWith("[Desktop Entry]\n"));
        QVERIFY(entry.contains("\nType=Application\n"));
        QCOMPARE(ParseExec(ExecValue(entry)), QStringList{program});
    }

    void checkUncheckCheck()
    {
        Put("[Desktop Entry]\nType=Application\nExec=/usr/bin/someone-else\n");
        QVERIFY(IsAutostartOn());
        // Disabling removes the file even though it names another program.
        QVERIFY(DisableAutostart());
        QVERIFY(!QFileInfo::exists(Entry()));
        QVERIFY(!IsAutostartOn());
        // Disabling when no entry exists still reports success.
        QVERIFY(DisableAutostart()); // nothing there is no failure

        const QString folder = m_dir.filePath(QStringLiteral("程序 目录"));
        QVERIFY(EnableAutostart(folder));
        QVERIFY(DisableAutostart());
        QVERIFY(EnableAutostart(folder));
        QVERIFY(EnableAutostart(folder));
        // Enabling twice leaves one file. Hidden names are listed too, so a leftover temporary
        // file would show up here.
        QCOMPARE(Entries(m_config + QStringLiteral("/autostart")),
                 QStringList{QStringLiteral("Kestrova.desktop")});
        QVERIFY(IsAutostartOn());
        QCOMPARE(ParseExec(ExecValue(ReadAll(Entry()))),
                 QStringList{folder + QStringLiteral("/Kestrova")});
    }

    void writeFailureReported()
    {
        // The config folder lies below a plain file, so nothing can be made.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QVERIFY(fixture::WriteAll(blocker, "x"));
        // The config folder would have to be made inside a plain file, so creating it fails.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + QStringLiteral("/cfg")));
        QVERIFY(!EnableAutostart(QStringLiteral("/opt/k")));
        // The failed enable must leave nothing that reads as on.
        QVERIFY(!IsAutostartOn());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config));
    }

    // The entry's Exec started from a folder with spaces and reserved
    // characters really starts the program in that folder.
    void execStartsProgram_data()
    {
        QTest::addColumn<QString>("folderName");
        // GLib looks the program up before it turns %% back into %, so its
        // launcher cannot start a path holding a percent sign.
        QTest::addColumn<bool>("glibCanStart");
        QTest::newRow("space") << QStringLiteral("My Apps") << true;
        QTest::newRow("chinese and space") << QStringLiteral("记账 软件") << true;
        QTest::newRow("shell characters") << QStringLiteral("a $HOME `id` & (b); 'c' #d") << true;
        QTest::newRow("backslash and quote") << QStringLiteral("x\\y \"z\"") << true;
        QTest::newRow("percent") << QStringLiteral("50% off") << false;
    }
    void execStartsProgram()
    {
        QFETCH(QString, folderName);
        const QString folder = m_dir.filePath(QStringLiteral("run/") + folderName);
        QVERIFY(QDir().mkpath(folder));
        const QString program = folder + QStringLiteral("/Kestrova");
        const QString marker = folder + QStringLiteral("/ran");
        // The script writes its own $0 and its argument count $# to "ran" beside itself. The
        // marker therefore shows which path started it and that no arguments came.
        QVERIFY(fixture::WriteAll(
            program, "#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$#\" > \"$(dirname \"$0\")/ran\"\n"));
        QVERIFY(
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(EnableAutostart(folder));

        const QString expected = program + QStringLiteral("\n0\n");
        const QStringList argv = ParseExec(ExecValue(ReadAll(Entry())));
        // The whole folder, with its spaces and quotes, must parse as a single argument.
        QCOMPARE(argv.size(), 1);
        QProcess run;
        // The working directory is not the program's folder, so only the absolute path from Exec
        // can find it.
        run.setWorkingDirectory(m_dir.path());
        // QProcess starts the program directly, without a shell, so only ParseExec's reading
        // decides the path.
        run.start(argv.first(), {});
        QVERIFY(run.waitForFinished(10000));
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(ReadAll(marker)), expected);

        // And through a real desktop-entry launcher, when one is installed.
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (gio.isEmpty())
            QSKIP("gio is not installed");
        QFETCH(bool, glibCanStart);
        // For the percent row, the direct start above has already been checked, and gio is not
        // tried.
        if (!glibCanStart)
            return;
        // The old marker is removed so the comparison below sees only gio's run.
        QFile::remove(marker);
        QProcess launch;
        launch.start(gio, {QStringLiteral("launch"), Entry()});
        QVERIFY(launch.waitForFinished(10000));
        QCOMPARE(launch.exitCode(), 0);
        // gio launch can return before the started program has written its marker, so the
        // comparison is retried for up to ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(ReadAll(marker)), expected, 10000);
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
