// The 包含 search of the notes, contacts and web-sites grids: a text found
// anywhere in a searched field, for terms of every length, on records the
// program itself wrote, edited, moved to the bin and put back; checked
// against a plain scan of the same rows.
#include "data/logic/CppSQLite3.h"
#include "data/logic/RecordUndo.h"
#include "data/logic/RecycleBin.h"
#include "data/logic/SchemaUpgrade.h"
#include "data/logic/UndoHistory.h"
#include "organiser/logic/RecordGridQuery.h"
#include "organiser/logic/RecordStore.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets QTest::addColumn and QFETCH carry a RecordKind in the data rows of findsWhatAScanFinds.
Q_DECLARE_METATYPE(RecordKind)

namespace {

// Runs the grid's own query with the 包含 kind of that grid and returns the matched IDs, sorted so
// the comparison does not depend on the order the query returns rows in. Load errors are only
// warned about, so a failing load shows up as a missing or empty list.
QStringList Found(const QString &path, RecordKind kind, const QString &text)
{
    const RecordGridDef &def = GridDef(kind);
    const LoadedRecords loaded = LoadRecords(def, RecordSearch{ContainsKind(def), text}, path);
    if (!loaded.errors.isEmpty())
        qWarning() << loaded.errors;
    QStringList ids;
    const int idColumn = def.idColumn;
    // Reads each loaded row's text in the definition's ID column.
    for (qsizetype r = 0; r < loaded.Size(); ++r)
        ids << loaded.Text(def, r, idColumn);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// What a scan of every row finds: the text in a searched field, letter case
// ignored.
QStringList Scanned(const QString &path, RecordKind kind, const QString &text)
{
    // The reference result: reads the table directly and tests each searched field with
    // QString::contains. It shares no code with the index, so any row the two disagree on fails
    // the test.
    const RecordGridDef &def = GridDef(kind);
    CppSQLite3DB db;
    db.Open(path);
    // Column 0 is ID and the rest are the grid's prefixFields, so the loop below starts at 1.
    CppSQLite3Query q =
        db.Query(u"select ID, "_s + def.prefixFields.join(u", "_s) + u" from "_s + def.table);
    QStringList ids;
    for (; !q.AtEnd(); q.Next()) {
        for (int c = 1; c < q.ColumnCount(); ++c) {
            // The break adds an ID at most once, even when several fields hold the text.
            if (q.ColumnText(c).contains(text, Qt::CaseInsensitive)) {
                ids << q.ColumnText(0);
                break;
            }
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

class TestContainsSearch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private Q_SLOTS:
    void initTestCase()
    {
        m_path = m_dir.filePath(u"Kestrova.db3"_s);
        // Rows written before the index existed are indexed by its migration.
        {
            // Only the first two migrations run here, and the Memo row goes in before the rest
            // exist. That row gets ID 1, and the full upgrade on the next step must index it; the
            // "牛奶" case checks this.
            const SchemaMigration first[] = {SchemaMigrations()[0], SchemaMigrations()[1]};
            QVERIFY(UpgradeSchema(m_path, first).state == SchemaState::Current);
            CppSQLite3DB db;
            db.Open(m_path);
            db.ExecuteChecked(u"insert into Memo(MemoTime,Title,Content,CategoryName) values "
                              u"('2026-01-01','旧的','早先写的 牛奶','默认');"_s);
        }
        QVERIFY(UpgradeSchema(m_path).state == SchemaState::Current);
        const RecordGridDef &memo = GridDef(RecordKind::Memo);
        const RecordGridDef &contacts = GridDef(RecordKind::AddressBook);
        const RecordGridDef &sites = GridDef(RecordKind::Website);
        // Insertion order fixes the IDs the data rows expect: memos 2 to 5 here, contacts 1 and 2,
        // site 1.
        InsertRecord(memo, {u"2026-01-02 08:00"_s, u"买东西"_s, u"牛奶 面包 apples"_s, u"默认"_s},
                     m_path);
        InsertRecord(memo, {u"2026-01-03 09:00"_s, u"牛"_s, u"周一 10 点开会 牛"_s, u"默认"_s},
                     m_path);
        InsertRecord(memo, {u"2026-01-04 10:00"_s, u"Quote \"x\""_s, u"100% a_b"_s, u"默认"_s},
                     m_path);
        InsertRecord(memo, {u"2026-01-05 11:00"_s, u"APPLES"_s, QString(), u"默认"_s}, m_path);
        InsertRecord(contacts, {u"张三"_s, u"13911112222"_s, u"北京"_s, u"老同学"_s, u"默认"_s},
                     m_path);
        InsertRecord(contacts, {u"李"_s, u"139"_s, u"上海市"_s, QString(), u"默认"_s}, m_path);
        InsertRecord(sites, {u"示例"_s, u"http://example.com/牛奶"_s, u"牛奶店"_s, u"默认"_s},
                     m_path);
        // Edited, and moved to the bin and back: the index follows.
        QVERIFY(UpdateRecord(memo,
                             {u"2026-01-03 09:00"_s, u"牛"_s, u"周一 十点 开会 牛"_s, u"默认"_s},
                             u"3"_s, m_path));
        // Exactly one bin entry must come back. While contact 2 sits in the bin its "上海市" must not
        // be found. After the restore, the "restored record" row finds it again.
        const QList<qint64> binned = DeleteRecord(contacts, u"2"_s, m_path);
        QCOMPARE(binned.size(), 1);
        QCOMPARE(Found(m_path, RecordKind::AddressBook, u"上海"_s), QStringList());
        QCOMPARE(RestoreFromBin(m_path, binned).restored.size(), 1);
    }

    void findsWhatAScanFinds_data()
    {
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const auto memo = RecordKind::Memo;
        const auto contacts = RecordKind::AddressBook;
        // Each row's expected IDs are checked against both the indexed search and the plain scan.
        // For example, "apples" finds memo 2 by its content and memo 5 by its title "APPLES",
        // since case is ignored.
        QTest::newRow("word inside") << memo << u"apples"_s << QStringList{u"2"_s, u"5"_s};
        QTest::newRow("letter case") << memo << u"ApPlEs"_s << QStringList{u"2"_s, u"5"_s};
        QTest::newRow("digits inside a number") << contacts << u"1111"_s << QStringList{u"1"_s};
        QTest::newRow("two characters") << memo << u"牛奶"_s << QStringList{u"1"_s, u"2"_s};
        QTest::newRow("two at the end") << memo << u"开会"_s << QStringList{u"3"_s};
        QTest::newRow("one character") << memo << u"牛"_s << QStringList{u"1"_s, u"2"_s, u"3"_s};
        QTest::newRow("one, second last") << contacts << u"京"_s << QStringList{u"1"_s};
        QTest::newRow("whole short field") << contacts << u"张三"_s << QStringList{u"1"_s};
        QTest::newRow("one-character field") << contacts << u"李"_s << QStringList{u"2"_s};
        QTest::newRow("edited away") << memo << u"10 点"_s << QStringList{};
        QTest::newRow("edited in") << memo << u"十点"_s << QStringList{u"3"_s};
        QTest::newRow("quote") << memo << u"\"x\""_s << QStringList{u"4"_s};
        QTest::newRow("percent is a character") << memo << u"0%"_s << QStringList{u"4"_s};
        QTest::newRow("underscore is a character") << memo << u"a_b"_s << QStringList{u"4"_s};
        QTest::newRow("not there") << memo << u"香蕉"_s << QStringList{};
        // Search-syntax words and the star must be matched as plain text; no memo holds that text,
        // so nothing is found.
        QTest::newRow("fts syntax is text") << memo << u"a OR b*"_s << QStringList{};
        QTest::newRow("restored record") << contacts << u"上海"_s << QStringList{u"2"_s};
        // "01-0" lies inside every memo's time, from "2026-01-01" to "2026-01-05", so all five
        // memos match.
        QTest::newRow("date inside")
            << memo << u"01-0"_s << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
        QTest::newRow("sites") << RecordKind::Website << u"牛奶"_s << QStringList{u"1"_s};
    }
    void findsWhatAScanFinds()
    {
        QFETCH(RecordKind, kind);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(Found(m_path, kind, text), expected);
        QCOMPARE(Scanned(m_path, kind, text), expected);
    }

    // Three sites are added one by one, then pushed as a single BinAddStep. One Undo must remove
    // all three and report the count, and one Redo must bring all three back.
    void importIsOneUndoStep()
    {
        const RecordGridDef &sites = GridDef(RecordKind::Website);
        // IDs above this one are exactly the three rows inserted below, which RecordIdsAfter
        // collects.
        const QString last = LastRecordId(sites, m_path);
        for (int i = 0; i < 3; ++i)
            InsertRecord(
                sites, {u"导入站%1"_s.arg(i), u"http://x%1.example"_s.arg(i), QString(), u"默认"_s},
                m_path);
        const QStringList added = RecordIdsAfter(sites, last, m_path);
        QCOMPARE(added.size(), 3);
        UndoHistory history;
        history.Push(BinAddStep(m_path, BinKind::Website, added));
        QCOMPARE(Found(m_path, RecordKind::Website, u"导入站"_s), added);
        QCOMPARE(history.Undo(), u"已撤销：新增 3 条网址"_s);
        QCOMPARE(Found(m_path, RecordKind::Website, u"导入站"_s), QStringList());
        QCOMPARE(RecordIdsAfter(sites, last, m_path), QStringList());
        history.Redo();
        QCOMPARE(Found(m_path, RecordKind::Website, u"导入站"_s), added);
        // Left as the other cases expect them.
        static_cast<void>(MoveToBin(m_path, BinKind::Website, added));
    }

    // The older kinds must keep matching only at the start of a field. Phone "139" begins both
    // contacts' phones, giving 2, while "1111" only lies inside 13911112222, giving 0.
    void prefixKindsStayAsTheyWere()
    {
        const RecordGridDef &def = GridDef(RecordKind::AddressBook);
        // Kind 1 (电话) still finds the start of the field only.
        const LoadedRecords start = LoadRecords(def, RecordSearch{1, u"139"_s}, m_path);
        QCOMPARE(start.count, 2);
        const LoadedRecords inside = LoadRecords(def, RecordSearch{1, u"1111"_s}, m_path);
        QCOMPARE(inside.count, 0);
        // The 包含 kind sits right after the grid's category kind.
        QCOMPARE(ContainsKind(def), def.categoryKind + 1);
    }
};

QTEST_GUILESS_MAIN(TestContainsSearch)
#include "tst_contains_search.moc"
