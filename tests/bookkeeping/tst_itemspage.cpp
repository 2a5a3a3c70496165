/*
 * Drives the item list page and its new and change dialogs through Qt Test. Each case builds a
 * database with Fixture, points SetDatabasePath at it, then clicks widgets found by their numeric
 * object names. A dialog is handled by a callback registered with OnNextModal before the click
 * that opens it. A message box is answered by AnswerNextBox before the click that raises it, and
 * the box's caption, text and object name are recorded in a BoxSeen. CancelPendingModals is called
 * after every case.
 */
#include "DatabasePath.h"
#include "DlgProject.h"
#include "DlgProjectChange.h"
#include "DlgProjectNew.h"
#include "DlgZiJinLiuShuiShouRuChange.h"
#include "Fixture.h"
#include "Modal.h"
#include "UGProjectEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {
// Matches the object name against the decimal form of the id, so id 1010 finds the child named
// "1010". findChild searches all descendants and gives null when no child has that name or its
// type is not T, so the id must exist.
template <typename T = QWidget> T *Find(QWidget *parent, int id)
{
    return parent->findChild<T *>(QString::number(id));
}

void Click(QWidget *w)
{
    // Presses 5 pixels in from the top-left corner rather than at the centre QTest would use by
    // default, with no keyboard modifiers.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
}

QStringList Names(const CUGProjectEdit *grid)
{
    QStringList out;
    // Row 0 is the heading row, so reading rows 1..RecordCount() lists only the stored names and
    // not the blank rows that pad the grid.
    for (int r = 1; r <= grid->RecordCount(); ++r)
        out << grid->Text(r, 1);
    return out;
}

void ClickRow(RecordGridView *grid, int row)
{
    // Sends press and release to the innermost child under the centre of the cell in column 1,
    // mapping the point into that child's coordinates. childAt gives null where no child covers
    // the point, so the row must be on screen.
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
    // A negative kind keeps the combo box's current entry; the edit cases pass -1 to keep the
    // loaded kind.
    if (kind >= 0)
        d->KindBox()->setCurrentIndex(kind);
    d->NoteEdit()->setText(note);
    // The answer is registered before the click because a modal box shown from the click's handler
    // runs its own event loop, and the click returns only after it closes.
    AnswerNextBox(box, QMessageBox::Ok);
    // 1010 is the save button in both the new and the change dialog.
    Click(Find(d, 1010));
}
} // namespace

class TestItemsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls cleanup after each test function, so registrations a case left unused do not
    // reach the next case.
    void cleanup() { CancelPendingModals(); }
    void kindsFilterTheGrid();
    void newItemRules();
    void editRulesAndAllItemsAfterwards();
    void renameKeepsJournalName();
    void deleteActsOnHighlightedRow();
    void enterClosesWithoutSaving_data();
    void enterClosesWithoutSaving();
};

void TestItemsPage::kindsFilterTheGrid()
{
    Fixture f;
    f.AddProject("工资", "收入");
    f.AddProject("房租", "支出");
    f.AddProject("奖金", "收入");
    SetDatabasePath(f.Path());
    CDlgProject page;
    page.show();
    CUGProjectEdit *grid = page.Grid();
    QVERIFY(Find<QRadioButton>(&page, 1060)->isChecked());
    // With three records the grid still has 19 rows; the rest are empty.
    QCOMPARE(grid->RowCount(), 19);
    QCOMPARE(Names(grid), (QStringList{"工资", "房租", "奖金"}));
    QCOMPARE(grid->Text(0, 1), QStringLiteral("项目名称"));
    QCOMPARE(grid->ColumnWidth(3), 356);
    // Radio 1061 keeps only the 收入 items and 1062 only the 支出 one; 1060, the default, shows all
    // three in insertion order.
    Click(Find(&page, 1061));
    QCOMPARE(Names(grid), (QStringList{"工资", "奖金"}));
    QCOMPARE(grid->Text(1, 2), QStringLiteral("收入"));
    Click(Find(&page, 1062));
    QCOMPARE(Names(grid), QStringList{"房租"});
    QCOMPARE(page.Filter(), 2);
}

