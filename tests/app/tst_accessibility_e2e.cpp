// The real Kestrova, copied into a temporary folder, read and driven through
// the accessibility bus as a screen reader and a keyboard user would: the
// eight navigation buttons are named push buttons, no control a user can
// press on any page is nameless, the pages switch with Alt+<n>, an
// income is booked with the keyboard alone, and the window has the keys at
// start and again after a dialog closes.
#include "common/Accessibility.h"
#include "common/KestrovaCopy.h"
#include "common/X11Tools.h"
#include "data/logic/CppSQLite3.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using x11test::Xdotool;

namespace {

void Key(const QString &keys)
{
    Xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), keys});
    QThread::msleep(300);
}

void Type(const QString &text)
{
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

bool Pressable(const QString &role)
{
    static const QStringList roles = {
        QStringLiteral("push button"), QStringLiteral("toggle button"),
        QStringLiteral("check box"),   QStringLiteral("radio button"),
        QStringLiteral("page tab"),    QStringLiteral("text"),
        QStringLiteral("combo box"),   QStringLiteral("spin button")};
    return roles.contains(role);
}

} // namespace

class TestAccessibilityE2E : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void windowTakesKeysAtStart();
    void navigationButtonsAreNamed();
    void everyPageNamesItsControls_data();
    void everyPageNamesItsControls();
    void keyboardBooksAnIncome();
    void keysReturnAfterDialog();
    void cartwynNamesItsControls();

private:
    qint64 Pid() const { return m_copy.app.processId(); }
    // The page named after its navigation button shows (its button does not count).
    bool PageShown(const QString &page, QList<a11ytest::Node> *nodes = nullptr) const
    {
        QList<a11ytest::Node> seen;
        const bool shown = x11test::WaitFor([&] {
            seen = a11ytest::Tree(Pid());
            for (const a11ytest::Node &n : seen)
                if (n.name == page && n.role != QStringLiteral("push button"))
                    return true;
            return false;
        });
        if (nodes)
            *nodes = seen;
        return shown;
    }
    a11ytest::KestrovaCopy m_copy;
    quint64 m_window = 0;
    bool m_activeAtStart = false;
};

void TestAccessibilityE2E::initTestCase()
{
    QVERIFY(qEnvironmentVariableIsSet("DISPLAY"));
    if (!QFile::exists(a11ytest::KestrovaExecutable()))
        QSKIP("Kestrova is not built");
    QString error;
    QVERIFY2(m_copy.Start(&error), qPrintable(error));
    QVERIFY2(
        a11ytest::WaitFor(Pid(), QStringLiteral("push button"), QStringLiteral("记事"), 30000),
        qPrintable(QStringLiteral("the main window did not appear on the accessibility bus; ") +
                   m_copy.Said()));
    QString window;
    x11test::WaitFor([&] {
        // By title: the tray icon's window is the process's too.
        // --all: both conditions, not either.
        window = Xdotool({QStringLiteral("search"), QStringLiteral("--all"),
                          QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(Pid()), QStringLiteral("--name"),
                          QStringLiteral("^Tallymoor 2.0$")})
                     .section(u'\n', 0, 0);
        return !window.isEmpty();
    });
    QVERIFY(!window.isEmpty());
    m_window = window.toULongLong();
    // The window takes the keys by itself; the other tests go on (activated
    // by hand) when it does not, and windowTakesKeysAtStart says so.
    m_activeAtStart =
        x11test::WaitFor([this] { return x11test::ActiveWindow() == m_window; }, 10000);
    if (!m_activeAtStart)
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(500);
}

void TestAccessibilityE2E::windowTakesKeysAtStart()
{
    QVERIFY2(m_activeAtStart, "the main window was not the active window after start");
}

void TestAccessibilityE2E::cleanupTestCase()
{
    if (m_copy.app.state() != QProcess::NotRunning) {
        m_copy.app.kill();
        m_copy.app.waitForFinished(5000);
    }
}

