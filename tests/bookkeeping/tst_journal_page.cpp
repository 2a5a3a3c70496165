/*
 * Exercises the journal page, its grid and its three entry dialogs against a real store file built
 * by Fixture, then checks what the user sees and what the Account table holds. Each test opens a
 * Database on the fixture's path and builds a CDlgZiJinLiuShui page or an entry dialog. It waits
 * for the grid's background read, then drives controls found by numeric object name through QTest
 * mouse, key and event calls. Modal boxes and dialogs are answered ahead of time with
 * AnswerNextBox and OnNextModal, and cleanup cancels any hook still pending so it cannot catch a
 * later test's window. Assertions compare grid texts, total fields, pixel colours and SQL counts
 * read straight from the file.
 */
#include "Fixture.h"
#include "Modal.h"
#include "bookkeeping/logic/JournalGrid.h"
#include "bookkeeping/ui/DlgZiJinLiuShui.h"
#include "bookkeeping/ui/DlgZiJinLiuShuiShouRu.h"
#include "bookkeeping/ui/DlgZiJinLiuShuiShouRuChange.h"
#include "bookkeeping/ui/DlgZiJinLiuShuiZhiChu.h"
#include "bookkeeping/ui/UGZiJinLiuShui.h"
#include "common/ReadOnlyFile.h"
#include "data/logic/Database.h"
#include "resources/KestrovaIds.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>

#include <memory>

namespace {

// Formats today's date the way the fixture's AccountDate values and the grid's date column are
// written, for example 2024-05-07 as "2024-05-07", so string comparisons against grid text match.
QString Today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Controls are located by object name, which holds the decimal control id, so id 1022 is looked up
// as the child named "1022". A missing control logs a warning and returns null, and the caller's
// next use of it then fails the test.
template <typename T = QWidget> T *Find(QWidget *parent, int id)
{
    T *w = parent->findChild<T *>(QString::number(id));
    if (!w)
        qWarning("control %d not found", id);
    return w;
}

// Presses at (10, 10) inside the control rather than at its centre. This point lies within any
// button or field the tests click.
void Click(QWidget *parent, int id)
{
    QTest::mouseClick(Find(parent, id), Qt::LeftButton, {}, QPoint(10, 10));
}

// The grid reads on its own thread: waits until the rows are shown.
void WaitLoaded(CUGZiJinLiuShui *grid)
{
    // The 20-second limit covers the largest fixtures here, such as the 20000-row range in
    // newerReloadSupersedesOlder, read on the grid's own thread.
    QTRY_VERIFY_WITH_TIMEOUT(!grid->Loading(), 20000);
}

// Clicks the middle of a grid cell (grid numbering).
void ClickCell(RecordGridView *grid, int row, int column)
{
    // An empty rectangle means the cell is hidden or out of view; failing here stops the helper
    // before it clicks the wrong place.
    const QRect r = grid->CellRect(row, column);
    QVERIFY(!r.isEmpty());
    const QPoint p = r.center();
    // The press goes to whichever child of the grid lies under the point, with the point mapped
    // into that child's coordinates. Sending it to the grid itself would miss the child that
    // handles the click.
    QWidget *target = grid->childAt(p);
    QVERIFY(target);
    const QPoint local = target->mapFrom(grid, p);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    QTest::mouseRelease(target, Qt::LeftButton, {}, local);
}

// The three entry dialogs: 0 new income, 1 new expense, 2 edit of SZ1.
std::unique_ptr<CEntryDialog> EntryDialog(const Database &database, int which)
{
    // The caller's store must hold a record SZ1 for case 2. Every caller here adds SZ1 first, and
    // a failed Load only logs a warning, so the dialog still comes back.
    if (which == 0)
        return std::make_unique<CDlgZiJinLiuShuiShouRu>(database);
    if (which == 1)
        return std::make_unique<CDlgZiJinLiuShuiZhiChu>(database);
    auto edit = std::make_unique<CDlgZiJinLiuShuiShouRuChange>(database);
    edit->SetCode(QStringLiteral("SZ1"));
    if (!edit->Load())
        qWarning("SZ1 could not be read");
    return edit;
}

// Indexed by the same 0, 1, 2 that EntryDialog takes, so data rows built in a loop over d name the
// dialog they run.
const char *const kDialogNames[] = {"income", "expense", "edit"};

// Grabs the whole grid as an image and reads one pixel a third of the cell's width right of the
// cell centre. For a cell 60 wide centred at x = 100 that is x = 120. The cast relies on the
// caller passing the grid, which is a RecordGridView.
QColor Pixel(QWidget *grid, int row, int column)
{
    const QImage img = grid->grab().toImage();
    const QRect r = static_cast<RecordGridView *>(grid)->CellRect(row, column);
    return img.pixelColor(r.center() + QPoint(r.width() / 3, 0));
}

} // namespace

class TestJournalPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function, so an OnNextModal or AnswerNextBox hook a test did not use
    // cannot answer a box in the next test.
    void cleanup() { CancelPendingModals(); }
    void rowCountsAndTotals_data();
    void rowCountsAndTotals();
    void lookOfHeadingNumbersAndCurrentRow();
    void presetsAndPickers();
    void deleteAsksByRowNumberAndReloads();
    void recordsFromSyncKeepTheCurrentRecord();
    void ctrlZBringsDeletedRowBack();
    void findBoxFiltersRowsAndTotals();
    void editWithoutRecordSaysSo_data();
    void editWithoutRecordSaysSo();
    void editWhoseReadFailsNeverOpens();
    void saveOfVanishedRecordSaysSo();
    void newIncomeIsListed();
    void newExpenseRequiresItem();
    void enterKeepsTheEntry_data();
    void enterKeepsTheEntry();
    void failedSaveKeepsTheInput_data();
    void failedSaveKeepsTheInput();
    void amountFilterCoversEveryInput_data();
    void amountFilterCoversEveryInput();
    void storedAmountIsShownAsStored();
    void editShowsOwnAmountAndKeepsTheOther();
    void buttonCellsActOnCode();
    void exportOffersJournalName();
    void failingQueryLeavesEmptyGrid();
    void doubleClickEditsThatRow();
    void newerReloadSupersedesOlder();
    void totalsAndExportCoverEveryRow();
    void totalsBelongToTheRowsShown();
    void totalsComeFromTheReadNotTheWindow_data();
    void totalsComeFromTheReadNotTheWindow();
    void rowsLetGoOutOfSightComeBackInView();
    void readOnlyStoreSaysNothingWasSaved_data();
    void readOnlyStoreSaysNothingWasSaved();
};

// Row counts include row 0, the heading row. With 5 records the grid still shows 19 rows, the
// heading plus 18 rows of which 13 are empty. With 30 records it shows 31, one per record plus the
// heading.
void TestJournalPage::rowCountsAndTotals_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("income");
    // The income sum is 1+2+3+4+5 = 15 for five records and 30×31/2 = 465 for thirty. Tomorrow's
    // 1000 lies outside the default range and is never added.
    QTest::newRow("5 records") << 5 << 19 << "15.00";
    QTest::newRow("30 records") << 30 << 31 << "465.00";
}

