// Queries, categories, search settings and shortcut scans of the notes,
// contacts and web-sites pages, against a small database built here.
#include "common/TestFiles.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"
#include "organiser/logic/CategoryStore.h"
#include "organiser/logic/RecordGridQuery.h"
#include "organiser/logic/RecordStore.h"
#include "organiser/logic/SearchSettings.h"
#include "organiser/logic/ShortcutScan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using testfiles::WriteFile;

// Lets the two enums be used as QTest data columns.
Q_DECLARE_METATYPE(RecordKind)
Q_DECLARE_METATYPE(CategoryEdit)

namespace {

// Opens a new connection for each call and runs one statement with its values bound, so a test can
// change the database outside the code under test.
void Exec(const QString &path, const QString &sql, const QStringList &values = {})
{
    CppSQLite3DB db;
    db.Open(path);
    db.Execute(sql, values);
}

// Returns the first column of every row as text, in the order the query yields them; a count query
// gives a one-item list such as {"4"}.
QStringList Column(const QString &path, const QString &sql, const QStringList &values = {})
{
    CppSQLite3DB db;
    db.Open(path);
    QStringList out;
    for (CppSQLite3Query q = db.Query(sql, values); !q.AtEnd(); q.Next())
        out.append(q.ColumnText(0));
    return out;
}

} // namespace

// initTestCase builds one template database with four notes, four contacts and four sites. init
// gives each test its own copy, so changes such as dropped tables or triggers never reach another
// test. IDs 1 to 4 follow insertion order in each table.
class TestOrganiserLogic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void searchKinds_data();
    void searchKinds();
    void statementsKeepTheSearchTextBound();
    void minimumRows_data();
    void minimumRows();
    void loadFailureKeepsWhatWasRead();

    void quotesRoundTrip_data();
    void quotesRoundTrip();
    void readMissingRecord();
    void failingDeleteLeavesRecord();
    void deleteOfEmptyRowDeletesNothing();

    void freshCategoryList();
    void categoryEditDecisions_data();
    void categoryEditDecisions();
    void addEntryRowsFromSeveralComputers();
    void addEntryBecomesCategory();
    void deleteCategoryMovesRecordsToAddEntry();
    void failingRenameChangesNothing();
    void categoryChoices_data();
    void categoryChoices();
    void choicesWithOnlyAddEntry();
    void addEntryListsRecordsWithoutCategory();

    void searchSettingValues_data();
    void searchSettingValues();
    void searchSettingWritesCreateFile();
    void searchAddresses();

    void shortcutScan();
    void shortcutNames_data();
    void shortcutNames();
    void shortcutValues();
    void scanReadsOnlyWhatCanBeAShortcut();
    void scanCancelsAndSurvivesLoops();
    void importKeepsQuotesAndDuplicates();
    void importIsOneTransaction();
    void openButtonAddress_data();
    void openButtonAddress();
    void textsRoundTripAndContactsExportRule();

private:
    // Holds the template and every per-test copy.
    QTemporaryDir m_dir;
    QString m_template;
    // Path of the database the current test works on; during initTestCase it equals the template
    // path, so the inserts go into the template.
    QString m_db;
};

void TestOrganiserLogic::initTestCase()
{
    // Built once; every test works on its own copy.
    m_db = m_template = m_dir.filePath(u"template.db3"_s);
    // Creates the tables in the template before any record is inserted.
    QVERIFY(UpgradeSchema(m_db));
    // Notes 1..4, contacts 1..4, sites 1..4.
    const QList<QStringList> notes = {
        {u"2011-05-03 09:05"_s, u"apple pie"_s, u"body x"_s, u"默认"_s},
        {u"2011-06-01 10:00"_s, u"Apple"_s, u"x body"_s, u"工作"_s},
        {u"2012-01-01 00:00"_s, u"pineapple"_s, u"100% sure"_s, u"默认"_s},
        {u"2011-05-20 12:00"_s, u"a_b"_s, u"100 percent"_s, u"工作"_s},
    };
    // Values follow the memo edit fields: time, title, content and category. Titles and bodies are
    // chosen to tell prefix matching apart from substring matching, and to show % and _ acting as
    // wildcards.
    for (const QStringList &v : notes)
        InsertRecord(GridDef(RecordKind::Memo), v, m_db);
    // Contacts carry a name, phone number, address, remark and category; contact 4's remark holds
    // double quotes and its address holds an apostrophe.
    const QList<QStringList> contacts = {
        {u"Zhang"_s, u"13800001111"_s, u"Beijing"_s, u"old friend"_s, u"朋友"_s},
        {u"zhou"_s, u"13900002222"_s, u"Shanghai"_s, u"colleague"_s, u"同事"_s},
        {u"Li"_s, u"0108888"_s, u"Beijing West"_s, u"Friend"_s, u"朋友"_s},
        {u"Wang"_s, u"138"_s, u"Xi'an"_s, u"\"boss\""_s, u"同事"_s},
    };
    for (const QStringList &v : contacts)
        InsertRecord(GridDef(RecordKind::AddressBook), v, m_db);
    // Site 3 has "+" as its category, the add entry's name, and site 4's address holds single
    // quotes.
    const QList<QStringList> sites = {
        {u"Qt"_s, u"www.qt.io"_s, u"docs"_s, u"dev"_s},
        {u"SQLite"_s, u"https://sqlite.org"_s, u"Docs"_s, u"dev"_s},
        {u"news"_s, u"WWW.example.com"_s, u"daily"_s, u"+"_s},
        {u"quotes"_s, u"http://x/?a='1'"_s, u"d%"_s, u"dev"_s},
    };
    for (const QStringList &v : sites)
        InsertRecord(GridDef(RecordKind::Website), v, m_db);
}

