// The notes, contacts and web-sites pages under the offscreen platform: their
// controls, searching, the kept filter, deletes, the category list, the link
// column and the search-engine settings.
#include "RunFromCopy.h"
#include "common/LockHolder.h"
#include "common/TestFiles.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/logic/SchemaUpgrade.h"
#include "organiser/logic/RecordStore.h"
#include "organiser/ui/CategoryList.h"
#include "organiser/ui/DlgAddressBook.h"
#include "organiser/ui/DlgAddressBookChange.h"
#include "organiser/ui/DlgMemo.h"
#include "organiser/ui/DlgMemoAdd.h"
#include "organiser/ui/DlgMemoChange.h"
#include "organiser/ui/DlgWebsite.h"
#include "organiser/ui/DlgWebsiteChange.h"
#include "organiser/ui/DlgWebsiteImport.h"
#include "organiser/ui/RecordGrid.h"
#include "organiser/ui/UGWebsite.h"
#include "platform/MakerSettings.h"
#include "skin/ui/EditWithButton.h"
#include "skin/ui/TabContainer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Runs `act` on the next modal window once it is up.
void WhenModal(std::function<void(QWidget *)> act)
{
    // The timer has no parent and polls every 10 ms. It stops and schedules its own deletion
    // before calling `act`, so `act` runs once even when it opens further modal windows of its
    // own.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// The file of the running test function, a fresh copy made by init().
std::unique_ptr<Database> t_database;

// Valid only after init() has run for the current test function. Every helper below reaches the
// database through this.
Database &TestDatabase()
{
    return *t_database;
}

// Opens a connection of its own for each call and runs one statement with the bound values. It is
// used to add rows, triggers or renamed tables behind the pages' backs, so the pages see the
// change only on their next read.
void Exec(const QString &sql, const QStringList &values = {})
{
    CppSQLite3DB db;
    db.Open(TestDatabase());
    db.Execute(sql, values);
}

// Row 0 of a grid is the header (contactsExportSource reads the column names there). Scanning
// stops at the first row without an id, so padding rows are left out. For example, four records in
// a 22-row grid give four ids.
QStringList Ids(const RecordGrid *grid)
{
    QStringList ids;
    for (int row = 1; row < grid->RowCount() && !grid->RowId(row).isEmpty(); ++row)
        ids.append(grid->RowId(row));
    return ids;
}

// The pages and dialogs name their widgets with decimal numbers, and the tests look them up by
// that name. findChild searches all descendants and gives null when no widget has the name.
template <class T> T *Find(QWidget *page, int id)
{
    return page->findChild<T *>(QString::number(id));
}

// The grids read on threads of their own: waits until every grid's rows
// are shown.
void Settle()
{
    // Looks at every widget of the application, not just one page, so grids of a dialog or of a
    // second page also count.
    const auto idle = [] {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *grid = qobject_cast<RecordGrid *>(w); grid && grid->Loading())
                return false;
        return true;
    };
    // Polls while processing events for up to 20 seconds. On timeout it records a failure for the
    // running test.
    QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
}

// Page 0 gives the notes page, 1 the contacts page, and any other value the web-sites page. `host`
// becomes the parent and deletes the page with itself.
RecordPage *MakePage(int page, QWidget *host)
{
    if (page == 0)
        return new CDlgMemo(TestDatabase(), host);
    if (page == 1)
        return new CDlgAddressBook(TestDatabase(), host);
    return new CDlgWebsite(TestDatabase(), host);
}

// Uses the same page numbering as MakePage. The dialog is built for record `id` and not shown, and
// the caller owns it.
std::unique_ptr<RecordDialog> MakeChangeDialog(int page, const QString &id)
{
    if (page == 0)
        return std::make_unique<CDlgMemoChange>(TestDatabase(), id);
    if (page == 1)
        return std::make_unique<CDlgAddressBookChange>(TestDatabase(), id);
    return std::make_unique<CDlgWebsiteChange>(TestDatabase(), id);
}

// Maps the page numbering shared by the data-driven tests to the record kind whose GridDef they
// use.
RecordKind KindOf(int page)
{
    return page == 0 ? RecordKind::Memo : page == 1 ? RecordKind::AddressBook : RecordKind::Website;
}

// Answers every modal window while it lives, also modal windows opened from
// inside another one: a message box is noted ("caption: text") and closed
// with OK; any other dialog is noted by its number and handed to `dialog`,
// which must close it.
class ModalAnswerer : public QObject
{
public:
    // Polling starts at once. The timer is a member, so answering ends when the answerer goes out
    // of scope.
    explicit ModalAnswerer(std::function<void(QDialog *)> dialog = {}) : m_dialog(std::move(dialog))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::Check);
        m_timer.start(10);
    }
    // One entry per window answered, in the order the windows came up.
    QStringList seen;

private:
    // Called every 10 ms, including inside nested event loops such as a message box opened by a
    // dialog's save. This is how a box raised during the `dialog` callback still gets answered.
    void Check()
    {
        auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A dialog already handed to the callback is skipped until the callback returns. Without
        // this it would be handed again on every tick while it stays modal.
        if (!w || m_busy.contains(w))
            return;
        // Message boxes are answered right here. They never reach `m_dialog`, so the callback sees
        // only the record dialogs.
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            seen.append(box->windowTitle() + u": "_s + box->text());
            box->accept();
            return;
        }
        seen.append(w->objectName());
        // Marked busy before queuing, so the ticks between now and the queued call leave it alone.
        m_busy.append(w);
        // Not from inside the timer's own slot: a timer never fires again
        // while its slot runs, and the dialog may open a box of its own.
        QMetaObject::invokeMethod(
            this,
            [this, w] {
                // Without a callback every non-message dialog is rejected, so nothing is saved.
                if (m_dialog)
                    m_dialog(w);
                else
                    w->reject();
                // If the callback leaves the dialog open and modal, the next tick hands it over
                // again.
                m_busy.removeAll(w);
            },
            Qt::QueuedConnection);
    }

    std::function<void(QDialog *)> m_dialog;
    QList<QDialog *> m_busy;
    QTimer m_timer;
};

} // namespace

// Each test function gets a fresh copy of the upgraded template database from init(). Most tests
// build a page, wait with Settle() for its grids, then drive it with clicks or direct calls.
class TestOrganiserPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void pageControls_data();
    void pageControls();
    void searchAsTyped();
    void fastTypingShowsOnlyTheLastSearch();
    void filterKeptAfterAddAndDelete();
    void failingDeleteKeepsRecord();
    void deleteOnEmptyRow();
    void editDialogOfMissingRecord_data();
    void editDialogOfMissingRecord();
    void editAfterFailedReadNeverSaves_data();
    void editAfterFailedReadNeverSaves();
    void failedSaveKeepsTheDialog_data();
    void failedSaveKeepsTheDialog();
    void enterDoesNotCloseDialogs();
    void linkMarkAndOpening();
    void categoryListEdits();
    void categoryClickFilters();
    void searchEngineSettings();
    void importDialog();
    void importListsBrowserBookmarks();
    void editDialogEdgeCases();
    void recordOfDeletedCategoryStaysListed_data();
    void recordOfDeletedCategoryStaysListed();
    void newCategoryShowsItsNewNoteAtOnce();
    void categoryEditorIsReadable_data();
    void categoryEditorIsReadable();
    void addressWithLeadingDashSaysWhy();
    void importSavesOffTheWindowThread();
    void contactsExportSource();
    void searchBarDrawnInFull_data();
    void searchBarDrawnInFull();

private:
    // Path of the upgraded template that init() copies for every test function.
    QString m_template;
};

// The template next to the executable is upgraded once for the whole run. The copies made by
// init() then start at the current schema.
void TestOrganiserPages::initTestCase()
{
    m_template = QDir(QCoreApplication::applicationDirPath()).filePath(u"template.db3"_s);
    QVERIFY(UpgradeSchema(m_template));
}

// The static counter gives every test function, and every data row, its own file name
// (Kestrova1.db3, Kestrova2.db3, …). Assigning the new Database replaces the previous test's, so
// each test starts from the template's contents.
void TestOrganiserPages::init()
{
    static int n = 0;
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).filePath(u"Kestrova%1.db3"_s.arg(++n));
    QVERIFY(QFile::copy(m_template, path));
    t_database = std::make_unique<Database>(path);
}

// Per page: the expected search kinds, the places of widgets 1091 and 1234, and the grid's row
// count on an empty database. The sites page differs: a shorter widget 1091, widget 1234 one pixel
// further left, and 21 rows instead of 22.
void TestOrganiserPages::pageControls_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QRect>("listPlace");
    QTest::addColumn<QRect>("gridPlace");
    QTest::addColumn<int>("rows");
    QTest::newRow("notes") << 0 << QStringList{u"时间"_s, u"标题"_s, u"内容"_s, u"包含"_s}
                           << QRect(1, 0, 168, 577) << QRect(169, 26, 749, 550) << 22;
    QTest::newRow("contacts") << 1
                              << QStringList{u"姓名"_s, u"电话"_s, u"地址"_s, u"备注"_s, u"包含"_s}
                              << QRect(1, 0, 168, 577) << QRect(169, 26, 749, 550) << 22;
    QTest::newRow("sites") << 2 << QStringList{u"网站名称"_s, u"网址"_s, u"备注"_s, u"包含"_s}
                           << QRect(1, 0, 168, 550) << QRect(168, 26, 750, 525) << 21;
}