// Only the last record gets an expense of 0.5, so the expense field must show 0.50 and the balance
// the income minus 0.5: 14.50 for five records and 464.50 for thirty.
void TestJournalPage::rowCountsAndTotals()
{
    QFETCH(int, records);
    QFETCH(int, rows);
    QFETCH(QString, income);
    Fixture f;
    // Codes are zero-padded to three digits, SZ001 to SZ030, so they sort the same way as text and
    // as numbers.
    for (int i = 1; i <= records; ++i)
        f.AddAccount(Today(), QStringLiteral("SZ%1").arg(i, 3, 10, QChar(u'0')), "工资", "收入",
                     QString::number(i), i == records ? "0.5" : "");
    // Tomorrow's record is outside the first range.
    f.AddAccount(QDate::currentDate().addDays(1).toString("yyyy-MM-dd"), "SZ999", "x", "收入",
                 "1000", "0");
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    WaitLoaded(page.Grid());
    CUGZiJinLiuShui *grid = page.Grid();
    // RowCount counts the heading row and any empty filler rows, while RecordCount counts only
    // rows that came from the store.
    QCOMPARE(grid->RowCount(), rows);
    QCOMPARE(grid->RecordCount(), records);
    // Column 0 holds the row number, so the last row must show its own index, for example "18"
    // when there are 19 rows.
    QCOMPARE(grid->Text(rows - 1, 0), QString::number(rows - 1));
    // With 5 records this checks row 6, the first empty filler row, which still shows its number
    // "6". With 30 records there is no filler row, so it checks row 1.
    QCOMPARE(grid->Text(records + 1 < rows ? records + 1 : 1, 0),
             QString::number(records + 1 < rows ? records + 1 : 1));
    // The model behind the grid has no heading row, so it holds one row fewer than the grid shows.
    QCOMPARE(grid->Model()->rowCount(), rows - 1);
    QCOMPARE(grid->CurrentRow(), 1);

    // Totals only on the button.
    QCOMPARE(Find<QLineEdit>(&page, 1022)->text(), QString());
    // Totals are not worked out by the load itself: the three fields stay empty until the totals
    // button (id 1093) is pressed.
    Click(&page, 1093);
    QCOMPARE(Find<QLineEdit>(&page, 1022)->text(), income);
    QCOMPARE(Find<QLineEdit>(&page, 1023)->text(), QStringLiteral("0.50"));
    // The balance field is income minus expense, formatted with two decimals in the same way as
    // the expected text.
    QCOMPARE(Find<QLineEdit>(&page, 1024)->text(),
             QString::asprintf("%.02f", income.toDouble() - 0.5));
}

void TestJournalPage::lookOfHeadingNumbersAndCurrentRow()
{
    Fixture f;
    f.AddAccount(Today(), "SZ1", "工资", "收入", "1", "0");
    f.AddAccount(Today(), "SZ2", "工资", "收入", "2", "0");
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    WaitLoaded(page.Grid());
    page.resize(918, 583);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CUGZiJinLiuShui *grid = page.Grid();
    // At 918 by 583 the grid is expected to start 44 pixels down and be 475 high, leaving the
    // bottom strip for the totals row.
    QCOMPARE(grid->geometry(), QRect(0, 44, 918, 475));
    // Expected colours: heading cells (row 0 and column 0 outside the current row) are light grey
    // 240. The current row's heading cell is the blue 115,153,188, the current row's data cells
    // are 218,225,230, and other data cells are white.
    QCOMPARE(Pixel(grid, 0, 1), QColor(240, 240, 240));
    QCOMPARE(Pixel(grid, 2, 0), QColor(240, 240, 240));
    QCOMPARE(Pixel(grid, 1, 0), QColor(115, 153, 188));
    QCOMPARE(Pixel(grid, 1, 3), QColor(218, 225, 230));
    QCOMPARE(Pixel(grid, 2, 3), QColor(255, 255, 255));
    // Column 2 holds the record code (Text(row, 2) is compared with codes elsewhere) and is
    // expected to be 0 wide, so it is hidden from view.
    QCOMPARE(grid->ColumnWidth(2), 0);
    QCOMPARE(grid->ColumnWidth(7), 160);
    QCOMPARE(grid->rowHeight(0), 25);

    // A click on row 2 moves the highlight and the current code.
    ClickCell(grid, 2, 3);
    QCOMPARE(grid->CurrentRow(), 2);
    QCOMPARE(grid->CurrentCode(), QStringLiteral("SZ2"));
    QCOMPARE(Pixel(grid, 2, 0), QColor(115, 153, 188));
    QCOMPARE(Pixel(grid, 1, 0), QColor(240, 240, 240));
    QCOMPARE(Pixel(grid, 1, 3), QColor(255, 255, 255));
    // An empty row can be current; its code is empty.
    ClickCell(grid, 5, 1);
    QCOMPARE(grid->CurrentRow(), 5);
    QCOMPARE(grid->CurrentCode(), QString());
    // Row 0 changes nothing.
    ClickCell(grid, 0, 3);
    QCOMPARE(grid->CurrentRow(), 5);
    // The page's labels and background.
    QCOMPARE(Find<QLabel>(&page, 1077)->text(), QStringLiteral("收入合计："));
    QCOMPARE(page.grab().toImage().pixelColor(10, 535), QColor(218, 225, 230));
}

