// The bin page with the notes page beside it, under the offscreen platform:
// a note deleted on its page is listed in the bin and 还原 puts it back as it
// was; Ctrl+Z on the notes page does the same; emptying asks; entries older
// than thirty days are gone.
#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/logic/RecycleBin.h"
#include "data/logic/SchemaUpgrade.h"
#include "organiser/ui/CategoryList.h"
#include "organiser/ui/DlgMemo.h"
#include "organiser/ui/RecordGrid.h"
#include "resources/KestrovaIds.h"
#include "settings/ui/DlgRecycleBin.h"
#include "skin/ui/ListCtrlCl.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The database of the case running; init() makes a new one per case.
std::unique_ptr<Database> g_database;

Database &Db()
{
    return *g_database;
}

// Opens a new connection for every call, so each statement stands on its own and sees whatever the
// pages have already written; values are bound to the statement's placeholders.
void Exec(const QString &sql, const QStringList &values = {})
{
    CppSQLite3DB db;
    db.Open(Db());
    db.ExecuteChecked(sql, values);
}

// Uses the same per-call connection as Exec and returns the single integer the query yields, as
// the count(*) checks need.
int Count(const QString &sql, const QStringList &values = {})
{
    CppSQLite3DB db;
    db.Open(Db());
    return db.QueryInt(sql, values);
}

// The notes as SQLite holds them, every value with its type.
QStringList Notes()
{
    CppSQLite3DB db;
    db.Open(Db());
    QStringList rows;
    // quote() keeps each value's SQLite type visible, so a restored note whose ID came back as
    // text, or with NULL where text was, would not match the rows read before the delete.
    CppSQLite3Query q = db.Query(
        u"select quote(ID)||quote(MemoTime)||quote(Title)||quote(Content)||quote(CategoryName) "
        u"from Memo order by ID;"_s);
    for (; !q.AtEnd(); q.Next())
        rows << q.ColumnText(0);
    return rows;
}

QStringList Ids(const RecordGrid *grid)
{
    QStringList ids;
    // Starts at row 1, so row 0 is never read, and stops at the first row with an empty id, so
    // blank rows after the data are not counted; with notes 2 and 1 shown this gives {"2","1"}.
    for (int row = 1; row < grid->RowCount() && !grid->RowId(row).isEmpty(); ++row)
        ids.append(grid->RowId(row));
    return ids;
}

void Settle(const RecordGrid *grid)
{
    // Polls the event loop for up to 20 s until the grid reports it is no longer loading, so the
    // checks that follow read the grid only after its last change has settled.
    QTRY_VERIFY_WITH_TIMEOUT(!grid->Loading(), 20000);
}

void ReadBinPage(CDlgRecycleBin &bin)
{
    // The spy is attached before Reload so that this reload's loaded signal is counted; wait then
    // blocks for up to 20 s until it arrives.
    QSignalSpy loaded(&bin, &CDlgRecycleBin::loaded);
    bin.Reload();
    QVERIFY(loaded.wait(20000));
}