// Runs before each test and points m_db at a fresh copy of the template.
void TestOrganiserLogic::init()
{
    // The static counter gives each copy a new name, t1.db3, t2.db3 and so on, so no test reopens
    // a file an earlier test changed.
    static int n = 0;
    m_db = m_dir.filePath(u"t%1.db3"_s.arg(++n));
    QVERIFY(QFile::copy(m_template, m_db));
}

// Each row gives the grid, the search field index, the text and the IDs expected in the order the
// rows come back. kSearchAll reads all rows; notes and contacts come newest ID first, while
// category searches and sites come in the database's own order.
void TestOrganiserLogic::searchKinds_data()
{
    QTest::addColumn<RecordKind>("grid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");
    const auto M = RecordKind::Memo;
    const auto A = RecordKind::AddressBook;
    const auto W = RecordKind::Website;
    QTest::newRow("notes all, newest first")
        << M << kSearchAll << QString() << QStringList{u"4"_s, u"3"_s, u"2"_s, u"1"_s};
    // "2011-05" is a prefix of notes 1 (05-03) and 4 (05-20); descending IDs give 4, 1.
    QTest::newRow("notes time month") << M << 0 << u"2011-05"_s << QStringList{u"4"_s, u"1"_s};
    QTest::newRow("notes time year") << M << 0 << u"2011"_s << QStringList{u"4"_s, u"2"_s, u"1"_s};
    // "a" starts "apple pie", "Apple" and "a_b" but only occurs inside "pineapple", so note 3 is
    // left out.
    QTest::newRow("notes title prefix not substring")
        << M << 1 << u"a"_s << QStringList{u"4"_s, u"2"_s, u"1"_s};
    // Case is ignored: "APPLE" starts both "apple pie" and "Apple".
    QTest::newRow("notes title case folded") << M << 1 << u"APPLE"_s << QStringList{u"2"_s, u"1"_s};
    // "_" matches any one character, so "a_" matches "ap…", "Ap…" and "a_b".
    QTest::newRow("notes title underscore is a wildcard")
        << M << 1 << u"a_"_s << QStringList{u"4"_s, u"2"_s, u"1"_s};
    // "%" matches any run, so "100%" is the same prefix match as "100": both "100% sure" and "100
    // percent".
    QTest::newRow("notes body percent is a wildcard")
        << M << 2 << u"100%"_s << QStringList{u"4"_s, u"3"_s};
    // "x body" starts with x; "body x" only ends with it.
    QTest::newRow("notes body prefix") << M << 2 << u"x"_s << QStringList{u"2"_s};
    QTest::newRow("notes category exact") << M << 3 << u"工作"_s << QStringList{u"4"_s, u"2"_s};
    // The category field is compared for equality, so part of a category name finds nothing.
    QTest::newRow("notes category no prefix") << M << 3 << u"工"_s << QStringList{};
    // An unknown field index applies no filter and ignores the text.
    QTest::newRow("notes unknown kind reads all")
        << M << 9 << u"zzz"_s << QStringList{u"4"_s, u"3"_s, u"2"_s, u"1"_s};
    QTest::newRow("contacts all") << A << kSearchAll << QString()
                                  << QStringList{u"4"_s, u"3"_s, u"2"_s, u"1"_s};
    QTest::newRow("contacts name case folded") << A << 0 << u"z"_s << QStringList{u"2"_s, u"1"_s};
    // "138" starts contact 1's number and is the whole of contact 4's.
    QTest::newRow("contacts tel first digits") << A << 1 << u"138"_s << QStringList{u"4"_s, u"1"_s};
    QTest::newRow("contacts address") << A << 2 << u"Beijing"_s << QStringList{u"3"_s, u"1"_s};
    // A double quote in the search text matches contact 4's remark, which begins with one.
    QTest::newRow("contacts remark quote") << A << 3 << u"\"b"_s << QStringList{u"4"_s};
    // The category search has no ordering, so the rows come in ascending ID order here.
    QTest::newRow("contacts category unordered")
        << A << 4 << u"朋友"_s << QStringList{u"1"_s, u"3"_s};
    QTest::newRow("sites all unordered")
        << W << kSearchAll << QString() << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    QTest::newRow("sites address www any case")
        << W << 1 << u"www"_s << QStringList{u"1"_s, u"3"_s};
    QTest::newRow("sites remark") << W << 2 << u"d"_s
                                  << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    // All four remarks begin with d or D, and the trailing % matches the rest.
    QTest::newRow("sites remark with percent")
        << W << 2 << u"d%"_s << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    QTest::newRow("sites name apostrophe-free") << W << 0 << u"q"_s << QStringList{u"1"_s, u"4"_s};
    QTest::newRow("sites category add entry") << W << 3 << u"+"_s << QStringList{u"3"_s};
}

// Reads the hidden ID column of every loaded row and compares them in order; the separate count
// must agree with the number of rows.
void TestOrganiserLogic::searchKinds()
{
    QFETCH(RecordKind, grid);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QStringList, ids);
    const RecordGridDef &def = GridDef(grid);
    const LoadedRecords loaded = LoadRecords(def, {kind, text}, m_db);
    QVERIFY2(loaded.errors.isEmpty(), qPrintable(loaded.errors.join(u'\n')));
    QStringList got;
    for (qsizetype r = 0; r < loaded.Size(); ++r)
        got.append(loaded.Text(def, r, def.idColumn));
    QCOMPARE(got, ids);
    QCOMPARE(loaded.count, ids.size());
}

