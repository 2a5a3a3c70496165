// Kestrova's main window as the program builds it, with its pages' loading
// deferred: the window is built without reading a row, the page shown first
// reads its rows once the window has painted, every other page (and the
// navigation page's browser) only when the user first shows it, then with
// what the database holds at that moment.
#include "DataFolderFixture.h"
#include "app/DlgJiZhang.h"
#include "app/DlgWeb.h"
#include "app/KestrovaDlg.h"
#include "app/StartupWindow.h"
#include "bookkeeping/ui/DlgProject.h"
#include "bookkeeping/ui/DlgZiJinLiuShui.h"
#include "bookkeeping/ui/UGProjectEdit.h"
#include "bookkeeping/ui/UGZiJinLiuShui.h"
#include "common/GridTexts.h"
#include "common/LockHolder.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"
#include "data/ui/DbErrorBox.h"
#include "data/ui/ReloadAfterRestore.h"
#include "organiser/ui/CategoryList.h"
#include "organiser/ui/DlgAddressBook.h"
#include "organiser/ui/DlgMemo.h"
#include "organiser/ui/DlgNavigation.h"
#include "organiser/ui/DlgWebsite.h"
#include "organiser/ui/RecordGrid.h"
#include "settings/ui/DlgSet.h"
#include "skin/ui/FirstShowLoad.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Where the helpers below write: the database of the context the test
// function's window is made with.
const Database *t_target = nullptr;

void Execute(const QString &sql, const QStringList &values)
{
    CppSQLite3DB db;
    db.Open(*t_target);
    db.Execute(sql, values);
}

void AddNote(const QString &title)
{
    Execute(u"INSERT INTO Memo(MemoTime, Title, Content, CategoryName) VALUES(?, ?, '', '默认')"_s,
            {u"2011-05-03 09:05"_s, title});
}

void AddContact(const QString &name)
{
    Execute(u"INSERT INTO AddressBook(Name, Tel, CategoryName) VALUES(?, '1', '默认')"_s, {name});
}

void AddSite(const QString &name)
{
    Execute(u"INSERT INTO Website(Name, Address, CategoryName) VALUES(?, 'http://a.example/', "
            u"'默认')"_s,
            {name});
}

void AddItem(const QString &name)
{
    Execute(u"INSERT INTO Project(ProjectName, AccountType, ShuoMing) VALUES(?, '收入', '')"_s,
            {name});
}

void AddAccount(const QString &code)
{
    Execute(u"INSERT INTO Account(AccountDate, AccountCode, ProjectName, AccountType, InAmount, "
            u"OutAmount, Remark, CreateDate, CompanyName) "
            u"VALUES(?, ?, '工资', '收入', '5', '0', '', ?, '')"_s,
            {QDate::currentDate().toString(u"yyyy-MM-dd"_s), code,
             QDate::currentDate().toString(u"yyyy-MM-dd"_s)});
}

// A context of its own on `path` while this lives: the helpers write there,
// then where they wrote before.
struct OwnContext
{
    explicit OwnContext(const QString &path) : context(path), before(t_target)
    {
        t_target = &context.database;
    }
    ~OwnContext() { t_target = before; }
    OwnContext(const OwnContext &) = delete;
    OwnContext &operator=(const OwnContext &) = delete;

    AppContext context;
    const Database *const before;
};

// The smallest page a new feature could add: made with the context's
// database, it reads its one figure again after a restore.
class DummyReloadingPage : public QWidget, public ReloadAfterRestore
{
public:
    DummyReloadingPage(Database &database, QWidget *parent) : QWidget(parent), m_database(database)
    {
    }
    void OnDatabaseRestored() override
    {
        ++reloads;
        CppSQLite3DB db;
        db.Open(m_database);
        notes = db.QueryInt(u"SELECT count(*) FROM Memo;"_s);
    }

    int reloads = 0;
    int notes = -1;

private:
    Database &m_database;
};

} // namespace