void TestOrganiserPages::pageControls()
{
    QFETCH(int, page);
    QFETCH(QStringList, kinds);
    QFETCH(QRect, listPlace);
    QFETCH(QRect, gridPlace);
    QFETCH(int, rows);
    QWidget host;
    // Owned by `host`, so the page is deleted when the test returns.
    RecordPage *p = page == 0 ? static_cast<RecordPage *>(new CDlgMemo(TestDatabase(), &host))
                    : page == 1
                        ? static_cast<RecordPage *>(new CDlgAddressBook(TestDatabase(), &host))
                        : static_cast<RecordPage *>(new CDlgWebsite(TestDatabase(), &host));
    Settle();
    // Each page is named by its own number: 136 for notes, 137 for contacts, 3145 for sites.
    QCOMPARE(p->objectName(), QString::number(page == 0 ? 136 : page == 1 ? 137 : 3145));
    // The page's own geometry is checked only for notes and contacts.
    if (page < 2)
        QCOMPARE(p->geometry(), QRect(1, 96, 918, 583));
    QCOMPARE(p->palette().color(QPalette::Window), QColor(218, 225, 230));
    QCOMPARE(Find<QWidget>(p, 1091)->geometry(), listPlace);
    QCOMPARE(Find<QWidget>(p, 1234)->geometry(), gridPlace);
    QCOMPARE(Find<QWidget>(p, 1000)->geometry(), QRect(169, 1, 63, 24));
    QCOMPARE(Find<QWidget>(p, 1041)->geometry(), QRect(769, 1, 63, 24));
    QCOMPARE(Find<QWidget>(p, 1042)->geometry(), QRect(837, 1, 63, 24));
    // The kind list ends where the search box starts: 63 wide, wider to the
    // left where a kind's name needs it ("网站名称").
    const QRect kindPlace = Find<QWidget>(p, 1002)->geometry();
    // For notes and contacts the kind list ends at x 419 (357 + 63 − 1). That is one pixel before
    // widget 1003, which sits at x 420.
    if (page < 2)
        QCOMPARE(kindPlace, QRect(357, 2, 63, 24));
    else
        QVERIFY2(kindPlace.width() > 63 && kindPlace.right() == 419 && kindPlace.top() == 2 &&
                     kindPlace.height() == 24,
                 qPrintable(u"%1 %2 %3 %4"_s.arg(kindPlace.x())
                                .arg(kindPlace.y())
                                .arg(kindPlace.width())
                                .arg(kindPlace.height())));
    QCOMPARE(Find<QWidget>(p, 1003)->pos(), QPoint(420, 2));
    if (page == 1)
        QCOMPARE(Find<QWidget>(p, 1097)->geometry(), QRect(701, 1, 63, 24));
    // Only the sites page has widget 1001 and the six widgets checked hidden here.
    if (page == 2) {
        QCOMPARE(Find<QWidget>(p, 1001)->geometry(), QRect(237, 1, 63, 24));
        for (int id : {1037, 1053, 1054, 1055, 1056, 1063})
            QVERIFY(Find<QWidget>(p, id)->isHidden());
    }
    auto *combo = Find<QComboBox>(p, 1002);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    QCOMPARE(items, kinds);
    QCOMPARE(combo->currentIndex(), 0);
    // The row count includes the header row and padding rows, so it is not zero even without
    // records.
    QCOMPARE(p->Grid()->RowCount(), rows);
    QCOMPARE(p->Grid()->CurrentRow(), 1);
    // Column 0 numbers the rows: the last row, 21 on the notes page, shows "21".
    QCOMPARE(p->Grid()->Text(rows - 1, 0), QString::number(rows - 1));
    // A fresh database: "默认" and the add entry.
    QCOMPARE(p->Categories()->GetItemCount(), 2);
    QCOMPARE(p->Categories()->GetItemText(0, 0), u"默认"_s);
    QCOMPARE(p->Categories()->GetItemText(1, 0), u"+"_s);
    // The page keeps its grid in place when resized.
    p->resize(1000, 700);
    QCOMPARE(Find<QWidget>(p, 1234)->geometry(), gridPlace);
}

// Keystrokes faster than the reads: each search supersedes the one before,
// and only the last one's rows are ever shown.
void TestOrganiserPages::fastTypingShowsOnlyTheLastSearch()
{
    // The recursive query makes 30,000 notes titled "apple 1" … "apple 30000" in one statement.
    // The insert below adds a 30,001st note whose title starts with "苹".
    Exec(u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 30000) "
         "insert into Memo(MemoTime, Title, Content, CategoryName) "
         "select '2011-05-03 09:05', 'apple ' || i, 'b', '默认' from n"_s);
    InsertRecord(GridDef(RecordKind::Memo), {u"2011-05-03 09:05"_s, u"苹果🍎"_s, u"b"_s, u"默认"_s},
                 TestDatabase());
    CDlgMemo page(TestDatabase());
    Settle();
    QCOMPARE(page.Grid()->RecordCount(), 30001);
    // Index 1 is the second kind of the list, the title kind. Changing it starts a load of its
    // own, which Settle waits out before the spy is set up.
    page.SearchKind()->setCurrentIndex(1);
    Settle();
    // Set up after the settle, so only loads caused by the typing count. Typing "a", Backspace and
    // "苹" start three searches, but exactly one load may be signalled.
    QSignalSpy loaded(page.Grid(), &RecordGrid::loaded);
    QTest::keyClicks(page.SearchBox(), u"a"_s);
    QTest::keyClick(page.SearchBox(), Qt::Key_Backspace);
    page.SearchBox()->insert(u"苹"_s); // typed through an input method
    Settle();
    QTest::qWait(100); // a stale result would arrive by now
    QCOMPARE(loaded.count(), 1);
    // None of the 30,000 "apple" titles begins with "苹", so only the last note remains.
    QCOMPARE(page.Grid()->CurrentSearch(), (RecordSearch{1, u"苹"_s}));
    QCOMPARE(page.Grid()->RecordCount(), 1);
    // Column 2 holds the title, and column 1 holds the time.
    QCOMPARE(page.Grid()->Text(1, 2), u"苹果🍎"_s);
    QCOMPARE(page.Grid()->CurrentRow(), 1);
}

void TestOrganiserPages::searchAsTyped()
{
    for (const QString &t : {u"apple"_s, u"Banana"_s, u"pineapple"_s, u"avocado"_s})
        InsertRecord(GridDef(RecordKind::Memo), {u"2011-05-03 09:05"_s, t, u"b"_s, u"默认"_s},
                     TestDatabase());
    CDlgMemo page(TestDatabase());
    Settle();
    // The grid lists the newest record first: ids 4, 3, 2, 1 for the four inserts in order.
    QCOMPARE(Ids(page.Grid()), (QStringList{u"4"_s, u"3"_s, u"2"_s, u"1"_s}));
    page.SearchKind()->setCurrentIndex(1);
    Settle();
    QTest::keyClicks(page.SearchBox(), u"a"_s);
    Settle();
    QCOMPARE(page.Grid()->CurrentSearch(), (RecordSearch{1, u"a"_s}));
    // The title kind matches the beginning: "a" gives apple (1) and avocado (4), not Banana or
    // pineapple, whose "a" comes later.
    QCOMPARE(Ids(page.Grid()), (QStringList{u"4"_s, u"1"_s}));
    // Two matches still leave 22 rows; the grid pads the rest.
    QCOMPARE(page.Grid()->RowCount(), 22);
    // Clearing by typing shows all again; so does the clear mark.
    QTest::keyClick(page.SearchBox(), Qt::Key_Backspace);
    Settle();
    // An emptied box does not search kind 1 for an empty text: it returns to kSearchAll with a
    // null string.
    QCOMPARE(page.Grid()->CurrentSearch(), (RecordSearch{kSearchAll, QString()}));
    QCOMPARE(Ids(page.Grid()).size(), 4);
    QTest::keyClicks(page.SearchBox(), u"B"_s);
    Settle();
    QCOMPARE(Ids(page.Grid()), (QStringList{u"2"_s}));
    // Emitted directly, as if the clear mark at the box's right end were clicked.
    Q_EMIT page.SearchBox()->ButtonClicked();
    Settle();
    QVERIFY(page.SearchBox()->text().isEmpty());
    QCOMPARE(page.Grid()->CurrentSearch(), (RecordSearch{kSearchAll, QString()}));
    QCOMPARE(Ids(page.Grid()).size(), 4);
}