// The search text is bound as a value with % appended for the prefix match and never becomes part
// of the SQL text. The quoted "or" condition is therefore searched for as a title and matches
// nothing.
void TestOrganiserLogic::statementsKeepTheSearchTextBound()
{
    const RecordGridDef &memo = GridDef(RecordKind::Memo);
    const QString evil = u"x' or '1'='1"_s;
    const SqlStatement rows = RowsStatement(memo, {1, evil});
    QCOMPARE(rows.sql, u"select * from Memo where Title like ? order by ID desc"_s);
    QCOMPARE(rows.values, QStringList{evil + u'%'});
    // With no search the count statement has no where clause, for any table.
    QCOMPARE(CountStatement(memo, {}).sql, u"select count(*) from Memo"_s);
    QCOMPARE(CountStatement(GridDef(RecordKind::Website), {}).sql,
             u"select count(*) from Website"_s);
    // Category searches on sites and contacts use = with no order by.
    QCOMPARE(RowsStatement(GridDef(RecordKind::Website), {3, u"a"_s}).sql,
             u"select * from Website where CategoryName = ?"_s);
    QCOMPARE(RowsStatement(GridDef(RecordKind::AddressBook), {4, u"a"_s}).sql,
             u"select * from AddressBook where CategoryName = ?"_s);
    QCOMPARE(LoadRecords(memo, {1, evil}, m_db).Size(), 0);
}

// A grid shows at least 22 rows for notes and contacts and 21 for sites, and one more row than the
// records once these exceed that. Sites with 20 records give 21 rows, 21 give 22, and 30 notes
// give 31.
void TestOrganiserLogic::minimumRows_data()
{
    QTest::addColumn<RecordKind>("grid");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("rows");
    QTest::newRow("notes empty") << RecordKind::Memo << 0 << 22;
    QTest::newRow("contacts empty") << RecordKind::AddressBook << 0 << 22;
    QTest::newRow("sites empty") << RecordKind::Website << 0 << 21;
    QTest::newRow("sites 20") << RecordKind::Website << 20 << 21;
    QTest::newRow("sites 21") << RecordKind::Website << 21 << 22;
    QTest::newRow("notes 30") << RecordKind::Memo << 30 << 31;
}

void TestOrganiserLogic::minimumRows()
{
    QFETCH(RecordKind, grid);
    QFETCH(int, records);
    QFETCH(int, rows);
    const RecordGridDef &def = GridDef(grid);
    // Empties the table first, so only the records inserted here are counted.
    Exec(m_db, u"delete from "_s + def.table);
    for (int i = 0; i < records; ++i)
        InsertRecord(def, QStringList(def.editFields.size(), u"r"_s), m_db);
    const LoadedRecords loaded = LoadRecords(def, {}, m_db);
    QCOMPARE(loaded.Size(), records);
    // The rows are worked out from the loaded count, not from the loaded list.
    QCOMPARE(GridRowsFor(def, loaded.count), rows);
}

// With the table gone, the count and the row query each fail and each adds one error. Nothing is
// read, and the count stays 0.
void TestOrganiserLogic::loadFailureKeepsWhatWasRead()
{
    Exec(m_db, u"drop table Memo"_s);
    const LoadedRecords loaded = LoadRecords(GridDef(RecordKind::Memo), {}, m_db);
    QCOMPARE(loaded.count, 0);
    QCOMPARE(loaded.Size(), 0);
    QCOMPARE(loaded.errors.size(), 2); // the count, then the rows
    QVERIFY(loaded.errors.first().contains(u"no such table"_s));
}

void TestOrganiserLogic::quotesRoundTrip_data()
{
    QTest::addColumn<RecordKind>("grid");
    QTest::newRow("note") << RecordKind::Memo;
    QTest::newRow("contact") << RecordKind::AddressBook;
    QTest::newRow("site") << RecordKind::Website;
}

// Every edit field gets quotes, a CRLF line break and SQL text, and must come back unchanged after
// an insert and after an update. This shows the values are bound, not pasted into the statement.
void TestOrganiserLogic::quotesRoundTrip()
{
    QFETCH(RecordKind, grid);
    const RecordGridDef &def = GridDef(grid);
    QStringList values;
    for (int i = 0; i < def.editFields.size(); ++i)
        values.append(u"it's \"%1\"\r\nline2 ; drop table Memo; --"_s.arg(i));
    InsertRecord(def, values, m_db);
    // The newest row is the one just inserted, found through max(ID).
    const QString id = Column(m_db, u"select max(ID) from "_s + def.table).value(0);
    auto read = ReadRecord(def, id, m_db);
    QVERIFY(read.has_value());
    for (int i = 0; i < def.editFields.size(); ++i)
        QCOMPARE(read->value(def.editFields.at(i)), values.at(i));
    // Only the first field changes; UpdateRecord returns true when the record exists.
    values[0] = u"'\"'"_s;
    QVERIFY(UpdateRecord(def, values, id, m_db));
    QCOMPARE(ReadRecord(def, id, m_db)->value(def.editFields.at(0)), u"'\"'"_s);
}

// An unknown ID and an empty ID both give no record, and UpdateRecord returns false for both. The
// count of titles "b" shows that no row was made either.
void TestOrganiserLogic::readMissingRecord()
{
    QVERIFY(!ReadRecord(GridDef(RecordKind::Memo), u"999"_s, m_db).has_value());
    QVERIFY(!ReadRecord(GridDef(RecordKind::Memo), QString(), m_db).has_value());
    // Saving an edit of no record changes nothing, and says so.
    for (const QString &id : {QString(), u"999"_s})
        QVERIFY(
            !UpdateRecord(GridDef(RecordKind::Memo), {u"a"_s, u"b"_s, u"c"_s, u"d"_s}, id, m_db));
    QCOMPARE(Column(m_db, u"select count(*) from Memo where Title='b'"_s), QStringList{u"0"_s});
}