void TestItemsPage::newItemRules()
{
    Fixture f;
    f.AddProject("工资", "收入");
    SetDatabasePath(f.Path());
    CDlgProject page;
    page.show();
    Click(Find(&page, 1062)); // 支出 remembered for the reload after a new item

    BoxSeen empty, taken, none;
    bool stayed = false;
    QString caption;
    // The callback runs inside the dialog's modal loop and saves three times in the same dialog:
    // an empty name, a name already used by a 收入 item, then a new name whose save closes it.
    OnNextModal<CDlgProjectNew>([&](CDlgProjectNew *d) {
        caption = d->windowTitle();
        // The kind box opens on 收入 although the page filter is 支出, and holds exactly two fixed
        // entries.
        QCOMPARE(d->KindBox()->currentText(), QStringLiteral("收入"));
        QCOMPARE(d->KindBox()->count(), 2);
        QVERIFY(!d->KindBox()->isEditable());
        FillAndSave(d, "", -1, "", &empty);
        // Names are unique across kinds.
        FillAndSave(d, "工资", 1, "", &taken);
        stayed = d->isVisible();
        FillAndSave(d, "房租", 1, "每月", &none);
    });
    // 1000 opens the new-item dialog; the click returns after the callback's last save.
    Click(Find(&page, 1000));
    QCOMPARE(caption, QStringLiteral("新增项目"));
    QCOMPARE(empty.text, QStringLiteral("项目名称不能为空。"));
    QCOMPARE(empty.objectName, QStringLiteral("DbErrorBox"));
    QCOMPARE(taken.text, QStringLiteral("项目名称已存在，请重新输入。"));
    QVERIFY(stayed);
    // The short wait gives any box raised after the successful save time to appear, so none.seen
    // staying false means no box followed.
    QTest::qWait(30);
    QVERIFY(!none.seen);
    CancelPendingModals();
    // The columns come back in table order: name, kind (index 1 chosen in the dialog) and note.
    QCOMPARE(f.Row("select * from Project where ProjectName='房租';"),
             (QStringList{"房租", "支出", "每月"}));
    // The grid is reloaded under the remembered 支出 filter, so only the new item shows.
    QCOMPARE(Names(page.Grid()), QStringList{"房租"});
}

void TestItemsPage::editRulesAndAllItemsAfterwards()
{
    Fixture f;
    f.AddProject("工资", "收入", "月薪");
    f.AddProject("房租", "支出");
    SetDatabasePath(f.Path());
    CDlgProject page;
    page.show();
    Click(Find(&page, 1062)); // 支出: only 房租
    ClickRow(page.Grid(), 1);
    BoxSeen taken, none;
    OnNextModal<CDlgProjectChange>([&](CDlgProjectChange *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("修改项目"));
        QCOMPARE(d->NameEdit()->text(), QStringLiteral("房租"));
        QCOMPARE(d->KindBox()->currentText(), QStringLiteral("支出"));
        FillAndSave(d, "工资", -1, "", &taken);
        // Keeping its own name is always allowed.
        FillAndSave(d, "房租", -1, "新说明", &none);
    });
    // 1041 opens the change dialog for the highlighted row, here the one clicked under 支出.
    Click(Find(&page, 1041));
    QCOMPARE(taken.text, QStringLiteral("项目名称已存在，请重新输入。"));
    QTest::qWait(30);
    QVERIFY(!none.seen);
    CancelPendingModals();
    QCOMPARE(f.Row("select ShuoMing from Project where ProjectName='房租';"),
             QStringList{"新说明"});
    // All items are listed while 支出 stays checked.
    QCOMPARE(page.Grid()->RecordCount(), 2);
    QVERIFY(Find<QRadioButton>(&page, 1062)->isChecked());
}

