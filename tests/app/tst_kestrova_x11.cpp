// Kestrova's main window in the real X session (Xvfb + openbox + tint2):
// its size cannot go below 920 x 680, it has the skip-taskbar and skip-pager
// states across a hide/show cycle, a drag on the caption strip moves it, its icon sits in the
// tray and a double click there shows the hidden window, active, while a
// single click does not, and Esc/Enter typed into it do not close it.
#include "DataFolderFixture.h"
#include "app/KestrovaDlg.h"
#include "app/TrayIcon.h"
#include "common/X11Tools.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

using x11test::Run;
using x11test::Xdotool;

QString WmState(WId id)
{
    return Run(QStringLiteral("xprop"),
               {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_STATE")});
}

} // namespace

class KestrovaX11Test : public QObject
{
    Q_OBJECT
public:
    static void initMain() { PrepareProcessForPages(); }

private Q_SLOTS:
    void initTestCase();
    void sizeCannotShrink();
    void skipStatesSurviveHideShow();
    void dragOnCaptionMovesWindow();
    void trayIconDoubleClickShows();
    void escAndEnterDoNotClose();
    void cleanupTestCase();

private:
    DataFolderFixture m_data;
    std::unique_ptr<CKestrovaDlg> m_w;
};

void KestrovaX11Test::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the X session (scripts/x11-session)");
    QVERIFY(m_data.Prepare());
    m_w = std::make_unique<CKestrovaDlg>(m_data.Context());
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
}

void KestrovaX11Test::sizeCannotShrink()
{
    QCOMPARE(m_w->size(), QSize(920, 680));
    Xdotool({QStringLiteral("windowsize"), QString::number(m_w->winId()), QStringLiteral("600"),
             QStringLiteral("400")});
    QTest::qWait(500);
    QVERIFY2(m_w->width() >= 920 && m_w->height() >= 680,
             qPrintable(QStringLiteral("%1x%2").arg(m_w->width()).arg(m_w->height())));
    m_w->resize(500, 300);
    QTest::qWait(200);
    QCOMPARE(m_w->size(), QSize(920, 680));
}

void KestrovaX11Test::skipStatesSurviveHideShow()
{
    // Out of the taskbar and out of pagers and Alt+Tab alike.
    const auto skipsBoth = [this] {
        const QString state = WmState(m_w->winId());
        return state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")) &&
               state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(skipsBoth(), 5000);
    m_w->hide();
    QTest::qWait(300);
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    QTRY_VERIFY_WITH_TIMEOUT(skipsBoth(), 5000);
}

void KestrovaX11Test::dragOnCaptionMovesWindow()
{
    m_w->move(100, 100);
    QTest::qWait(300);
    const QPoint before = m_w->frameGeometry().topLeft();
    const QPoint grab = m_w->mapToGlobal(QPoint(700, 20)); // empty caption strip
    Xdotool({QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(grab.y())});
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    QTest::qWait(200);
    for (int step = 1; step <= 4; ++step) {
        Xdotool({QStringLiteral("mousemove"), QString::number(grab.x() + 20 * step),
                 QString::number(grab.y() + 15 * step)});
        QTest::qWait(60);
    }
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(m_w->frameGeometry().topLeft() != before, 5000);
    QTest::qWait(200);
    const QPoint moved = m_w->frameGeometry().topLeft() - before;
    QVERIFY2(qAbs(moved.x() - 80) <= 5 && qAbs(moved.y() - 60) <= 5,
             qPrintable(QStringLiteral("%1,%2").arg(moved.x()).arg(moved.y())));
}

void KestrovaX11Test::trayIconDoubleClickShows()
{
    QSystemTrayIcon *icon = m_w->TrayIcon()->Icon();
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(icon->geometry().isValid() && !icon->geometry().isEmpty(), 5000);
    const QPoint c = icon->geometry().center();
    m_w->hide();
    QTest::qWait(300);
    Xdotool({QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y())});
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(700);
    QVERIFY(m_w->isHidden()); // a single click does nothing
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(m_w->isVisible(), 5000);
    // Shown, it takes the keys at once: the next key press is the program's.
    QTRY_COMPARE_WITH_TIMEOUT(x11test::ActiveWindow(), quint64(m_w->winId()), 5000);
}

void KestrovaX11Test::escAndEnterDoNotClose()
{
    m_w->show();
    m_w->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    QSignalSpy ended(m_w.get(), &CDlgBase::DialogEnded);
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
             QString::number(m_w->winId())});
    Xdotool({QStringLiteral("key"), QStringLiteral("--window"), QString::number(m_w->winId()),
             QStringLiteral("Escape"), QStringLiteral("Return"), QStringLiteral("KP_Enter")});
    QTest::qWait(500);
    QVERIFY(m_w->isVisible());
    QCOMPARE(ended.count(), 0);
}

void KestrovaX11Test::cleanupTestCase()
{
    m_w.reset();
}

QTEST_MAIN(KestrovaX11Test)
#include "tst_kestrova_x11.moc"