void TestJournalPage::presetsAndPickers()
{
    Fixture f;
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    WaitLoaded(page.Grid());
    auto *preset = Find<QComboBox>(&page, 1020);
    auto *from = Find<QDateTimeEdit>(&page, 1046);
    auto *to = Find<QDateTimeEdit>(&page, 1047);
    // The preset box defaults to this month (本月), one of four entries, which sets the from date to
    // the first of the month at midnight and the to date to today.
    QCOMPARE(preset->currentText(), QStringLiteral("本月"));
    QCOMPARE(preset->count(), 4);
    const QDate today = QDate::currentDate();
    QCOMPARE(from->dateTime(), QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    QCOMPARE(to->date(), today);

    preset->setCurrentIndex(0); // 今天
    QCOMPARE(from->date(), today);
    QCOMPARE(to->date(), today);
    QCOMPARE(preset->currentIndex(), 0);

    preset->setCurrentIndex(2); // 本年
    QCOMPARE(from->dateTime(), QDateTime(QDate(today.year(), 1, 1), QTime(0, 0)));

    // A from date later than the to date moves the to date along.
    from->setDateTime(QDateTime(today.addDays(10), QTime(9, 0)));
    QCOMPARE(to->dateTime(), QDateTime(today.addDays(10), QTime(9, 0)));
    QCOMPARE(preset->currentText(), QStringLiteral("自定义"));
    // "自定义" itself changes nothing.
    preset->setCurrentIndex(1);
    preset->setCurrentIndex(3);
    QCOMPARE(to->date(), today);
    // The reverse rule: a to date earlier than the from date pulls the from date back to it, and
    // the preset stays on custom.
    to->setDateTime(QDateTime(today.addYears(-1), QTime(0, 0)));
    QCOMPARE(from->date(), today.addYears(-1));
    QCOMPARE(preset->currentIndex(), 3);

    // The query button loads the pickers' range.
    f.AddAccount(today.addYears(-1).toString("yyyy-MM-dd"), "SZ1", "a", "收入", "1", "0");
    QCOMPARE(page.Grid()->RecordCount(), 0);
    Click(&page, 1000);
    WaitLoaded(page.Grid());
    QCOMPARE(page.Grid()->RecordCount(), 1);
}

// Four records on the page, the third one clicked and current.
struct OnThirdRecord
{
    // By the time this body runs, every member below is already built in declaration order, so the
    // page has started its read over the four records.
    OnThirdRecord()
    {
        WaitLoaded(page.Grid());
        page.show();
        ClickCell(grid, 3, 1);
        code = grid->CurrentCode();
    }
    // Fills the fixture before returning its path, which the database member's initialiser needs.
    // It must be called on f after f is built, which declaration order guarantees.
    static QString Filled(Fixture &f)
    {
        for (int i = 1; i <= 4; ++i)
            f.AddAccount(Today(), QStringLiteral("SZ%1").arg(i), "a", "收入", QString::number(i),
                         "0");
        return f.Path();
    }
    Fixture f;
    // Database is initialised from Filled(f), so the four records exist before the page below
    // starts its first read.
    Database database{Filled(f)};
    CDlgZiJinLiuShui page{database};
    CUGZiJinLiuShui *grid = page.Grid();
    QString code;
};

// Records another computer made arrive while the user is on a record: the
// page reads again and the same record stays current; a delete asked about
// while that happens deletes the record asked about. Other tables do not
// make the journal read again.
void TestJournalPage::recordsFromSyncKeepTheCurrentRecord()
{
    // The fixture built for this test holds four records on today's date, and row 3 is current
    // with its code captured.
    OnThirdRecord on;
    Fixture &f = on.f;
    CDlgZiJinLiuShui &page = on.page;
    CUGZiJinLiuShui *grid = on.grid;
    const QString code = on.code;
    QVERIFY(!code.isEmpty());

    // A sync that touched only another table must not start a read, so the grid is not loading
    // right after the call.
    page.OnRecordsSynced({QStringLiteral("Memo")});
    QVERIFY(!grid->Loading());
    for (int i = 5; i <= 6; ++i)
        f.AddAccount(Today(), QStringLiteral("SZ%1").arg(i), "b", "收入", QString::number(i), "0");
    page.OnRecordsSynced({QStringLiteral("Account")});
    WaitLoaded(grid);
    QCOMPARE(grid->RecordCount(), 6);
    QCOMPARE(grid->CurrentCode(), code);
    // The current row moved to wherever the remembered code now sits after the reload, and column
    // 2 of that row shows the same code.
    QCOMPARE(grid->Text(grid->CurrentRow(), 2), code);

    // The question is open while the rows are read again.
    BoxSeen box;
    // While the delete confirmation is open, a seventh record arrives and the grid reloads.
    // Answering Ok afterwards must still delete the code that was current when the question was
    // asked.
    OnNextModal<QMessageBox>([&](QMessageBox *confirm) {
        f.AddAccount(Today(), QStringLiteral("SZ7"), "c", "收入", "7", "0");
        page.OnRecordsSynced({QStringLiteral("Account")});
        WaitLoaded(grid);
        confirm->done(QMessageBox::Ok);
    });
    Click(&page, 1042);
    WaitLoaded(grid);
    // The deleted code is gone from the file, and 4 + 2 + 1 − 1 = 6 records remain listed.
    QCOMPARE(f.Count("select count(*) from Account where AccountCode=?;", {code}), 0);
    QCOMPARE(grid->RecordCount(), 6);
}

void TestJournalPage::deleteAsksByRowNumberAndReloads()
{
    OnThirdRecord on;
    Fixture &f = on.f;
    CDlgZiJinLiuShui &page = on.page;
    CUGZiJinLiuShui *grid = on.grid;
    const QString code = on.code;

    BoxSeen box;
    // A Cancel answer must leave all four records; the box text names the row number 3 and says
    // the record goes to the recycle bin.
    AnswerNextBox(&box, QMessageBox::Cancel);
    Click(&page, 1042);
    QCOMPARE(box.caption, QStringLiteral("提示"));
    QCOMPARE(box.text,
             QStringLiteral(
                 "您确定要删除行号是 3 的记录吗？\n删除后移到回收站，30 天内可以在回收站还原。"));
    QCOMPARE(grid->RecordCount(), 4);

    AnswerNextBox(&box, QMessageBox::Ok);
    Click(&page, 1042);
    WaitLoaded(page.Grid());
    QCOMPARE(grid->RecordCount(), 3);
    // After a delete and reload the current row goes back to row 1, and rows are renumbered so row
    // 3 now shows "3" for a different record.
    QCOMPARE(grid->CurrentRow(), 1);
    QCOMPARE(f.Count("select count(*) from Account where AccountCode=?;", {code}), 0);
    QCOMPARE(grid->Text(3, 0), QStringLiteral("3"));

    // A failing delete shows the database message and still reloads.
    f.Exec("create trigger keep before delete on Account begin select raise(abort, 'kept'); end;");
    BoxSeen error;
    // Answers the confirmation with Ok, but first arms the next box so that the error box that
    // follows is captured in error.
    OnNextModal<QMessageBox>([&error](QMessageBox *confirm) {
        AnswerNextBox(&error, QMessageBox::Ok);
        confirm->done(QMessageBox::Ok);
    });
    Click(&page, 1042);
    QTRY_VERIFY(error.seen);
    QCOMPARE(error.objectName, QStringLiteral("DbErrorBox"));
    QVERIFY(error.text.contains(QStringLiteral("kept")));
    WaitLoaded(grid);
    QCOMPARE(grid->RecordCount(), 3);
}

void TestJournalPage::ctrlZBringsDeletedRowBack()
{
    Fixture f;
    for (int i = 1; i <= 3; ++i)
        f.AddAccount(Today(), QStringLiteral("SZ%1").arg(i), "a", "收入", QString::number(i), "0");
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    WaitLoaded(page.Grid());
    page.show();
    QApplication::setActiveWindow(&page);
    QVERIFY(QTest::qWaitForWindowActive(&page));
    CUGZiJinLiuShui *grid = page.Grid();
    ClickCell(grid, 2, 1);
    const QString code = grid->CurrentCode();
    // Reads the record's stored values with quote() concatenated into one string, so type and
    // exact text both count. Comparing it with the same query after undo proves the row came back
    // unchanged, not just with the same code.
    const QString row = [&] {
        CppSQLite3DB db;
        db.Open(f.Path());
        CppSQLite3Query q = db.Query(
            QStringLiteral("select quote(AccountDate)||quote(ProjectName)||quote(InAmount)||"
                           "quote(OutAmount)||quote(Remark)||quote(CreateDate)||quote(CompanyName)"
                           " from Account where AccountCode=?;"),
            {code});
        return q.AtEnd() ? QString() : q.ColumnText(0);
    }();
    QVERIFY(!row.isEmpty());

    BoxSeen box;
    AnswerNextBox(&box, QMessageBox::Ok);
    Click(&page, 1042);
    WaitLoaded(grid);
    QCOMPARE(grid->RecordCount(), 2);

    // The keys go to the page whatever has the focus in it: the grid here,
    // once the page is active again after the question.
    QApplication::setActiveWindow(&page);
    QVERIFY(QTest::qWaitForWindowActive(&page));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    WaitLoaded(grid);
    QCOMPARE(grid->RecordCount(), 3);
    QCOMPARE(f.Count("select count(*) from Account where AccountCode=?;", {code}), 1);
    // Undo puts the row back into Account and removes it from the recycle bin, which is left
    // empty.
    QCOMPARE(f.Count("select count(*) from RecycleBin;"), 0);
    auto *note = Find<QLabel>(&page, kid::IDC_UNDO_NOTE);
    QCOMPARE(note->text(), QStringLiteral("已撤销：删除 1 条流水记录"));
    {
        CppSQLite3DB db;
        db.Open(f.Path());
        CppSQLite3Query q = db.Query(
            QStringLiteral("select quote(AccountDate)||quote(ProjectName)||quote(InAmount)||"
                           "quote(OutAmount)||quote(Remark)||quote(CreateDate)||quote(CompanyName)"
                           " from Account where AccountCode=?;"),
            {code});
        QVERIFY(!q.AtEnd());
        QCOMPARE(q.ColumnText(0), row);
    }

    // Redo deletes it again, by either key.
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    WaitLoaded(grid);
    QCOMPARE(grid->RecordCount(), 2);
    QCOMPARE(note->text(), QStringLiteral("已重做：删除 1 条流水记录"));
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    WaitLoaded(grid);
    QCOMPARE(grid->RecordCount(), 3);
    // Ctrl+Y is the second redo key. After it the deleted row is back in the recycle bin, so it
    // holds 1 entry.
    QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
    WaitLoaded(grid);
    QCOMPARE(grid->RecordCount(), 2);
    QCOMPARE(f.Count("select count(*) from RecycleBin;"), 1);
}

void TestJournalPage::findBoxFiltersRowsAndTotals()
{
    Fixture f;
    f.AddAccount(Today(), "SZ1", "工资", "收入", "1000", "0", "", "公司甲");
    f.AddAccount(Today(), "SZ2", "餐饮", "支出", "0", "12.5", "买 Apples 和牛奶", "超市");
    f.AddAccount(Today(), "SZ3", "餐饮", "支出", "0", "30", "午饭", "食堂");
    f.AddAccount(Today(), "SZ4", "房租", "支出", "0", "800", "", "房东 甲");
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    WaitLoaded(page.Grid());
    QCOMPARE(page.Grid()->RecordCount(), 4);
    QLineEdit *find = page.FindBox();
    QCOMPARE(find->objectName(), QString::number(kid::IDC_JOURNAL_FIND));
    const auto rowsFor = [&](const QString &text) {
        find->setText(text);
        WaitLoaded(page.Grid());
        return page.Grid()->RecordCount();
    };
    // "甲" matches SZ1's company 公司甲 and SZ4's 房东 甲, so 2 records: income 1000.00 from SZ1, expense
    // 800.00 from SZ4. The totals follow the filter at once, without the totals button.
    QCOMPARE(rowsFor(QStringLiteral("甲")), 2); // company, anywhere in it
    QCOMPARE(Find<QLineEdit>(&page, kid::IDC_ZJLS_INCOME_TOTAL)->text(), QStringLiteral("1000.00"));
    QCOMPARE(Find<QLineEdit>(&page, kid::IDC_ZJLS_EXPENSE_TOTAL)->text(), QStringLiteral("800.00"));
    QCOMPARE(rowsFor(QStringLiteral("餐饮")), 2); // item
    // Both 餐饮 records match, so the expense total is 12.5 + 30 = 42.50.
    QCOMPARE(Find<QLineEdit>(&page, kid::IDC_ZJLS_EXPENSE_TOTAL)->text(), QStringLiteral("42.50"));
    QCOMPARE(rowsFor(QStringLiteral("apples")), 1); // remark, letter case ignored
    QCOMPARE(rowsFor(QStringLiteral("牛")), 1);
    // A literal "%" must match nothing. If it were passed on as a LIKE wildcard it would match all
    // four records.
    QCOMPARE(rowsFor(QStringLiteral("%")), 0); // a character, not a pattern
    QCOMPARE(rowsFor(QStringLiteral("香蕉")), 0);
    QCOMPARE(rowsFor(QString()), 4);
    // An empty find box brings back all four records, and the expense total is 12.5 + 30 + 800 =
    // 842.50.
    QCOMPARE(Find<QLineEdit>(&page, kid::IDC_ZJLS_EXPENSE_TOTAL)->text(), QStringLiteral("842.50"));
    // 查询 keeps the filter.
    find->setText(QStringLiteral("食堂"));
    WaitLoaded(page.Grid());
    // Calling the query handler directly, as 查询 does, must keep the text in the find box applied:
    // only the 食堂 record comes back.
    page.OnQuery();
    WaitLoaded(page.Grid());
    QCOMPARE(page.Grid()->RecordCount(), 1);
}

void TestJournalPage::editWithoutRecordSaysSo_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("empty row, 修改") << QString() << false;
    QTest::newRow("empty row, double click") << QString() << true;
    // JH-9 lives in the JinhuoDanLiShi table but is listed in the journal too. It is a record the
    // edit dialog cannot open, just like an empty row.
    QTest::newRow("document of a history") << QStringLiteral("JH-9") << false;
}

