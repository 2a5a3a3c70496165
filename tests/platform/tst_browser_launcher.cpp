// Finding the default browser through the XDG configuration and handing it
// the address unchanged: a fake browser (a desktop entry in a temporary XDG
// tree whose program records its arguments) receives exactly what was given.
#include "platform/BrowserLauncher.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool WriteFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(content);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

} // namespace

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
                      "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$FAKE_BROWSER_OUT.tmp\"\n"
                      "mv \"$FAKE_BROWSER_OUT.tmp\" \"$FAKE_BROWSER_OUT\"\n",
                      true));
    QVERIFY(WriteFile(root + "/share/applications/fakebrowser.desktop",
                      "[Desktop Entry]\nType=Application\nName=Fake\nExec=\"" +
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
    // Only the address: the entry's own options and field codes are not passed.
    QCOMPARE(Received(), (QStringList{"1", address}));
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
    QCOMPARE(Received(), (QStringList{"1", "www.example.com"}));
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