void TestAccessibilityE2E::navigationButtonsAreNamed()
{
    QStringList buttons;
    for (const a11ytest::Node &n : a11ytest::Tree(Pid()))
        if (n.role == QStringLiteral("push button"))
            buttons.append(n.name);
    for (const QString &name :
         {QStringLiteral("记事"), QStringLiteral("人脉"), QStringLiteral("记账"),
          QStringLiteral("购物"), QStringLiteral("网址"), QStringLiteral("工具"),
          QStringLiteral("设置"), QStringLiteral("关于"), QStringLiteral("最小化"),
          QStringLiteral("关闭")})
        QVERIFY2(buttons.contains(name), qPrintable(name + u" is not a named button"_s));
    // A screen reader can press one: 人脉 shows the contacts page.
    QVERIFY(a11ytest::Press(Pid(), QStringLiteral("push button"), QStringLiteral("人脉")));
    QVERIFY(PageShown(QStringLiteral("人脉")));
}

void TestAccessibilityE2E::everyPageNamesItsControls_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("page");
    // 购物 starts the other program; it has no copy in the test's folder.
    QTest::newRow("记事") << u"alt+1"_s << u"记事"_s;
    QTest::newRow("人脉") << u"alt+2"_s << u"人脉"_s;
    QTest::newRow("记账") << u"alt+3"_s << u"记账"_s;
    QTest::newRow("网址") << u"alt+5"_s << u"网址"_s;
    QTest::newRow("工具") << u"alt+6"_s << u"工具"_s;
    QTest::newRow("设置") << u"alt+7"_s << u"设置"_s;
    QTest::newRow("关于") << u"alt+8"_s << u"关于"_s;
}

void TestAccessibilityE2E::everyPageNamesItsControls()
{
    QFETCH(QString, keys);
    QFETCH(QString, page);
    Key(keys);
    // The page, named after its navigation button, is the one showing.
    QList<a11ytest::Node> nodes;
    QVERIFY2(PageShown(page, &nodes), qPrintable(page + u" did not show after "_s + keys));
    QStringList nameless;
    for (const a11ytest::Node &n : nodes)
        if (Pressable(n.role) && n.name.isEmpty() && n.extents.width() > 0 &&
            n.extents.height() > 0)
            nameless.append(QStringLiteral("%1 at %2,%3 (%4)")
                                .arg(n.role)
                                .arg(n.extents.x())
                                .arg(n.extents.y())
                                .arg(n.path));
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u"; "_s)));
}

void TestAccessibilityE2E::keyboardBooksAnIncome()
{
    Key(u"alt+3"_s); // 记账: the journal page
    QVERIFY(a11ytest::WaitFor(Pid(), QStringLiteral("push button"), QStringLiteral("记收入")));
    QVERIFY2(a11ytest::TabTo(Pid(), QStringLiteral("记收入")), "Tab never reached 记收入");
    Key(u"space"_s);
    QVERIFY2(a11ytest::WaitFor(Pid(), QStringLiteral("dialog"), QStringLiteral("新增收入")),
             "the new-income dialog did not open");
    // The item field has the focus; the fields are named by their labels.
    QVERIFY(a11ytest::TabTo(Pid(), QStringLiteral("收入项目")));
    Type(u"salary"_s);
    QVERIFY(a11ytest::TabTo(Pid(), QStringLiteral("收入金额")));
    Type(u"12.5"_s);
    Key(u"Return"_s); // Enter neither saves nor closes
    QVERIFY(a11ytest::Find(Pid(), QStringLiteral("dialog"), QStringLiteral("新增收入")));
    QCOMPARE(m_copy.Count(u"select count(*) from Account;"_s), 0);
    QVERIFY2(a11ytest::TabTo(Pid(), QStringLiteral("保存")), "Tab never reached 保存");
    Key(u"space"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_copy.Count(u"select count(*) from Account;"_s), 1, 10000);
    {
        CppSQLite3DB db;
        db.Open(m_copy.database);
        CppSQLite3Query q = db.Query(u"select ProjectName, InAmount from Account;"_s);
        QVERIFY(!q.AtEnd());
        QCOMPARE(q.ColumnText(0), u"salary"_s);
        QCOMPARE(q.ColumnText(1), u"12.5"_s); // as typed
        q.Finalize();
        db.Close();
    }
    // The journal's grid reads out the new record's cells.
    QVERIFY(a11ytest::WaitFor(Pid(), QStringLiteral("table cell"), QStringLiteral("salary")));
}