void TestJournalPage::editWithoutRecordSaysSo()
{
    QFETCH(QString, code);
    QFETCH(bool, doubleClick);
    Fixture f;
    f.AddAccount(Today(), "SZ1", "工资", "收入", "1", "0");
    f.AddDocument("JinhuoDanLiShi", Today(), "JH-9", "客户", "5", "", "货", "");
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    WaitLoaded(page.Grid());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CUGZiJinLiuShui *grid = page.Grid();
    // Row 7 is an empty row past the two listed records. For the JH-9 case the test looks up which
    // of rows 1 and 2 holds it, because the two records' order is not relied on.
    int row = 7;
    if (!code.isEmpty())
        row = grid->Text(1, 2) == code ? 1 : 2;
    ClickCell(grid, row, 1);
    QCOMPARE(grid->CurrentCode(), code);

    // If the edit dialog opened by mistake, this hook notes it and presses save (id 1010), so the
    // test goes on and the row checks at the end show nothing was changed.
    bool opened = false;
    OnNextModal<CDlgZiJinLiuShuiShouRuChange>([&](CDlgZiJinLiuShuiShouRuChange *d) {
        opened = true;
        QTest::mouseClick(Find(d, 1010), Qt::LeftButton, {}, QPoint(10, 10));
    });
    BoxSeen box;
    AnswerNextBox(&box, QMessageBox::Ok);
    if (doubleClick) {
        const QPoint p = grid->CellRect(row, 4).center();
        QWidget *target = grid->childAt(p);
        QTest::mouseDClick(target, Qt::LeftButton, {}, target->mapFrom(grid, p));
    } else {
        Click(&page, 1041);
    }
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("提示"));
    QCOMPARE(box.text, QStringLiteral("该记录不存在！"));
    // A short wait gives a wrongly opened dialog time to appear before opened is checked.
    QTest::qWait(30);
    QVERIFY(!opened);
    QCOMPARE(f.Count("select count(*) from Account;"), 1);
    QCOMPARE(f.Row("select ProjectName, InAmount from Account;"), (QStringList{"工资", "1"}));
}

void TestJournalPage::editWhoseReadFailsNeverOpens()
{
    Fixture f;
    f.AddAccount(Today(), "SZ1", "工资", "收入", "12.5", "0", "备注", "单位");
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    WaitLoaded(page.Grid());
    page.show();
    QCOMPARE(page.Grid()->CurrentCode(), QStringLiteral("SZ1"));
    // The record cannot be read any more (a damaged store).
    f.Exec("alter table Account rename to AccountKept;");
    bool opened = false;
    OnNextModal<CDlgZiJinLiuShuiShouRuChange>([&](CDlgZiJinLiuShuiShouRuChange *d) {
        opened = true;
        QTest::mouseClick(Find(d, 1010), Qt::LeftButton, {}, QPoint(10, 10));
    });
    BoxSeen box;
    AnswerNextBox(&box, QMessageBox::Ok);
    Click(&page, 1041);
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.objectName, QStringLiteral("DbErrorBox"));
    QVERIFY2(box.text.contains(QStringLiteral("Account")), qPrintable(box.text));
    QTest::qWait(30);
    QVERIFY(!opened);
    QCOMPARE(f.Row("select ProjectName, InAmount, Remark, CompanyName from AccountKept;"),
             (QStringList{"工资", "12.5", "备注", "单位"}));

    // The same for a dialog run directly.
    CDlgZiJinLiuShuiShouRuChange dlg(database);
    dlg.SetCode("SZ1");
    AnswerNextBox(&box, QMessageBox::Ok);
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    QVERIFY(!dlg.Saved());
    QVERIFY(!dlg.isVisible());
}

