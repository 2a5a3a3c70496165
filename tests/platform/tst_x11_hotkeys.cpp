// Global hotkeys against the real X server: a grab reaches us whatever has
// the focus and whatever NumLock and CapsLock say; a combination another
// client holds is refused quietly and leaves the others working.
#include "platform/GlobalHotkeys.h"

#include "common/X11Tools.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class TestX11Hotkeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pressReachesHandler_data();
    void pressReachesHandler();
    void heldCombinationIsRefused();
    void unregisterReleasesTheGrab();
    void queuedPressDiesWithTheHotkeys();

private:
};

void TestX11Hotkeys::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        QSKIP("needs the X session (scripts/x11-session)");
}

void TestX11Hotkeys::pressReachesHandler_data()
{
    QTest::addColumn<QString>("lock"); // a lock key toggled around the press
    QTest::newRow("plain") << QString();
    QTest::newRow("NumLock on") << u"Num_Lock"_s;
    QTest::newRow("CapsLock on") << u"Caps_Lock"_s;
}

void TestX11Hotkeys::pressReachesHandler()
{
    QFETCH(QString, lock);
    GlobalHotkeys keys;
    QList<int> seen;
    keys.SetHandler([&seen](int id) { seen.append(id); });
    QVERIFY(keys.Register(52010, Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z));
    QVERIFY(keys.IsRegistered(52010));
    if (!lock.isEmpty())
        QVERIFY(x11test::XdotoolSucceeds({u"key"_s, lock}));
    QVERIFY(x11test::XdotoolSucceeds({u"key"_s, u"ctrl+shift+z"_s}));
    // Without the modifiers the key is not ours.
    QVERIFY(x11test::XdotoolSucceeds({u"key"_s, u"z"_s}));
    if (!lock.isEmpty())
        QVERIFY(x11test::XdotoolSucceeds({u"key"_s, lock}));
    QTRY_COMPARE(seen, QList<int>{52010});
    QTest::qWait(200);
    QCOMPARE(seen, QList<int>{52010});
}

void TestX11Hotkeys::heldCombinationIsRefused()
{
    QProcess helper;
    helper.start(QStringLiteral(KESTROVA_BIN_DIR "/desktop_grab_helper"), {u"1"_s});
    QVERIFY(helper.waitForReadyRead(10000));
    QCOMPARE(helper.readLine().trimmed(), QByteArray("ready"));

    GlobalHotkeys keys;
    QList<int> seen;
    keys.SetHandler([&seen](int id) { seen.append(id); });
    const auto mods = Qt::ControlModifier | Qt::ShiftModifier;
    QVERIFY(!keys.Register(52000, mods, Qt::Key_1));
    QVERIFY(!keys.IsRegistered(52000));
    QVERIFY(keys.Register(52002, mods, Qt::Key_2));
    QVERIFY(x11test::XdotoolSucceeds({u"key"_s, u"ctrl+shift+1"_s, u"ctrl+shift+2"_s}));
    QTRY_COMPARE(seen, QList<int>{52002});

    helper.closeWriteChannel();
    QVERIFY(helper.waitForFinished(5000));
    // Once the other client lets go, the combination can be had.
    QVERIFY(keys.Register(52000, mods, Qt::Key_1));
}

void TestX11Hotkeys::unregisterReleasesTheGrab()
{
    const auto mods = Qt::ControlModifier | Qt::ShiftModifier;
    {
        GlobalHotkeys keys;
        QVERIFY(keys.Register(52001, mods, Qt::Key_2));
        QVERIFY(!keys.Register(52001, mods, Qt::Key_3)); // the id is taken
    }
    // Released by the destructor: another client may grab it now.
    QProcess helper;
    helper.start(QStringLiteral(KESTROVA_BIN_DIR "/desktop_grab_helper"), {u"2"_s});
    QVERIFY(helper.waitForReadyRead(10000));
    GlobalHotkeys keys;
    QVERIFY(!keys.Register(52001, mods, Qt::Key_2));
    helper.closeWriteChannel();
    QVERIFY(helper.waitForFinished(5000));
}

// Two presses queued before either is handled; the first one's action tears
// the hotkeys down (as a workspace move ending the program does). The second
// must not reach a handler whose owner is gone.
void TestX11Hotkeys::queuedPressDiesWithTheHotkeys()
{
    struct Owner
    {
        QList<int> seen;
    };
    auto *owner = new Owner;
    auto *keys = new GlobalHotkeys;
    int calls = 0;
    keys->SetHandler([&calls, &keys, &owner](int id) {
        ++calls;
        if (!owner)
            return; // the fault: called after teardown
        owner->seen.append(id);
        delete keys;
        keys = nullptr;
        delete owner;
        owner = nullptr;
    });
    QVERIFY(keys->Register(52010, Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z));
    // xdotool runs to its end before this thread looks at any event, so both
    // presses are read and queued in one go.
    QVERIFY(x11test::XdotoolSucceeds({u"key"_s, u"ctrl+shift+z"_s, u"ctrl+shift+z"_s}));
    QTRY_COMPARE(calls, 1);
    QTest::qWait(300);
    QCOMPARE(calls, 1);
    QVERIFY(!keys);
}

QTEST_MAIN(TestX11Hotkeys)
#include "tst_x11_hotkeys.moc"
