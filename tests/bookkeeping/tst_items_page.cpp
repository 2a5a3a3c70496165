/*
 * UI tests for the items page CDlgProject and its new and change dialogs, driven through child
 * widgets whose object names are numeric ids. The helpers find and click widgets, read grid names,
 * wait out the grid's background load, click grid cells, and fill a dialog and save it after
 * arming an answer for the next message box. A modal dialog opened by the page is handled in an
 * OnNextModal callback registered before the click that opens it. cleanup cancels any callbacks
 * still pending after each test. Each test uses its own Fixture database and checks the result
 * both on screen and in the tables.
 */
#include "Fixture.h"
#include "Modal.h"
#include "bookkeeping/ui/DlgProject.h"
#include "bookkeeping/ui/DlgProjectChange.h"
#include "bookkeeping/ui/DlgProjectNew.h"
#include "bookkeeping/ui/DlgZiJinLiuShuiShouRuChange.h"
#include "bookkeeping/ui/UGProjectEdit.h"
#include "common/LockHolder.h"
#include "data/logic/Database.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>

#include <memory>

namespace {
// Looks the child up by an objectName equal to the decimal id. findChild returns null when no
// child of type T has that name.
template <typename T = QWidget> T *Find(QWidget *parent, int id)
{
    return parent->findChild<T *>(QString::number(id));
}

void Click(QWidget *w)
{
    // Clicks at (5, 5) inside the widget rather than at its centre.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
}

// Reads column 1 of record rows 1 to RecordCount. Row 0 holds the heading, and the rows below the
// records are empty.
QStringList Names(const CUGProjectEdit *grid)
{
    QStringList out;
    for (int r = 1; r <= grid->RecordCount(); ++r)
        out << grid->Text(r, 1);
    return out;
}

// The grid reads on a thread of its own; its rows arrive soon after.
void WaitLoaded(CUGProjectEdit *grid)
{
    // Allows up to 20 s, so a slow or locked database read still completes before the test goes
    // on.
    QTRY_VERIFY_WITH_TIMEOUT(!grid->Loading(), 20000);
}

// Presses and releases on the child widget under the centre of cell (row, 1), with coordinates
// mapped into that child, so the events reach the widget actually under the point.
void ClickRow(RecordGridView *grid, int row)
{
    const QPoint p = grid->CellRect(row, 1).center();
    QWidget *target = grid->childAt(p);
    QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(grid, p));
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(grid, p));
}

// Fills a dialog and presses save; the message box that follows, if any, is answered.
void FillAndSave(CProjectDialog *d, const QString &name, int kind, const QString &note,
                 BoxSeen *box)
{
    d->NameEdit()->setText(name);
    // A negative kind leaves the kind box as it is.
    if (kind >= 0)
        d->KindBox()->setCurrentIndex(kind);
    d->NoteEdit()->setText(note);
    // The answer is armed before the click, because the box opens while the click is being
    // handled.
    AnswerNextBox(box, QMessageBox::Ok);
    // Child 1010 is the save button, as every save in these tests uses it.
    Click(Find(d, 1010));
}
// 0 the new item dialog, 1 the change dialog of 工资.
std::unique_ptr<CProjectDialog> ItemDialog(const Database &database, int which)
{
    if (which == 0)
        return std::make_unique<CDlgProjectNew>(database);
    auto change = std::make_unique<CDlgProjectChange>(database);
    change->SetPreviousName(QStringLiteral("工资"));
    // A failed Load is only logged. The dialog is still returned, so the test can check what it
    // does next.
    if (!change->Load())
        qWarning("工资 could not be read");
    return change;
}
} // namespace

class TestItemsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Clears any modal handler or box answer that a test left unused, so it cannot act in the next
    // test.
    void cleanup() { CancelPendingModals(); }
    void kindsFilterTheGrid();
    void readsOffTheWindowsThread();
    void newItemRules();
    void editRulesAndAllItemsAfterwards();
    void renameKeepsJournalName();
    void deleteActsOnHighlightedRow();
    void enterKeepsTheItem_data();
    void enterKeepsTheItem();
    void editWithoutItemSaysSo();
    void editWhoseReadFailsNeverOpens();
    void saveOfVanishedItemSaysSo();
    void failedSaveKeepsTheInput_data();
    void failedSaveKeepsTheInput();
};