void TestAccessibilityE2E::keysReturnAfterDialog()
{
    // A dialog closed with Esc gives the keys back to the button that
    // opened it, and the next key reaches the window with no click between.
    Key(u"alt+3"_s);
    QVERIFY(a11ytest::WaitFor(Pid(), QStringLiteral("push button"), QStringLiteral("记收入")));
    QVERIFY2(a11ytest::TabTo(Pid(), QStringLiteral("记收入")), "Tab never reached 记收入");
    Key(u"space"_s);
    QVERIFY(a11ytest::WaitFor(Pid(), QStringLiteral("dialog"), QStringLiteral("新增收入")));
    Key(u"Escape"_s);
    QVERIFY(x11test::WaitFor([&] {
        return !a11ytest::Find(Pid(), QStringLiteral("dialog"), QStringLiteral("新增收入"));
    }));
    QVERIFY(x11test::WaitFor([this] { return x11test::ActiveWindow() == m_window; }, 5000));
    QVERIFY(x11test::WaitFor([&] {
        const auto f = a11ytest::Focused(Pid());
        return f && f->name == u"记收入"_s;
    }));
    Key(u"alt+1"_s);
    QVERIFY2(PageShown(QStringLiteral("记事")), "Alt+1 after the dialog did not reach the window");
}

void TestAccessibilityE2E::cartwynNamesItsControls()
{
    const QString exe = QStringLiteral(KESTROVA_BIN_DIR) + QStringLiteral("/Cartwyn");
    if (!QFile::exists(exe))
        QSKIP("Cartwyn is not built");
    QTemporaryDir dir;
    QVERIFY(QFile::copy(exe, dir.filePath(QStringLiteral("Cartwyn"))));
    QDir().mkpath(dir.filePath(QStringLiteral("run")));
    QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = m_copy.app.processEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    QProcess cartwyn;
    cartwyn.setProcessEnvironment(env);
    cartwyn.setWorkingDirectory(dir.path());
    cartwyn.start(dir.filePath(QStringLiteral("Cartwyn")), {});
    QVERIFY(cartwyn.waitForStarted());
    const qint64 pid = cartwyn.processId();
    auto stop = qScopeGuard([&] {
        cartwyn.kill();
        cartwyn.waitForFinished(5000);
    });
    QVERIFY2(a11ytest::WaitFor(pid, QStringLiteral("push button"), QStringLiteral("备忘"), 30000),
             "Cartwyn's window did not appear on the accessibility bus");
    const QString window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--pid"), QString::number(pid)})
                               .section(u'\n', 0, 0);
    QVERIFY(!window.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(500);
    Key(u"alt+7"_s); // 备忘: the notes page takes the keys at its list, then 新建
    QVERIFY(x11test::WaitFor([&] {
        const auto f = a11ytest::Focused(pid);
        return f && f->name == u"备忘列表"_s;
    }));
    QVERIFY(a11ytest::TabTo(pid, u"新建"_s, 1));
    QStringList buttons;
    QStringList nameless;
    for (const a11ytest::Node &n : a11ytest::Tree(pid)) {
        if (n.role == QStringLiteral("push button"))
            buttons.append(n.name);
        if (Pressable(n.role) && n.name.isEmpty() && n.extents.width() > 0 &&
            n.extents.height() > 0)
            nameless.append(n.role + u" "_s + n.path);
    }
    for (const QString &name :
         {u"购物"_s, u"店铺"_s, u"团购"_s, u"搜索"_s, u"快递"_s, u"支付"_s, u"备忘"_s, u"关于"_s,
          u"最小化"_s, u"关闭"_s, u"新建"_s, u"保存"_s, u"清空"_s})
        QVERIFY2(buttons.contains(name), qPrintable(name + u" is not a named button"_s));
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u"; "_s)));
}

QTEST_GUILESS_MAIN(TestAccessibilityE2E)
#include "tst_accessibility_e2e.moc"