class PageLoadingTest : public QObject
{
    Q_OBJECT
public:
    static void initMain() { PrepareProcessForPages(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void hiddenPagesLoadOnFirstShow();
    void restoreLeavesUnshownPagesToTheirShow();
    void restoreReachesEveryReloadingPage();
    void heldAtStartReadsOnceLetGo();
    void newerFileAtStartIsReadNotWritten();
    void longUpgradeAtStartShowsProgress();

private:
    DataFolderFixture m_data;
};

void PageLoadingTest::initTestCase()
{
    QVERIFY(m_data.Prepare());
    t_target = &m_data.Context().database;
    FirstShowLoad::SetDeferred(true);
}

void PageLoadingTest::cleanupTestCase()
{
    FirstShowLoad::SetDeferred(false);
}

void PageLoadingTest::hiddenPagesLoadOnFirstShow()
{
    AddNote(u"note before start"_s);
    AddContact(u"contact before start"_s);
    AddItem(u"item before start"_s);
    AddAccount(u"SZ-before"_s);

    CKestrovaDlg w(m_data.Context());
    CDlgWeb *web = w.Web();
    CDlgZiJinLiuShui *journal = w.JiZhang()->ZiJinLiuShui();
    CDlgProject *items = w.JiZhang()->Project();
    // Built, not shown: no page has read a row or a category (start-up
    // builds the window before the schema is brought up to date), no
    // browser exists.
    QVERIFY(w.Memo()->Categories()->Entries().isEmpty());
    QVERIFY(w.AddressBook()->Categories()->Entries().isEmpty());
    QVERIFY(!w.Memo()->RowsLoaded());
    QVERIFY(!GridTexts(w.Memo()->Grid()).contains(u"note before start"_s));
    QVERIFY(!journal->RowsLoaded());
    QVERIFY(!items->RowsLoaded());
    QVERIFY(!web->Navigation()->Browser());

    // Rows that come after the window was built are there when a page shows.
    AddContact(u"contact after start"_s);
    AddSite(u"site after start"_s);
    AddAccount(u"SZ-after"_s);

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The page shown first fills right after the first paint ...
    QTRY_VERIFY(w.Memo()->RowsLoaded());
    QTRY_VERIFY(GridTexts(w.Memo()->Grid()).contains(u"note before start"_s));
    // ... and no hidden page has read anything, even after a while.
    QTest::qWait(100);
    QVERIFY(!w.AddressBook()->RowsLoaded());
    QVERIFY(!GridTexts(w.AddressBook()->Grid()).contains(u"contact before start"_s));
    QVERIFY(!journal->RowsLoaded());
    QVERIFY(GridTexts(journal->Grid()).filter(u"SZ-"_s).isEmpty());
    QVERIFY(!items->RowsLoaded());
    QVERIFY(!web->Website()->RowsLoaded());
    QVERIFY(!web->Navigation()->Browser());

    QVERIFY(!w.Memo()->Categories()->Entries().isEmpty());
    QVERIFY(w.AddressBook()->Categories()->Entries().isEmpty());

    w.ShowPage(w.AddressBook());
    QTRY_VERIFY(w.AddressBook()->RowsLoaded());
    QVERIFY(!w.AddressBook()->Categories()->Entries().isEmpty());
    QTRY_VERIFY(GridTexts(w.AddressBook()->Grid()).contains(u"contact before start"_s));
    const QStringList contacts = GridTexts(w.AddressBook()->Grid());
    QVERIFY(contacts.contains(u"contact before start"_s));
    QVERIFY(contacts.contains(u"contact after start"_s));

    // The bookkeeping container shows its journal tab; the items tab waits.
    w.ShowPage(w.JiZhang());
    QTRY_VERIFY(journal->RowsLoaded());
    QTRY_COMPARE(GridTexts(journal->Grid()).filter(u"SZ-"_s),
                 (QStringList{u"SZ-before"_s, u"SZ-after"_s}));
    QCOMPARE(journal->Grid()->LoadedFrom(), journal->Range().from);
    QCOMPARE(journal->Grid()->LoadedTo(), journal->Range().to);
    QTest::qWait(50);
    QVERIFY(!items->RowsLoaded());
    w.JiZhang()->TabControl()->setCurrentWidget(items);
    QTRY_VERIFY(items->RowsLoaded());
    QTRY_VERIFY(GridTexts(items->Grid()).contains(u"item before start"_s));

    // The web container opens on the navigation tab: its browser is made now;
    // the saved sites wait for their own tab.
    w.ShowPage(web);
    QTRY_VERIFY(web->Navigation()->Browser());
    QCOMPARE(web->Navigation()->Browser()->geometry(),
             web->Navigation()->rect().adjusted(-2, -2, 0, 0));
    QVERIFY(web->Navigation()->Browser()->isVisible());
    QVERIFY(!web->Website()->RowsLoaded());
    web->TabControl()->setCurrentWidget(web->Website());
    QTRY_VERIFY(web->Website()->RowsLoaded());
    QTRY_VERIFY(GridTexts(web->Website()->Grid()).contains(u"site after start"_s));

    // Shown again later: no second first load.
    QSignalSpy again(w.Memo()->findChild<FirstShowLoad *>(), &FirstShowLoad::loaded);
    w.ShowPage(w.Memo());
    QTest::qWait(50);
    QCOMPARE(again.size(), 0);
}

void PageLoadingTest::restoreLeavesUnshownPagesToTheirShow()
{
    Execute(u"DELETE FROM Memo"_s, {});
    Execute(u"DELETE FROM AddressBook"_s, {});
    AddNote(u"old note"_s);
    AddContact(u"old contact"_s);

    CKestrovaDlg w(m_data.Context());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(w.Memo()->RowsLoaded());

    // What a restore leaves: other records. The shown page reads them at
    // once; a page never shown still reads nothing until it is shown.
    Execute(u"DELETE FROM Memo"_s, {});
    AddNote(u"restored note"_s);
    AddContact(u"restored contact"_s);
    Q_EMIT w.Settings()->DatabaseRestored();
    QTRY_VERIFY(GridTexts(w.Memo()->Grid()).contains(u"restored note"_s));
    const QStringList notes = GridTexts(w.Memo()->Grid());
    QVERIFY(!notes.contains(u"old note"_s));
    QVERIFY(!w.AddressBook()->RowsLoaded());
    QVERIFY(!w.JiZhang()->ZiJinLiuShui()->RowsLoaded());

    QVERIFY(!w.Memo()->Categories()->Entries().isEmpty());
    QVERIFY(w.AddressBook()->Categories()->Entries().isEmpty());

    w.ShowPage(w.AddressBook());
    QTRY_VERIFY(w.AddressBook()->RowsLoaded());
    QVERIFY(!w.AddressBook()->Categories()->Entries().isEmpty());
    QTRY_VERIFY(GridTexts(w.AddressBook()->Grid()).contains(u"restored contact"_s));
    const QStringList contacts = GridTexts(w.AddressBook()->Grid());
    QVERIFY(contacts.contains(u"old contact"_s));
    QVERIFY(contacts.contains(u"restored contact"_s));
}

// A page added under the window, at any depth, is asked to read again after
// a restore, once per restore, and reads what the restore left, without the
// window knowing its type.
void PageLoadingTest::restoreReachesEveryReloadingPage()
{
    Execute(u"DELETE FROM Memo"_s, {});
    AddNote(u"old note"_s);

    CKestrovaDlg w(m_data.Context());
    auto *onTheFrame = new DummyReloadingPage(m_data.Context().database, &w);
    auto *inATab = new DummyReloadingPage(m_data.Context().database, w.JiZhang()->TabControl());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(onTheFrame->reloads, 0);

    AddNote(u"restored note"_s);
    Q_EMIT w.Settings()->DatabaseRestored();
    for (DummyReloadingPage *page : {onTheFrame, inATab}) {
        QCOMPARE(page->reloads, 1);
        QCOMPARE(page->notes, 2);
    }
    Q_EMIT w.Settings()->DatabaseRestored();
    QCOMPARE(onTheFrame->reloads, 2);
    QCOMPARE(inATab->reloads, 2);
}

// Another program holds the database while the program starts, and lets go
// later: pages that could not read read when shown again (or on 查询), and
// the schema upgrade start-up had to put off runs first.
void PageLoadingTest::heldAtStartReadsOnceLetGo()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Kestrova.db3"_s);
    OwnContext own(path);
    // A database as an older version left it: no categories yet.
    {
        CppSQLite3DB db;
        db.Open(path);
        db.Execute(u"CREATE TABLE Memo (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                   u"MemoTime TEXT, Title TEXT, Content TEXT);"_s);
        db.Execute(u"INSERT INTO Memo(MemoTime, Title, Content) "
                   u"VALUES('2011-05-03 09:05', 'note held at start', '');"_s);
    }
    // The category tables and columns (the first version's schema), then
    // take them away again.
    QVERIFY(UpgradeSchema(path, SchemaMigrations().first(1)));
    {
        CppSQLite3DB db;
        db.Open(path);
        db.Execute(u"DROP TABLE KestrovaVersion;"_s);
        db.Execute(u"DROP TABLE CategoryMemo;"_s);
        db.Execute(u"DROP TABLE CategoryAddressBook;"_s);
        db.Execute(u"DROP TABLE CategoryWebsite;"_s);
        db.Execute(u"ALTER TABLE Memo DROP COLUMN CategoryName;"_s);
        db.Execute(u"ALTER TABLE AddressBook DROP COLUMN CategoryName;"_s);
        db.Execute(u"ALTER TABLE Website DROP COLUMN CategoryName;"_s);
        db.Execute(u"PRAGMA user_version = 0;"_s);
    }
    AddAccount(u"SZ-held"_s);
    const auto marked = [&path] {
        CppSQLite3DB db;
        db.Open(path);
        return db.QueryInt(u"select count(*) from sqlite_master where name='KestrovaVersion';"_s);
    };
    QCOMPARE(marked(), 0);

    LockHolder other;
    QVERIFY(other.Hold(path));
    DbErrorBatch startupErrors;
    PrepareDatabase(own.context.database, startupErrors);
    QVERIFY(!startupErrors.IsEmpty());
    QVERIFY(SchemaUpgradePutOff());

    CKestrovaDlg w(own.context);
    CDlgZiJinLiuShui *journal = w.JiZhang()->ZiJinLiuShui();
    QSignalSpy notesRead(w.Memo()->Grid(), &RecordGrid::loaded);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(notesRead.wait(20000));
    // Nothing could be read: the page waits for its next show.
    QVERIFY(!w.Memo()->RowsLoaded());
    QCOMPARE(w.Memo()->Categories()->Entries().size(), 1);
    QVERIFY(!GridTexts(w.Memo()->Grid()).contains(u"note held at start"_s));

    QSignalSpy journalRead(journal->Grid(), &CUGZiJinLiuShui::loaded);
    w.ShowPage(w.JiZhang());
    QVERIFY(journalRead.wait(20000));
    QVERIFY(!journal->RowsLoaded());
    QVERIFY(GridTexts(journal->Grid()).filter(u"SZ-"_s).isEmpty());

    // Shown again while the file is still held: tried again, still nothing.
    w.ShowPage(w.Memo());
    QVERIFY(notesRead.wait(20000));
    QVERIFY(!w.Memo()->RowsLoaded());
    w.ShowPage(w.JiZhang());
    QVERIFY(journalRead.wait(20000));
    QVERIFY(!journal->RowsLoaded());
    QVERIFY(SchemaUpgradePutOff());

    // The other program lets go. 查询 on the journal, still up, reads; the
    // upgrade runs before it.
    other.Release();
    own.context.database.SetBusyTimeout(kUiBusyTimeoutMs);
    journal->OnQuery();
    QTRY_COMPARE_WITH_TIMEOUT(GridTexts(journal->Grid()).filter(u"SZ-"_s),
                              QStringList{u"SZ-held"_s}, 20000);
    QVERIFY(journal->RowsLoaded());
    QVERIFY(!SchemaUpgradePutOff());
    QCOMPARE(marked(), 1);

    // The notes page shows its categories and its note once it comes up.
    w.ShowPage(w.Memo());
    QTRY_VERIFY_WITH_TIMEOUT(GridTexts(w.Memo()->Grid()).contains(u"note held at start"_s), 20000);
    QVERIFY(w.Memo()->RowsLoaded());
    QStringList categories;
    for (const CategoryEntry &e : w.Memo()->Categories()->Entries())
        categories << e.name;
    QCOMPARE(categories, (QStringList{u"默认"_s, u"+"_s}));
}

// A database a newer program wrote: start-up says so once, the pages read
// it as ever, and nothing of the program writes it.
void PageLoadingTest::newerFileAtStartIsReadNotWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Kestrova.db3"_s);
    OwnContext own(path);
    QVERIFY(UpgradeSchema(path));
    AddNote(u"note of a newer program"_s);
    Execute(u"PRAGMA user_version = %1;"_s.arg(ProgramSchemaVersion() + 1), {});
    const auto bytes = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray untouched = bytes();