void TestItemsPage::kindsFilterTheGrid()
{
    Fixture f;
    f.AddProject("工资", "收入");
    f.AddProject("房租", "支出");
    f.AddProject("奖金", "收入");
    Database database(f.Path());
    CDlgProject page(database);
    page.show();
    CUGProjectEdit *grid = page.Grid();
    WaitLoaded(grid);
    // Radio button 1060 is checked by default and lists every kind. Buttons 1061 and 1062 select
    // 收入 and 支出.
    QVERIFY(Find<QRadioButton>(&page, 1060)->isChecked());
    // The grid shows 19 rows, while only three records exist; the rows below them stay empty.
    QCOMPARE(grid->RowCount(), 19);
    QCOMPARE(Names(grid), (QStringList{"工资", "房租", "奖金"}));
    QCOMPARE(grid->Text(0, 1), QStringLiteral("项目名称"));
    QCOMPARE(grid->ColumnWidth(3), 356);
    Click(Find(&page, 1061));
    WaitLoaded(grid);
    QCOMPARE(Names(grid), (QStringList{"工资", "奖金"}));
    QCOMPARE(grid->Text(1, 2), QStringLiteral("收入"));
    Click(Find(&page, 1062));
    WaitLoaded(grid);
    QCOMPARE(Names(grid), QStringList{"房租"});
    QCOMPARE(page.Filter(), 2);
}

// Another program holds the database: the items are read on the grid's own
// thread, so the window goes on handling its events while the read waits
// for the file; the failure is told, and the page reads again when it is
// next shown, once the file is free.
void TestItemsPage::readsOffTheWindowsThread()
{
    Fixture f;
    f.AddProject("工资", "收入");
    f.Exec("create table HolderMark (x);");
    Database database(f.Path());
    // SQLite waits up to 1.5 s on the held file before the read fails.
    database.SetBusyTimeout(1500);
    LockHolder other;
    QVERIFY(other.Hold(f.Path()));

    TicksUntilBox probe;
    CDlgProject page(database); // loads at once: loading is not deferred here
    page.show();
    QTRY_VERIFY_WITH_TIMEOUT(probe.BoxShown(), 20000);
    // A read on the window's thread would have held every tick back until
    // the busy wait of 1.5 s gave up.
    QVERIFY2(probe.atBox >= 20, qPrintable(QString::number(probe.atBox)));
    QCOMPARE(probe.boxName, QStringLiteral("DbErrorBox"));
    WaitLoaded(page.Grid());
    // A failed load shows as LoadFailed, RowsLoaded false and an empty grid.
    QVERIFY(page.Grid()->LoadFailed());
    QVERIFY(!page.RowsLoaded());
    QCOMPARE(Names(page.Grid()), QStringList());

    // Releasing the lock and showing the page again triggers a new load, which now succeeds.
    other.Release();
    page.hide();
    page.show();
    QTRY_COMPARE_WITH_TIMEOUT(Names(page.Grid()), QStringList{"工资"}, 20000);
    QVERIFY(page.RowsLoaded());
    QVERIFY(!page.Grid()->LoadFailed());
}

void TestItemsPage::newItemRules()
{
    Fixture f;
    f.AddProject("工资", "收入");
    Database database(f.Path());
    CDlgProject page(database);
    page.show();
    Click(Find(&page, 1062)); // 支出 remembered for the reload after a new item
    WaitLoaded(page.Grid());

    // One BoxSeen per save attempt. A successful save shows no box, so none must stay unseen.
    BoxSeen empty, taken, none;
    bool stayed = false;
    QString caption;
    OnNextModal<CDlgProjectNew>([&](CDlgProjectNew *d) {
        caption = d->windowTitle();
        // The new dialog starts on 收入 and offers exactly two kinds in a list that cannot be
        // edited.
        QCOMPARE(d->KindBox()->currentText(), QStringLiteral("收入"));
        QCOMPARE(d->KindBox()->count(), 2);
        QVERIFY(!d->KindBox()->isEditable());
        FillAndSave(d, "", -1, "", &empty);
        // Names are unique across kinds.
        FillAndSave(d, "工资", 1, "", &taken);
        // The dialog stays open after a name is refused, so the third save can run in it.
        stayed = d->isVisible();
        FillAndSave(d, "房租", 1, "每月", &none);
    });
    Click(Find(&page, 1000));
    QCOMPARE(caption, QStringLiteral("新增项目"));
    QCOMPARE(empty.text, QStringLiteral("项目名称不能为空。"));
    QCOMPARE(empty.objectName, QStringLiteral("DbErrorBox"));
    QCOMPARE(taken.text, QStringLiteral("项目名称已存在，请重新输入。"));
    QVERIFY(stayed);
    // A short wait gives any late box time to appear before asserting that none did.
    QTest::qWait(30);
    QVERIFY(!none.seen);
    // Cancels whatever is still armed, such as the unused answer for none.
    CancelPendingModals();
    QCOMPARE(f.Row("select * from Project where ProjectName='房租';"),
             (QStringList{"房租", "支出", "每月"}));
    WaitLoaded(page.Grid());
    // After a new item the grid reloads with the remembered 支出 filter, so only 房租 is listed.
    QCOMPARE(Names(page.Grid()), QStringList{"房租"});
}