void TestJournalPage::saveOfVanishedRecordSaysSo()
{
    Fixture f;
    f.AddAccount("2012-03-04", "SZ1", "工资", "收入", "1", "0");
    Database database(f.Path());
    CDlgZiJinLiuShuiShouRuChange dlg(database);
    dlg.SetCode("SZ1");
    QVERIFY(dlg.Load());
    dlg.show();
    // The record is deleted behind the open dialog, so the save finds nothing to update. The
    // expected result is the "record does not exist" box and a closed dialog that reports no save.
    f.Exec("delete from Account;"); // gone while the dialog was open
    BoxSeen box;
    AnswerNextBox(&box, QMessageBox::Ok);
    QTest::mouseClick(Find(&dlg, 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("提示"));
    QCOMPARE(box.text, QStringLiteral("该记录不存在！"));
    QVERIFY(!dlg.Saved());
    QVERIFY(!dlg.isVisible());
    QCOMPARE(f.Count("select count(*) from Account;"), 0);
}

void TestJournalPage::newIncomeIsListed()
{
    Fixture f;
    f.AddProject("工资", "收入");
    f.AddProject("房租", "支出");
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    WaitLoaded(page.Grid());
    page.show();
    QStringList listed;
    QString caption;
    // Runs inside the new-income dialog: records the title and the item list, types an item that
    // is not in the list, types an amount, fills id 1032 and presses save.
    OnNextModal<CDlgZiJinLiuShuiShouRu>([&](CDlgZiJinLiuShuiShouRu *d) {
        caption = d->windowTitle();
        for (int i = 0; i < d->ItemBox()->count(); ++i)
            listed << d->ItemBox()->itemText(i);
        // An item typed, not picked.
        d->ItemBox()->lineEdit()->insert(QStringLiteral("奖金"));
        // ".12a.5." becomes 12.5: the leading point is dropped, the letter is dropped and the
        // second point is dropped. The check on column 5 below shows this.
        QTest::keyClicks(Find(d, 1023), QStringLiteral(".12a.5."));
        Find<QLineEdit>(d, 1032)->insert(QStringLiteral("甲"));
        QTest::mouseClick(Find(d, 1010), Qt::LeftButton, {}, QPoint(10, 10));
    });
    Click(&page, 1006);
    WaitLoaded(page.Grid());
    QCOMPARE(caption, QStringLiteral("新增收入"));
    // Only projects of the income kind are offered, so 房租, an expense project, is left out.
    QCOMPARE(listed, QStringList{"工资"});
    QCOMPARE(page.Grid()->RecordCount(), 1);
    QCOMPARE(page.Grid()->Text(1, 4), QStringLiteral("奖金"));
    QCOMPARE(page.Grid()->Text(1, 5), QStringLiteral("12.5"));
    QCOMPARE(page.Grid()->Text(1, 6), QStringLiteral("0"));
    QCOMPARE(page.Grid()->Text(1, 1), Today());
    QVERIFY(page.Grid()->Text(1, 2).startsWith(QStringLiteral("SZ")));
    // New codes start with SZ and are 16 characters long; the rest of the code is not checked.
    QCOMPARE(page.Grid()->Text(1, 2).size(), 16);
}

void TestJournalPage::newExpenseRequiresItem()
{
    Fixture f;
    Database database(f.Path());
    CDlgZiJinLiuShuiZhiChu dlg(database);
    BoxSeen box;
    bool stillOpen = false;
    // Save with no item shows the "please choose an expense item" box and keeps the dialog open.
    // The hook then presses id 1001 to leave it.
    OnNextModal<CDlgZiJinLiuShuiZhiChu>([&](CDlgZiJinLiuShuiZhiChu *d) {
        AnswerNextBox(&box, QMessageBox::Ok);
        QTest::mouseClick(Find(d, 1010), Qt::LeftButton, {}, QPoint(10, 10));
        stillOpen = d->isVisible();
        QTest::mouseClick(Find(d, 1001), Qt::LeftButton, {}, QPoint(10, 10));
    });
    const int code = dlg.exec();
    QCOMPARE(box.caption, QStringLiteral("提示"));
    QCOMPARE(box.text, QStringLiteral("请选择支出项目。"));
    QVERIFY(stillOpen);
    QVERIFY(!dlg.Saved());
    // The return value alone cannot tell a save from a cancel here. Callers must ask Saved()
    // instead.
    QCOMPARE(code, int(QDialog::Accepted)); // cancel ends with the same code as save
    QCOMPARE(f.Count("select count(*) from Account;"), 0);
}

void TestJournalPage::enterKeepsTheEntry_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<int>("field");
    const std::pair<int, const char *> fields[] = {
        {1037, "item"}, {1038, "date"}, {1032, "company"}, {1023, "amount"}, {1030, "remark"}};
    // Builds 15 data rows, one for each of the three dialogs times each of the five fields, named
    // like "edit, amount".
    for (int d = 0; d < 3; ++d)
        for (const auto &[id, name] : fields)
            QTest::addRow("%s, %s", kDialogNames[d], name) << d << id;
}

