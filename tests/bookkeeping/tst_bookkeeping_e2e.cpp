// The real Kestrova, copied into a temporary folder and driven with xdotool,
// its controls found by their accessible names (common/Accessibility.h):
// an income booked through the journal page lands in the database with a
// fresh record code, and Enter in the expense dialog neither saves nor
// closes it.
#include "common/Accessibility.h"
#include "common/KestrovaCopy.h"
#include "common/X11Tools.h"
#include "data/logic/CppSQLite3.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

using x11test::Xdotool;

// Moves the pointer with --sync so the click lands only after the pointer has arrived, then clicks
// the left button.
void ClickAt(QPoint p)
{
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
             QString::number(p.y())});
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    // Gives the program 400 ms to react to the click before the next step is sent.
    QThread::msleep(400);
}

} // namespace

// Drives one running copy of the program through X input: the setup opens the journal page, each
// slot works on that page, and the cleanup ends the process.
class TestBookkeepingE2E : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void incomeIsBooked();
    void enterInExpenseKeepsTheEntry();

private:
    // The visible window of our program with this title, or empty.
    QString FindWindow(const QString &title)
    {
        // Window ids belonging to our process; a window with a matching title in another program
        // is ignored because it must appear in both lists.
        const QStringList ours =
            Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(m_copy.app.processId())})
                .split(u'\n');
        const QStringList named =
            Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), title})
                .split(u'\n');
        // The search output ends in a newline, so the split leaves an empty entry, which is
        // skipped.
        for (const QString &w : named)
            if (!w.isEmpty() && ours.contains(w))
                return w;
        return {};
    }
    QString WaitForWindow(const QString &title)
    {
        // 40 tries 250 ms apart give a window about ten seconds to show; the result is empty when
        // it never does.
        for (int i = 0; i < 40; ++i) {
            if (const QString w = FindWindow(title); !w.isEmpty())
                return w;
            QThread::msleep(250);
        }
        return {};
    }
    // Clicks the showing control with that role and name; false when none.
    bool ClickOn(const QString &role, const QString &name)
    {
        // Waits up to 10000 ms for a showing accessible node of this process with that role and
        // name.
        const auto node = a11ytest::WaitFor(m_copy.app.processId(), role, name, 10000);
        if (!node)
            return false;
        ClickAt(node->Centre());
        return true;
    }
    // The copied program and its database; every window and control search is filtered by this
    // process id.
    a11ytest::KestrovaCopy m_copy;
    // Id of the main window, kept so the cleanup knows whether a screenshot makes sense.
    QString m_window;
};

void TestBookkeepingE2E::initTestCase()
{
    // Both xdotool and the accessibility look-ups need an X display, so its absence is a failure,
    // while an unbuilt program only skips.
    QVERIFY(qEnvironmentVariableIsSet("DISPLAY"));
    if (!QFile::exists(a11ytest::KestrovaExecutable()))
        QSKIP("Kestrova is not built");
    QString error;
    QVERIFY2(m_copy.Start(&error), qPrintable(error));
    m_window = WaitForWindow(QStringLiteral("Tallymoor"));
    if (m_window.isEmpty()) {
        // The frame's title may differ; take the first visible window of ours.
        for (int i = 0; i < 60 && m_window.isEmpty(); ++i) {
            // Fallback: take the first line of the per-process search, retried up to 60 times at
            // 500 ms.
            m_window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"), QString::number(m_copy.app.processId())})
                           .section(u'\n', 0, 0);
            if (m_window.isEmpty())
                QThread::msleep(500);
        }
    }
    QVERIFY2(!m_window.isEmpty(), "the main window did not appear");
    // Activating the window sends typed keys to our program rather than to whatever had the focus.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window});
    QThread::msleep(800);
    // The navigation cell 记账, then the journal page is up.
    QVERIFY(ClickOn(QStringLiteral("push button"), QStringLiteral("记账")));
}

