// The display platform the programs ask for: XWayland in a Wayland session
// that offers an X display, the user's own choice (environment or command
// line) always kept, and nothing forced where no X display exists.
#include "platform/DisplayPlatform.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// Checks the same choice two ways: as a pure function of a DisplaySession snapshot, and through
// PreferX11Display and a separate probe program that starts the way the real programs do.
class DisplayPlatformTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choice_data();
    void choice();
    void programsStartedLaterChooseForThemselves();
    void realStartInWaylandSessionRunsOnX11_data();
    void realStartInWaylandSessionRunsOnX11();
};

// Each row gives QT_QPA_PLATFORM, XDG_SESSION_TYPE, WAYLAND_DISPLAY, DISPLAY and the argument
// list; chosen is "xcb" when XWayland is to be forced and an empty array when nothing is forced.
void DisplayPlatformTest::choice_data()
{
    QTest::addColumn<QByteArray>("qtPlatform");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("x11Display");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("chosen");

    const QStringList plain{u"Kestrova"_s};
    QTest::newRow("wayland session with XWayland")
        << QByteArray() << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0")
        << plain << QByteArray("xcb");
    // Either sign of Wayland is enough on its own: a WAYLAND_DISPLAY with no session type here, or
    // a session type with no WAYLAND_DISPLAY in the next row.
    QTest::newRow("only WAYLAND_DISPLAY tells") << QByteArray() << QByteArray() << QByteArray("w-1")
                                                << QByteArray(":1") << plain << QByteArray("xcb");
    // The session type is written "Wayland", and the row still expects xcb, so the comparison
    // ignores case.
    QTest::newRow("only the session type tells")
        << QByteArray() << QByteArray("Wayland") << QByteArray() << QByteArray(":1") << plain
        << QByteArray("xcb");
    QTest::newRow("x11 session") << QByteArray() << QByteArray("x11") << QByteArray()
                                 << QByteArray(":0") << plain << QByteArray();
    // Without DISPLAY there is no X server to move to, so nothing is forced even in a Wayland
    // session.
    QTest::newRow("no XWayland") << QByteArray() << QByteArray("wayland") << QByteArray("wayland-0")
                                 << QByteArray() << plain << QByteArray();
    // Any QT_QPA_PLATFORM the user set wins, even when it names the same Wayland session.
    QTest::newRow("user set QT_QPA_PLATFORM")
        << QByteArray("wayland") << QByteArray("wayland") << QByteArray("wayland-0")
        << QByteArray(":0") << plain << QByteArray();
    QTest::newRow("-platform argument")
        << QByteArray() << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0")
        << QStringList{u"Kestrova"_s, u"-platform"_s, u"wayland"_s} << QByteArray();
    QTest::newRow("--platform= argument")
        << QByteArray() << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0")
        << QStringList{u"Kestrova"_s, u"--platform=wayland"_s} << QByteArray();
    // The first argument is the program's own name, so "-platform" there is not read as the option
    // and xcb is still chosen.
    QTest::newRow("program named like the option")
        << QByteArray() << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0")
        << QStringList{u"-platform"_s} << QByteArray("xcb");
}

void DisplayPlatformTest::choice()
{
    QFETCH(QByteArray, qtPlatform);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, x11Display);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, chosen);
    // The session is built from the row's fields alone, so the result never depends on the
    // machine's real environment.
    const DisplaySession s{qtPlatform, sessionType, waylandDisplay, x11Display, arguments};
    QCOMPARE(ChooseDisplayPlatform(s), chosen);
}

void DisplayPlatformTest::programsStartedLaterChooseForThemselves()
{
    // The choice is for this process only: once the application exists the
    // variable goes, and a value the user set is never taken away.
    const char *names[] = {"QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "DISPLAY"};
    // Each entry is the variable's old value, or nullopt when it was unset, so the guard can put
    // an unset variable back as unset instead of empty.
    QList<std::optional<QByteArray>> saved;
    for (const char *name : names)
        saved.append(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    const auto restore = qScopeGuard([&] {
        // The bound 4 is the number of entries in names.
        for (int i = 0; i < 4; ++i) {
            if (saved.at(i))
                qputenv(names[i], *saved.at(i));
            else
                qunsetenv(names[i]);
        }
    });
    qunsetenv("QT_QPA_PLATFORM");
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("WAYLAND_DISPLAY", "wayland-test");
    qputenv("DISPLAY", ":99");
    char name[] = "Kestrova";
    char *argv[] = {name, nullptr};
    // A Wayland session with DISPLAY set and no QT_QPA_PLATFORM: the constructor chooses xcb and
    // puts it into this process's environment.
    PreferX11Display chosen(1, argv);
    QCOMPARE(chosen.Chosen(), QByteArray("xcb"));
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb"));
    // After Forget the variable is gone again, so programs started later make their own choice
    // instead of inheriting xcb.
    chosen.Forget();
    QVERIFY(!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));

    // A value the user set beforehand: nothing is chosen, and Forget leaves that value in place.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PreferX11Display kept(1, argv);
    QVERIFY(kept.Chosen().isEmpty());
    kept.Forget();
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
}

void DisplayPlatformTest::realStartInWaylandSessionRunsOnX11_data()
{
    // qtPlatform is the QT_QPA_PLATFORM given to the probe, and platform is the name the probe
    // prints for the platform the toolkit took.
    QTest::addColumn<QString>("qtPlatform");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::newRow("nothing chosen") << QString() << QStringList{} << u"xcb"_s;
    QTest::newRow("environment") << u"offscreen"_s << QStringList{} << u"offscreen"_s;
    QTest::newRow("command line") << QString() << QStringList{u"-platform"_s, u"offscreen"_s}
                                  << u"offscreen"_s;
}

void DisplayPlatformTest::realStartInWaylandSessionRunsOnX11()
{
    // The probe starts as both programs do and says which platform the
    // toolkit took; the session looks like Wayland with XWayland.
    QFETCH(QString, qtPlatform);
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    // The xcb row can only start with a real X server to connect to.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs the X session (scripts/x11-session)");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Drops any inherited value, so the probe sees only the row's own QT_QPA_PLATFORM.
    env.remove(u"QT_QPA_PLATFORM"_s);
    if (!qtPlatform.isEmpty())
        env.insert(u"QT_QPA_PLATFORM"_s, qtPlatform);
    env.insert(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
    // The Wayland display named here is not a real compositor, so only the X display in DISPLAY
    // can actually serve the probe.
    env.insert(u"WAYLAND_DISPLAY"_s, u"kestrova-no-such-wayland"_s);
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(KESTROVA_BIN_DIR "/display_platform_probe"), arguments);
    // The 20-second bound turns a probe that hangs into a failure instead of a stalled test.
    QVERIFY(probe.waitForFinished(20000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    // The probe's error output becomes the failure message.
    QVERIFY2(probe.exitCode() == 0, qPrintable(QString::fromUtf8(probe.readAllStandardError())));
    QCOMPARE(out, platform);
}

QTEST_GUILESS_MAIN(DisplayPlatformTest)
#include "tst_display_platform.moc"