void TestJournalPage::enterKeepsTheEntry()
{
    QFETCH(int, dialog);
    QFETCH(int, field);
    Fixture f;
    f.AddAccount("2012-03-04", "SZ1", "工资", "收入", "1", "0");
    Database database(f.Path());
    std::unique_ptr<CEntryDialog> dlg = EntryDialog(database, dialog);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    dlg->ItemBox()->setEditText(QStringLiteral("奖金"));
    auto *amount = Find<QLineEdit>(dlg.get(), 1023);
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("8.5"));
    QWidget *w = Find(dlg.get(), field);
    if (auto *combo = qobject_cast<QComboBox *>(w))
        w = combo->lineEdit();
    w->setFocus();
    // Both Return and the keypad Enter are sent from the field in focus. Neither may save or close
    // the dialog.
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClick(w, Qt::Key_Enter);
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->Saved());
    QCOMPARE(dlg->Form().item, QStringLiteral("奖金"));
    QCOMPARE(dlg->Form().amount, QStringLiteral("8.5"));
    QCOMPARE(f.Count("select count(*) from Account where ProjectName='奖金';"), 0);

    // 保存 alone writes the entry.
    QTest::mouseClick(Find(dlg.get(), 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(dlg->Saved());
    QVERIFY(!dlg->isVisible());
    QCOMPARE(f.Count("select count(*) from Account where ProjectName='奖金' "
                     "and '8.5' in (InAmount, OutAmount);"),
             1);
}

void TestJournalPage::failedSaveKeepsTheInput_data()
{
    QTest::addColumn<int>("dialog");
    for (int d = 0; d < 3; ++d)
        QTest::newRow(kDialogNames[d]) << d;
}

void TestJournalPage::failedSaveKeepsTheInput()
{
    QFETCH(int, dialog);
    Fixture f;
    f.AddAccount("2012-03-04", "SZ1", "工资", "收入", "1", "0", "旧备注", "旧单位");
    // Every write fails, as it does while another program holds the store.
    f.Exec("create trigger hold1 before insert on Account begin select raise(abort, 'held'); end;");
    f.Exec("create trigger hold2 before update on Account begin select raise(abort, 'held'); end;");
    Database database(f.Path());
    std::unique_ptr<CEntryDialog> dlg = EntryDialog(database, dialog);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    dlg->ItemBox()->setEditText(QStringLiteral("奖金"));
    Find<QLineEdit>(dlg.get(), 1032)->setText(QStringLiteral("甲"));
    auto *amount = Find<QLineEdit>(dlg.get(), 1023);
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("42.5"));
    Find<QLineEdit>(dlg.get(), 1030)->setText(QStringLiteral("再试"));

    BoxSeen box;
    AnswerNextBox(&box, QMessageBox::Ok);
    QTest::mouseClick(Find(dlg.get(), 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.objectName, QStringLiteral("DbErrorBox"));
    QVERIFY2(box.text.contains(QStringLiteral("held")), qPrintable(box.text));
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->Saved());
    const EntryForm kept = dlg->Form();
    QCOMPARE(kept.item, QStringLiteral("奖金"));
    QCOMPARE(kept.company, QStringLiteral("甲"));
    QCOMPARE(kept.amount, QStringLiteral("42.5"));
    QCOMPARE(kept.remark, QStringLiteral("再试"));
    // The failed save left the file as it was: one row with the old values of SZ1.
    QCOMPARE(f.Count("select count(*) from Account;"), 1);
    QCOMPARE(f.Row("select ProjectName, InAmount, Remark, CompanyName from Account;"),
             (QStringList{"工资", "1", "旧备注", "旧单位"}));

    // Once the store is free the same input saves.
    f.Exec("drop trigger hold1;");
    f.Exec("drop trigger hold2;");
    QTest::mouseClick(Find(dlg.get(), 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(dlg->Saved());
    QVERIFY(!dlg->isVisible());
    QCOMPARE(f.Count("select count(*) from Account where ProjectName='奖金' and CompanyName='甲' "
                     "and Remark='再试' and '42.5' in (InAmount, OutAmount);"),
             1);
}

void TestJournalPage::amountFilterCoversEveryInput_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("typed"); // typed before, caret at the end
    QTest::addColumn<QString>("incoming");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("stored");
    struct Row
    {
        const char *name, *way, *typed, *incoming, *amount, *stored;
    };
    // Each row gives how text arrives, what was typed before with the caret at the end, the
    // incoming text, what the field must then show, and what the save must store. A plain number
    // is stored as shown, while a sum is stored worked out with two decimals, for example 12.5+3*2
    // as 18.50 and 100/3 as 33.33.
    const Row rows[] = {
        {"paste, group separator", "paste", "", "1,000", "1000", "1000"},
        {"paste, letters after digits", "paste", "", "12abc", "12", "12"},
        {"paste, point first", "paste", "", ".5", "5", "5"},
        {"paste, second point", "paste", "1.5", "2.25", "1.5225", "1.5225"},
        {"paste, point after digits", "paste", "12", ".5", "12.5", "12.5"},
        {"paste, no digit at all", "paste", "7", "abc", "7", "7"},
        {"paste, a sum", "paste", "", "12.5+3*2", "12.5+3*2", "18.50"},
        {"paste, a sum with letters", "paste", "", "1x0/4y", "10/4", "2.50"},
        {"paste, point after an operator", "paste", "2+", ".5", "2+5", "7.00"},
        {"drop, decimal comma", "drop", "", "1,5", "15", "15"},
        {"drop, plus and blanks", "drop", "3", " +4 ", "3 +4 ", "7.00"},
        {"input method, letters", "im", "", "12abc", "12", "12"},
        {"input method, fullwidth digits", "im", "", "１２", "", ""},
        {"input method, point first", "im", "", ".8", "8", "8"},
        {"input method, a sum", "im", "", "100/3", "100/3", "33.33"},
        {"key with several characters", "key", "", "3,5", "35", "35"},
        {"program text", "setText", "9", "1,5x", "15", "15"},
    };
    // Row texts are Latin-1 for the way and UTF-8 for the rest, since some incoming texts hold
    // characters outside Latin-1.
    for (const Row &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.way) << QString::fromUtf8(r.typed)
                              << QString::fromUtf8(r.incoming) << QString::fromUtf8(r.amount)
                              << QString::fromUtf8(r.stored);
}

void TestJournalPage::amountFilterCoversEveryInput()
{
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(QString, incoming);
    QFETCH(QString, amount);
    QFETCH(QString, stored);
    Fixture f;
    Database database(f.Path());
    CDlgZiJinLiuShuiShouRu dlg(database);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.ItemBox()->setEditText(QStringLiteral("工资"));
    auto *edit = Find<QLineEdit>(&dlg, 1023);
    edit->setFocus();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);

    // Ctrl+V pastes the clipboard text into the field, going through the same filter as typing.
    if (way == u"paste") {
        QApplication::clipboard()->setText(incoming);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (way == u"drop") {
        // Enter, move and drop, as a drag from another program arrives.
        QMimeData data;
        data.setText(incoming);
        // Drops near the right end of the field, after the text already typed, so the dropped text
        // joins the end, as in "3" plus " +4 " giving "3 +4 ".
        const QPoint at(edit->width() - 2, edit->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
    } else if (way == u"im") {
        // An input method commit delivers the whole text in one event, with no key events for the
        // filter to see one by one.
        QInputMethodEvent commit;
        commit.setCommitString(incoming);
        QApplication::sendEvent(edit, &commit);
    } else if (way == u"key") {
        // A single key press event whose text holds several characters, with no key code to go by.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, incoming);
        QApplication::sendEvent(edit, &press);
    } else {
        edit->setText(incoming);
    }
    QCOMPARE(edit->text(), amount);

    // Saves with item 工资, set above, so the only thing that decides what is stored is the amount.
    QTest::mouseClick(Find(&dlg, 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(dlg.Saved());
    // For the fullwidth-digit row both the field and the stored value are empty.
    QCOMPARE(f.Row("select InAmount from Account;"), QStringList{stored});
}

void TestJournalPage::storedAmountIsShownAsStored()
{
    // Older stores may hold amounts the filter would refuse; editing shows
    // them unchanged rather than altering them unasked.
    Fixture f;
    f.AddAccount("2012-03-04", "SZ1", "房租", "支出", "0", "1,5");
    Database database(f.Path());
    CDlgZiJinLiuShuiShouRuChange dlg(database);
    dlg.SetCode("SZ1");
    QVERIFY(dlg.Load());
    auto *edit = Find<QLineEdit>(&dlg, 1023);
    QCOMPARE(edit->text(), QStringLiteral("1,5"));
    // The caret goes after "1,5". The digit 0 is accepted and the letter refused, while the stored
    // comma stays as it is.
    edit->setCursorPosition(3);
    QTest::keyClicks(edit, QStringLiteral("0a"));
    QCOMPARE(edit->text(), QStringLiteral("1,50"));
}

void TestJournalPage::editShowsOwnAmountAndKeepsTheOther()
{
    Fixture f;
    // The record's item 工资 is no longer a project; only 薪水 is. The form still shows 工资 while the
    // list offers just 薪水.
    f.AddProject("薪水", "收入"); // 工资 was renamed since
    f.AddAccount("2012-03-04", "SZ1", "工资", "收入", "12.50", "7", "备注", "单位");
    Database database(f.Path());
    CDlgZiJinLiuShuiShouRuChange dlg(database);
    dlg.SetCode("SZ1");
    OnNextModal<CDlgZiJinLiuShuiShouRuChange>([&](CDlgZiJinLiuShuiShouRuChange *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("修改"));
        QCOMPARE(d->AmountLabel()->text(), QStringLiteral("收入金额"));
        QCOMPARE(d->ItemLabel()->text(), QStringLiteral("收入项目（必填）"));
        const EntryForm form = d->Form();
        QCOMPARE(form.item, QStringLiteral("工资"));
        QCOMPARE(form.amount, QStringLiteral("12.50"));
        QCOMPARE(form.date, QDate(2012, 3, 4));
        QCOMPARE(form.company, QStringLiteral("单位"));
        // The item list holds one entry, 薪水, yet the form keeps the record's own item 工资 rather
        // than swapping in the list's first entry.
        QCOMPARE(d->ItemBox()->count(), 1);
        QCOMPARE(d->ItemBox()->itemText(0), QStringLiteral("薪水"));
        auto *amount = Find<QLineEdit>(d, 1023);
        amount->clear();
        QTest::keyClicks(amount, QStringLiteral("20"));
        QTest::mouseClick(Find(d, 1010), Qt::LeftButton, {}, QPoint(10, 10));
    });
    dlg.exec();
    QVERIFY(dlg.Saved());
    // Only the income amount changes to 20. The expense amount 7, the type and the item are
    // written back as they were, and CreateDate is expected to read 2000-01-01 00:00:00 after the
    // save.
    QCOMPARE(f.Row("select InAmount, OutAmount, AccountType, ProjectName, CreateDate "
                   "from Account;"),
             (QStringList{"20", "7", "收入", "工资", "2000-01-01 00:00:00"}));
}

void TestJournalPage::buttonCellsActOnCode()
{
    Fixture f;
    f.AddAccount(Today(), "SZ1", "a", "收入", "1", "0");
    f.AddDocument("JinhuoDanLiShi", Today(), "JH-9", "", "", "", "", "");
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    WaitLoaded(page.Grid());
    page.resize(918, 583);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CUGZiJinLiuShui *grid = page.Grid();
    // The button columns are hidden; a user who widens them can press them.
    grid->SetColumnWidth(8, 50);
    grid->SetColumnWidth(9, 50);
    for (int c = 3; c <= 7; ++c)
        grid->SetColumnWidth(c, 60);
    // The test finds which of rows 1 and 2 holds JH-9, since the two records' order is not relied
    // on.
    int row = grid->Text(1, 2) == QStringLiteral("JH-9") ? 1 : 2;

    // "修改" on a document of a history does nothing.
    bool opened = false;
    OnNextModal<CDlgZiJinLiuShuiShouRuChange>([&](CDlgZiJinLiuShuiShouRuChange *d) {
        opened = true;
        d->reject();
    });
    ClickCell(grid, row, 9);
    QTest::qWait(50);
    QVERIFY(!opened);
    // Removes the unused edit hook, so the delete confirmation and the later edit dialog are not
    // answered by it.
    CancelPendingModals();

    // "删除" asks with the code; the document stays listed.
    BoxSeen box;
    AnswerNextBox(&box, QMessageBox::Ok);
    ClickCell(grid, row, 8);
    WaitLoaded(grid);
    QCOMPARE(
        box.text,
        QStringLiteral(
            "您确定要删除编号是 JH-9 的记录吗？\n删除后移到回收站，30 天内可以在回收站还原。"));
    // The delete box names the record by its code, JH-9, not by its row number, and afterwards two
    // records are still listed.
    QCOMPARE(grid->RecordCount(), 2);

    // On an "SZ" record "修改" opens the edit dialog for its code.
    row = grid->Text(1, 2) == QStringLiteral("SZ1") ? 1 : 2;
    QString code;
    OnNextModal<CDlgZiJinLiuShuiShouRuChange>([&](CDlgZiJinLiuShuiShouRuChange *d) {
        code = d->Code();
        d->reject();
    });
    ClickCell(grid, row, 9);
    QTRY_COMPARE(code, QStringLiteral("SZ1"));
}

void TestJournalPage::exportOffersJournalName()
{
    Fixture f;
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    WaitLoaded(page.Grid());
    QString selected;
    // Reads the suggested file name from the file dialog's line edit and closes the dialog without
    // exporting.
    OnNextModal<QFileDialog>([&](QFileDialog *d) {
        selected = d->findChild<QLineEdit *>()->text();
        d->reject();
    });
    Click(&page, 1097);
    QCOMPARE(selected, QStringLiteral("记账"));
}

void TestJournalPage::failingQueryLeavesEmptyGrid()
{
    Fixture f;
    f.AddAccount(Today(), "SZ1", "a", "收入", "1", "0");
    // With JinhuoDanLiShi dropped, the journal's read fails. The page shows a database error
    // naming that table and leaves the grid with 19 empty rows.
    f.Exec("drop table JinhuoDanLiShi;");
    Database database(f.Path());
    BoxSeen box;
    AnswerNextBox(&box, QMessageBox::Ok);
    CDlgZiJinLiuShui page(database);
    WaitLoaded(page.Grid());
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.objectName, QStringLiteral("DbErrorBox"));
    QVERIFY2(box.text.contains(QStringLiteral("JinhuoDanLiShi")), qPrintable(box.text));
    QCOMPARE(page.Grid()->RowCount(), 19);
    QCOMPARE(page.Grid()->RecordCount(), 0);
}

void TestJournalPage::doubleClickEditsThatRow()
{
    Fixture f;
    f.AddAccount(Today(), "SZ1", "a", "收入", "1", "0");
    f.AddAccount(Today(), "SZ2", "b", "支出", "0", "2");
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    WaitLoaded(page.Grid());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CUGZiJinLiuShui *grid = page.Grid();
    QString code, amountLabel;
    OnNextModal<CDlgZiJinLiuShuiShouRuChange>([&](CDlgZiJinLiuShuiShouRuChange *d) {
        code = d->Code();
        amountLabel = d->AmountLabel()->text();
        d->reject();
    });
    const QPoint p = grid->CellRect(2, 4).center();
    QWidget *target = grid->childAt(p);
    QTest::mouseDClick(target, Qt::LeftButton, {}, target->mapFrom(grid, p));
    QTRY_COMPARE(code, grid->Text(2, 2));
    QCOMPARE(amountLabel, code == QStringLiteral("SZ1") ? QStringLiteral("收入金额")
                                                        : QStringLiteral("支出金额"));
}

// Two queries in a row: only the second one's rows arrive, the current row
// is row 1 of the new rows with its code, and nothing of the first shows.
void TestJournalPage::newerReloadSupersedesOlder()
{
    Fixture f;
    // Inserts 20000 records dated 2011-06-01, so a read from 2011 takes much longer than the read
    // of today's two records started right after it.
    f.Exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
           "insert into Account(AccountDate, AccountCode, InAmount, OutAmount) "
           "select '2011-06-01', 'SZOLD' || i, '1', '0' from n;");
    f.AddAccount(Today(), "SZ1", "a", "收入", "1", "0");
    f.AddAccount(Today(), "SZ2", "b", "收入", "2", "0");
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    CUGZiJinLiuShui *grid = page.Grid();
    WaitLoaded(grid);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    ClickCell(grid, 2, 3);
    QCOMPARE(grid->CurrentCode(), QStringLiteral("SZ2"));

    QSignalSpy loaded(grid, &CUGZiJinLiuShui::loaded);
    const QDateTime now = QDateTime::currentDateTime();
    // Two reloads back to back. The first covers 20002 records, the second only today's two. Only
    // the second may deliver rows.
    grid->Reload(QDateTime(QDate(2011, 1, 1), QTime(0, 0)), now);
    grid->Reload(QDateTime(QDate::currentDate(), QTime(0, 0)), now);
    // Totals asked for while the rows are on their way are the new rows' totals.
    page.OnTotals();
    WaitLoaded(grid);
    QCOMPARE(Find<QLineEdit>(&page, 1022)->text(), QStringLiteral("3.00"));
    QTest::qWait(100); // a stale result would arrive by now
    // Only one loaded signal fires, so the older read's rows never reach the grid, and the income
    // total is 1 + 2 = 3.00 from today's records alone.
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(grid->RecordCount(), 2);
    QCOMPARE(grid->CurrentRow(), 1);
    QCOMPARE(grid->CurrentCode(), QStringLiteral("SZ1"));
    QCOMPARE(grid->LoadedFrom().date(), QDate::currentDate());
}

// Totals and the export read every row of the range, far more than the
// window shows, with texts of any script.
void TestJournalPage::totalsAndExportCoverEveryRow()
{
    Fixture f;
    // 5000 records dated today with incomes i.25, expenses 0.5 and remarks 备注1 to 备注5000, plus
    // SZ9999 below, give 5001 records and 5002 grid rows with the heading.
    f.Exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
           "insert into Account(AccountDate, AccountCode, InAmount, OutAmount, Remark) "
           "select date('now', 'localtime'), 'SZ' || i, i || '.25', '0.5', '备注' || i from n;");
    // Remark text built from UTF-8 bytes, used to check that characters outside the basic range
    // survive the read and the export source unchanged.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80 面");
    f.AddAccount(Today(), "SZ9999", "项目", "收入", "1", "0", emoji, "甲公司");
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    CUGZiJinLiuShui *grid = page.Grid();
    WaitLoaded(grid);
    QCOMPARE(grid->RecordCount(), 5001);
    QCOMPARE(grid->RowCount(), 5002);
    Click(&page, 1093);
    // 1.25 + 2.25 + ... + 5000.25 + 1, and 5000 x 0.5
    QCOMPARE(Find<QLineEdit>(&page, 1022)->text(), QStringLiteral("12503751.00"));
    QCOMPARE(Find<QLineEdit>(&page, 1023)->text(), QStringLiteral("2500.00"));

    const GridTextSource source = grid->TextSource();
    QCOMPARE(source.rows, 5002);
    QSet<QString> codes;
    int emojiRow = -1;
    // The text source starts at row 1, skipping the heading, and every code in it must differ,
    // giving 5001 distinct codes.
    for (int r = 1; r < source.rows; ++r) {
        codes.insert(source.text(r, journalgrid::kCodeColumn));
        if (source.text(r, 7) == emoji)
            emojiRow = r;
    }
    QCOMPARE(codes.size(), 5001);
    QVERIFY(emojiRow > 0);
    QCOMPARE(source.text(emojiRow, 3), QStringLiteral("甲公司"));
}