void TestOrganiserLogic::failingDeleteLeavesRecord()
{
    // A trigger aborts every delete from AddressBook. DeleteRecord then throws CppSQLite3Exception
    // carrying the trigger's message, and contact 2 stays.
    Exec(m_db, u"create trigger keep before delete on AddressBook begin "
               u"select raise(abort, 'refused'); end"_s);
    bool thrown = false;
    try {
        DeleteRecord(GridDef(RecordKind::AddressBook), u"2"_s, m_db);
    } catch (const CppSQLite3Exception &e) {
        thrown = true;
        QVERIFY(e.Message().contains(u"refused"_s));
    }
    QVERIFY(thrown);
    QCOMPARE(Column(m_db, u"select count(*) from AddressBook where ID=2"_s), QStringList{u"1"_s});
    // The database is not left inside the transaction.
    DeleteRecord(GridDef(RecordKind::Memo), u"2"_s, m_db);
    // Four notes minus note 2 leaves 3, so a delete after the failed one still works.
    QCOMPARE(Column(m_db, u"select count(*) from Memo"_s), QStringList{u"3"_s});
}

// A blank grid row has no ID, and deleting it removes no site.
void TestOrganiserLogic::deleteOfEmptyRowDeletesNothing()
{
    DeleteRecord(GridDef(RecordKind::Website), QString(), m_db);
    QCOMPARE(Column(m_db, u"select count(*) from Website"_s), QStringList{u"4"_s});
}

// The template holds only the first category row, with ID 1. The first fill adds the "+" row but
// returns it without an ID; a second fill finds it as row 2 and adds nothing.
void TestOrganiserLogic::freshCategoryList()
{
    const QList<CategoryEntry> first = FillCategories(RecordKind::Memo, m_db);
    QCOMPARE(first, (QList<CategoryEntry>{{u"默认"_s, u"1"_s}, {u"+"_s, QString()}}));
    QCOMPARE(Column(m_db, u"select CategoryName from CategoryMemo order by ID"_s),
             (QStringList{u"默认"_s, u"+"_s}));
    // A second start finds "+" at the end and adds nothing.
    const QList<CategoryEntry> second = FillCategories(RecordKind::Memo, m_db);
    QCOMPARE(second, (QList<CategoryEntry>{{u"默认"_s, u"1"_s}, {u"+"_s, u"2"_s}}));
    QCOMPARE(Column(m_db, u"select count(*) from CategoryMemo"_s), QStringList{u"2"_s});
}

// Each row edits the entry at index in the list {first category, Work, "+"}. Typing another
// entry's exact name gives NameExists, but a change of letter case or a trailing or lone blank
// counts as a new name. Naming "+" adds a category, clearing it restores "+", and clearing a real
// category asks to delete it.
void TestOrganiserLogic::categoryEditDecisions_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<CategoryEdit>("edit");
    QTest::newRow("unchanged") << 0 << u"默认"_s << CategoryEdit::Nothing;
    QTest::newRow("plus typed") << 0 << u"+"_s << CategoryEdit::Nothing;
    QTest::newRow("no entry") << -1 << u"x"_s << CategoryEdit::Nothing;
    QTest::newRow("existing name") << 0 << u"Work"_s << CategoryEdit::NameExists;
    QTest::newRow("letter case counts") << 0 << u"work"_s << CategoryEdit::Rename;
    QTest::newRow("trailing blank is another name") << 1 << u"Work "_s << CategoryEdit::Rename;
    QTest::newRow("blank only is a name") << 0 << u" "_s << CategoryEdit::Rename;
    QTest::newRow("add entry named") << 2 << u"N"_s << CategoryEdit::Add;
    QTest::newRow("add entry named existing") << 2 << u"默认"_s << CategoryEdit::NameExists;
    QTest::newRow("add entry cleared") << 2 << QString() << CategoryEdit::RestoreAdd;
    QTest::newRow("category cleared") << 0 << QString() << CategoryEdit::AskDelete;
}

void TestOrganiserLogic::categoryEditDecisions()
{
    QFETCH(int, index);
    QFETCH(QString, newName);
    QFETCH(CategoryEdit, edit);
    const QList<CategoryEntry> entries = {
        {u"默认"_s, u"1"_s}, {u"Work"_s, u"2"_s}, {u"+"_s, u"3"_s}};
    QCOMPARE(DecideCategoryEdit(entries, index, newName), edit);
}

// On a fresh sites list, the first category is at 0 and "+" is at 1. Renaming "+" with the add
// flag set turns that row into N and appends a new "+" row. ApplyCategoryRename makes the same
// change in the in-memory list.
void TestOrganiserLogic::addEntryBecomesCategory()
{
    QList<CategoryEntry> entries = FillCategories(RecordKind::Website, m_db);
    QCOMPARE(DecideCategoryEdit(entries, 1, u"N"_s), CategoryEdit::Add);
    RenameCategory(RecordKind::Website, u"+"_s, u"N"_s, true, m_db);
    ApplyCategoryRename(entries, 1, u"N"_s, true);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(1).name, u"N"_s);
    QCOMPARE(entries.at(2).name, u"+"_s);
    QCOMPARE(Column(m_db, u"select CategoryName from CategoryWebsite order by ID"_s),
             (QStringList{u"默认"_s, u"N"_s, u"+"_s}));
    // The site whose category was "+" moved into N.
    QCOMPARE(Column(m_db, u"select Name from Website where CategoryName='N'"_s),
             QStringList{u"news"_s});
    // Filling again finds the new "+" already last and adds no fourth row.
    QCOMPARE(FillCategories(RecordKind::Website, m_db).size(), 3);
}