void TestOrganiserPages::filterKeptAfterAddAndDelete()
{
    // Record 1 goes into the new category 工作 and record 2 into 默认, so the 默认 filter shows only
    // record 2.
    Exec(u"insert into CategoryMemo(CategoryName) values('工作')"_s);
    InsertRecord(GridDef(RecordKind::Memo), {u"t"_s, u"other"_s, u"b"_s, u"工作"_s},
                 TestDatabase());
    InsertRecord(GridDef(RecordKind::Memo), {u"t"_s, u"mine"_s, u"b"_s, u"默认"_s}, TestDatabase());
    CDlgMemo page(TestDatabase());
    Settle();
    // Kind 3 with a category name is the search a category click sets on the notes page (contacts
    // use kind 4).
    page.Grid()->Search(3, u"默认"_s);
    Settle();
    QCOMPARE(Ids(page.Grid()), QStringList{u"2"_s});

    // Quotes, an apostrophe and a line break check that the text reaches the database and returns
    // unchanged.
    const QString title = u"it's \"quoted\""_s;
    const QString body = u"line1\nline2 'x' \"y\""_s;
    // Armed before OnNew, because OnNew runs the dialog modally and returns only after it closes.
    WhenModal([&](QWidget *w) {
        // The add dialog is numbered 152. Fields 1013, 1014, 1012 and 1098 take the time, title,
        // body and category, and widget 1010 is the save button.
        QCOMPARE(w->objectName(), u"152"_s);
        QCOMPARE(w->windowTitle(), u"新增记事"_s);
        auto *time = Find<QDateTimeEdit>(w, 1013);
        QCOMPARE(time->displayFormat(), u"yyyy-MM-dd HH:mm"_s);
        time->setDateTime(QDateTime(QDate(2011, 5, 3), QTime(9, 5)));
        Find<QLineEdit>(w, 1014)->setText(title);
        Find<QPlainTextEdit>(w, 1012)->setPlainText(body);
        QCOMPARE(Find<QComboBox>(w, 1098)->currentText(), u"默认"_s);
        QTest::mouseClick(Find<QWidget>(w, 1010), Qt::LeftButton);
    });
    // Returns after the dialog has saved and closed.
    page.OnNew();
    Settle();
    // The new note is in 默认, so it shows up without the filter being reset.
    QCOMPARE(page.Grid()->CurrentSearch(), (RecordSearch{3, u"默认"_s}));
    QCOMPARE(Ids(page.Grid()), (QStringList{u"3"_s, u"2"_s}));
    QCOMPARE(page.Grid()->Text(1, 1), u"2011-05-03 09:05"_s);
    QCOMPARE(page.Grid()->Text(1, 2), title);
    QCOMPARE(page.Grid()->Text(1, 3), body);

    // The edit dialog shows the record and saves it back exactly.
    page.Grid()->MakeCurrent(1);
    WhenModal([&](QWidget *w) {
        // The change dialog is numbered 3141 and is opened by button 1041 for the current row.
        QCOMPARE(w->objectName(), u"3141"_s);
        QCOMPARE(Find<QLineEdit>(w, 1014)->text(), title);
        QCOMPARE(Find<QPlainTextEdit>(w, 1012)->toPlainText(), body);
        QCOMPARE(Find<QComboBox>(w, 1098)->currentText(), u"默认"_s);
        Find<QComboBox>(w, 1098)->setCurrentIndex(1); // 工作
        QTest::mouseClick(Find<QWidget>(w, 1010), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QWidget>(&page, 1041), Qt::LeftButton);
    Settle();
    QCOMPARE(Ids(page.Grid()), QStringList{u"2"_s}); // moved out of the filter

    QString asked;
    // Replaces the question the grid would ask, so the text can be checked. Answering true agrees
    // to the delete.
    page.Grid()->confirm = [&](const QString &q) {
        asked = q;
        return true;
    };
    // Button 1042 deletes the current row, which is now record 2, titled "mine".
    QTest::mouseClick(Find<QWidget>(&page, 1042), Qt::LeftButton);
    Settle();
    // The question quotes the record's title.
    QCOMPARE(asked, u"您确定要删除 mine 吗？\n删除后移到回收站，30 天内可以在回收站还原。"_s);
    // The filter stays on 默认 even though it now matches nothing.
    QCOMPARE(Ids(page.Grid()), QStringList{});
    QCOMPARE(page.Grid()->CurrentSearch(), (RecordSearch{3, u"默认"_s}));
}

void TestOrganiserPages::failingDeleteKeepsRecord()
{
    InsertRecord(GridDef(RecordKind::AddressBook), {u"n"_s, u"555"_s, u"a"_s, u"r"_s, u"默认"_s},
                 TestDatabase());
    // Every delete on AddressBook now fails with the message 'kept'. The page has to show that
    // error and keep the row.
    Exec(
        u"create trigger keep before delete on AddressBook begin select raise(abort, 'kept'); end"_s);
    CDlgAddressBook page(TestDatabase());
    Settle();
    page.Grid()->confirm = [](const QString &) { return true; };
    QString shown;
    // A single message box is expected, the error from the trigger. Its text is kept and it is
    // closed with OK.
    WhenModal([&](QWidget *w) {
        shown = static_cast<QMessageBox *>(w)->text();
        static_cast<QMessageBox *>(w)->accept();
    });
    page.Grid()->MakeCurrent(5); // reload must bring row 1 back as current
    // Deletes row 1 directly, whatever row is current.
    page.Grid()->DeleteRow(1);
    Settle();
    QVERIFY(shown.contains(u"kept"_s));
    QCOMPARE(Ids(page.Grid()), QStringList{u"1"_s});
    // After the failed delete the grid reloads and puts the current row back on the record.
    QCOMPARE(page.Grid()->CurrentRow(), 1);
}

void TestOrganiserPages::deleteOnEmptyRow()
{
    InsertRecord(GridDef(RecordKind::Website), {u"n"_s, u"www.a"_s, u"r"_s, u"默认"_s},
                 TestDatabase());
    CDlgWebsite page(TestDatabase());
    Settle();
    QString asked;
    page.Grid()->confirm = [&](const QString &q) {
        asked = q;
        return true;
    };
    // Row 6 is a padding row, since only one site exists.
    page.Grid()->MakeCurrent(6);
    page.Grid()->DeleteCurrentRow();
    Settle();
    // The question still comes, with an empty name between the two spaces. Agreeing removes
    // nothing, as record 1 below shows.
    QCOMPARE(asked, u"您确定要删除  吗？\n删除后移到回收站，30 天内可以在回收站还原。"_s);
    QCOMPARE(Ids(page.Grid()), QStringList{u"1"_s});
    // Cancel ends without a reload: the current row stays.
    page.Grid()->MakeCurrent(1);
    page.Grid()->MakeCurrent(4);
    // Refusing the delete must neither change the current row nor start a load.
    page.Grid()->confirm = [](const QString &) { return false; };
    page.Grid()->DeleteCurrentRow();
    Settle();
    QCOMPARE(page.Grid()->CurrentRow(), 4);
}

// Three pages times three moments make nine rows.
void TestOrganiserPages::editDialogOfMissingRecord_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("when"); // 0 an empty row, 1 deleted since the load, 2 while open
    for (int page : {0, 1, 2}) {
        const char *name = page == 0 ? "notes" : page == 1 ? "contacts" : "sites";
        QTest::addRow("%s, empty row", name) << page << 0;
        QTest::addRow("%s, deleted since the load", name) << page << 1;
        QTest::addRow("%s, deleted while open", name) << page << 2;
    }
}

void TestOrganiserPages::editDialogOfMissingRecord()
{
    QFETCH(int, page);
    QFETCH(int, when);
    const RecordGridDef &def = GridDef(KindOf(page));
    // Every edit field is "v", including the category (the last field), which the final count uses
    // to see whether the record changed.
    InsertRecord(def, QStringList(def.editFields.size(), u"v"_s), TestDatabase());
    QWidget host;
    RecordPage *p = MakePage(page, &host);
    Settle();
    if (when == 1)
        Exec(u"delete from "_s + def.table);
    // With one record, row 3 is a padding row; row 1 holds the record.
    p->Grid()->MakeCurrent(when == 0 ? 3 : 1);
    // A dialog that opens gets a text typed and is saved.
    bool closedAfterSave = false;
    // Only the "deleted while open" case should open a dialog. In the other two cases the answerer
    // meets just the message box.
    ModalAnswerer answer([&](QDialog *w) {
        if (when == 2)
            Exec(u"delete from "_s + def.table);
        for (QLineEdit *line : w->findChildren<QLineEdit *>())
            line->setText(u"x"_s);
        // The save finds the record gone: the notice box comes up inside this click and the
        // answerer closes it.
        QTest::mouseClick(Find<QWidget>(w, 1010), Qt::LeftButton);
        // True only when the dialog hid itself without counting as saved.
        closedAfterSave = !w->isVisible() && !static_cast<RecordDialog *>(w)->Saved();
        // Closes the dialog if it is still open. Rejecting it does not save.
        w->reject();
    });
    QTest::mouseClick(Find<QWidget>(p, 1041), Qt::LeftButton);
    Settle();
    // All three cases end with the same missing-record notice. In case 2 the dialog's number comes
    // first, since it opened before the record vanished.
    QStringList expected{u"提示: 该记录不存在！"_s};
    if (when == 2) {
        expected.prepend(page == 0 ? u"3141"_s : page == 1 ? u"3140"_s : u"3147"_s);
        QVERIFY(closedAfterSave);
    }
    QCOMPARE(answer.seen, expected);
    CppSQLite3DB db;
    db.Open(TestDatabase());
    // With an empty row the record was never touched. Otherwise the table stays empty: the save
    // must not bring the record back.
    QCOMPARE(db.QueryInt(u"select count(*) from "_s + def.table), when == 0 ? 1 : 0);
    QCOMPARE(db.QueryInt(u"select count(*) from "_s + def.table + u" where CategoryName='v'"_s),
             when == 0 ? 1 : 0);
}

void TestOrganiserPages::editAfterFailedReadNeverSaves_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("notes") << 0;
    QTest::newRow("contacts") << 1;
    QTest::newRow("sites") << 2;
}