void TestItemsPage::editRulesAndAllItemsAfterwards()
{
    Fixture f;
    f.AddProject("工资", "收入", "月薪");
    f.AddProject("房租", "支出");
    Database database(f.Path());
    CDlgProject page(database);
    page.show();
    Click(Find(&page, 1062)); // 支出: only 房租
    WaitLoaded(page.Grid());
    // Highlights 房租, the only row under the 支出 filter. Button 1041 then opens it in the change
    // dialog.
    ClickRow(page.Grid(), 1);
    BoxSeen taken, none;
    OnNextModal<CDlgProjectChange>([&](CDlgProjectChange *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("修改项目"));
        QCOMPARE(d->NameEdit()->text(), QStringLiteral("房租"));
        QCOMPARE(d->KindBox()->currentText(), QStringLiteral("支出"));
        // 工资 belongs to another item, so the rename is refused.
        FillAndSave(d, "工资", -1, "", &taken);
        // Keeping its own name is always allowed.
        FillAndSave(d, "房租", -1, "新说明", &none);
    });
    Click(Find(&page, 1041));
    QCOMPARE(taken.text, QStringLiteral("项目名称已存在，请重新输入。"));
    QTest::qWait(30);
    QVERIFY(!none.seen);
    CancelPendingModals();
    QCOMPARE(f.Row("select ShuoMing from Project where ProjectName='房租';"),
             QStringList{"新说明"});
    // All items are listed while 支出 stays checked.
    WaitLoaded(page.Grid());
    QCOMPARE(page.Grid()->RecordCount(), 2);
    QVERIFY(Find<QRadioButton>(&page, 1062)->isChecked());
}

void TestItemsPage::renameKeepsJournalName()
{
    Fixture f;
    f.AddProject("工资", "收入", "月薪");
    f.AddAccount("2012-01-01", "SZ1", "工资", "收入", "1", "0");
    Database database(f.Path());
    CDlgProject page(database);
    page.show();
    WaitLoaded(page.Grid());
    BoxSeen none;
    OnNextModal<CDlgProjectChange>(
        [&](CDlgProjectChange *d) { FillAndSave(d, "薪水", -1, "月薪", &none); });
    Click(Find(&page, 1041)); // row 1 is highlighted after the load
    WaitLoaded(page.Grid());
    QCOMPARE(Names(page.Grid()), QStringList{"薪水"});
    // The journal keeps the old item name after the rename.
    QCOMPARE(f.Row("select ProjectName from Account;"), QStringList{"工资"});

    // The record's edit dialog shows the old name; its list offers the new one.
    CDlgZiJinLiuShuiShouRuChange edit(database);
    edit.SetCode("SZ1");
    edit.Load();
    QCOMPARE(edit.Form().item, QStringLiteral("工资"));
    // The first entry of the record dialog's item list is the renamed item.
    QCOMPARE(edit.ItemBox()->itemText(0), QStringLiteral("薪水"));
}