// Computers in a sync group each made the add entry's row, and one's
// category may come after another's "+": the list shows one "+", last, adds
// no row, and naming it makes one category.
void TestOrganiserLogic::addEntryRowsFromSeveralComputers()
{
    {
        CppSQLite3DB db;
        db.Open(m_db);
        // Added next to the first category's row (ID 1): two "+" rows and a category placed
        // between them.
        db.ExecuteChecked(u"insert into CategoryMemo (ID, CategoryName) values (1025, '+'), "
                          u"(2049, '工作'), (3073, '+')"_s);
        db.Close();
    }
    // Only the last "+" row (3073) is listed, after the categories, and the table still has four
    // rows.
    QList<CategoryEntry> entries = FillCategories(RecordKind::Memo, m_db);
    QCOMPARE(entries, (QList<CategoryEntry>{
                          {u"默认"_s, u"1"_s}, {u"工作"_s, u"2049"_s}, {u"+"_s, u"3073"_s}}));
    QCOMPARE(Column(m_db, u"select count(*) from CategoryMemo"_s), QStringList{u"4"_s});
    // Even with two "+" rows in the table, naming the add entry makes exactly one row with the new
    // name.
    RenameCategory(RecordKind::Memo, u"+"_s, u"家庭"_s, true, m_db);
    QCOMPARE(Column(m_db, u"select count(*) from CategoryMemo where CategoryName='家庭'"_s),
             QStringList{u"1"_s});
    entries = FillCategories(RecordKind::Memo, m_db);
    QStringList names;
    for (const CategoryEntry &e : entries)
        names.append(e.name);
    // The new category is listed before "+", which stays last.
    QCOMPARE(names, (QStringList{u"默认"_s, u"工作"_s, u"家庭"_s, u"+"_s}));
}

// Deleting the only real category leaves just the "+" row. Notes 1 and 3, which used it, are then
// listed under "+", while the two notes of the other category keep it.
void TestOrganiserLogic::deleteCategoryMovesRecordsToAddEntry()
{
    FillCategories(RecordKind::Memo, m_db);
    DeleteCategory(RecordKind::Memo, u"默认"_s, m_db);
    QCOMPARE(Column(m_db, u"select CategoryName from CategoryMemo order by ID"_s),
             QStringList{u"+"_s});
    const LoadedRecords plus = LoadRecords(GridDef(RecordKind::Memo), {3, u"+"_s}, m_db);
    QCOMPARE(plus.count, 2);
    QCOMPARE(Column(m_db, u"select count(*) from Memo where CategoryName='工作'"_s),
             QStringList{u"2"_s});
}

void TestOrganiserLogic::failingRenameChangesNothing()
{
    FillCategories(RecordKind::AddressBook, m_db);
    // The first category row is renamed to match the contacts' category, so renaming it must also
    // update contacts, and the trigger makes that update fail.
    Exec(m_db, u"update CategoryAddressBook set CategoryName='朋友' where ID=1"_s);
    Exec(m_db, u"create trigger nope before update on AddressBook begin "
               u"select raise(abort, 'locked'); end"_s);
    // The category row is renamed first; the failing record update undoes it.
    QVERIFY_THROWS_EXCEPTION(CppSQLite3Exception, RenameCategory(RecordKind::AddressBook, u"朋友"_s,
                                                                 u"X"_s, false, m_db));
    QCOMPARE(Column(m_db, u"select CategoryName from CategoryAddressBook order by ID"_s),
             (QStringList{u"朋友"_s, u"+"_s}));
    // Deleting the category also updates contacts, so it fails on the same trigger and leaves the
    // category rows as they were.
    QVERIFY_THROWS_EXCEPTION(CppSQLite3Exception,
                             DeleteCategory(RecordKind::AddressBook, u"朋友"_s, m_db));
    QCOMPARE(Column(m_db, u"select CategoryName from CategoryAddressBook order by ID"_s),
             (QStringList{u"朋友"_s, u"+"_s}));
}

// Each row gives a record's category and the index expected in the choices {first category,
// Workshop, work}. Matching ignores case, accepts a prefix and takes the first hit. So "Work"
// selects Workshop at 1, ahead of the exact "work" at 2, while "+" and names that match nothing
// give -1.
void TestOrganiserLogic::categoryChoices_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("index");
    QTest::newRow("exact") << u"Work"_s << 1;
    QTest::newRow("case ignored") << u"WORK"_s << 1;
    QTest::newRow("prefix of a longer choice") << u"Wo"_s << 1;
    QTest::newRow("first of several") << u"w"_s << 1;
    QTest::newRow("add entry selects nothing") << u"+"_s << -1;
    QTest::newRow("unknown") << u"Home"_s << -1;
    QTest::newRow("chinese") << u"默"_s << 0;
}

void TestOrganiserLogic::categoryChoices()
{
    QFETCH(QString, category);
    QFETCH(int, index);
    const QStringList choices = {u"默认"_s, u"Workshop"_s, u"work"_s};
    QCOMPARE(CategoryChoiceIndex(choices, category), index);
}

// The choices leave out "+", so a list holding only "+" gives no choices.
void TestOrganiserLogic::choicesWithOnlyAddEntry()
{
    FillCategories(RecordKind::Memo, m_db);
    QCOMPARE(CategoryChoices(RecordKind::Memo, m_db), QStringList{u"默认"_s});
    DeleteCategory(RecordKind::Memo, u"默认"_s, m_db);
    QCOMPARE(CategoryChoices(RecordKind::Memo, m_db), QStringList{});
    // A missing table reads as no choices, silently.
    Exec(m_db, u"drop table CategoryMemo"_s);
    QCOMPARE(CategoryChoices(RecordKind::Memo, m_db), QStringList{});
}

