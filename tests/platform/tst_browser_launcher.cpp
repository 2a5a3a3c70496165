// Finding the default browser through the XDG configuration and handing it
// the address unchanged: a fake browser (a desktop entry in a temporary XDG
// tree whose program records its arguments and one variable) receives the
// whole entry's command line with exactly the address that was given, the
// look-up never holds up the caller, and an address that would be an option
// never reaches it.
#include "common/TestFiles.h"
#include "platform/BrowserLauncher.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using testfiles::WriteFile;

class BrowserLauncherTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void splitExec_data();
    void splitExec();
    void mimeAppsNamesTheBrowser();
    void addressReachesBrowserUnchanged_data();
    void addressReachesBrowserUnchanged();
    void wholeEntryRuns();
    void addressLikeAnOptionIsRefused_data();
    void addressLikeAnOptionIsRefused();
    void lookUpNeverHoldsTheCaller();
    void browserVariableIsTheFallback();
    void nothingFoundIsSilent();

private:
    QStringList Received();
    void UseMimeApps(const QByteArray &content);

    QTemporaryDir m_dir;
    QString m_out;
    QString m_script;
};

void BrowserLauncherTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString root = m_dir.path();
    for (const char *sub :
         {"config", "etcxdg", "data/applications", "share/applications", "bin dir"})
        QVERIFY(QDir(root).mkpath(QString::fromLatin1(sub)));
    qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", (root + "/etcxdg").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
    qputenv("XDG_DATA_DIRS", (root + "/share").toLocal8Bit());
    qunsetenv("BROWSER");
    m_out = root + "/received.txt";
    qputenv("FAKE_BROWSER_OUT", m_out.toLocal8Bit());
    // A program in a folder with a space: the Exec line quotes it.
    m_script = root + "/bin dir/fake-browser";
    QVERIFY(WriteFile(m_script,
                      "#!/bin/sh\nprintf '%s\\n' \"VAR=$FAKE_VAR\" \"$#\" \"$@\" > "
                      "\"$FAKE_BROWSER_OUT.tmp\"\n"
                      "mv \"$FAKE_BROWSER_OUT.tmp\" \"$FAKE_BROWSER_OUT\"\n",
                      true));
    QVERIFY(WriteFile(root + "/share/applications/fakebrowser.desktop",
                      "[Desktop Entry]\nType=Application\nName=Fake\nExec=\"" +
                          m_script.toLocal8Bit() + "\" --new-window %u\n"));
    // A wrapper and an option before the program, as snap and flatpak
    // entries have them.
    QVERIFY(WriteFile(root + "/share/applications/wrapped.desktop",
                      "[Desktop Entry]\nType=Application\nName=Wrapped\nExec=env FAKE_VAR=1 \"" +
                          m_script.toLocal8Bit() + "\" --new-window %u\n"));
    QVERIFY(
        WriteFile(root + "/share/applications/other.desktop",
                  "[Desktop Entry]\nType=Application\nName=Other\nExec=/nonexistent/other %U\n"));
}

void BrowserLauncherTest::UseMimeApps(const QByteArray &content)
{
    QVERIFY(WriteFile(m_dir.filePath("config/mimeapps.list"), content));
}

QStringList BrowserLauncherTest::Received()
{
    QFile f(m_out);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    text.chop(1); // the last newline
    return text.split(u'\n');
}

void BrowserLauncherTest::splitExec_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("field code dropped") << "firefox %u" << QStringList{"firefox"};
    QTest::newRow("quoted path") << "\"/opt/my browser/run\" --x %U"
                                 << QStringList{"/opt/my browser/run", "--x"};
    QTest::newRow("escaped quote") << "prog \"a\\\"b\"" << QStringList{"prog", "a\"b"};
    QTest::newRow("percent sign") << "prog 100%%" << QStringList{"prog", "100%"};
    QTest::newRow("code inside an argument")
        << "chromium --app=%u" << QStringList{"chromium", "--app="};
    QTest::newRow("several spaces") << "  a   b  " << QStringList{"a", "b"};
    QTest::newRow("empty") << "" << QStringList{};
}

void BrowserLauncherTest::splitExec()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, args);
    QCOMPARE(BrowserLaunch::SplitExec(exec), args);
}

void BrowserLauncherTest::mimeAppsNamesTheBrowser()
{
    // A listed entry that does not exist is skipped; http comes before text/html.
    UseMimeApps("[Default Applications]\ntext/html=other.desktop\n"
                "x-scheme-handler/http=missing.desktop;fakebrowser.desktop;\n");
    QCOMPARE(BrowserLaunch::DesktopIdFromMimeApps(), QStringLiteral("fakebrowser.desktop"));
    UseMimeApps("[Added Associations]\nx-scheme-handler/http=other.desktop\n"
                "[Default Applications]\ntext/html=fakebrowser.desktop\n");
    QCOMPARE(BrowserLaunch::DesktopIdFromMimeApps(), QStringLiteral("fakebrowser.desktop"));
    if (BrowserLaunch::DesktopIdFromXdgSettings().isEmpty())
        QCOMPARE(BrowserLaunch::BrowserProgram(), m_script);
}