// 统计, then another range queried: the totals shown are never those of
// rows no longer shown, and nobody types into them.
void TestJournalPage::totalsBelongToTheRowsShown()
{
    Fixture f;
    const QDate today = QDate::currentDate();
    f.AddAccount(Today(), "SZ1", "工资", "收入", "3289.14", "0");
    f.AddAccount(today.addYears(-2).toString("yyyy-MM-dd"), "SZ2", "房租", "支出", "0", "1000");
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    page.show();
    WaitLoaded(page.Grid());
    const QList<QLineEdit *> totals = {Find<QLineEdit>(&page, 1022), Find<QLineEdit>(&page, 1023),
                                       Find<QLineEdit>(&page, 1024)};
    const auto shown = [&totals] {
        return QStringList{totals[0]->text(), totals[1]->text(), totals[2]->text()};
    };
    // With the default month range only SZ1 is listed: income 3289.14, expense 0.00, balance
    // 3289.14.
    Click(&page, 1093);
    QCOMPARE(shown(), (QStringList{"3289.14", "0.00", "3289.14"}));

    // The fields show, they do not take input.
    for (QLineEdit *total : totals) {
        QVERIFY(total->isReadOnly());
        total->setFocus();
        QTest::keyClicks(total, QStringLiteral("3289.13999"));
        QTest::keyClick(total, Qt::Key_Backspace);
    }
    QCOMPARE(shown(), (QStringList{"3289.14", "0.00", "3289.14"}));

    // Another range and 查询: the old totals go with the old rows.
    Find<QDateTimeEdit>(&page, 1046)->setDateTime(QDateTime(today.addYears(-3), QTime(0, 0)));
    Click(&page, 1000);
    WaitLoaded(page.Grid());
    QCOMPARE(page.Grid()->RecordCount(), 2);
    // The new query clears the totals, because they belonged to the rows just replaced.
    QCOMPARE(shown(), (QStringList{"", "", ""}));
    Click(&page, 1093);
    // Over three years both records count: 3289.14 − 1000 = 2289.14.
    QCOMPARE(shown(), (QStringList{"3289.14", "1000.00", "2289.14"}));

    // A preset and 查询 alike; 统计 at once, while the rows are on their way.
    Find<QComboBox>(&page, 1020)->setCurrentIndex(0); // 今天
    Click(&page, 1000);
    // The totals are cleared as soon as the query starts, before its rows arrive. Totals asked for
    // during the read are then filled in from that read.
    QCOMPARE(shown(), (QStringList{"", "", ""}));
    Click(&page, 1093);
    WaitLoaded(page.Grid());
    QTRY_COMPARE(shown(), (QStringList{"3289.14", "0.00", "3289.14"}));
}