// Records an earlier version saved without a category (empty or null) are
// listed under "+" with those of deleted categories, and go with them into
// the category "+" becomes; a dialog never saves an empty category again.
void TestOrganiserLogic::addEntryListsRecordsWithoutCategory()
{
    const RecordGridDef &def = GridDef(RecordKind::Website);
    // Site 5 is saved with an empty category; site 6 below gets no category value at all.
    InsertRecord(def, {u"empty"_s, u"e"_s, u"r"_s, QString(u""_s)}, m_db);
    Exec(m_db, u"insert into Website(Name,Address) values('null','n')"_s);
    const auto ids = [&](const QString &category) {
        const LoadedRecords loaded = LoadRecords(def, {3, category}, m_db);
        QStringList got;
        for (qsizetype r = 0; r < loaded.Size(); ++r)
            got.append(loaded.Text(def, r, def.idColumn));
        return got;
    };
    // Under "+" come site 3, whose category is "+", and sites 5 and 6 without one, in ascending ID
    // order; the count agrees.
    QCOMPARE(ids(u"+"_s), (QStringList{u"3"_s, u"5"_s, u"6"_s}));
    QCOMPARE(LoadRecords(def, {3, u"+"_s}, m_db).count, 3);
    // Another category's name is still matched exactly.
    QCOMPARE(ids(u"dev"_s), (QStringList{u"1"_s, u"2"_s, u"4"_s}));
    FillCategories(RecordKind::Website, m_db);
    // Naming the add entry moves all three records into N, and "+" then lists none.
    RenameCategory(RecordKind::Website, u"+"_s, u"N"_s, true, m_db);
    QCOMPARE(ids(u"N"_s), (QStringList{u"3"_s, u"5"_s, u"6"_s}));
    QCOMPARE(ids(u"+"_s), QStringList{});
    // An empty choice is saved as "+", so such records stay under the add entry.
    QCOMPARE(CategoryToSave(QString()), u"+"_s);
    QCOMPARE(CategoryToSave(u"N"_s), u"N"_s);
}

// Each row writes one line in the Search section and says whether Google reads as checked. A value
// is checked when it starts with a nonzero number, so "1abc" and "-1" count but "abc" and an empty
// value do not. The key's case is ignored.
void TestOrganiserLogic::searchSettingValues_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("checked");
    QTest::newRow("1") << QByteArray("Google=1") << true;
    QTest::newRow("other number") << QByteArray("Google=7") << true;
    QTest::newRow("negative") << QByteArray("Google=-1") << true;
    QTest::newRow("digits then letters") << QByteArray("Google=1abc") << true;
    QTest::newRow("0") << QByteArray("Google=0") << false;
    QTest::newRow("letters") << QByteArray("Google=abc") << false;
    QTest::newRow("empty") << QByteArray("Google=") << false;
    QTest::newRow("missing") << QByteArray("BaiDu=1") << false;
    QTest::newRow("key case ignored") << QByteArray("GOOGLE=1") << true;
}

void TestOrganiserLogic::searchSettingValues()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, checked);
    const QString ini = m_dir.filePath(u"values.ini"_s);
    QVERIFY(WriteFile(ini, "[Search]\r\n" + line + "\r\n"));
    QCOMPARE(ReadSearchSetting(SearchEngine::Google, ini), checked);
}

// With no file every engine reads unchecked; the first write creates the file. The text checks
// show the keys as written, SouGou and YouDao.
void TestOrganiserLogic::searchSettingWritesCreateFile()
{
    const QString ini = m_dir.filePath(u"new/config.ini"_s);
    QDir().mkpath(QFileInfo(ini).absolutePath());
    QVERIFY(!QFile::exists(ini));
    for (SearchEngine e : kSearchEngines)
        QVERIFY(!ReadSearchSetting(e, ini));
    QVERIFY(WriteSearchSetting(SearchEngine::Sogou, true, ini));
    QVERIFY(QFile::exists(ini));
    QVERIFY(ReadSearchSetting(SearchEngine::Sogou, ini));
    QVERIFY(WriteSearchSetting(SearchEngine::Sogou, false, ini));
    QVERIFY(WriteSearchSetting(SearchEngine::Youdao, true, ini));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.contains("SouGou=0"));
    QVERIFY(text.contains("YouDao=1"));
}

// Only checked engines give addresses: Google from the host in the SearchEngines section, then
// Sogou with its default host, while Baidu, set to 0, is left out. Google comes first although the
// file lists Sogou first, so the order comes from the code, not the file. The query is
// percent-encoded, so & becomes %26, a space %20 and # %23.
void TestOrganiserLogic::searchAddresses()
{
    const QString ini = m_dir.filePath(u"engines.ini"_s);
    QVERIFY(WriteFile(
        ini, "[Search]\nSouGou=1\nBaiDu=0\nGoogle=1\n[SearchEngines]\nGoogle=127.0.0.1:9\n"));
    const QStringList addresses = SearchAddresses(u"a&b #c 中"_s, ini);
    QCOMPARE(addresses,
             (QStringList{u"http://127.0.0.1:9/search?q=a%26b%20%23c%20%E4%B8%AD"_s,
                          u"http://www.sogou.com/web?query=a%26b%20%23c%20%E4%B8%AD"_s}));
    // An empty search text leaves the query value empty but keeps the engine's path.
    QCOMPARE(SearchAddress(SearchEngine::Baidu, u"h"_s, QString()), u"http://h/s?wd="_s);
    QCOMPARE(SearchAddress(SearchEngine::Youdao, u"h"_s, u"x"_s), u"http://h/search?q=x"_s);
    QCOMPARE(NavigationAddress(u"127.0.0.1:8000"_s),
             u"http://127.0.0.1:8000/kestrovasoft/tallysoft/website/index.htm"_s);
}