void TestItemsPage::deleteActsOnHighlightedRow()
{
    Fixture f;
    f.AddProject("工资", "收入");
    f.AddProject("房租", "支出");
    f.AddAccount("2012-01-01", "SZ1", "工资", "收入", "1", "0");
    Database database(f.Path());
    CDlgProject page(database);
    page.show();
    WaitLoaded(page.Grid());
    // Before any click the highlighted row 1 is the one acted on.
    BoxSeen box;
    // Answering Cancel deletes nothing, so both items remain.
    AnswerNextBox(&box, QMessageBox::Cancel);
    Click(Find(&page, 1042));
    QCOMPARE(box.caption, QStringLiteral("提示"));
    // The confirmation names the highlighted item. Button 1042 is the delete button.
    QCOMPARE(box.text,
             QStringLiteral("您确定要删除 工资 吗？\n删除后移到回收站，30 天内可以在回收站还原。"));
    WaitLoaded(page.Grid());
    QCOMPARE(page.Grid()->RecordCount(), 2);

    ClickRow(page.Grid(), 2);
    AnswerNextBox(&box, QMessageBox::Ok);
    Click(Find(&page, 1042));
    QCOMPARE(box.text,
             QStringLiteral("您确定要删除 房租 吗？\n删除后移到回收站，30 天内可以在回收站还原。"));
    WaitLoaded(page.Grid());
    QCOMPARE(Names(page.Grid()), QStringList{"工资"});

    // An empty row names nothing and deletes nothing.
    ClickRow(page.Grid(), 6);
    AnswerNextBox(&box, QMessageBox::Ok);
    Click(Find(&page, 1042));
    QCOMPARE(box.text,
             QStringLiteral("您确定要删除  吗？\n删除后移到回收站，30 天内可以在回收站还原。"));
    // The empty row's confirmation was answered Ok, yet neither table lost a row.
    QCOMPARE(f.Count("select count(*) from Project;"), 1);
    QCOMPARE(f.Count("select count(*) from Account;"), 1);
}

// Six rows: each of the two dialogs crossed with the name field 1063, the kind box 1050 and the
// description 1064.
void TestItemsPage::enterKeepsTheItem_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<int>("field");
    const char *const dialogs[] = {"new", "change"};
    for (int d = 0; d < 2; ++d) {
        QTest::addRow("%s, name", dialogs[d]) << d << 1063;
        QTest::addRow("%s, kind", dialogs[d]) << d << 1050;
        QTest::addRow("%s, description", dialogs[d]) << d << 1064;
    }
}

void TestItemsPage::enterKeepsTheItem()
{
    QFETCH(int, dialog);
    QFETCH(int, field);
    Fixture f;
    f.AddProject("工资", "收入");
    Database database(f.Path());
    std::unique_ptr<CProjectDialog> dlg = ItemDialog(database, dialog);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    dlg->NameEdit()->setText(QStringLiteral("新项目"));
    dlg->KindBox()->setCurrentIndex(1);
    QWidget *w = Find(dlg.get(), field);
    w->setFocus();
    // Neither Return nor Enter may save or close the dialog. Its input stays and nothing is
    // written.
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClick(w, Qt::Key_Enter);
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->Saved());
    QCOMPARE(dlg->Item().name, QStringLiteral("新项目"));
    QCOMPARE(dlg->Item().accountType, QStringLiteral("支出"));
    QCOMPARE(f.Count("select count(*) from Project where ProjectName='新项目';"), 0);

    // 保存 alone writes the item.
    Click(Find(dlg.get(), 1010));
    QVERIFY(dlg->Saved());
    QVERIFY(!dlg->isVisible());
    QCOMPARE(f.Count("select count(*) from Project where ProjectName='新项目' "
                     "and AccountType='支出';"),
             1);
}

void TestItemsPage::editWithoutItemSaysSo()
{
    Fixture f;
    f.AddProject("工资", "收入");
    Database database(f.Path());
    CDlgProject page(database);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    WaitLoaded(page.Grid());
    // Row 5 is empty. Editing it must show the box and never open the change dialog, whose handler
    // would otherwise save "x".
    ClickRow(page.Grid(), 5);
    bool opened = false;
    OnNextModal<CDlgProjectChange>([&](CDlgProjectChange *d) {
        opened = true;
        d->NameEdit()->setText(QStringLiteral("x"));
        Click(Find(d, 1010));
    });
    BoxSeen box;
    AnswerNextBox(&box, QMessageBox::Ok);
    Click(Find(&page, 1041));
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("提示"));
    QCOMPARE(box.text, QStringLiteral("该项目不存在！"));
    QTest::qWait(30);
    QVERIFY(!opened);
    // The Project row is unchanged, which proves the handler never ran.
    QCOMPARE(f.Row("select * from Project;"), (QStringList{"工资", "收入", ""}));
}