    DbErrorBatch startupErrors;
    PrepareDatabase(own.context.database, startupErrors);
    QCOMPARE(startupErrors.Text(), u"数据库文件由较新版本的程序创建，本程序只能读取，不能修改。"_s);

    CKestrovaDlg w(own.context);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY_WITH_TIMEOUT(GridTexts(w.Memo()->Grid()).contains(u"note of a newer program"_s),
                             20000);
    QVERIFY(w.Memo()->RowsLoaded());
    try {
        AddNote(u"written anyway"_s);
        QFAIL("a newer program's file was written");
    } catch (const CppSQLite3Exception &e) {
        QVERIFY2(e.IsReadOnly(), qPrintable(e.Message()));
    }
    QCOMPARE(bytes(), untouched);
}

// A file of many notes from before the text index: start-up builds the index
// on a thread of its own, its progress window counts the notes as they go in,
// and the window's thread goes on answering meanwhile.
void PageLoadingTest::longUpgradeAtStartShowsProgress()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Kestrova.db3"_s);
    OwnContext own(path);
    constexpr int kNotes = 120000;
    QVERIFY(UpgradeSchema(path, SchemaMigrations().first(4)));
    Execute(u"with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
            u"insert into Memo(MemoTime, Title, Content, CategoryName) select '2024-01-01', "
            u"'标题'||i, '牛奶面包 apples '||i, '默认' from n;"_s.arg(kNotes),
            {});

    int ticks = 0;
    int ticksWhenShown = -1;
    int firstValue = -1;
    int lastValue = -1;
    int maximum = -1;
    QString label;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        ++ticks;
        const auto *progress = qobject_cast<QProgressDialog *>([] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"SchemaUpgradeProgress"_s && w->isVisible())
                    return w;
            return static_cast<QWidget *>(nullptr);
        }());
        if (!progress || progress->maximum() <= 0)
            return;
        if (ticksWhenShown < 0)
            ticksWhenShown = ticks;
        if (firstValue < 0)
            firstValue = progress->value();
        lastValue = progress->value();
        maximum = progress->maximum();
        label = progress->labelText();
    });
    probe.start(20);
    DbErrorBatch startupErrors;
    PrepareDatabase(own.context.database, startupErrors);
    probe.stop();
    QVERIFY(startupErrors.IsEmpty());
    QVERIFY2(ticksWhenShown >= 0, "the progress window never counted");
    QCOMPARE(maximum, kNotes);
    QVERIFY2(lastValue > firstValue, qPrintable(u"%1 .. %2"_s.arg(firstValue).arg(lastValue)));
    QVERIFY2(label.contains(u"/ %1"_s.arg(kNotes)), qPrintable(label));
    QVERIFY2(ticks >= ticksWhenShown + 5, qPrintable(QString::number(ticks - ticksWhenShown)));
    // The file is current and its index finds a word inside a note.
    CppSQLite3DB db;
    db.Open(path);
    QCOMPARE(db.QueryInt(u"PRAGMA user_version;"_s), ProgramSchemaVersion());
    QCOMPARE(
        db.QueryInt(u"select count(*) from MemoText where MemoText match '\"apples 11999\"';"_s),
        11);
}

QTEST_MAIN(PageLoadingTest)
#include "tst_page_loading.moc"