// Of the files, only Top, One and Two give an address; a missing URL key, an empty URL and a text
// file give none. The walk below builds the expected list the same way: depth first, in unsorted
// directory order, each find put at the front.
void TestOrganiserLogic::shortcutScan()
{
    const QString root = m_dir.filePath(u"fav1"_s);
    QVERIFY(WriteFile(root + u"/Top.url"_s, "[InternetShortcut]\r\nURL=http://top/\r\n"));
    QVERIFY(WriteFile(root + u"/sub/One.url"_s,
                      "[DEFAULT]\r\nBASEURL=x\r\n[InternetShortcut]\r\nURL=http://one/\r\n"));
    QVERIFY(
        WriteFile(root + u"/sub/Two.url"_s, "[InternetShortcut]\nURL=www.two.cn\nIconIndex=0\n"));
    QVERIFY(WriteFile(root + u"/sub/nokey.url"_s, "[InternetShortcut]\r\nIconFile=x\r\n"));
    QVERIFY(WriteFile(root + u"/sub/empty.url"_s, "[InternetShortcut]\r\nURL=\r\n"));
    QVERIFY(WriteFile(root + u"/sub/readme.txt"_s, "nothing here"));

    // Depth first, in the file system's own order; the last found is on top.
    QList<ShortcutEntry> found;
    std::function<void(const QString &)> walk = [&](const QString &dir) {
        for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                               QDir::Hidden | QDir::System,
                                                           QDir::Unsorted)) {
            if (fi.isDir())
                walk(fi.filePath());
            else if (!ReadShortcutAddress(fi.filePath()).isEmpty())
                found.prepend({fi.completeBaseName(), ReadShortcutAddress(fi.filePath())});
        }
    };
    walk(root);
    const QList<ShortcutEntry> list = ScanShortcuts(root);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list, found);
    // The subfolder's two are scanned at once, so they stay together.
    QStringList names;
    for (const ShortcutEntry &e : list)
        names.append(e.name);
    // Both subfolder files must sit next to each other in the list.
    QVERIFY(qAbs(names.indexOf(u"One"_s) - names.indexOf(u"Two"_s)) == 1);
    // An empty path and a missing folder both give an empty list.
    QVERIFY(ScanShortcuts(QString()).isEmpty());
    QVERIFY(ScanShortcuts(m_dir.filePath(u"absent"_s)).isEmpty());
}

// ShortcutName drops the last four characters whatever the extension. So "bookmark.link" gives
// "bookmark." and "site.website" gives "site.web", and a name of four or fewer characters gives an
// empty string.
void TestOrganiserLogic::shortcutNames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::newRow("url") << u"/f/新闻.url"_s << u"新闻"_s;
    QTest::newRow("other extension cut by four") << u"/f/bookmark.link"_s << u"bookmark."_s;
    QTest::newRow("longer extension") << u"/f/site.website"_s << u"site.web"_s;
    QTest::newRow("four characters") << u"/f/.url"_s << QString();
    QTest::newRow("three characters") << u"/f/abc"_s << QString();
    QTest::newRow("five characters") << u"/f/a.url"_s << u"a"_s;
}

void TestOrganiserLogic::shortcutNames()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QCOMPARE(ShortcutName(file), name);
}

void TestOrganiserLogic::shortcutValues()
{
    const QString root = m_dir.filePath(u"fav2"_s);
    QVERIFY(WriteFile(root + u"/q.bookmark"_s,
                      "[InternetShortcut]\r\nURL=  http://x/?a='1'&b=\"2\"  \r\n"));
    QVERIFY(WriteFile(root + u"/long.url"_s,
                      "[InternetShortcut]\r\nURL=http://" + QByteArray(2000, 'a') + "\r\n"));
    QCOMPARE(ReadShortcutAddress(root + u"/q.bookmark"_s), u"http://x/?a='1'&b=\"2\""_s);
    QCOMPARE(ReadShortcutAddress(root + u"/long.url"_s).size(), 1023);
    const QList<ShortcutEntry> list = ScanShortcuts(root);
    QCOMPARE(list.size(), 2);
}

// A file of exactly 64 KiB is read and one byte more is skipped. The FIFO, the link to it and the
// link to /dev/zero give nothing. The link to plain.url is followed, so its address appears twice.
void TestOrganiserLogic::scanReadsOnlyWhatCanBeAShortcut()
{
    const QString root = m_dir.filePath(u"fav5"_s);
    const QByteArray head = "[InternetShortcut]\r\nURL=http://";
    QVERIFY(WriteFile(root + u"/plain.url"_s, head + "plain/\r\n"));
    // Padded after the address: 64 KiB still counts, one byte more does not.
    const auto padded = [&](const char *host, qsizetype size) -> QByteArray {
        QByteArray text = head + host + "/\r\n";
        // Pads with blanks after the address line up to the exact file size asked for.
        return text + QByteArray(size - text.size(), ' ');
    };
    QVERIFY(WriteFile(root + u"/limit.url"_s, padded("limit", 64 * 1024)));
    QVERIFY(WriteFile(root + u"/big.url"_s, padded("big", 64 * 1024 + 1)));
    // A FIFO with no writer would block the reader for good; so would a
    // device reached through a link.
    const QString fifo = root + u"/sub/pipe.url"_s;
    QVERIFY(QDir().mkpath(root + u"/sub"_s));
    // mkfifo returns 0 on success; the pipe is given owner-only read and write.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QFile::link(fifo, root + u"/sub/to-pipe.url"_s));
    QVERIFY(QFile::link(u"/dev/zero"_s, root + u"/sub/zero.url"_s));
    QVERIFY(QFile::link(root + u"/plain.url"_s, root + u"/sub/to-plain.url"_s));

    QStringList addresses;
    for (const ShortcutEntry &e : ScanShortcuts(root))
        addresses.append(e.address);
    addresses.sort();
    QCOMPARE(addresses, (QStringList{u"http://limit/"_s, u"http://plain/"_s, u"http://plain/"_s}));
    QVERIFY(ReadShortcutAddress(fifo).isEmpty());
    QVERIFY(ReadShortcutAddress(root + u"/big.url"_s).isEmpty());
}

// Forty files are spread over folders d0 to d3, named s.url0 to s.url39. A link inside d0 points
// back at the root, making a loop, and each file still counts once.
void TestOrganiserLogic::scanCancelsAndSurvivesLoops()
{
    const QString root = m_dir.filePath(u"fav3"_s);
    for (int i = 0; i < 40; ++i)
        QVERIFY(WriteFile(root + u"/d%1/s.url"_s.arg(i % 4) + QString::number(i),
                          "[InternetShortcut]\nURL=http://s/\n"));
    QVERIFY(QFile::link(root, root + u"/d0/loop"_s));
    bool cancelled = true;
    // With no progress callback the scan runs to the end, and the cancel flag is set to false even
    // though it started true.
    QCOMPARE(ScanShortcuts(root, {}, &cancelled).size(), 40);
    QVERIFY(!cancelled);
    int calls = 0;
    // The callback returns false on its first call, which stops the scan at once: it is called
    // exactly once, the flag becomes true and only part of the files are returned.
    const QList<ShortcutEntry> part = ScanShortcuts(
        root, [&](int) { return ++calls < 1; }, &cancelled);
    QVERIFY(cancelled);
    QVERIFY(part.size() < 40);
    QCOMPARE(calls, 1);
}