void BrowserLauncherTest::addressReachesBrowserUnchanged_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("no scheme") << "www.example.com";
    QTest::newRow("spaces and shell characters") << " http://a.example/?q=1&r=$(id);x ";
    QTest::newRow("unicode") << "http://例子.测试/路径";
}

void BrowserLauncherTest::addressReachesBrowserUnchanged()
{
    QFETCH(QString, address);
    UseMimeApps("[Default Applications]\nx-scheme-handler/http=fakebrowser.desktop\n");
    QFile::remove(m_out);
    OpenInBrowser(address);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_out), 10000);
    // The entry's option, then the address in place of %u.
    QCOMPARE(Received(), (QStringList{"VAR=", "2", "--new-window", address}));
}

void BrowserLauncherTest::wholeEntryRuns()
{
    // env VAR=1 <program> --new-window %u: the variable, the option and the
    // address all arrive (the wrapper was once taken for the browser).
    UseMimeApps("[Default Applications]\nx-scheme-handler/http=wrapped.desktop\n");
    if (!BrowserLaunch::DesktopIdFromXdgSettings().isEmpty())
        QSKIP("xdg-settings names a browser on this machine");
    QFile::remove(m_out);
    OpenInBrowser(QStringLiteral("http://example.com/a b"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_out), 10000);
    QCOMPARE(Received(), (QStringList{"VAR=1", "2", "--new-window", "http://example.com/a b"}));
}

void BrowserLauncherTest::addressLikeAnOptionIsRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("browser");
    QTest::newRow("entry, long option") << "--user-data-dir=/tmp/x"
                                        << "";
    QTest::newRow("entry, short option") << "-e"
                                         << "";
    QTest::newRow("variable, long option") << "--user-data-dir=/tmp/x"
                                           << "script";
}

void BrowserLauncherTest::addressLikeAnOptionIsRefused()
{
    QFETCH(QString, address);
    QFETCH(QString, browser);
    UseMimeApps(browser.isEmpty()
                    ? QByteArray("[Default Applications]\nx-scheme-handler/http=wrapped.desktop\n")
                    : QByteArray());
    if (!browser.isEmpty())
        qputenv("BROWSER", m_script.toLocal8Bit());
    const auto restore = qScopeGuard([] { qunsetenv("BROWSER"); });
    QFile::remove(m_out);
    OpenInBrowser(address);
    // A harmless address after it: once that arrives, the first one would have.
    OpenInBrowser(QStringLiteral("www.example.com"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_out), 10000);
    QTest::qWait(500);
    QVERIFY(!Received().contains(address));
    QVERIFY(Received().contains(QStringLiteral("www.example.com")));
}

void BrowserLauncherTest::lookUpNeverHoldsTheCaller()
{
    // An xdg-settings that answers only when told to: the call returns while
    // it waits, and the browser starts once it answers.
    const QString bin = m_dir.filePath("slowbin");
    QVERIFY(QDir().mkpath(bin));
    const QString release = m_dir.filePath("release");
    QVERIFY(WriteFile(bin + "/xdg-settings",
                      "#!/bin/sh\nwhile [ ! -e \"" + release.toLocal8Bit() +
                          "\" ]; do sleep 0.05; done\necho fakebrowser.desktop\n",
                      true));
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ':' + oldPath);
    const auto restore = qScopeGuard([&] { qputenv("PATH", oldPath); });
    UseMimeApps("");
    QFile::remove(m_out);
    QFile::remove(release);
    OpenInBrowser(QStringLiteral("www.example.com"));
    QVERIFY(!QFile::exists(m_out)); // returned before the look-up answered
    QVERIFY(WriteFile(release, ""));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_out), 10000);
    QCOMPARE(Received(), (QStringList{"VAR=", "2", "--new-window", "www.example.com"}));
}

void BrowserLauncherTest::browserVariableIsTheFallback()
{
    UseMimeApps("");
    if (!BrowserLaunch::DesktopIdFromXdgSettings().isEmpty())
        QSKIP("xdg-settings names a browser on this machine");
    qputenv("BROWSER", (m_script + ":/usr/bin/nothing-here").toLocal8Bit());
    QFile::remove(m_out);
    OpenInBrowser(QStringLiteral("www.example.com"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_out), 10000);
    QCOMPARE(Received(), (QStringList{"VAR=", "1", "www.example.com"}));
    qunsetenv("BROWSER");
}

void BrowserLauncherTest::nothingFoundIsSilent()
{
    UseMimeApps("[Default Applications]\nx-scheme-handler/http=missing.desktop\n");
    if (!BrowserLaunch::DesktopIdFromXdgSettings().isEmpty())
        QSKIP("xdg-settings names a browser on this machine");
    QCOMPARE(BrowserLaunch::BrowserProgram(), QString());
    QFile::remove(m_out);
    OpenInBrowser(QStringLiteral("www.example.com")); // nothing happens, nothing is shown
    QTest::qWait(200);
    QVERIFY(!QFile::exists(m_out));
}

QTEST_GUILESS_MAIN(BrowserLauncherTest)
#include "tst_browser_launcher.moc"
