/*
 * Tests the recycle bin and the undo history against real database files. MoveToBin takes rows of
 * one kind out of their table into RecycleBin and returns the new bin ids; ReadBin lists entries
 * and drops those more than thirty days older than the time it is given; RestoreFromBin writes
 * rows back and reports ids whose key is now taken; EmptyBin clears one kind or all. UndoHistory
 * replays steps built from BinAddStep, RowEditStep and BinDeleteStep. Before each run, init gives
 * the test its own freshly upgraded and seeded file, and Rows compares table contents byte for
 * byte.
 */
#include "data/logic/CppSQLite3.h"
#include "data/logic/RecordUndo.h"
#include "data/logic/RecycleBin.h"
#include "data/logic/SchemaUpgrade.h"
#include "data/logic/UndoHistory.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// QTest data columns and QFETCH need BinKind to be a registered metatype.
Q_DECLARE_METATYPE(BinKind)

namespace {

// A fixed clock passed to every bin call, so entry times and expiry do not depend on when the test
// runs.
const QDateTime kNow(QDate(2026, 3, 1), QTime(9, 30, 0));

// Each call opens its own connection, which closes when db leaves scope, so no connection stays
// open between the steps of a test.
void Exec(const QString &path, const QString &sql, const QStringList &values = {})
{
    CppSQLite3DB db;
    db.Open(path);
    db.ExecuteChecked(sql, values);
}

// Returns the integer that a single-value query yields, with the values bound to its placeholders.
int Count(const QString &path, const QString &sql, const QStringList &values = {})
{
    CppSQLite3DB db;
    db.Open(path);
    return db.QueryInt(sql, values);
}

// Every row of a table as SQLite holds it: each value's type and its exact
// bytes (quote() writes blobs in hex and reals with every digit), rows in
// key order, with the rowid where the key is the ID.
QStringList Rows(const QString &path, BinKind kind)
{
    CppSQLite3DB db;
    db.Open(path);
    QStringList columns;
    {
        CppSQLite3Query q = db.Query(u"PRAGMA table_info(%1);"_s.arg(BinTable(kind)));
        for (; !q.AtEnd(); q.Next())
            columns << q.ColumnText(1);
    }
    QStringList parts;
    for (const QString &c : columns)
        parts << u"typeof(%1)||':'||quote(%1)"_s.arg(c);
    QStringList rows;
    CppSQLite3Query q =
        db.Query(u"select "_s + parts.join(u"||'|'||"_s) + u" from "_s + BinTable(kind) +
                 u" order by "_s + BinKeyColumn(kind) + u", rowid;"_s);
    for (; !q.AtEnd(); q.Next())
        rows << q.ColumnText(0);
    return rows;
}

} // namespace

class TestRecycleBin : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    // Incremented before use, so the runs get db1.db, db2.db and so on in the temporary directory,
    // and no run sees rows left by another.
    int m_n = 0;

