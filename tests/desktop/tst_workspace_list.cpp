// The workspace list's rules without a window manager: look-ups by name,
// a refill that keeps the old names when none come, and the home workspace
// a hidden window falls back to.
#include "desktop/logic/WorkspaceList.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestWorkspaceList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookUps_data();
    void lookUps();
    void refillWithNothingKeepsNames();
    void windowWorkspace_data();
    void windowWorkspace();
};

void TestWorkspaceList::lookUps_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("found");
    QTest::addColumn<int>("exact");

    QTest::newRow("default") << u"Default"_s << 0 << 0;
    // Find ignores case and returns the first match, so both spellings give 2; FindExact compares
    // case too, so the lower-case name matches nothing and the upper-case one gives 3.
    QTest::newRow("case ignored") << u"kestrovadesktop"_s << 2 << -1;
    QTest::newRow("first of two that differ in case") << u"KESTROVADESKTOP"_s << 2 << 3;
    QTest::newRow("unknown") << u"Nowhere"_s << -1 << -1;
    // An empty name matches neither way.
    QTest::newRow("empty") << QString() << -1 << -1;
    QTest::newRow("Chinese") << u"桌面 2"_s << 1 << 1;
}

void TestWorkspaceList::lookUps()
{
    QFETCH(QString, name);
    QFETCH(int, found);
    QFETCH(int, exact);

    WorkspaceList list;
    QVERIFY(list.Refill({u"Default"_s, u"桌面 2"_s, u"KestrovaDesktop"_s, u"KESTROVADESKTOP"_s}));
    QCOMPARE(list.Find(name), found);
    QCOMPARE(list.FindExact(name), exact);
}

void TestWorkspaceList::refillWithNothingKeepsNames()
{
    WorkspaceList list;
    QVERIFY(list.Refill({u"Default"_s, DesktopNames::kSecond}));
    // An empty refill returns false and keeps the two earlier names.
    QVERIFY(!list.Refill({}));
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.Name(1), DesktopNames::kSecond);
    // Name returns the given fallback for any index outside 0 to Count() − 1.
    QCOMPARE(list.Name(2, u"past the end"_s), u"past the end"_s);
    QCOMPARE(list.Name(-1, u"before the start"_s), u"before the start"_s);
    list.Clear();
    QCOMPARE(list.Count(), 0);
}

void TestWorkspaceList::windowWorkspace_data()
{
    QTest::addColumn<int>("home");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("resolved");
    QTest::addColumn<int>("homeAfter");

    // The value for a window shown on all workspaces, the same −2 that windowWorkspace passes as
    // ResolveWindowWorkspace's second argument.
    constexpr int all = -2;
    // A window on one workspace answers with that workspace and makes it the home; one on all
    // answers with the current workspace and makes that the home; a hidden one, or one on all
    // while the current is unknown (−1), falls back to the home, which then stays.
    QTest::newRow("shown on one: becomes home") << 0 << 1 << 0 << 1 << 1;
    QTest::newRow("hidden: the home answers") << 1 << -1 << 0 << 1 << 1;
    QTest::newRow("on all: the current one") << 0 << all << 1 << 1 << 1;
    QTest::newRow("on all, current unknown: the home") << 1 << all << -1 << 1 << 1;
    QTest::newRow("nothing known at all") << -1 << -1 << -1 << -1 << -1;
}

void TestWorkspaceList::windowWorkspace()
{
    QFETCH(int, home);
    QFETCH(int, window);
    QFETCH(int, current);
    QFETCH(int, resolved);
    QFETCH(int, homeAfter);

    WorkspaceList list;
    list.SetHome(home);
    QCOMPARE(list.ResolveWindowWorkspace(window, -2, current), resolved);
    QCOMPARE(list.Home(), homeAfter);
}

QTEST_APPLESS_MAIN(TestWorkspaceList)
#include "tst_workspace_list.moc"
