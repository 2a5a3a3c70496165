// The odometer page counting real input: keys and clicks sent through the
// X server reach its displays through the counting library.
#include "desktop/ui/DlgKeyboard.h"
#include "desktop/ui/LEDScreen.h"

#include "common/X11Tools.h"

#include <QLibrary>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

// Each test sends real input with xdotool, so it shares the running X session's keyboard and
// pointer; pages are shown at a fixed place so the clicks land on them.
class TestX11Odometer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void withoutLibraryStaysAtZero();
    void countsKeysAndClicks();
    void libraryCallsBackFromItsThreadUntilStopped();

private:
    // Looks up an LED display of the page by object name. An absent display yields "missing", so a
    // comparison fails with a readable value instead of dereferencing null.
    static QString Shown(const QWidget &page, const char *id);
    // A window of ours under the pointer, so the clicks reach no one else.
    void PointAt(QWidget &page);
};

void TestX11Odometer::initTestCase()
{
    // Every test drives the X server through xdotool, so without DISPLAY the whole suite is
    // skipped rather than failed.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs the X session (scripts/x11-session)");
}

QString TestX11Odometer::Shown(const QWidget &page, const char *id)
{
    auto *d = page.findChild<CLEDScreen *>(QLatin1String(id));
    return d ? d->Text() : u"missing"_s;
}

void TestX11Odometer::PointAt(QWidget &page)
{
    page.resize(600, 400);
    page.move(100, 100);
    page.show();
    // Waiting until the window is exposed means it has been mapped and placed, so mapToGlobal
    // returns the screen position that xdotool must move to.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QPoint centre = page.mapToGlobal(page.rect().center());
    QVERIFY(x11test::XdotoolSucceeds(
        {u"mousemove"_s, QString::number(centre.x()), QString::number(centre.y())}));
}

void TestX11Odometer::withoutLibraryStaysAtZero()
{
    // The library name given here cannot be loaded; the page must still build and show, with
    // HookLoaded false.
    CDlgKeyboard page(u"NoSuchKestrovaHook"_s, nullptr);
    QVERIFY(!page.HookLoaded());
    PointAt(page);
    QVERIFY(x11test::XdotoolSucceeds({u"key"_s, u"a"_s, u"b"_s}));
    QVERIFY(x11test::XdotoolSucceeds({u"click"_s, u"1"_s}));
    // A fixed wait is used instead of QTRY because the expected values are the starting ones, so a
    // retrying check would pass at once.
    QTest::qWait(300);
    QCOMPARE(Shown(page, "1100"), u"0"_s);
    QCOMPARE(Shown(page, "1101"), u"0"_s);
    QCOMPARE(Shown(page, "1102"), u"0"_s);
}

void TestX11Odometer::countsKeysAndClicks()
{
    // The default page loads the real counting library, and its counts start at zero once the page
    // is shown.
    CDlgKeyboard page;
    QVERIFY(page.HookLoaded());
    PointAt(page);
    QCOMPARE(Shown(page, "1100"), u"0"_s);

    QVERIFY(x11test::XdotoolSucceeds({u"key"_s, u"a"_s, u"s"_s, u"d"_s, u"f"_s, u"g"_s}));
    // In xdotool, button 1 is the left button and button 3 the right, giving 3 left and 2 right
    // clicks spaced 50 ms apart.
    QVERIFY(x11test::XdotoolSucceeds(
        {u"click"_s, u"--repeat"_s, u"3"_s, u"--delay"_s, u"50"_s, u"1"_s}));
    QVERIFY(x11test::XdotoolSucceeds(
        {u"click"_s, u"--repeat"_s, u"2"_s, u"--delay"_s, u"50"_s, u"3"_s}));

    // QTRY retries because the counts reach the displays asynchronously. Display 1100 shows keys,
    // 1101 left clicks and 1102 right clicks.
    QTRY_COMPARE(Shown(page, "1100"), u"5"_s);
    QTRY_COMPARE(Shown(page, "1101"), u"3"_s);
    QTRY_COMPARE(Shown(page, "1102"), u"2"_s);
    QCOMPARE(page.KeyCount(), 5);
    QCOMPARE(page.LeftCount(), 3);
    QCOMPARE(page.RightCount(), 2);
    // What is shown is drawn: the first cell of 1100 is a lit 5.
    auto *keys = page.findChild<CLEDScreen *>(u"1100"_s);
    QCOMPARE(keys->Cells().value(0), 5);
}

namespace {
// These are written from the library's thread and read from the test thread, hence atomic.
std::atomic<int> g_calls{0};
std::atomic<void *> g_thread{nullptr};
// Records which thread called and how often, and sets the int behind context, which shows that the
// pointer given to StartHook comes back unchanged.
void Record(void *context)
{
    g_thread.store(QThread::currentThread());
    g_calls.fetch_add(1);
    *static_cast<int *>(context) = 1;
}
} // namespace

void TestX11Odometer::libraryCallsBackFromItsThreadUntilStopped()
{
    // The library is loaded directly from the build's binary folder so its C interface is tested
    // apart from any page.
    QLibrary library(QStringLiteral(KESTROVA_BIN_DIR "/KestrovaHook"));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    using Start = int (*)(void (*)(void *), void *);
    using Stop = void (*)();
    using Count = int (*)();
    auto start = reinterpret_cast<Start>(library.resolve("StartHook"));
    auto stop = reinterpret_cast<Stop>(library.resolve("StopHook"));
    auto keys = reinterpret_cast<Count>(library.resolve("GetKeyBoardCount"));
    auto resetKeys = reinterpret_cast<Stop>(library.resolve("ResetKeyBoardCount"));
    auto resetMouse = reinterpret_cast<Stop>(library.resolve("ResetMouseCount"));
    auto left = reinterpret_cast<Count>(library.resolve("GetLButtonCount"));
    QVERIFY(start && stop && keys && resetKeys && resetMouse && left);

    // Without a display there is nothing to count.
    const QByteArray display = qgetenv("DISPLAY");
    // An unreachable display makes StartHook return 0; DISPLAY is restored straight after so that
    // later starts and xdotool use the real session.
    qputenv("DISPLAY", ":9999");
    int flag = 0;
    QCOMPARE(start(&Record, &flag), 0);
    qputenv("DISPLAY", display);

    // The counters are reset so the key count can be compared with exactly the two keys sent
    // below.
    resetKeys();
    resetMouse();
    QCOMPARE(keys(), 0);
    QCOMPARE(left(), 0);
    QCOMPARE(start(&Record, &flag), 1);
    // A second start while the hook is running also reports 1, and the later comparison with 2
    // shows that it does not double the count.
    QCOMPARE(start(&Record, &flag), 1); // already running
    QVERIFY(x11test::XdotoolSucceeds({u"key"_s, u"q"_s, u"w"_s}));
    QTRY_COMPARE(keys(), 2);
    QTRY_VERIFY(g_calls.load() > 0);
    // The callback must run on a thread of the library's, not on the test's thread.
    QVERIFY(g_thread.load() != QThread::currentThread());
    QCOMPARE(flag, 1);

    stop();
    // A snapshot taken after stop: one more key must neither trigger the callback nor change the
    // count.
    const int calls = g_calls.load();
    QVERIFY(x11test::XdotoolSucceeds({u"key"_s, u"e"_s}));
    QTest::qWait(300);
    QCOMPARE(g_calls.load(), calls);
    QCOMPARE(keys(), 2);
    stop(); // a second stop is harmless
}

QTEST_MAIN(TestX11Odometer)
#include "tst_x11_odometer.moc"