void TestOrganiserPages::editAfterFailedReadNeverSaves()
{
    QFETCH(int, page);
    const RecordGridDef &def = GridDef(KindOf(page));
    QStringList values;
    // MemoTime needs a valid time. The other fields get "kept <field name>", and the last one, the
    // category, is 默认.
    for (const QString &field : def.editFields)
        values.append(field == u"MemoTime"_s ? u"2011-05-03 09:05"_s : u"kept "_s + field);
    values.last() = u"默认"_s;
    InsertRecord(def, values, TestDatabase());
    QWidget host;
    RecordPage *p = MakePage(page, &host);
    Settle();
    QCOMPARE(Ids(p->Grid()), QStringList{u"1"_s});
    // The record cannot be read while its table is away; should a dialog open
    // anyway, the table is back by the time it is saved.
    Exec(u"alter table "_s + def.table + u" rename to Away"_s);
    // Puts the table back before clicking save, so a save would succeed if the dialog tried one.
    ModalAnswerer answer([&](QDialog *w) {
        Exec(u"alter table Away rename to "_s + def.table);
        QTest::mouseClick(Find<QWidget>(w, 1010), Qt::LeftButton);
        w->reject();
    });
    QTest::mouseClick(Find<QWidget>(p, 1041), Qt::LeftButton);
    Settle();
    // Only the read error is seen. If a change dialog had opened, its number would be listed as
    // well.
    QCOMPARE(answer.seen.size(), 1);
    QVERIFY2(answer.seen.first().contains(u"no such table"_s), qPrintable(answer.seen.first()));
    // The handler did not run, so the table is still renamed and is restored here.
    Exec(u"alter table Away rename to "_s + def.table);
    const auto record = ReadRecord(def, u"1"_s, TestDatabase());
    QVERIFY(record);
    for (int i = 0; i < def.editFields.size(); ++i)
        QCOMPARE(record->value(def.editFields.at(i)), values.at(i));
    // The save button of such a dialog is off, and saving directly does nothing.
    Exec(u"alter table "_s + def.table + u" rename to Away"_s);
    // Built while the table is away, so its read of record 1 fails.
    const std::unique_ptr<RecordDialog> dialog = MakeChangeDialog(page, u"1"_s);
    // The table is back before Save, so only the dialog's own state keeps it from writing.
    Exec(u"alter table Away rename to "_s + def.table);
    QVERIFY(!dialog->CanSave());
    QVERIFY(!Find<QWidget>(dialog.get(), 1010)->isEnabled());
    dialog->Save();
    QVERIFY(!dialog->Saved());
    // The first field still holds the value it was inserted with.
    QCOMPARE(ReadRecord(def, u"1"_s, TestDatabase())->value(def.editFields.at(0)), values.at(0));
}

void TestOrganiserPages::failedSaveKeepsTheDialog_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("edit");
    // Widget number of the line edit that gets "typed".
    QTest::addColumn<int>("field");      // a one-line field of the dialog
    QTest::addColumn<QString>("column"); // where it is stored
    QTest::newRow("new note") << 0 << false << 1014 << u"Title"_s;
    QTest::newRow("change note") << 0 << true << 1014 << u"Title"_s;
    QTest::newRow("new contact") << 1 << false << 1006 << u"Name"_s;
    QTest::newRow("change contact") << 1 << true << 1006 << u"Name"_s;
    QTest::newRow("new site") << 2 << false << 1006 << u"Name"_s;
    QTest::newRow("change site") << 2 << true << 1006 << u"Name"_s;
}

void TestOrganiserPages::failedSaveKeepsTheDialog()
{
    QFETCH(int, page);
    QFETCH(bool, edit);
    QFETCH(int, field);
    QFETCH(QString, column);
    const RecordGridDef &def = GridDef(KindOf(page));
    // One record with every field "old" already exists, for the change rows to edit.
    InsertRecord(def, QStringList(def.editFields.size(), u"old"_s), TestDatabase());
    QWidget host;
    RecordPage *p = MakePage(page, &host);
    Settle();
    // From here on every insert and update on the table fails with the message 'refused'.
    for (const QString &when : {u"insert"_s, u"update"_s})
        Exec(u"create trigger refuse%1 before %1 on %2 begin select raise(abort, 'refused'); end"_s
                 .arg(when, def.table));

    bool openAfterFailure = false;
    QString keptText;
    // The first save fails and its box is answered inside the click. The dialog must stay open
    // with the typed text, and once the triggers are dropped the same dialog saves.
    ModalAnswerer answer([&](QDialog *w) {
        Find<QLineEdit>(w, field)->setText(u"typed"_s);
        QTest::mouseClick(Find<QWidget>(w, 1010), Qt::LeftButton);
        openAfterFailure = w->isVisible() && !static_cast<RecordDialog *>(w)->Saved();
        keptText = Find<QLineEdit>(w, field)->text();
        // The database takes the write now: the same dialog saves it.
        for (const QString &when : {u"insert"_s, u"update"_s})
            Exec(u"drop trigger refuse"_s + when);
        QTest::mouseClick(Find<QWidget>(w, 1010), Qt::LeftButton);
        // The second save closes a dialog that worked; otherwise it is rejected here.
        if (w->isVisible())
            w->reject();
    });
    // Button 1041 opens the change dialog for the current row, and button 1000 opens the add
    // dialog.
    if (edit)
        QTest::mouseClick(Find<QWidget>(p, 1041), Qt::LeftButton);
    else
        QTest::mouseClick(Find<QWidget>(p, 1000), Qt::LeftButton);
    Settle();
    // First the dialog's number, then the box with the trigger's error.
    QCOMPARE(answer.seen.size(), 2);
    QVERIFY2(answer.seen.at(1).contains(u"refused"_s), qPrintable(answer.seen.at(1)));
    QVERIFY(openAfterFailure);
    QCOMPARE(keptText, u"typed"_s);
    CppSQLite3DB db;
    db.Open(TestDatabase());
    // A new record adds a second row, while a change keeps one.
    QCOMPARE(db.QueryInt(u"select count(*) from "_s + def.table), edit ? 1 : 2);
    // Exactly one row holds "typed": the failed attempt left nothing behind, and the retry wrote
    // once.
    QCOMPARE(db.QueryInt(u"select count(*) from "_s + def.table + u" where "_s + column + u"=?"_s,
                         {u"typed"_s}),
             1);
    // The grid was reloaded after the save that worked.
    QCOMPARE(Ids(p->Grid()).size(), edit ? 1 : 2);
}

void TestOrganiserPages::enterDoesNotCloseDialogs()
{
    CDlgMemoAdd dialog(TestDatabase());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *title = Find<QLineEdit>(&dialog, 1014);
    title->setFocus();
    // Neither Return nor keypad Enter in the title field may accept the dialog.
    QTest::keyClick(title, Qt::Key_Return);
    QTest::keyClick(title, Qt::Key_Enter);
    QVERIFY(dialog.isVisible());
    auto *body = Find<QPlainTextEdit>(&dialog, 1012);
    body->setFocus();
    QTest::keyClick(body, Qt::Key_Return);
    QCOMPARE(body->toPlainText(), u"\n"_s); // a line break in the body
    QVERIFY(dialog.isVisible());
    // Escape closes the dialog without saving.
    QTest::keyClick(title, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.Saved());
}