void Activate(QWidget *window)
{
    window->show();
    // Ctrl+Z and Ctrl+Y act as shortcuts, which Qt delivers only within the active window, so the
    // window is shown and made active, and the test waits for that before sending any key.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace

class TestRecycleBinPage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the database files, so each case gets its own Kestrova<n>.db3 in the one temporary
    // folder and never sees another case's notes.
    int m_n = 0;

private Q_SLOTS:
    void init()
    {
        const QString path = m_dir.filePath(u"Kestrova%1.db3"_s.arg(++m_n));
        // The schema is brought to the current version before the Database is made on that path,
        // so the tables the inserts below use exist.
        QVERIFY(UpgradeSchema(path).state == SchemaState::Current);
        g_database = std::make_unique<Database>(path);
        // Only 工作 is added to CategoryMemo here, so the first case can delete that category and
        // see note 2 fall back to 默认.
        Exec(u"insert into CategoryMemo(CategoryName) values('工作');"_s);
        // Note 1 (买牛奶, 2026-01-02) and note 2 (开会, 2026-01-03, in 工作) are the two rows that every
        // case starts from.
        Exec(u"insert into Memo(MemoTime,Title,Content,CategoryName) values"
             u"('2026-01-02 08:00:00','买牛奶','牛奶 面包 apples','默认'),"
             u"('2026-01-03 09:00:00','开会','周一 10 点','工作');"_s);
    }

    void deleteThenRestoreFromBinPage()
    {
        // Taken before anything is deleted, so the restore can be compared with the original rows
        // value by value.
        const QStringList before = Notes();
        QWidget host;
        auto *page = new CDlgMemo(Db(), &host);
        Settle(page->Grid());
        // The later note, 2, is listed above note 1.
        QCOMPARE(Ids(page->Grid()), (QStringList{u"2"_s, u"1"_s}));

        // The grid asks through confirm before it deletes; answering true lets DeleteRow go ahead
        // without a dialog.
        page->Grid()->confirm = [](const QString &) { return true; };
        // Row 1 is the first note row, note 2, so note 1 is the one that stays.
        page->Grid()->DeleteRow(1);
        Settle(page->Grid());
        QCOMPARE(Ids(page->Grid()), QStringList{u"1"_s});
        // The category the note was in goes meanwhile: it comes back to 默认.
        Exec(u"delete from CategoryMemo where CategoryName='工作';"_s);

        CDlgRecycleBin bin(Db());
        // The page's object name is its resource id written as a decimal string.
        QCOMPARE(bin.objectName(), QString::number(kid::IDD_DLG_RECYCLE_BIN));
        ReadBinPage(bin);
        CListCtrlCl *list = bin.List();
        QCOMPARE(list->GetItemCount(), 1);
        QCOMPARE(list->GetItemText(0, 0), u"记事"_s);
        QCOMPARE(list->GetItemText(0, 1), u"开会"_s);
        // The third column holds the deletion time, which must parse in this format.
        QVERIFY(QDateTime::fromString(list->GetItemText(0, 2), u"yyyy-MM-dd HH:mm:ss"_s).isValid());
        // Listed by kind: the journal's list is empty.
        bin.KindBox()->setCurrentText(u"资金流水"_s);
        // Changing the kind reloads the list, so the count is polled until it reaches the expected
        // value.
        QTRY_COMPARE(list->GetItemCount(), 0);
        bin.KindBox()->setCurrentText(u"记事"_s);
        QTRY_COMPARE(list->GetItemCount(), 1);

        QSignalSpy restored(&bin, &CDlgRecycleBin::restored);
        QSignalSpy loaded(&bin, &CDlgRecycleBin::loaded);
        list->selectRow(0);
        // With row 0 selected, OnRestore puts note 2 back and reloads the bin; restored fires once
        // and the list ends up empty.
        bin.OnRestore();
        QVERIFY(loaded.wait(20000));
        QCOMPARE(restored.size(), 1);
        QCOMPARE(list->GetItemCount(), 0);
        QStringList expected = before;
        // Row 1 of the dump, ordered by ID, is note 2; its category was deleted meanwhile, so the
        // only expected difference is 默认 in place of 工作, with ID, time, title and content
        // unchanged.
        expected[1].replace(u"'工作'"_s, u"'默认'"_s);
        QCOMPARE(Notes(), expected);
        // The page is told to reload before its rows are compared with those from the start.
        page->ReloadAll();
        Settle(page->Grid());
        QCOMPARE(Ids(page->Grid()), (QStringList{u"2"_s, u"1"_s}));
    }

    void ctrlZAfterDeleteBringsRowBack()
    {
        const QStringList before = Notes();
        QWidget host;
        host.resize(920, 680);
        auto *page = new CDlgMemo(Db(), &host);
        Settle(page->Grid());
        page->Grid()->confirm = [](const QString &) { return true; };
        // Two deletes of row 1, first note 2 and then note 1, leave two separate steps to take
        // back.
        page->Grid()->DeleteRow(1);
        Settle(page->Grid());
        page->Grid()->DeleteRow(1);
        Settle(page->Grid());
        QCOMPARE(Ids(page->Grid()), QStringList());

        Activate(&host);
        page->Grid()->setFocus();
        // The first Ctrl+Z takes back the later delete, so note 1 returns on its own and the undo
        // note counts one note.
        QTest::keyClick(page->Grid(), Qt::Key_Z, Qt::ControlModifier);
        Settle(page->Grid());
        QCOMPARE(Ids(page->Grid()), QStringList{u"1"_s});
        auto *note = page->findChild<QLabel *>(QString::number(kid::IDC_UNDO_NOTE));
        QVERIFY(note);
        QCOMPARE(note->text(), u"已撤销：删除 1 条记事"_s);
        // The second Ctrl+Z takes back the first delete; the original rows together with an empty
        // RecycleBin table show that undo clears the bin entries as well as restoring the notes.
        QTest::keyClick(page->Grid(), Qt::Key_Z, Qt::ControlModifier);
        Settle(page->Grid());
        QCOMPARE(Ids(page->Grid()), (QStringList{u"2"_s, u"1"_s}));
        QCOMPARE(Notes(), before);
        QCOMPARE(Count(u"select count(*) from RecycleBin"_s), 0);

        // Nothing more to take back: the keys do nothing.
        QTest::keyClick(page->Grid(), Qt::Key_Z, Qt::ControlModifier);
        // With both deletes taken back, a further Ctrl+Z leaves the undo note as it was.
        QCOMPARE(note->text(), u"已撤销：删除 1 条记事"_s);
        // Ctrl+Y redoes the step taken back last, which is the delete of note 2, leaving note 1.
        QTest::keyClick(page->Grid(), Qt::Key_Y, Qt::ControlModifier);
        Settle(page->Grid());
        QCOMPARE(Ids(page->Grid()), QStringList{u"1"_s});
        QCOMPARE(note->text(), u"已重做：删除 1 条记事"_s);

        // A new change ends what could be redone.
        page->Grid()->DeleteRow(1);
        Settle(page->Grid());
        // The grid stays empty under Ctrl+Shift+Z because the fresh delete of note 1 left nothing
        // to redo; the Ctrl+Z after it brings note 1 back.
        QTest::keyClick(page->Grid(), Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
        Settle(page->Grid());
        QCOMPARE(Ids(page->Grid()), QStringList());
        QTest::keyClick(page->Grid(), Qt::Key_Z, Qt::ControlModifier);
        Settle(page->Grid());
        QCOMPARE(Ids(page->Grid()), QStringList{u"1"_s});
    }

    void categoryRenameIsTakenBack()
    {
        QWidget host;
        host.resize(920, 680);
        auto *page = new CDlgMemo(Db(), &host);
        Settle(page->Grid());
        Activate(&host);
        CategoryList *list = page->Categories();
        // Entries: 默认, 工作, +.
        list->selectRow(1);
        // BeginEdit opens an inline editor on the selected row; Return commits the new name, and
        // the test polls until the editor has gone.
        list->BeginEdit();
        QVERIFY(list->Editor());
        list->Editor()->setText(u"项目"_s);
        QTest::keyClick(list->Editor(), Qt::Key_Return);
        QTRY_VERIFY(!list->Editor());
        // The rename carries the note that was in 工作 along to 项目.
        QCOMPARE(Count(u"select count(*) from Memo where CategoryName='项目'"_s), 1);

        // After the edit, the window is made active again and focus goes to the grid, so the
        // shortcut is sent to the grid.
        Activate(&host);
        page->Grid()->setFocus();
        QTest::keyClick(page->Grid(), Qt::Key_Z, Qt::ControlModifier);
        Settle(page->Grid());
        // Undo puts the old name back in CategoryMemo, in Memo and in the list's row 1; Ctrl+Y
        // then applies the rename again.
        QCOMPARE(page->UndoNote()->text(), u"已撤销：类别 工作 改名为 项目"_s);
        QCOMPARE(Count(u"select count(*) from Memo where CategoryName='工作'"_s), 1);
        QCOMPARE(Count(u"select count(*) from CategoryMemo where CategoryName='工作'"_s), 1);
        QCOMPARE(Count(u"select count(*) from CategoryMemo where CategoryName='项目'"_s), 0);
        QCOMPARE(list->GetItemText(1, 0), u"工作"_s);
        QTest::keyClick(page->Grid(), Qt::Key_Y, Qt::ControlModifier);
        Settle(page->Grid());
        QCOMPARE(list->GetItemText(1, 0), u"项目"_s);
        QCOMPARE(Count(u"select count(*) from Memo where CategoryName='项目'"_s), 1);
    }

    void emptyingAsksAndOldEntriesGo()
    {
        const QDateTime now = QDateTime::currentDateTime();
        // Note 1 is binned 31 days back, past the thirty-day limit, and note 2 is binned 29 days
        // back, inside it, so reading the page drops note 1 and lists only 开会.
        static_cast<void>(MoveToBin(Db(), BinKind::Memo, {u"1"_s}, now.addDays(-31)));
        static_cast<void>(MoveToBin(Db(), BinKind::Memo, {u"2"_s}, now.addDays(-29)));
        CDlgRecycleBin bin(Db());
        ReadBinPage(bin);
        QCOMPARE(bin.List()->GetItemCount(), 1);
        QCOMPARE(bin.List()->GetItemText(0, 1), u"开会"_s);
        // A day on, the other one is gone too.
        bin.clock = [now] { return now.addDays(2); };
        // With the clock two days ahead, note 2's entry is 31 days old and goes too; the count on
        // the table shows that expired entries are deleted, not just hidden.
        ReadBinPage(bin);
        QCOMPARE(bin.List()->GetItemCount(), 0);
        QCOMPARE(Count(u"select count(*) from RecycleBin"_s), 0);

        // The clock is set back to the real time, so an entry binned now is well inside the limit.
        bin.clock = [] { return QDateTime::currentDateTime(); };
        static_cast<void>(MoveToBin(Db(), BinKind::Memo, {u"3"_s}, now)); // none: passed over
        Exec(u"insert into Memo(MemoTime,Title) values('2026-02-01','x');"_s);
        // Now that Memo holds a note 3, binning id 3 gives the single entry that the emptying
        // works on.
        static_cast<void>(MoveToBin(Db(), BinKind::Memo, {u"3"_s}, now));
        ReadBinPage(bin);
        QCOMPARE(bin.List()->GetItemCount(), 1);
        QString asked;
        // The question is recorded and declined: nothing may be removed, and its text must mention
        // 清空.
        bin.confirm = [&](const QString &q) {
            asked = q;
            return false;
        };
        bin.OnEmpty();
        QVERIFY(asked.contains(u"清空"_s));
        QCOMPARE(Count(u"select count(*) from RecycleBin"_s), 1);
        bin.confirm = [](const QString &) { return true; };
        // The spy is attached before OnEmpty so that the reload following the emptying is caught.
        QSignalSpy loaded(&bin, &CDlgRecycleBin::loaded);
        bin.OnEmpty();
        QVERIFY(loaded.wait(20000));
        QCOMPARE(Count(u"select count(*) from RecycleBin"_s), 0);
        QCOMPARE(bin.List()->GetItemCount(), 0);
    }
    // After a restore (or records put back from the bin), the main window
    // asks the shown bin page to read its entries again.
    void shownPageReadsAgainAfterRestore()
    {
        QWidget host;
        // The page lives in host; showing host triggers its first read, which counts as the first
        // loaded.
        auto *bin = new CDlgRecycleBin(Db(), &host);
        QSignalSpy loaded(bin, &CDlgRecycleBin::loaded);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 20000);
        QCOMPARE(bin->List()->GetItemCount(), 0);

        static_cast<void>(MoveToBin(Db(), BinKind::Memo, {u"2"_s}, QDateTime::currentDateTime()));
        // Called through the ReloadAfterRestore base, as a caller holding only that interface
        // would call it; a second loaded follows, and the newly binned note 2 is listed.
        ReloadAfterRestore *page = bin;
        page->OnDatabaseRestored();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, 20000);
        QCOMPARE(bin->List()->GetItemCount(), 1);
        QCOMPARE(bin->List()->GetItemText(0, 1), u"开会"_s);
    }
};

QTEST_MAIN(TestRecycleBinPage)
#include "tst_recycle_bin_page.moc"