private Q_SLOTS:
    void init()
    {
        m_path = m_dir.filePath(u"db%1.db"_s.arg(++m_n));
        // The inserts below need the upgraded tables, so a failed upgrade stops the run here.
        QVERIFY(UpgradeSchema(m_path).state == SchemaState::Current);
        // Values of every storage class, including what a typed column
        // would turn into another: a blob, a real, a null, an empty text.
        Exec(m_path,
             u"insert into Account values('2024-01-02','SZ20240102101010','工资','收入','100.50',"
             u"'0',x'00ff10','2024-01-02 10:10:10','公司'),"
             u"('2024-01-03','SZ20240103101010','房租','支出','0','1200',NULL,'2024-01-03 "
             u"10:10:10','房东'),"
             u"('2024-01-04','SZ20240104101010','餐饮','支出',0,12.25,'午饭','x',NULL);"_s);
        // The tests use the keys 1, 2 and 3 for these notes, so they rely on the IDs following
        // insert order.
        Exec(m_path, u"insert into Memo(MemoTime,Title,Content,CategoryName) values"
                     u"('2024-01-01','a',x'0001',NULL),('2024-01-02','b','正文','默认'),"
                     u"('2024-01-03','c',3.5,'默认');"_s);
        Exec(m_path, u"insert into AddressBook(Name,Tel,Address,Remark,CategoryName) values"
                     u"('张三','13911112222','',NULL,'默认'),('李四',139,'北京','x','默认');"_s);
        // The first site's empty CategoryName is the "site without category" case below.
        Exec(m_path,
             u"insert into Website(Name,Address,Remark,CategoryName) values"
             u"('站','http://a.example/?q=%','',''),('站2','http://b.example','r','默认');"_s);
        // Project rows are keyed by ProjectName, so the key column holds the text itself rather
        // than an ID.
        Exec(m_path, u"insert into Project values('工资','收入','月薪'),('房租','支出',NULL);"_s);
    }

    void roundTripKeepsEveryBit_data()
    {
        QTest::addColumn<BinKind>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        // key is the value of BinKeyColumn for the row and label is what ReadBin must show; for
        // these two journal rows the label is date, project, OutAmount and the company where it is
        // not null.
        QTest::newRow("journal") << BinKind::Account << u"SZ20240103101010"_s
                                 << u"2024-01-03 房租 1200 房东"_s;
        QTest::newRow("journal, typed values")
            << BinKind::Account << u"SZ20240104101010"_s << u"2024-01-04 餐饮 12.25"_s;
        QTest::newRow("note with a blob") << BinKind::Memo << u"1"_s << u"a"_s;
        QTest::newRow("note with a real") << BinKind::Memo << u"3"_s << u"c"_s;
        QTest::newRow("contact") << BinKind::AddressBook << u"2"_s << u"李四"_s;
        QTest::newRow("site without category") << BinKind::Website << u"1"_s << u"站"_s;
        QTest::newRow("item") << BinKind::Project << u"房租"_s << u"房租"_s;
    }
    // Moves one row, checks its bin entry, then restores it and expects the table back exactly,
    // storage classes included.
    void roundTripKeepsEveryBit()
    {
        QFETCH(BinKind, kind);
        QFETCH(QString, key);
        QFETCH(QString, label);
        const QStringList before = Rows(m_path, kind);
        const QList<qint64> ids = MoveToBin(m_path, kind, {key}, kNow);
        QCOMPARE(ids.size(), 1);
        QCOMPARE(Rows(m_path, kind).size(), before.size() - 1);
        QVERIFY(!Rows(m_path, kind).contains(before.value(0)) || before.size() > 1);

        const QList<BinEntry> entries = ReadBin(m_path, kind, kNow);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].id, ids[0]);
        QCOMPARE(entries[0].key, key);
        QCOMPARE(entries[0].label, label);
        QCOMPARE(entries[0].deletedAt, u"2026-03-01 09:30:00"_s);
        // Another kind's list does not show it.
        const BinKind other = kind == BinKind::Memo ? BinKind::Website : BinKind::Memo;
        QVERIFY(ReadBin(m_path, other, kNow).isEmpty());

        // taken is empty because nothing has reused the key in between.
        const BinRestore restored = RestoreFromBin(m_path, ids);
        QCOMPARE(restored.restored, ids);
        QVERIFY(restored.taken.isEmpty());
        QCOMPARE(Rows(m_path, kind), before);
        // std::nullopt lists every kind, so an empty list means the restore also removed the
        // entry.
        QVERIFY(ReadBin(m_path, std::nullopt, kNow).isEmpty());
    }

    void manyRowsOneMove()
    {
        const QStringList before = Rows(m_path, BinKind::Memo);
        // An unknown key and a repeated one are passed over.
        const QList<qint64> ids =
            MoveToBin(m_path, BinKind::Memo, {u"3"_s, u"1"_s, u"99"_s, u"3"_s}, kNow);
        QCOMPARE(ids.size(), 2);
        QCOMPARE(Count(m_path, u"select count(*) from Memo"_s), 1);
        const QList<BinEntry> entries = ReadBin(m_path, BinKind::Memo, kNow);
        QCOMPARE(entries.size(), 2);
        // The returned result is not needed; the row comparison checks the restore.
        static_cast<void>(RestoreFromBin(m_path, ids));
        QCOMPARE(Rows(m_path, BinKind::Memo), before);
    }

    // A restored note keeps its category while that category exists, goes to 默认 once it has been
    // deleted, and the test expects + when 默认 is deleted as well.
    void categoryGoneSinceGoesToDefault_data()
    {
        QTest::addColumn<bool>("dropCategory");
        QTest::addColumn<bool>("dropDefault");
        QTest::addColumn<QString>("expected");
        QTest::newRow("category still there") << false << false << u"工作"_s;
        QTest::newRow("category deleted") << true << false << u"默认"_s;
        QTest::newRow("category and 默认 deleted") << true << true << u"+"_s;
    }
    void categoryGoneSinceGoesToDefault()
    {
        QFETCH(bool, dropCategory);
        QFETCH(bool, dropDefault);
        QFETCH(QString, expected);
        // The category has to exist before the move so the "still there" case can keep it.
        Exec(m_path, u"insert into CategoryMemo(CategoryName) values('工作');"_s);
        Exec(m_path, u"update Memo set CategoryName='工作' where ID=2;"_s);
        const QList<qint64> ids = MoveToBin(m_path, BinKind::Memo, {u"2"_s}, kNow);
        // The categories are deleted while the record sits in the bin, after the move and before
        // the restore.
        if (dropCategory)
            Exec(m_path, u"delete from CategoryMemo where CategoryName='工作';"_s);
        if (dropDefault)
            Exec(m_path, u"delete from CategoryMemo where CategoryName='默认';"_s);
        static_cast<void>(RestoreFromBin(m_path, ids));
        CppSQLite3DB db;
        db.Open(m_path);
        CppSQLite3Query q = db.Query(u"select CategoryName, Title from Memo where ID=2;"_s);
        QVERIFY(!q.AtEnd());
        QCOMPARE(q.ColumnText(0), expected);
        QCOMPARE(q.ColumnText(1), u"b"_s);
        // A record without a category (listed by the add entry) keeps none.
        q.Finalize();
        db.Close();
        // Note 1 was seeded with a NULL category, so deleting 工作 must leave it null rather than
        // send it to 默认.
        const QList<qint64> none = MoveToBin(m_path, BinKind::Memo, {u"1"_s}, kNow);
        Exec(m_path, u"delete from CategoryMemo where CategoryName='工作';"_s);
        static_cast<void>(RestoreFromBin(m_path, none));
        QCOMPARE(Count(m_path, u"select count(*) from Memo where ID=1 and CategoryName is null"_s),
                 1);
    }

    void entriesGoAfterThirtyDays()
    {
        const QList<qint64> old = MoveToBin(m_path, BinKind::Memo, {u"1"_s}, kNow);
        // Moved ten days after the first entry.
        const QList<qint64> newer = MoveToBin(m_path, BinKind::Memo, {u"2"_s}, kNow.addDays(10));
        // At exactly thirty days both entries are kept; one second later only the first has
        // expired.
        QCOMPARE(ReadBin(m_path, std::nullopt, kNow.addDays(30)).size(), 2);
        const QList<BinEntry> left = ReadBin(m_path, std::nullopt, kNow.addDays(30).addSecs(1));
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].id, newer[0]);
        // Gone for good: a restore of it puts nothing back.
        QVERIFY(RestoreFromBin(m_path, old).restored.isEmpty());
        QCOMPARE(Count(m_path, u"select count(*) from Memo where ID=1"_s), 0);
        // A move drops what has expired as well.
        static_cast<void>(MoveToBin(m_path, BinKind::Memo, {u"3"_s}, kNow.addDays(41)));
        QCOMPARE(Count(m_path, u"select count(*) from RecycleBin"_s), 1);
    }

    void takenKeyStaysInBin()
    {
        // A new row under the same ProjectName then makes the restore report this id as taken, and
        // both the row and the bin entry stay as they are.
        const QList<qint64> ids = MoveToBin(m_path, BinKind::Project, {u"工资"_s}, kNow);
        Exec(m_path, u"insert into Project values('工资','收入','新的');"_s);
        const BinRestore result = RestoreFromBin(m_path, ids);
        QVERIFY(result.restored.isEmpty());
        QCOMPARE(result.taken, ids);
        QCOMPARE(Count(m_path, u"select count(*) from Project where ProjectName='工资'"_s), 1);
        QCOMPARE(ReadBin(m_path, BinKind::Project, kNow).size(), 1);
    }

    void storedColumnNamesAreChecked()
    {
        const QList<qint64> ids = MoveToBin(m_path, BinKind::Memo, {u"2"_s}, kNow);
        // Stored column text that is not a plain list of names makes the restore refuse the entry:
        // nothing is written to Memo and the entry stays in the bin.
        Exec(m_path, u"update RecycleBin set Columns='ID,Title) select 1,2; --' where ID=?"_s,
             {QString::number(ids[0])});
        QVERIFY(RestoreFromBin(m_path, ids).restored.isEmpty());
        QCOMPARE(Count(m_path, u"select count(*) from Memo"_s), 2);
        QCOMPARE(Count(m_path, u"select count(*) from RecycleBin"_s), 1);
    }

    void emptyingDropsOneKindOrAll()
    {
        static_cast<void>(MoveToBin(m_path, BinKind::Memo, {u"1"_s}, kNow));
        static_cast<void>(MoveToBin(m_path, BinKind::Website, {u"1"_s}, kNow));
        // With a kind, only the Memo entry goes; with no kind, the Website entry goes as well.
        EmptyBin(m_path, BinKind::Memo);
        QCOMPARE(ReadBin(m_path, std::nullopt, kNow).size(), 1);
        EmptyBin(m_path);
        QVERIFY(ReadBin(m_path, std::nullopt, kNow).isEmpty());
    }

    // Pushes an add, an edit and a delete, then undoes and redoes them all, comparing Memo byte
    // for byte after each step.
    void undoRedoAcrossAddEditDelete()
    {
        UndoHistory history;
        const QStringList start = Rows(m_path, BinKind::Memo);
        Exec(m_path, u"insert into Memo(MemoTime,Title,Content,CategoryName) "
                     u"values('2024-02-01','新','x','默认');"_s);
        // The new note gets ID 4, after the three seeded ones.
        history.Push(BinAddStep(m_path, BinKind::Memo, {u"4"_s}));
        const QStringList added = Rows(m_path, BinKind::Memo);

        // The fields are read before and after the update, and both sets are handed to the step
        // together with the key on each side.
        const RowFields before = ReadRowFields(m_path, BinKind::Memo, u"2"_s);
        Exec(m_path, u"update Memo set Title='改' where ID=2;"_s);
        history.Push(RowEditStep(m_path, BinKind::Memo, u"2"_s, before, u"2"_s,
                                 ReadRowFields(m_path, BinKind::Memo, u"2"_s)));
        const QStringList edited = Rows(m_path, BinKind::Memo);

        const QList<qint64> ids = MoveToBin(m_path, BinKind::Memo, {u"1"_s, u"3"_s}, kNow);
        // The step gets both the moved keys and the bin ids that MoveToBin returned for them.
        history.Push(BinDeleteStep(m_path, BinKind::Memo, {u"1"_s, u"3"_s}, ids));
        const QStringList deleted = Rows(m_path, BinKind::Memo);

        QCOMPARE(history.Undo(), u"已撤销：删除 2 条记事"_s);
        QCOMPARE(Rows(m_path, BinKind::Memo), edited);
        QCOMPARE(history.Undo(), u"已撤销：修改 1 条记事"_s);
        QCOMPARE(Rows(m_path, BinKind::Memo), added);
        QCOMPARE(history.Undo(), u"已撤销：新增 1 条记事"_s);
        QCOMPARE(Rows(m_path, BinKind::Memo), start);
        QCOMPARE(history.Undo(), QString());

        QCOMPARE(history.Redo(), u"已重做：新增 1 条记事"_s);
        QCOMPARE(Rows(m_path, BinKind::Memo), added);
        QCOMPARE(history.Redo(), u"已重做：修改 1 条记事"_s);
        QCOMPARE(Rows(m_path, BinKind::Memo), edited);
        QCOMPARE(history.Redo(), u"已重做：删除 2 条记事"_s);
        QCOMPARE(Rows(m_path, BinKind::Memo), deleted);
        QCOMPARE(history.Redo(), QString());
        // Once more back and forth: the steps keep working on their new bin
        // entries.
        history.Undo();
        QCOMPARE(Rows(m_path, BinKind::Memo), edited);
        history.Redo();
        QCOMPARE(Rows(m_path, BinKind::Memo), deleted);
    }

    // Renaming changes the key, so undo must find the row under its new name and put back both the
    // old name and the old ShuoMing.
    void itemRenameUndoneByItsOldName()
    {
        UndoHistory history;
        const QStringList start = Rows(m_path, BinKind::Project);
        const RowFields before = ReadRowFields(m_path, BinKind::Project, u"工资"_s);
        Exec(m_path,
             u"update Project set ProjectName='薪水', ShuoMing='' where ProjectName='工资';"_s);
        history.Push(RowEditStep(m_path, BinKind::Project, u"工资"_s, before, u"薪水"_s,
                                 ReadRowFields(m_path, BinKind::Project, u"薪水"_s)));
        const QStringList renamed = Rows(m_path, BinKind::Project);
        history.Undo();
        QCOMPARE(Rows(m_path, BinKind::Project), start);
        history.Redo();
        QCOMPARE(Rows(m_path, BinKind::Project), renamed);
    }

    void newChangeDropsTheRedoAndFailureKeepsTheStep()
    {
        // The history holds two steps. Each step's undo sets state to from and throws while fail
        // is set; its redo sets state to to, the way a change is made before its step is pushed.
        UndoHistory history(2);
        int state = 0;
        bool fail = false;
        const auto step = [&](int from, int to, const QString &text) {
            return UndoStep{text,
                            [&, from] {
                                if (fail)
                                    throw CppSQLite3Exception(5, u"busy"_s);
                                state = from;
                            },
                            [&, to] { state = to; }};
        };
        state = 1;
        history.Push(step(0, 1, u"a"_s));
        state = 2;
        history.Push(step(1, 2, u"b"_s));
        state = 3;
        history.Push(step(2, 3, u"c"_s)); // the oldest step falls off
        QCOMPARE(history.UndoCount(), 2);
        fail = true;
        // An undo that throws leaves the step on the stack and state untouched.
        QVERIFY_THROWS_EXCEPTION(CppSQLite3Exception, history.Undo());
        QCOMPARE(history.UndoCount(), 2);
        QCOMPARE(state, 3);
        fail = false;
        QCOMPARE(history.Undo(), u"已撤销：c"_s);
        QCOMPARE(state, 2);
        QVERIFY(history.CanRedo());
        state = 5;
        // Pushing after an undo drops the redo step.
        history.Push(step(2, 5, u"d"_s));
        QVERIFY(!history.CanRedo());
        QCOMPARE(history.Undo(), u"已撤销：d"_s);
        // Undoing d and b brings state back to 1, and a had already fallen off, so nothing is left
        // to undo.
        QCOMPARE(history.Undo(), u"已撤销：b"_s);
        QCOMPARE(state, 1);
        QVERIFY(!history.CanUndo());
    }
};

QTEST_GUILESS_MAIN(TestRecycleBin)
#include "tst_recycle_bin.moc"