void TestJournalPage::totalsComeFromTheReadNotTheWindow_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QStringList>("expected");
    // Every row: income 3289.14 + 1.5 = 3290.64, expense 1000.25, balance 2290.39. With the filter
    // 工资 only SZ1 counts: 3289.14, 0.00 and 3289.14.
    QTest::newRow("every row") << QString() << QStringList{"3290.64", "1000.25", "2290.39"};
    QTest::newRow("found rows") << QStringLiteral("工资")
                                << QStringList{"3289.14", "0.00", "3289.14"};
}

// The totals are worked out where the rows are read and arrive with them.
// Rows the window holds that no read delivered (put in by hand here) are
// never summed on the window's thread: 统计 reads the range again and shows
// the totals of the rows that read brought, which are the rows then shown.
void TestJournalPage::totalsComeFromTheReadNotTheWindow()
{
    QFETCH(QString, find);
    QFETCH(QStringList, expected);
    Fixture f;
    f.AddAccount(Today(), "SZ1", "工资", "收入", "3289.14", "0");
    f.AddAccount(Today(), "SZ2", "房租", "支出", "0", "1000.25");
    f.AddAccount(Today(), "SZ3", "利息", "收入", "1.5", "0");
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    page.show();
    CUGZiJinLiuShui *grid = page.Grid();
    WaitLoaded(grid);
    if (!find.isEmpty()) {
        page.FindBox()->setText(find);
        WaitLoaded(grid);
    }
    const int records = grid->RecordCount();
    QVERIFY(grid->TotalsKnown());

    // Rows that did not come from a read: no totals known for them.
    auto foreign = std::make_shared<TextRows>(journalgrid::kFields);
    for (int i = 0; i < 4; ++i)
        foreign->AddRow({Today(), QStringLiteral("SZX%1").arg(i), "x", "x", "999", "999", ""});
    grid->SetRows(GridRows{foreign, journalgrid::ColumnFields()});
    QCOMPARE(grid->RecordCount(), 4);
    QVERIFY(!grid->TotalsKnown());

    QSignalSpy loaded(grid, &CUGZiJinLiuShui::loaded);
    // Pressing totals reads the range again. The rows come back from the store, with the filter if
    // one is set, and the 999 rows are replaced without ever being summed.
    Click(&page, 1093);
    const QList<QLineEdit *> totals = {Find<QLineEdit>(&page, 1022), Find<QLineEdit>(&page, 1023),
                                       Find<QLineEdit>(&page, 1024)};
    QTRY_COMPARE(QStringList({totals[0]->text(), totals[1]->text(), totals[2]->text()}), expected);
    // Exactly one read ran, and the record count goes back to the count before the hand-placed
    // rows.
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(grid->RecordCount(), records);
    QVERIFY(grid->TotalsKnown());
}

// A page out of sight for a while lets go of its many rows; shown again, it
// reads the same range and the view is where it was.
void TestJournalPage::rowsLetGoOutOfSightComeBackInView()
{
    Fixture f;
    // Inserts exactly kDropRows records of income 1 dated today, the count at which a hidden page
    // lets its rows go.
    f.Exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                          "where i < %1) insert into Account(AccountDate, AccountCode, InAmount, "
                          "OutAmount) select date('now', 'localtime'), 'SZ' || i, '1', '0' from n;")
               .arg(CDlgZiJinLiuShui::kDropRows));
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CUGZiJinLiuShui *grid = page.Grid();
    WaitLoaded(grid);
    QCOMPARE(grid->RecordCount(), CDlgZiJinLiuShui::kDropRows);
    // Scrolls to 500 and keeps the value reached, which the restored view must match after the
    // reload.
    grid->verticalScrollBar()->setValue(500);
    const int scroll = grid->verticalScrollBar()->value();
    QVERIFY(scroll > 0);

    // Shown: nothing is let go.
    page.DropRowsWhileHidden();
    QCOMPARE(grid->RecordCount(), CDlgZiJinLiuShui::kDropRows);

    page.hide();
    // Hidden, the call drops the rows: the grid reports Dropped, no records, and a model with no
    // rows or an empty row set.
    page.DropRowsWhileHidden();
    QVERIFY(grid->Dropped());
    QCOMPARE(grid->RecordCount(), 0);
    QVERIFY(!grid->Model()->Rows() || grid->Model()->Rows()->Size() == 0);

    page.show();
    WaitLoaded(grid);
    QVERIFY(!grid->Dropped());
    QCOMPARE(grid->RecordCount(), CDlgZiJinLiuShui::kDropRows);
    // The scroll position is restored after the reload, and the totals equal kDropRows × 1.
    QTRY_COMPARE(grid->verticalScrollBar()->value(), scroll);
    Click(&page, 1093);
    QTRY_COMPARE(Find<QLineEdit>(&page, 1022)->text(),
                 QStringLiteral("%1.00").arg(CDlgZiJinLiuShui::kDropRows));
}

void TestJournalPage::readOnlyStoreSaysNothingWasSaved_data()
{
    QTest::addColumn<int>("dialog");
    for (int d = 0; d < 3; ++d)
        QTest::newRow(kDialogNames[d]) << d;
}

// A database file that can only be read: a save says so in words, and the
// input stays for when the file can be written again.
void TestJournalPage::readOnlyStoreSaysNothingWasSaved()
{
    QFETCH(int, dialog);
    Fixture f;
    f.AddAccount("2012-03-04", "SZ1", "工资", "收入", "1", "0", "旧备注", "旧单位");
    Database database(f.Path());
    std::unique_ptr<CEntryDialog> dlg = EntryDialog(database, dialog);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    dlg->ItemBox()->setEditText(QStringLiteral("奖金"));
    auto *amount = Find<QLineEdit>(dlg.get(), 1023);
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("42.5"));

    {
        // The file is read-only only inside this block. After it ends the test expects the same
        // save to succeed.
        ReadOnlyFile readOnly(f.Path());
        QVERIFY(readOnly.Ok());
        BoxSeen box;
        AnswerNextBox(&box, QMessageBox::Ok);
        QTest::mouseClick(Find(dlg.get(), 1010), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(box.seen);
        QCOMPARE(box.objectName, QStringLiteral("DbErrorBox"));
        QVERIFY2(
            box.text.startsWith(QStringLiteral("数据库只能读取，不能写入，本次修改没有保存。\n\n")),
            qPrintable(box.text));
        // SQLite's own words stay below, for whoever looks into it.
        QVERIFY2(box.text.contains(QStringLiteral("readonly")), qPrintable(box.text));
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->Saved());
        QCOMPARE(dlg->Form().amount, QStringLiteral("42.5"));
    }
    // The failed save left the store untouched: still just SZ1 with its old item and amount.
    QCOMPARE(f.Count("select count(*) from Account;"), 1);
    QCOMPARE(f.Row("select ProjectName, InAmount from Account;"), (QStringList{"工资", "1"}));

    // Writable again: the same input saves.
    QTest::mouseClick(Find(dlg.get(), 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(dlg->Saved());
    QCOMPARE(f.Count("select count(*) from Account where ProjectName='奖金' and "
                     "'42.5' in (InAmount, OutAmount);"),
             1);
}

QTEST_MAIN(TestJournalPage)
#include "tst_journal_page.moc"