void TestBookkeepingE2E::cleanupTestCase()
{
    // When KESTROVA_SHOTS names a folder, the import command saves the whole screen there before
    // the program is killed.
    if (const QByteArray shots = qgetenv("KESTROVA_SHOTS"); !shots.isEmpty() && !m_window.isEmpty())
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"),
                           QString::fromUtf8(shots) + QStringLiteral("/kestrova-journal.png")});
    // The process may already have ended; otherwise it is killed and given up to five seconds to
    // finish.
    if (m_copy.app.state() != QProcess::NotRunning) {
        m_copy.app.kill();
        m_copy.app.waitForFinished(5000);
    }
}

void TestBookkeepingE2E::incomeIsBooked()
{
    QVERIFY(ClickOn(QStringLiteral("push button"), QStringLiteral("记收入")));
    const QString dialog = WaitForWindow(QStringLiteral("新增收入"));
    QVERIFY2(!dialog.isEmpty(), "the new-income dialog did not open");
    // The item list has the focus; the amount edit lets digits and one point through.
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
             QStringLiteral("salary")});
    QVERIFY(ClickOn(QStringLiteral("text"), QStringLiteral("收入金额")));
    // The edit drops the rejected keys: from 1, 2, x, ., 5, ., 0 only "12.50" remains, which is
    // what the database must hold.
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
             QStringLiteral("12x.5.0")});
    QVERIFY(ClickOn(QStringLiteral("push button"), QStringLiteral("保存")));
    // The save is written asynchronously to this test, so the count is polled for up to ten
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(m_copy.Count(QStringLiteral("select count(*) from Account;")), 1,
                              10000);

    CppSQLite3DB db;
    db.Open(m_copy.database);
    CppSQLite3Query q = db.Query(QStringLiteral(
        "select AccountCode, ProjectName, AccountType, InAmount, OutAmount, AccountDate, "
        "CreateDate from Account;"));
    QVERIFY(!q.AtEnd());
    const QString code = q.ColumnText(0);
    QCOMPARE(q.ColumnText(1), QStringLiteral("salary"));
    QCOMPARE(q.ColumnText(2), QStringLiteral("收入"));
    QCOMPARE(q.ColumnText(3), QStringLiteral("12.50"));
    QCOMPARE(q.ColumnText(4), QStringLiteral("0"));
    QCOMPARE(q.ColumnText(5), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QString digits = q.ColumnText(6);
    // The record code must be "SZ" followed by the digits of its creation time, with every
    // separator stripped out.
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    QCOMPARE(code, QStringLiteral("SZ") + digits);
    q.Finalize();
    db.Close();
    // A successful save also closes the dialog.
    QTRY_VERIFY(FindWindow(QStringLiteral("新增收入")).isEmpty());
}

void TestBookkeepingE2E::enterInExpenseKeepsTheEntry()
{
    QVERIFY(ClickOn(QStringLiteral("push button"), QStringLiteral("记支出")));
    const QString dialog = WaitForWindow(QStringLiteral("新增支出"));
    QVERIFY2(!dialog.isEmpty(), "the new-expense dialog did not open");
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
             QStringLiteral("rent")});
    // Both Enter keys are sent, the main one and the keypad one, and 600 ms pass for any save or
    // close to happen.
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    Xdotool({QStringLiteral("key"), QStringLiteral("KP_Enter")});
    QThread::msleep(600);
    // The typed entry is still there to be saved or cancelled.
    QVERIFY(!FindWindow(QStringLiteral("新增支出")).isEmpty());
    QCOMPARE(m_copy.Count(QStringLiteral("select count(*) from Account where ProjectName='rent';")),
             0);
    // Escape must close the dialog and still leave no "rent" record behind.
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    QTRY_VERIFY(FindWindow(QStringLiteral("新增支出")).isEmpty());
    QCOMPARE(m_copy.Count(QStringLiteral("select count(*) from Account where ProjectName='rent';")),
             0);
}

// The test only drives another process, so it runs without a GUI application of its own.
QTEST_GUILESS_MAIN(TestBookkeepingE2E)
#include "tst_bookkeeping_e2e.moc"