void TestOrganiserPages::linkMarkAndOpening()
{
    // The third address has quotes and an ampersand, to check that it is opened unchanged.
    for (const QString &a : {u"www.one.cn"_s, u"two.cn"_s, u"http://three/?q='a'&b=\"c\""_s})
        InsertRecord(GridDef(RecordKind::Website), {u"n"_s, a, u"r"_s, u"默认"_s}, TestDatabase());
    CDlgWebsite page(TestDatabase());
    Settle();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CUGWebsite *grid = page.WebsiteGrid();
    QStringList opened;
    // Catches the addresses instead of starting a browser.
    grid->openAddress = [&](const QString &a) { opened.append(a); };
    QWidget *vp = grid->viewport();
    // Mouse events go to the viewport, so cell centres are mapped from grid coordinates into
    // viewport coordinates.
    const auto at = [&](int row, int column) {
        return vp->mapFrom(grid, grid->CellRect(row, column).center());
    };
    const QColor blue(0, 0, 255);
    for (int row = 1; row <= 3; ++row) {
        QTest::mouseMove(vp, at(row, 2));
        // The mark follows mouse-move events, so the check polls until it arrives.
        QTRY_COMPARE(grid->MarkedLinkRow(), row);
    }
    QTest::mouseMove(vp, at(6, 2)); // an empty row changes nothing
    QTest::mouseMove(vp, at(2, 1)); // nor does another column
    QTest::qWait(20);
    // The mark stays on the last link hovered, row 3.
    QCOMPARE(grid->MarkedLinkRow(), 3);
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(grid->Model()->Foreground(row, 2) == blue, row == 3);
    // And on screen: blue text only in row 3.
    const QImage image = grid->grab().toImage();
    // The grabbed image is in device pixels, so cell coordinates are scaled by the device pixel
    // ratio. The thresholds accept anti-aliased blue text, not only exact blue.
    const auto hasBlue = [&](int row) {
        const QRect r = grid->CellRect(row, 2);
        for (int x = r.left(); x < r.right(); ++x)
            for (int y = r.top(); y < r.bottom(); ++y) {
                const QColor c = image.pixelColor(QPoint(x, y) * grid->devicePixelRatioF());
                if (c.blue() > 200 && c.red() < 120 && c.green() < 120)
                    return true;
            }
        return false;
    };
    QVERIFY(!hasBlue(1));
    QVERIFY(!hasBlue(2));
    QVERIFY(hasBlue(3));

    QTest::mouseClick(vp, Qt::LeftButton, {}, at(1, 2));
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(3, 2));
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(7, 2)); // empty: nothing
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(2, 1)); // not the link column
    QCOMPARE(opened, (QStringList{u"www.one.cn"_s, u"http://three/?q='a'&b=\"c\""_s}));
    // The click in column 1 of row 2 opens nothing but makes row 2 current.
    QCOMPARE(grid->CurrentRow(), 2);

    // The hidden "打开" cell, once widened, opens with "http://" added.
    opened.clear();
    grid->SetColumnWidth(6, 50);
    grid->SetColumnWidth(3, 40);
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(2, 6));
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(1, 6));
    QCOMPARE(opened, (QStringList{u"http://two.cn"_s, u"www.one.cn"_s}));
    // A reload forgets the mark.
    grid->Reload();
    Settle();
    QCOMPARE(grid->MarkedLinkRow(), -1);
}

void TestOrganiserPages::categoryListEdits()
{
    // A note whose category is "+", the text of the add entry.
    InsertRecord(GridDef(RecordKind::Memo), {u"t"_s, u"orphan"_s, u"b"_s, u"+"_s}, TestDatabase());
    CDlgMemo page(TestDatabase());
    Settle();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CategoryList *list = page.Categories();
    Settle();
    QStringList notices;
    list->notice = [&](const QString &t) { notices.append(t); };
    // Checks that editing starts with the item's text, nothing selected and the cursor at the end.
    // Return then commits, and the editor must go away.
    const auto edit = [&](int row, const QString &text) {
        list->selectRow(row);
        list->BeginEdit();
        QVERIFY(list->Editor());
        QCOMPARE(list->Editor()->text(), list->GetItemText(row, 0));
        QVERIFY(!list->Editor()->hasSelectedText());
        QCOMPARE(list->Editor()->cursorPosition(), list->Editor()->text().size());
        list->Editor()->setText(text);
        QTest::keyClick(list->Editor(), Qt::Key_Return);
        QTRY_VERIFY(!list->Editor());
    };
    const auto names = [&] {
        QStringList n;
        for (int row = 0; row < list->GetItemCount(); ++row)
            n.append(list->GetItemText(row, 0));
        return n;
    };
    // Editing the add entry creates category N and a new add entry at the end. The note under "+"
    // moves into N, as the filter below shows.
    edit(1, u"N"_s);
    QCOMPARE(names(), (QStringList{u"默认"_s, u"N"_s, u"+"_s}));
    page.Grid()->Search(3, u"N"_s);
    Settle();
    QCOMPARE(Ids(page.Grid()), QStringList{u"1"_s});
    // Renaming 默认 to an existing name gives one notice and changes nothing.
    edit(0, u"N"_s);
    QCOMPARE(notices, QStringList{u"类名已存在！"_s});
    QCOMPARE(names(), (QStringList{u"默认"_s, u"N"_s, u"+"_s}));
    // Neither "+" nor a category's own name produces a second notice.
    edit(0, u"+"_s);
    edit(0, u"默认"_s);
    QCOMPARE(notices.size(), 1);
    // Emptying the add entry deletes nothing.
    edit(2, QString());
    QCOMPARE(names(), (QStringList{u"默认"_s, u"N"_s, u"+"_s}));
    // This confirm always answers no, so deleting 默认 is declined.
    list->confirm = [](const QString &q) { return q == u"您确定要删除类别 默认 吗？"_s && false; };
    edit(0, QString());
    QCOMPARE(names(), (QStringList{u"默认"_s, u"N"_s, u"+"_s}));
    QString asked;
    list->confirm = [&](const QString &q) {
        asked = q;
        return true;
    };
    // Emptying N's text asks to delete N. With a yes the entry goes, and its notes move to "+".
    edit(1, QString());
    QCOMPARE(asked, u"您确定要删除类别 N 吗？"_s);
    QCOMPARE(names(), (QStringList{u"默认"_s, u"+"_s}));
    // The grid showed N: it follows N's records to "+", where they went,
    // and the list marks "+".
    Settle();
    QCOMPARE(page.Grid()->CurrentSearch(), (RecordSearch{3, u"+"_s}));
    QCOMPARE(Ids(page.Grid()), QStringList{u"1"_s});
    QVERIFY(list->selectionModel()->isRowSelected(1, QModelIndex()));
    page.Grid()->Reload();
    Settle();
    QCOMPARE(Ids(page.Grid()), QStringList{u"1"_s});
    // The edit survives a new page (a restart).
    CDlgMemo again(TestDatabase());
    // A page built after the edits reads 默认 and the add entry from the database.
    QCOMPARE(again.Categories()->GetItemCount(), 2);
}

void TestOrganiserPages::categoryClickFilters()
{
    Exec(u"insert into CategoryAddressBook(CategoryName) values('A')"_s);
    InsertRecord(GridDef(RecordKind::AddressBook), {u"x"_s, u"1"_s, u""_s, u""_s, u"A"_s},
                 TestDatabase());
    InsertRecord(GridDef(RecordKind::AddressBook), {u"y"_s, u"2"_s, u""_s, u""_s, u"默认"_s},
                 TestDatabase());
    CDlgAddressBook page(TestDatabase());
    Settle();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CategoryList *list = page.Categories();
    Settle();
    QCOMPARE(list->GetItemText(1, 0), u"A"_s); // creation order, then the add entry
    QCOMPARE(list->GetItemText(2, 0), u"+"_s);
    QCOMPARE(list->GetItemCount(), 3);
    // The click lands in the middle of row 1, category A.
    const QRect r = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    Settle();
    // On the contacts page a category click searches with kind 4.
    QCOMPARE(page.Grid()->CurrentSearch(), (RecordSearch{4, u"A"_s}));
    QCOMPARE(Ids(page.Grid()), QStringList{u"1"_s});
    // Several selected: the last one wins.
    list->selectRow(0);
    list->selectionModel()->select(list->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->ClickSelected();
    QCOMPARE(page.Grid()->CurrentSearch(), (RecordSearch{4, u"A"_s}));
}

void TestOrganiserPages::searchEngineSettings()
{
    const QString ini = ConfigIniPath();
    // The settings file must lie beside the executable, so the test never touches a user's own
    // settings.
    QVERIFY2(ini.startsWith(QCoreApplication::applicationDirPath()), qPrintable(ini));
    QFile::remove(ini);
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written with CRLF line ends. "1abc" and "2" read as on, while "abc" and an empty value
        // read as off (checked below).
        f.write("[Search]\r\nGoogle=1abc\r\nBaiDu=abc\r\nSouGou=2\r\nYouDao=\r\n"
                "[SearchEngines]\r\nGoogle=127.0.0.1:1\r\n");
    }
    CDlgWebsite page(TestDatabase());
    Settle();
    QVERIFY(page.EngineBox(SearchEngine::Google)->isChecked());
    QVERIFY(!page.EngineBox(SearchEngine::Baidu)->isChecked());
    QVERIFY(page.EngineBox(SearchEngine::Sogou)->isChecked());
    QVERIFY(!page.EngineBox(SearchEngine::Youdao)->isChecked());
    QCOMPARE(page.EngineBox(SearchEngine::Google)->objectName(), u"1053"_s);
    QCOMPARE(page.EngineBox(SearchEngine::Sogou)->text(), u"搜狗"_s);

    // Each click writes its engine's setting to the file at once: Youdao turns on and Google off.
    page.EngineBox(SearchEngine::Youdao)->click();
    page.EngineBox(SearchEngine::Google)->click();
    QVERIFY(ReadSearchSetting(SearchEngine::Youdao, ini));
    QVERIFY(!ReadSearchSetting(SearchEngine::Google, ini));

    QStringList opened;
    page.openAddress = [&](const QString &a) { opened.append(a); };
    // Widget 1037 holds the search text. Its "&" must reach each engine encoded as %26.
    Find<QLineEdit>(&page, 1037)->setText(u"a&b"_s);
    page.OnSearch();
    // One address per engine switched on: Youdao, then Sogou.
    QCOMPARE(opened, (QStringList{u"http://www.youdao.com/search?q=a%26b"_s,
                                  u"http://www.sogou.com/web?query=a%26b"_s}));
    QFile::remove(ini);
    CDlgWebsite fresh(TestDatabase()); // no file: nothing checked
    for (SearchEngine e : kSearchEngines)
        QVERIFY(!fresh.EngineBox(e)->isChecked());
}