void TestItemsPage::editWhoseReadFailsNeverOpens()
{
    Fixture f;
    f.AddProject("工资", "收入", "月薪");
    Database database(f.Path());
    CDlgProject page(database);
    page.show();
    WaitLoaded(page.Grid());
    QCOMPARE(page.Grid()->CurrentName(), QStringLiteral("工资"));
    // The item cannot be read any more (a damaged store).
    f.Exec("alter table Project rename to ProjectKept;");
    bool opened = false;
    OnNextModal<CDlgProjectChange>([&](CDlgProjectChange *d) {
        opened = true;
        Click(Find(d, 1010));
    });
    BoxSeen box;
    AnswerNextBox(&box, QMessageBox::Ok);
    // The failed read shows a DbErrorBox whose text mentions the table, and the change dialog is
    // not opened.
    Click(Find(&page, 1041));
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.objectName, QStringLiteral("DbErrorBox"));
    QVERIFY2(box.text.contains(QStringLiteral("Project")), qPrintable(box.text));
    QTest::qWait(30);
    QVERIFY(!opened);
    // The data in the renamed table is untouched.
    QCOMPARE(f.Row("select * from ProjectKept;"), (QStringList{"工资", "收入", "月薪"}));
}

void TestItemsPage::saveOfVanishedItemSaysSo()
{
    Fixture f;
    f.AddProject("工资", "收入");
    Database database(f.Path());
    std::unique_ptr<CProjectDialog> dlg = ItemDialog(database, 1);
    dlg->show();
    f.Exec("delete from Project;"); // gone while the dialog was open
    BoxSeen box;
    // Kind index 0 is 收入. Saving an item that has since been deleted shows the 提示 box and closes
    // the dialog without saving, and no row is added back.
    FillAndSave(dlg.get(), QStringLiteral("薪水"), 0, QString(), &box);
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("提示"));
    QCOMPARE(box.text, QStringLiteral("该项目不存在！"));
    QVERIFY(!dlg->Saved());
    QVERIFY(!dlg->isVisible());
    QCOMPARE(f.Count("select count(*) from Project;"), 0);
}

void TestItemsPage::failedSaveKeepsTheInput_data()
{
    QTest::addColumn<int>("dialog");
    QTest::newRow("new") << 0;
    QTest::newRow("change") << 1;
}

void TestItemsPage::failedSaveKeepsTheInput()
{
    QFETCH(int, dialog);
    Fixture f;
    f.AddProject("工资", "收入", "月薪");
    // Every write fails, as it does while another program holds the store.
    f.Exec("create trigger hold1 before insert on Project begin select raise(abort, 'held'); end;");
    f.Exec("create trigger hold2 before update on Project begin select raise(abort, 'held'); end;");
    Database database(f.Path());
    std::unique_ptr<CProjectDialog> dlg = ItemDialog(database, dialog);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    BoxSeen box;
    // Kind index 1 is 支出, as the Item() checks below confirm.
    FillAndSave(dlg.get(), QStringLiteral("奖金"), 1, QStringLiteral("年终"), &box);
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.objectName, QStringLiteral("DbErrorBox"));
    QVERIFY2(box.text.contains(QStringLiteral("held")), qPrintable(box.text));
    // After a failed write the dialog stays open with all three inputs intact, and the existing
    // row is unchanged.
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->Saved());
    QCOMPARE(dlg->Item().name, QStringLiteral("奖金"));
    QCOMPARE(dlg->Item().accountType, QStringLiteral("支出"));
    QCOMPARE(dlg->Item().shuoMing, QStringLiteral("年终"));
    QCOMPARE(f.Row("select * from Project;"), (QStringList{"工资", "收入", "月薪"}));
    QCOMPARE(f.Count("select count(*) from Project;"), 1);

    // Once the store is free the same input saves.
    f.Exec("drop trigger hold1;");
    f.Exec("drop trigger hold2;");
    // The same input, saved again once the triggers are dropped, is written and the dialog closes.
    Click(Find(dlg.get(), 1010));
    QVERIFY(dlg->Saved());
    QVERIFY(!dlg->isVisible());
    QCOMPARE(f.Row("select * from Project where ProjectName='奖金';"),
             (QStringList{"奖金", "支出", "年终"}));
}

// Runs the tests under a QApplication, because the page and dialogs are widgets.
QTEST_MAIN(TestItemsPage)
#include "tst_items_page.moc"
