/*
 * Tests the ProjectItems logic on the Project table: listing items by filter text, the validation
 * messages, exact-name counting, and insert, update, delete and single reads. Each test uses its
 * own Fixture database and checks the tables with Fixture queries. Renaming or deleting an item is
 * shown to leave the ProjectName of Account rows as it was.
 */
#include "Fixture.h"
#include "bookkeeping/logic/ProjectItems.h"

class TestItemsLogic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filterListsOneKindInStoredOrder();
    void validation_data();
    void validation();
    void namesAreUniqueAcrossKinds();
    void renameKeepsJournalNames();
    void deleteKeepsJournalAndRollsBack();
    void readOne();
};

void TestItemsLogic::filterListsOneKindInStoredOrder()
{
    Fixture f;
    // AddProject takes name, type and an optional description. An omitted description is stored
    // empty, as the "奖金/收入/" result shows.
    f.AddProject("工资", "收入", "每月");
    f.AddProject("房租", "支出");
    f.AddProject("奖金", "收入");
    // Flattens each item to name/type/description, so order and every field are compared in one
    // QStringList.
    const auto names = [&f](const QString &filter) {
        QList<ProjectItem> items;
        ReadProjects(f.Path(), filter, items);
        QStringList out;
        for (const auto &i : items)
            out << i.name + u'/' + i.accountType + u'/' + i.shuoMing;
        return out;
    };
    QCOMPARE(names("收入"), (QStringList{"工资/收入/每月", "奖金/收入/"}));
    QCOMPARE(names("支出"), (QStringList{"房租/支出/"}));
    // The filter 全部, or an empty filter, lists every kind in stored order.
    QCOMPARE(names("全部"), (QStringList{"工资/收入/每月", "房租/支出/", "奖金/收入/"}));
    QCOMPARE(names(""), names("全部"));
    // ProjectFilterText maps radio index 0, 1 and 2 to the filter texts 全部, 收入 and 支出.
    QCOMPARE(ProjectFilterText(0), QStringLiteral("全部"));
    QCOMPARE(ProjectFilterText(1), QStringLiteral("收入"));
    QCOMPARE(ProjectFilterText(2), QStringLiteral("支出"));
}

// sameName is the number of stored items with the typed name. An empty name is refused first in
// both cases. A change may keep a count of 1 only when the name equals the previous one. The
// comparison is case-sensitive: "Abc" against "abc" is a different name, so it is refused as
// taken.
void TestItemsLogic::validation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<int>("sameName");
    QTest::addColumn<QString>("asNew");
    QTest::addColumn<QString>("asChange");
    const QString empty = QStringLiteral("项目名称不能为空。");
    const QString taken = QStringLiteral("项目名称已存在，请重新输入。");
    QTest::newRow("empty") << ""
                           << "工资" << 0 << empty << empty;
    QTest::newRow("free") << "奖金"
                          << "工资" << 0 << ""
                          << "";
    QTest::newRow("taken") << "房租"
                           << "工资" << 1 << taken << taken;
    // With the name unchanged, a new item is refused because the name already exists once, while a
    // change is accepted.
    QTest::newRow("unchanged name") << "工资"
                                    << "工资" << 1 << taken << "";
    QTest::newRow("case differs") << "Abc"
                                  << "abc" << 1 << taken << taken;
}

void TestItemsLogic::validation()
{
    QFETCH(QString, name);
    QFETCH(QString, previous);
    QFETCH(int, sameName);
    QFETCH(QString, asNew);
    QFETCH(QString, asChange);
    QCOMPARE(ValidateNewProject(name, sameName), asNew);
    QCOMPARE(ValidateChangedProject(name, previous, sameName), asChange);
}

void TestItemsLogic::namesAreUniqueAcrossKinds()
{
    Fixture f;
    f.AddProject("工资", "收入");
    // The same name as an expense item counts, and is refused.
    QCOMPARE(CountProjectName(f.Path(), "工资"), 1);
    QVERIFY(!ValidateNewProject("工资", CountProjectName(f.Path(), "工资")).isEmpty());
    // Exactly as typed: no trimming.
    QCOMPARE(CountProjectName(f.Path(), "工资 "), 0);
    InsertProject(f.Path(), {"工资 ", "支出", ""});
    QCOMPARE(f.Count("select count(*) from Project;"), 2);
}

void TestItemsLogic::renameKeepsJournalNames()
{
    Fixture f;
    f.AddProject("工资", "收入", "旧");
    f.AddProject("房租", "支出");
    f.AddAccount("2012-01-01", "SZ1", "工资", "收入", "1", "0");
    // UpdateProject finds the row by its old name and returns the rows changed. The second call
    // returns 0 because 工资 was already renamed.
    QCOMPARE(UpdateProject(f.Path(), "工资", {"薪水", "支出", "新"}), 1);
    QCOMPARE(UpdateProject(f.Path(), "工资", {"x", "支出", ""}), 0); // no longer there
    QCOMPARE(f.Row("select * from Project where ProjectName=?;", {"薪水"}),
             (QStringList{"薪水", "支出", "新"}));
    QCOMPARE(CountProjectName(f.Path(), "工资"), 0);
    // The Account row still names 工资, because renaming does not cascade into the journal.
    QCOMPARE(f.Row("select ProjectName from Account;"), QStringList{"工资"});
    QCOMPARE(f.Count("select count(*) from Project;"), 2);
}

void TestItemsLogic::deleteKeepsJournalAndRollsBack()
{
    Fixture f;
    f.AddProject("工资", "收入");
    f.AddProject("房租", "支出");
    f.AddAccount("2012-01-01", "SZ1", "工资", "收入", "1", "0");
    // DeleteProject removes only the Project row, and the Account row keeps its item name.
    DeleteProject(f.Path(), "工资");
    QCOMPARE(CountProjectName(f.Path(), "工资"), 0);
    QCOMPARE(f.Row("select ProjectName from Account;"), QStringList{"工资"});
    // The heading text names no item: deleting it removes nothing.
    DeleteProject(f.Path(), "项目名称");
    QCOMPARE(f.Count("select count(*) from Project;"), 1);

    // The trigger aborts every delete on Project. DeleteProject must let the exception through,
    // and the row count stays at 1.
    f.Exec("create trigger keep before delete on Project begin select raise(abort, 'no'); end;");
    QVERIFY_THROWS_EXCEPTION(CppSQLite3Exception, DeleteProject(f.Path(), "房租"));
    QCOMPARE(f.Count("select count(*) from Project;"), 1);
}

void TestItemsLogic::readOne()
{
    Fixture f;
    f.AddProject("房租", "支出", "每月一号");
    ProjectItem item;
    QVERIFY(ReadProject(f.Path(), "房租", item));
    QCOMPARE(item.accountType, QStringLiteral("支出"));
    QCOMPARE(item.shuoMing, QStringLiteral("每月一号"));
    // ReadProject returns false for a name that is not stored, such as the grid heading text.
    QVERIFY(!ReadProject(f.Path(), "项目名称", item));
}

// Runs the tests under a QCoreApplication, because no widgets are needed.
QTEST_GUILESS_MAIN(TestItemsLogic)
#include "tst_items_logic.moc"