void TestOrganiserPages::importDialog()
{
    // A home of its own, so the browsers of this machine's user stay out.
    QTemporaryDir home;
    // HOME is taken over for this test; the temporary home stays empty of browser profiles.
    const testfiles::ScopedEnvironment env({"HOME"});
    qputenv("HOME", home.path().toLocal8Bit());
    QTemporaryDir fav;
    // Two shortcut files, one in a subfolder with quotes in its name. The listed names come from
    // the file names without ".url".
    QVERIFY(testfiles::WriteFile(fav.filePath(u"a.url"_s), "[InternetShortcut]\nURL=http://a/\n"));
    QVERIFY(testfiles::WriteFile(fav.filePath(u"sub/b's \"b\".url"_s),
                                 "[InternetShortcut]\nURL=http://b/?x='1'\n"));
    CDlgWebsite page(TestDatabase());
    Settle();
    page.show();
    WhenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<CDlgWebsiteImport *>(w);
        QVERIFY(dialog);
        dialog->Scan(fav.path());
        QTableWidget *list = dialog->List();
        QCOMPARE(list->rowCount(), 2);
        // Rows start unticked, and two Inverse calls bring row 1 back to unticked.
        QCOMPARE(list->item(0, 0)->checkState(), Qt::Unchecked);
        dialog->Inverse();
        dialog->Inverse();
        QCOMPARE(list->item(1, 0)->checkState(), Qt::Unchecked);
        dialog->SelectAll();
        dialog->Save();
    });
    // Returns after the dialog has saved and closed.
    page.OnImport();
    Settle();
    QCOMPARE(Ids(page.Grid()).size(), 2);
    QStringList names = {page.Grid()->Text(1, 1), page.Grid()->Text(2, 1)};
    names.sort();
    QCOMPARE(names, (QStringList{u"a"_s, u"b's \"b\""_s}));
    // Nothing ticked: nothing saved, still reported as saved.
    WhenModal([&](QWidget *w) { static_cast<CDlgWebsiteImport *>(w)->Save(); });
    page.OnImport();
    Settle();
    QCOMPARE(Ids(page.Grid()).size(), 2);
}

// The shortcuts of ~/Favorites and a Chromium profile's bookmarks in one
// list, each with its source; ticks and saving as for shortcuts, names and
// addresses saved exactly.
void TestOrganiserPages::importListsBrowserBookmarks()
{
    QTemporaryDir home;
    const testfiles::ScopedEnvironment env({"HOME", "XDG_CONFIG_HOME"});
    qputenv("HOME", home.path().toLocal8Bit());
    // With XDG_CONFIG_HOME unset, profiles are looked for under the temporary home's .config.
    qunsetenv("XDG_CONFIG_HOME");
    QVERIFY(testfiles::WriteFile(home.filePath(u"Favorites/a.url"_s),
                                 "[InternetShortcut]\nURL=http://a/\n"));
    QVERIFY(testfiles::WriteFile(home.filePath(u".config/chromium/Default/Bookmarks"_s),
                                 R"({"roots": {"bookmark_bar": {"type": "folder", "children": [
               {"type": "url", "name": " 书签 'x' ", "url": "http://b/?q=\"1\""},
               {"type": "folder", "children": [{"type": "url", "name": "c", "url": "http://c/"}]}]},
             "other": {"type": "folder", "children": [
               {"type": "url", "name": "a again", "url": "http://a/"}]}}})"));
    // A damaged profile adds nothing and takes nothing away.
    QVERIFY(testfiles::WriteFile(home.filePath(u".config/google-chrome/Default/Bookmarks"_s),
                                 R"({"roots": {"bookmark_bar": )"));

    CDlgWebsiteImport dialog(TestDatabase());
    QTableWidget *list = dialog.List();
    QCOMPARE(list->columnCount(), 4);
    QCOMPARE(list->horizontalHeaderItem(0)->text(), u"网站名称"_s);
    QCOMPARE(list->horizontalHeaderItem(1)->text(), u"网址"_s);
    QCOMPARE(list->horizontalHeaderItem(2)->text(), u"来源"_s);
    QCOMPARE(list->horizontalHeaderItem(3)->text(), u"状态"_s);
    QCOMPARE(list->columnWidth(0), 300);
    QCOMPARE(list->columnWidth(1), 300);
    // Each row is joined as name|address|source|status.
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row)
        rows << list->item(row, 0)->text() + u'|' + list->item(row, 1)->text() + u'|' +
                    list->item(row, 2)->text() + u'|' + list->item(row, 3)->text();
    // The same address a second time is marked as repeated.
    QCOMPARE(rows, (QStringList{u"a|http://a/|收藏夹|"_s,
                                u" 书签 'x' |http://b/?q=\"1\"|Chromium（Default）|"_s,
                                u"c|http://c/|Chromium（Default）|"_s,
                                u"a again|http://a/|Chromium（Default）|重复"_s}));
    // 全选 passes the repeated row by, leaving it unticked.
    dialog.SelectAll();
    QCOMPARE(list->item(3, 0)->checkState(), Qt::Unchecked);
    for (int row = 0; row < list->rowCount(); ++row)
        list->item(row, 0)->setCheckState(Qt::Unchecked);
    for (int row = 0; row < list->rowCount(); ++row)
        QCOMPARE(list->item(row, 0)->checkState(), Qt::Unchecked);
    // Only the bookmark with spaces and quotes is ticked. Two Inverse calls leave it so, and Save
    // writes just that one.
    list->item(1, 0)->setCheckState(Qt::Checked);
    dialog.Inverse();
    dialog.Inverse();
    dialog.Save();
    QVERIFY(dialog.Saved());
    CppSQLite3DB db;
    db.Open(TestDatabase());
    CppSQLite3Query q =
        db.Query(u"select Name, Address from Website where Address=?"_s, {u"http://b/?q=\"1\""_s});
    QVERIFY(!q.AtEnd());
    // The name keeps its leading and trailing spaces and its apostrophes.
    QCOMPARE(q.ColumnText(0), u" 书签 'x' "_s);
}

void TestOrganiserPages::editDialogEdgeCases()
{
    InsertRecord(GridDef(RecordKind::Memo), {u"not a time"_s, u"t"_s, u"b"_s, u"+"_s},
                 TestDatabase());
    // The time shown must fall within a minute either side of the test's clock.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
    {
        // An unreadable time opens at the current time; category "+" (a
        // deleted one) offers the first category, never an empty one.
        CDlgMemoChange dialog(TestDatabase(), u"1"_s);
        const QDateTime shown = Find<QDateTimeEdit>(&dialog, 1013)->dateTime();
        QVERIFY(shown >= before && shown <= QDateTime::currentDateTime().addSecs(60));
        QCOMPARE(Find<QComboBox>(&dialog, 1098)->currentIndex(), 0);
        // 默认 is the only category, so the combo holds one entry.
        QCOMPARE(Find<QComboBox>(&dialog, 1098)->count(), 1);
        dialog.Save();
        QVERIFY(dialog.Saved());
    }
    auto read = ReadRecord(GridDef(RecordKind::Memo), u"1"_s, TestDatabase());
    // Saving without any change writes 默认 and a time in the dialog's format.
    QCOMPARE(read->value(u"CategoryName"_s), u"默认"_s);
    QCOMPARE(QDateTime::fromString(read->value(u"MemoTime"_s), u"yyyy-MM-dd HH:mm"_s).isValid(),
             true);
    // A category matched by its beginning, letter case ignored.
    Exec(u"update CategoryMemo set CategoryName='Work Items' where ID=1"_s);
    Exec(u"update Memo set CategoryName='work'"_s);
    CDlgMemoChange dialog(TestDatabase(), u"1"_s);
    QCOMPARE(Find<QComboBox>(&dialog, 1098)->currentText(), u"Work Items"_s);
}