void TestItemsPage::renameKeepsJournalName()
{
    Fixture f;
    f.AddProject("工资", "收入", "月薪");
    f.AddAccount("2012-01-01", "SZ1", "工资", "收入", "1", "0");
    SetDatabasePath(f.Path());
    CDlgProject page;
    page.show();
    BoxSeen none;
    OnNextModal<CDlgProjectChange>(
        [&](CDlgProjectChange *d) { FillAndSave(d, "薪水", -1, "月薪", &none); });
    Click(Find(&page, 1041)); // row 1 is highlighted after the load
    QCOMPARE(Names(page.Grid()), QStringList{"薪水"});
    // Renaming an item leaves Account rows as they were: the record still holds the old name.
    QCOMPARE(f.Row("select ProjectName from Account;"), QStringList{"工资"});

    // The record's edit dialog shows the old name; its list offers the new one.
    CDlgZiJinLiuShuiShouRuChange edit;
    // Loads the income record by its code into the change dialog.
    edit.SetCode("SZ1");
    edit.Load();
    QCOMPARE(edit.Form().item, QStringLiteral("工资"));
    QCOMPARE(edit.ItemBox()->itemText(0), QStringLiteral("薪水"));
}

void TestItemsPage::deleteActsOnHighlightedRow()
{
    Fixture f;
    f.AddProject("工资", "收入");
    f.AddProject("房租", "支出");
    f.AddAccount("2012-01-01", "SZ1", "工资", "收入", "1", "0");
    SetDatabasePath(f.Path());
    CDlgProject page;
    page.show();
    // Before any click the highlighted row 1 is the one acted on.
    BoxSeen box;
    AnswerNextBox(&box, QMessageBox::Cancel);
    // 1042 is delete; its confirm box names the item in column 1 of the highlighted row.
    Click(Find(&page, 1042));
    QCOMPARE(box.caption, QStringLiteral("提示"));
    QCOMPARE(box.text, QStringLiteral("您确定要删除 工资 吗？"));
    QCOMPARE(page.Grid()->RecordCount(), 2);

    ClickRow(page.Grid(), 2);
    AnswerNextBox(&box, QMessageBox::Ok);
    Click(Find(&page, 1042));
    QCOMPARE(box.text, QStringLiteral("您确定要删除 房租 吗？"));
    QCOMPARE(Names(page.Grid()), QStringList{"工资"});

    // An empty row names nothing and deletes nothing.
    ClickRow(page.Grid(), 6);
    AnswerNextBox(&box, QMessageBox::Ok);
    Click(Find(&page, 1042));
    // With nothing in the row the name is empty, leaving two spaces in the prompt.
    QCOMPARE(box.text, QStringLiteral("您确定要删除  吗？"));
    QCOMPARE(f.Count("select count(*) from Project;"), 1);
    // The Account row for 工资 survives every attempt.
    QCOMPARE(f.Count("select count(*) from Account;"), 1);
}

void TestItemsPage::enterClosesWithoutSaving_data()
{
    // Each row gives the object id of one field in the new-item dialog.
    QTest::addColumn<int>("field");
    QTest::newRow("name") << 1063;
    QTest::newRow("kind") << 1050;
    QTest::newRow("description") << 1064;
}

void TestItemsPage::enterClosesWithoutSaving()
{
    QFETCH(int, field);
    Fixture f;
    SetDatabasePath(f.Path());
    CDlgProjectNew dlg;
    dlg.show();
    // Waits until the window is exposed so that the focus change and the key press reach a shown
    // widget.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.NameEdit()->setText(QStringLiteral("新项目"));
    QWidget *w = Find(&dlg, field);
    w->setFocus();
    // Return in any of the three fields closes the dialog without saving, even with a valid name
    // entered.
    QTest::keyClick(w, Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QVERIFY(!dlg.Saved());
    QCOMPARE(f.Count("select count(*) from Project;"), 0);
}

QTEST_MAIN(TestItemsPage)
#include "tst_itemspage.moc"