// The two identical entries are both saved, with quotes intact, the given category and no remark;
// importing an empty list adds nothing, so 4 + 2 = 6 sites.
void TestOrganiserLogic::importKeepsQuotesAndDuplicates()
{
    const QList<ShortcutEntry> entries = {{u"it's \"x\""_s, u"http://x/?a='1'"_s},
                                          {u"it's \"x\""_s, u"http://x/?a='1'"_s}};
    ImportWebsites(entries, u"dev"_s, m_db);
    QCOMPARE(Column(m_db,
                    u"select count(*) from Website where Name=? and Address=? and "
                    u"CategoryName='dev' and Remark is null"_s,
                    {entries[0].name, entries[0].address}),
             QStringList{u"2"_s});
    ImportWebsites({}, u"dev"_s, m_db);
    QCOMPARE(Column(m_db, u"select count(*) from Website"_s), QStringList{u"6"_s});
}

// One transaction: a failure part-way saves none of the sites, and the
// progress reaches the caller as the rows go in, ending with the last.
void TestOrganiserLogic::importIsOneTransaction()
{
    // A thousand distinct sites are imported; progress is reported every 256 rows and once more
    // for the last row, giving 256, 512, 768, 1000. The template's 4 sites make 1004.
    QList<ShortcutEntry> entries;
    for (int i = 0; i < 1000; ++i)
        entries.append({u"s%1"_s.arg(i), u"http://s/%1"_s.arg(i)});
    QList<int> progress;
    ImportWebsites(entries, u"dev"_s, m_db, [&](int done) { progress.append(done); });
    QCOMPARE(progress, (QList<int>{256, 512, 768, 1000}));
    QCOMPARE(Column(m_db, u"select count(*) from Website"_s), QStringList{u"1004"_s});
    // Returns the saved addresses as a set; all 1004 are distinct, the imported ones and the
    // template's.
    const QSet<QString> saved = SavedWebsiteAddresses(m_db);
    QCOMPARE(saved.size(), 1004);
    QVERIFY(saved.contains(u"http://s/999"_s) && saved.contains(u"http://x/?a='1'"_s));

    // The trigger aborts on the second entry. The import throws and none of the three is kept, not
    // even "ok", which was inserted before the failure.
    Exec(m_db, u"create trigger stop before insert on Website when new.Name='bad' begin "
               u"select raise(abort, 'bad'); end"_s);
    QVERIFY_THROWS_EXCEPTION(
        CppSQLite3Exception,
        ImportWebsites({{u"ok"_s, u"a"_s}, {u"bad"_s, u"b"_s}, {u"late"_s, u"c"_s}}, QString(),
                       m_db));
    QCOMPARE(Column(m_db, u"select count(*) from Website"_s), QStringList{u"1004"_s});
    QCOMPARE(Column(m_db, u"select count(*) from Website where Name='ok'"_s), QStringList{u"0"_s});
}

void TestOrganiserLogic::openButtonAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened");
    QTest::newRow("www") << u"www.qt.io"_s << u"www.qt.io"_s;
    QTest::newRow("WWW") << u"WWW.qt.io"_s << u"WWW.qt.io"_s;
    QTest::newRow("http") << u"HTTP://qt.io"_s << u"HTTP://qt.io"_s;
    QTest::newRow("https gets http in front") << u"https://qt.io"_s << u"http://https://qt.io"_s;
    QTest::newRow("bare") << u"qt.io"_s << u"http://qt.io"_s;
    QTest::newRow("empty") << QString() << u"http://"_s;
}

void TestOrganiserLogic::openButtonAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, opened);
    QCOMPARE(OpenButtonAddress(address), opened);
}

// Columns of a contacts grid row: 1 holds the name and 4 the remark, 5 is a button column with no
// field, and the ID sits in idColumn. ContactsExportColumns(8) must give exactly the four pairs
// (1,0), (2,1), (3,2), (4,3).
void TestOrganiserLogic::textsRoundTripAndContactsExportRule()
{
    // What a grid lists is what was stored: Chinese, emoji beyond the BMP,
    // line breaks; the key in its hidden column.
    const RecordGridDef &def = GridDef(RecordKind::AddressBook);
    // Empties the table so the one inserted contact is row 0.
    Exec(m_db, u"delete from AddressBook"_s);
    const QString name = QString::fromUtf8("\xF0\x9F\x98\x80 张三");
    const QString remark = u"第一行\n第二行"_s;
    InsertRecord(def, {name, u"138"_s, u"北京"_s, remark, u"默认"_s}, m_db);
    const LoadedRecords loaded = LoadRecords(def, {}, m_db);
    QCOMPARE(loaded.Size(), 1);
    QCOMPARE(loaded.Text(def, 0, 1), name);
    QCOMPARE(loaded.Text(def, 0, 4), remark);
    QVERIFY(!loaded.Text(def, 0, def.idColumn).isEmpty());
    QCOMPARE(loaded.Text(def, 0, 5), QString()); // a button column has no field
    const QList<std::pair<int, int>> contacts{{1, 0}, {2, 1}, {3, 2}, {4, 3}};
    QCOMPARE(ContactsExportColumns(8), contacts);
}

// The logic runs without widgets, so only a core application is created.
QTEST_GUILESS_MAIN(TestOrganiserLogic)
#include "tst_organiser_logic.moc"