void TestOrganiserPages::recordOfDeletedCategoryStaysListed_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("otherCategory");
    QTest::newRow("notes, another category left") << 0 << true;
    QTest::newRow("notes, no category left") << 0 << false;
    QTest::newRow("contacts, another category left") << 1 << true;
    QTest::newRow("sites, no category left") << 2 << false;
}

// A category is deleted in the list; one of its records is edited and saved
// through the page's 修改 button. Afterwards some entry of the list still
// shows the record: the category it was saved with, or "+".
void TestOrganiserPages::recordOfDeletedCategoryStaysListed()
{
    QFETCH(int, page);
    QFETCH(bool, otherCategory);
    const RecordGridDef &def = GridDef(KindOf(page));
    if (otherCategory)
        Exec(u"insert into "_s + def.categoryTable + u"(CategoryName) values('其他')"_s);
    QStringList values(def.editFields.size(), u"v"_s);
    values.last() = u"默认"_s;
    InsertRecord(def, values, TestDatabase());
    QWidget host;
    RecordPage *p = MakePage(page, &host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    Settle();
    CategoryList *list = p->Categories();
    // Every delete question is answered yes.
    list->confirm = [](const QString &) { return true; };
    list->selectRow(0);
    list->BeginEdit();
    QVERIFY(list->Editor());
    // An empty name on Return asks to delete the category, here 默认.
    list->Editor()->clear();
    QTest::keyClick(list->Editor(), Qt::Key_Return);
    QTRY_VERIFY(!list->Editor());
    // The first entry becomes 其他 when it exists, otherwise the add entry "+".
    QCOMPARE(list->GetItemText(0, 0), otherCategory ? u"其他"_s : u"+"_s);

    // Shows every record, so the note is on row 1 whatever its category.
    p->Grid()->Search(kSearchAll, QString());
    Settle();
    p->Grid()->MakeCurrent(1);
    QString offered;
    ModalAnswerer answer([&](QDialog *w) {
        offered = Find<QComboBox>(w, 1098)->currentText();
        QTest::mouseClick(Find<QWidget>(w, 1010), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QWidget>(p, 1041), Qt::LeftButton);
    Settle();
    // With no category left the dialog offers an empty category, and the saved note ends up under
    // "+".
    QCOMPARE(offered, otherCategory ? u"其他"_s : QString());
    const auto saved = ReadRecord(def, u"1"_s, TestDatabase());
    QCOMPARE(saved->value(u"CategoryName"_s), otherCategory ? u"其他"_s : u"+"_s);

    // Clicking each entry in turn: the record is under exactly one.
    QStringList under;
    // Each entry, the add entry included, is clicked, and the grid is checked for record 1.
    for (int row = 0; row < list->GetItemCount(); ++row) {
        const QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        Settle();
        if (Ids(p->Grid()).contains(u"1"_s))
            under.append(list->GetItemText(row, 0));
    }
    QCOMPARE(under, QStringList{otherCategory ? u"其他"_s : u"+"_s});
}

// The add entry becomes a new category while the grid shows "+"; a note
// added to the new category is in the grid as soon as the dialog closes.
// A note an earlier version saved without a category is listed under "+".
void TestOrganiserPages::newCategoryShowsItsNewNoteAtOnce()
{
    // A note with an empty category must be listed under "+".
    Exec(u"insert into Memo(MemoTime,Title,Content,CategoryName) "
         u"values('2011-05-03 09:05','old','b','')"_s);
    CDlgMemo page(TestDatabase());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    Settle();
    CategoryList *list = page.Categories();
    // A fresh database lists 默认 and "+", so row 1 is the add entry.
    const QRect plus = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, plus.center());
    Settle();
    QCOMPARE(page.Grid()->CurrentSearch(), (RecordSearch{3, u"+"_s}));
    QCOMPARE(Ids(page.Grid()), QStringList{u"1"_s});
    // The double click starts editing the add entry. Ctrl+A selects its text, so the typed name
    // replaces it.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, plus.center());
    QVERIFY(list->Editor());
    QTest::keyClick(list->Editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(list->Editor(), u"NewCat"_s);
    QTest::keyClick(list->Editor(), Qt::Key_Return);
    QTRY_VERIFY(!list->Editor());
    Settle();
    QCOMPARE(list->GetItemText(1, 0), u"NewCat"_s);
    // The grid follows the entry to its new name (the old note went along).
    QCOMPARE(page.Grid()->CurrentSearch(), (RecordSearch{3, u"NewCat"_s}));
    QCOMPARE(Ids(page.Grid()), QStringList{u"1"_s});

    // The add dialog saves a note in NewCat, the category the grid shows.
    ModalAnswerer answer([&](QDialog *w) {
        Find<QLineEdit>(w, 1014)->setText(u"新的一条"_s);
        auto *category = Find<QComboBox>(w, 1098);
        category->setCurrentIndex(category->findText(u"NewCat"_s));
        QTest::mouseClick(Find<QWidget>(w, 1010), Qt::LeftButton);
    });
    // Button 1000 opens the add dialog.
    QTest::mouseClick(Find<QWidget>(&page, 1000), Qt::LeftButton);
    Settle();
    // The new note, id 2, appears on top without another category click.
    QCOMPARE(Ids(page.Grid()), (QStringList{u"2"_s, u"1"_s}));
    QCOMPARE(page.Grid()->Text(1, 2), u"新的一条"_s);
}

void TestOrganiserPages::categoryEditorIsReadable_data()
{
    QTest::addColumn<bool>("inTabs");
    QTest::newRow("page in the window (notes, contacts)") << false;
    QTest::newRow("page in a tab container (web sites)") << true;
}

// The in-place editor of a category: light field, dark text, where the
// program shows the pages: straight in the main window, or in a tab
// container with its style sheet.
void TestOrganiserPages::categoryEditorIsReadable()
{
    QFETCH(bool, inTabs);
    CSkinTabWidget tabs;
    QWidget window;
    RecordPage *page = nullptr;
    QWidget *shown = nullptr;
    // The sites page goes into a skinned tab widget and the notes page straight into a plain
    // window.
    if (inTabs) {
        page = new CDlgWebsite(TestDatabase());
        tabs.addTab(page, u"自定义网址"_s);
        shown = &tabs;
    } else {
        page = new CDlgMemo(TestDatabase(), &window);
        shown = &window;
    }
    shown->resize(920, 640);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    Settle();
    CategoryList *list = page->Categories();
    list->selectRow(0);
    list->BeginEdit();
    QLineEdit *editor = list->Editor();
    QVERIFY(editor);
    editor->setText(u"默认默认默认"_s);
    const QImage image = editor->grab().toImage();
    // Grey level above 230 counts as light and below 60 as dark. For a 100×20 editor, more than
    // 1,000 of the 2,000 pixels must be light and more than 20 dark.
    int light = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int v = qGray(image.pixel(x, y));
            light += v > 230;
            dark += v < 60;
        }
    const int all = image.width() * image.height();
    QVERIFY2(light > all / 2, qPrintable(u"%1 light of %2"_s.arg(light).arg(all)));
    QVERIFY2(dark > 20, qPrintable(u"%1 dark"_s.arg(dark)));
    // If KESTROVA_SHOTS is set, a picture of the whole window is saved into that folder.
    if (const QByteArray shot = qgetenv("KESTROVA_SHOTS"); !shot.isEmpty())
        shown->grab().save(QString::fromUtf8(shot) + u"/category-editor%1.png"_s.arg(inTabs));
    // Ends the edit without committing the text.
    list->CancelEdit();
}

// An address the browser would take as an option is not opened; a notice
// says why. Other addresses still open.
void TestOrganiserPages::addressWithLeadingDashSaysWhy()
{
    for (const QString &a : {u"--incognito"_s, u"http://ok/"_s})
        InsertRecord(GridDef(RecordKind::Website), {u"n"_s, a, u"r"_s, u"默认"_s}, TestDatabase());
    CDlgWebsite page(TestDatabase());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    Settle();
    CUGWebsite *grid = page.WebsiteGrid();
    QStringList opened;
    grid->openAddress = [&](const QString &a) { opened.append(a); };
    QWidget *vp = grid->viewport();
    const auto at = [&](int row) { return vp->mapFrom(grid, grid->CellRect(row, 2).center()); };
    // Without a callback: message boxes are noted and closed, and other dialogs are rejected.
    ModalAnswerer answer;
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(1));
    // Polls until the notice box has come up and been closed.
    QTRY_COMPARE(answer.seen.size(), 1);
    QCOMPARE(answer.seen.first(), u"提示: 网址“--incognito”以“-”开头，浏览器会把它当作选项，"
                                  u"因此没有打开！请先修改这个网址。"_s);
    QCOMPARE(opened, QStringList{});
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(2));
    // The next address opens with no further notice.
    QCOMPARE(opened, QStringList{u"http://ok/"_s});
    QCOMPARE(answer.seen.size(), 1);
}

// 20,000 bookmarks saved while another program holds the database for a
// moment: the write waits on its own thread, the window's timers go on
// firing (ticks counted against those its interval allows in the time the
// save took), progress is shown, and every site is saved once. Opened
// again, the dialog marks every row as saved and leaves it unticked, and
// 全选 passes them by: nothing is saved twice.
void TestOrganiserPages::importSavesOffTheWindowThread()
{
    QTemporaryDir home;
    const testfiles::ScopedEnvironment env({"HOME", "XDG_CONFIG_HOME"});
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    constexpr int kSites = 20000;
    QByteArray children;
    for (int i = 0; i < kSites; ++i)
        children += (i ? "," : "") + "{\"type\": \"url\", \"name\": \"站点"_ba +
                    QByteArray::number(i) + "\", \"url\": \"http://s"_ba + QByteArray::number(i) +
                    ".example/\"}"_ba;
    QVERIFY(testfiles::WriteFile(home.filePath(u".config/chromium/Default/Bookmarks"_s),
                                 "{\"roots\": {\"bookmark_bar\": {\"type\": \"folder\", "
                                 "\"children\": ["_ba +
                                     children + "]}}}"_ba));
    {
        CDlgWebsiteImport dialog(TestDatabase());
        QTableWidget *list = dialog.List();
        QCOMPARE(list->rowCount(), kSites);
        dialog.SelectAll();
        QCOMPARE(list->item(kSites - 1, 0)->checkState(), Qt::Checked);

        // Another connection holds the database file. The release is a timer of the window's
        // thread, so it only fires if that thread keeps handling events during Save.
        LockHolder holder;
        QVERIFY(holder.Hold(TestDatabase().Path()));
        QTimer::singleShot(1500, [&] { holder.Release(); });
        constexpr int kTickMs = 10;
        int ticks = 0;
        bool progressShown = false;
        QTimer probe;
        // Counts ticks of the window's thread during the save and notes whether the progress
        // dialog named WriteProgress was ever visible.
        connect(&probe, &QTimer::timeout, [&] {
            ++ticks;
            if (auto *p = dialog.findChild<QProgressDialog *>(u"WriteProgress"_s))
                progressShown = progressShown || p->isVisible();
        });
        probe.start(kTickMs);
        QElapsedTimer clock;
        clock.start();
        dialog.Save();
        const qint64 took = clock.elapsed();
        probe.stop();
        QVERIFY(dialog.Saved());
        // The window's thread ran its timers through the save: at least a
        // quarter of the ticks the interval allows (a blocked thread gets
        // none, however long the save).
        const qint64 allowed = took / kTickMs;
        // At least 100 allowed ticks means the save took at least a second, so it really waited on
        // the lock. For example, 1,600 ms allows 160 ticks and needs 40.
        QVERIFY2(allowed >= 100, qPrintable(u"the save took %1 ms"_s.arg(took)));
        QVERIFY2(
            ticks >= allowed / 4,
            qPrintable(u"%1 ticks of %2 allowed in %3 ms"_s.arg(ticks).arg(allowed).arg(took)));
        QVERIFY(progressShown);
    }
    CppSQLite3DB db;
    db.Open(TestDatabase());
    // Every bookmark was saved exactly once, with distinct addresses, in 默认.
    QCOMPARE(db.QueryInt(u"select count(*) from Website"_s), kSites);
    QCOMPARE(
        db.QueryInt(u"select count(distinct Address) from Website where CategoryName='默认'"_s),
        kSites);
    db.Close();

    CDlgWebsiteImport again(TestDatabase());
    QTableWidget *list = again.List();
    QCOMPARE(list->rowCount(), kSites);
    // The first, middle and last rows are checked as samples of the saved marking.
    for (int row : {0, kSites / 2, kSites - 1}) {
        QVERIFY(again.IsMarked(row));
        QCOMPARE(list->item(row, 3)->text(), u"已保存"_s);
        QCOMPARE(list->item(row, 0)->checkState(), Qt::Unchecked);
    }
    again.SelectAll();
    again.Inverse();
    again.Inverse();
    for (int row = 0; row < kSites; ++row)
        QCOMPARE(list->item(row, 0)->checkState(), Qt::Unchecked);
    // Nothing is ticked, so the row count stays at kSites.
    again.Save();
    db.Open(TestDatabase());
    QCOMPARE(db.QueryInt(u"select count(*) from Website"_s), kSites);
}

void TestOrganiserPages::contactsExportSource()
{
    InsertRecord(GridDef(RecordKind::AddressBook),
                 {u"张三"_s, u"138"_s, u"北京"_s, u"r"_s, u"默认"_s}, TestDatabase());
    CDlgAddressBook page(TestDatabase());
    Settle();
    // The grid's text includes header row 0, and with padding rows it has 22 rows.
    const GridTextSource source = page.Grid()->TextSource();
    QCOMPARE(source.rows, 22);
    const auto columns = ContactsExportColumns(page.Grid()->ColumnCount());
    QStringList header, first;
    for (const auto &[gridColumn, sheetColumn] : columns) {
        header.append(source.text(0, gridColumn));
        first.append(source.text(1, gridColumn));
        // Each exported sheet column sits one to the left of its grid column, because grid column
        // 0 holds the row numbers.
        QCOMPARE(sheetColumn, gridColumn - 1);
    }
    QCOMPARE(header, (QStringList{u"姓名"_s, u"电话"_s, u"地址"_s, u"备注"_s}));
    QCOMPARE(first, (QStringList{u"张三"_s, u"138"_s, u"北京"_s, u"r"_s}));
}

void TestOrganiserPages::searchBarDrawnInFull_data()
{
    QTest::addColumn<int>("page");
    // The main window shows the sites page as a tab of a skinned tab widget.
    QTest::addColumn<bool>("inTab");
    QTest::newRow("notes") << 0 << false;
    QTest::newRow("contacts") << 1 << false;
    QTest::newRow("sites") << 2 << true;
}

void TestOrganiserPages::searchBarDrawnInFull()
{
    QFETCH(int, page);
    QFETCH(bool, inTab);
    QWidget window;
    window.resize(920, 680);
    RecordPage *p = nullptr;
    if (inTab) {
        // Placed where the notes and contacts pages sit in the window, with a first tab in front
        // of the sites page.
        auto *tabs = new CSkinTabWidget(&window);
        tabs->setGeometry(1, 96, 918, 583);
        tabs->addTab(new QWidget, u"网址导航"_s);
        // No parent here: addTab gives the page its parent.
        p = MakePage(page, nullptr);
        tabs->addTab(p, u"自定义网址"_s);
        tabs->setCurrentWidget(p);
    } else {
        p = MakePage(page, &window);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The magnifier of the empty box, then the clear mark, exactly as drawn
    // in their pictures (the right end of the box, where the text never goes).
    CEditWithButton *box = p->SearchBox();
    for (const QString &text : {QString(), u"a"_s}) {
        box->setText(text);
        // The empty box is drawn with picture 137, and the box with text with picture 138.
        const QImage picture = QImage(text.isEmpty() ? u":/bmp/137.png"_s : u":/bmp/138.png"_s)
                                   .convertToFormat(QImage::Format_RGB32);
        QVERIFY(!picture.isNull());
        QCOMPARE(box->size(), picture.size());
        const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // A 13×15 area ending two pixels before the right edge, three pixels from the top. Every
        // pixel there must match the picture exactly.
        const QRect mark(picture.width() - 15, 3, 13, 15);
        int differing = 0;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x)
                differing += shown.pixel(x, y) != picture.pixel(x, y);
        QVERIFY2(differing == 0, qPrintable(u"%1 pixels differ"_s.arg(differing)));
    }

    // Every search kind is shown whole; the list ends where the box starts
    // and stays clear of the buttons on its left.
    QComboBox *kinds = p->SearchKind();
    // The kind list's last pixel is the one just before the box.
    QCOMPARE(kinds->geometry().right() + 1, box->x());
    QVERIFY(kinds->x() >= 300);
    for (int i = 0; i < kinds->count(); ++i) {
        kinds->setCurrentIndex(i);
        QStyleOptionComboBox option;
        option.initFrom(kinds);
        option.currentText = kinds->currentText();
        // The width the style gives the list's text field for the current kind.
        const QRect field = kinds->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, kinds);
        const int needed = kinds->fontMetrics().horizontalAdvance(kinds->currentText());
        QVERIFY2(
            needed <= field.width(),
            qPrintable(u"%1: %2 > %3"_s.arg(kinds->currentText()).arg(needed).arg(field.width())));
    }
    // Going back to the first kind starts a new search, which Settle waits out before the page is
    // destroyed.
    kinds->setCurrentIndex(0);
    Settle();
}

KESTROVA_TEST_MAIN_FROM_COPY(TestOrganiserPages)
#include "tst_organiser_pages.moc"
