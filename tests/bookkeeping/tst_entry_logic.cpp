/*
 * Tests the entry logic: building an AccountRecord from an EntryForm and a save time, validating a
 * new entry, inserting and updating Account rows, mapping type text to an EntryKind, reading item
 * names and parsing dates. Each database test builds its own Fixture and passes Fixture::Path() to
 * the logic functions. It then checks the stored rows with the Fixture's Row and Count queries.
 * Each data-driven slot has a matching _data slot, and QFETCH reads its columns by the names given
 * to addColumn. kSelect fixes the column order that every Row result is compared against.
 */
#include "Fixture.h"
#include "bookkeeping/logic/AccountEntry.h"

#include <QRegularExpression>

// Needed so EntryKind can be a column type in QTest::addColumn and QFETCH. Without it, the _data
// slots that use EntryKind would not compile.
Q_DECLARE_METATYPE(EntryKind)

namespace {
// Reads one Account row by code, with its columns in a fixed order: date, code, item, type, in,
// out, remark, created, company. Tests therefore index the result: value(2) is the item and
// value(7) is CreateDate.
const QString kSelect = QStringLiteral(
    "select AccountDate, AccountCode, ProjectName, AccountType, InAmount, OutAmount, Remark, "
    "CreateDate, CompanyName from Account where AccountCode=?;");
}

class TestEntryLogic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newRecord_data();
    void newRecord();
    void validation();
    void insertWritesOneRow();
    void codesStayUniqueWithinOneSecond();
    void failedInsertLeavesNoRow();
    void editChangesOnlyItsOwnColumns_data();
    void editChangesOnlyItsOwnColumns();
    void editOfMissingRecord();
    void kindOfType_data();
    void kindOfType();
    void itemNamesOfOneKind();
    void accountDates();
};

// The amount goes unchanged into the column of its kind, and the other column gets "0". Amounts
// are not normalised. For example, Expense with "7." gives in "0" and out "7.".
void TestEntryLogic::newRecord_data()
{
    QTest::addColumn<EntryKind>("kind");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("income") << EntryKind::Income << "12.50"
                            << "收入"
                            << "12.50"
                            << "0";
    // An empty amount stays empty in InAmount rather than becoming "0".
    QTest::newRow("income, empty amount") << EntryKind::Income << ""
                                          << "收入"
                                          << ""
                                          << "0";
    QTest::newRow("expense") << EntryKind::Expense << "7."
                             << "支出"
                             << "0"
                             << "7.";
    // Comma text such as "1,5" is stored as typed, not parsed as a number.
    QTest::newRow("expense, pasted text kept") << EntryKind::Expense << "1,5"
                                               << "支出"
                                               << "0"
                                               << "1,5";
}

void TestEntryLogic::newRecord()
{
    QFETCH(EntryKind, kind);
    QFETCH(QString, amount);
    QFETCH(QString, type);
    QFETCH(QString, in);
    QFETCH(QString, out);
    // The picker's date goes to AccountDate; code and creation time come
    // from the one save reading, whatever the picker shows.
    const EntryForm form{"工资", QDate(2011, 12, 24), "甲公司", amount, "备注"};
    const QDateTime save(QDate(2012, 2, 1), QTime(9, 5, 3));
    const AccountRecord r = NewRecord(kind, form, save);
    QCOMPARE(r.accountDate, QStringLiteral("2011-12-24"));
    // The code is "SZ" plus the save time as yyyyMMddhhmmss. 2012-02-01 09:05:03 gives
    // SZ20120201090503, even though the picker date is 2011-12-24.
    QCOMPARE(r.accountCode, QStringLiteral("SZ20120201090503"));
    // CreateDate holds the same save instant as "yyyy-MM-dd hh:mm:ss".
    QCOMPARE(r.createDate, QStringLiteral("2012-02-01 09:05:03"));
    QCOMPARE(r.accountType, type);
    QCOMPARE(r.inAmount, in);
    QCOMPARE(r.outAmount, out);
    QCOMPARE(r.projectName, QStringLiteral("工资"));
    QCOMPARE(r.remark, QStringLiteral("备注"));
    QCOMPARE(r.companyName, QStringLiteral("甲公司"));
}

void TestEntryLogic::validation()
{
    // A default EntryForm has an empty item, so each kind returns its own message.
    EntryForm form;
    QCOMPARE(ValidateNewEntry(EntryKind::Income, form), QStringLiteral("请选择收入项目。"));
    QCOMPARE(ValidateNewEntry(EntryKind::Expense, form), QStringLiteral("请选择支出项目。"));
    // Only the item is required, and it may be any text.
    form.item = QStringLiteral("不在列表中");
    QCOMPARE(ValidateNewEntry(EntryKind::Income, form), QString());
    // A single space passes, so no trimming happens before the empty check.
    form.item = QStringLiteral(" ");
    QCOMPARE(ValidateNewEntry(EntryKind::Expense, form), QString());
}

// The returned record must match the stored row. Income with an empty amount stores "" in InAmount
// and "0" in OutAmount, and exactly one row is written.
void TestEntryLogic::insertWritesOneRow()
{
    Fixture f;
    const QDateTime save(QDate(2012, 3, 5), QTime(14, 30, 7));
    const AccountRecord r =
        InsertNewEntry(f.Path(), EntryKind::Income, {"工资", QDate(2012, 3, 5), "", "", ""}, save);
    QCOMPARE(r.accountCode, QStringLiteral("SZ20120305143007"));
    QCOMPARE(f.Row(kSelect, {r.accountCode}),
             (QStringList{"2012-03-05", "SZ20120305143007", "工资", "收入", "", "0", "",
                          "2012-03-05 14:30:07", ""}));
    QCOMPARE(f.Count("select count(*) from Account;"), 1);
}

// Three inserts use the same save instant, 2012-12-31 23:59:59. The expected codes move forward
// one second per clash and roll over into 2013-01-01 00:00:00 and then 00:00:01.
void TestEntryLogic::codesStayUniqueWithinOneSecond()
{
    Fixture f;
    const QDateTime save(QDate(2012, 12, 31), QTime(23, 59, 59));
    QStringList codes;
    for (int i = 0; i < 3; ++i) {
        const AccountRecord r = InsertNewEntry(f.Path(), EntryKind::Expense,
                                               {"房租", QDate(2012, 12, 31), "", "1", ""}, save);
        codes << r.accountCode;
        // The code's 14 digits are those of CreateDate.
        QString digits = r.createDate;
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        QCOMPARE(r.accountCode, QStringLiteral("SZ") + digits);
        // The stored CreateDate must equal the returned one, so the shifted time is the one
        // written to the table.
        QCOMPARE(f.Row(kSelect, {r.accountCode}).value(7), r.createDate);
    }
    QCOMPARE(codes, (QStringList{"SZ20121231235959", "SZ20130101000000", "SZ20130101000001"}));
    QCOMPARE(f.Count("select count(distinct AccountCode) from Account;"), 3);
}

// The trigger aborts every insert into Account. InsertNewEntry must let the CppSQLite3Exception
// through, and the aborted statement must leave no row behind.
void TestEntryLogic::failedInsertLeavesNoRow()
{
    Fixture f;
    f.Exec("create trigger refuse after insert on Account "
           "begin select raise(abort, 'refused'); end;");
    QVERIFY_THROWS_EXCEPTION(CppSQLite3Exception,
                             InsertNewEntry(f.Path(), EntryKind::Income,
                                            {"a", QDate(2012, 1, 1), "", "1", ""},
                                            QDateTime(QDate(2012, 1, 1), QTime(1, 2, 3))));
    QCOMPARE(f.Count("select count(*) from Account;"), 0);
}

// In each expected row only the amount column of the kind takes the new 99; the other amount keeps
// its old value. Code and CreateDate are left untouched. The type "收入 " with a trailing space is
// not exactly 收入, so it is edited as an expense and stored unchanged.
void TestEntryLogic::editChangesOnlyItsOwnColumns_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("after");
    // Columns: date, code, item, type, in, out, remark, created, company.
    QTest::newRow("income") << "收入"
                            << QStringList{"2012-05-06", "SZ1", "新项目", "收入",
                                           "99",         "5",   "新备注", "2000-01-01 00:00:00",
                                           "新单位"};
    QTest::newRow("expense") << "支出"
                             << QStringList{"2012-05-06", "SZ1", "新项目", "支出",
                                            "4",          "99",  "新备注", "2000-01-01 00:00:00",
                                            "新单位"};
    QTest::newRow("other type counts as expense")
        << "收入 "
        << QStringList{"2012-05-06",          "SZ1",   "新项目", "收入 ", "4", "99", "新备注",
                       "2000-01-01 00:00:00", "新单位"};
}

void TestEntryLogic::editChangesOnlyItsOwnColumns()
{
    QFETCH(QString, type);
    QFETCH(QStringList, after);
    Fixture f;
    // AddAccount arguments: date, code, item, type, in, out, remark, company.
    f.AddAccount("2012-01-01", "SZ1", "旧项目", type, "4", "5", "旧备注", "旧单位");
    // A second row with another code checks that the update by code touches only SZ1.
    f.AddAccount("2012-01-01", "SZ2", "别的", "收入", "1", "0");

    AccountRecord rec;
    QVERIFY(ReadAccount(f.Path(), "SZ1", rec));
    QCOMPARE(rec.projectName, QStringLiteral("旧项目"));
    QCOMPARE(rec.companyName, QStringLiteral("旧单位"));
    // The kind is derived from the stored type, as an editing caller would do.
    const EntryKind kind = KindOfType(rec.accountType);
    QCOMPARE(
        UpdateEntry(f.Path(), "SZ1", kind, {"新项目", QDate(2012, 5, 6), "新单位", "99", "新备注"}),
        1);
    QCOMPARE(f.Row(kSelect, {"SZ1"}), after);
    QCOMPARE(f.Row(kSelect, {"SZ2"}).value(2), QStringLiteral("别的"));

    // An empty item name is saved as it is.
    UpdateEntry(f.Path(), "SZ1", kind, {"", QDate(2012, 5, 6), "", "", ""});
    QCOMPARE(f.Row(kSelect, {"SZ1"}).value(2), QString());
}

// ReadAccount returns false for an empty code and for a code that is not stored. After these
// failures the record's type maps to Expense, as an empty type does in kindOfType_data.
void TestEntryLogic::editOfMissingRecord()
{
    Fixture f;
    f.AddAccount("2012-01-01", "SZ1", "a", "收入", "1", "0");
    AccountRecord rec;
    QVERIFY(!ReadAccount(f.Path(), "", rec));
    QVERIFY(!ReadAccount(f.Path(), "JH-001", rec));
    QCOMPARE(KindOfType(rec.accountType), EntryKind::Expense);
    // Nothing changed, and the caller is told so.
    QCOMPARE(UpdateEntry(f.Path(), "", EntryKind::Expense, {"x", QDate(2012, 1, 1), "", "9", ""}),
             0);
    QCOMPARE(f.Row(kSelect, {"SZ1"}).value(2), QStringLiteral("a"));
    QCOMPARE(f.Count("select count(*) from Account;"), 1);
}

// Only the exact text 收入 maps to Income. Empty text, 支出 and 收入 with a trailing space all map to
// Expense.
void TestEntryLogic::kindOfType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<EntryKind>("kind");
    QTest::newRow("income") << "收入" << EntryKind::Income;
    QTest::newRow("expense") << "支出" << EntryKind::Expense;
    QTest::newRow("empty") << "" << EntryKind::Expense;
    QTest::newRow("blank after") << "收入 " << EntryKind::Expense;
}

void TestEntryLogic::kindOfType()
{
    QFETCH(QString, type);
    QFETCH(EntryKind, kind);
    QCOMPARE(KindOfType(type), kind);
}

// ReadItemNames lists only the Project rows of the given type, in stored order: 工资 before 奖金.
void TestEntryLogic::itemNamesOfOneKind()
{
    Fixture f;
    f.AddProject("工资", "收入");
    f.AddProject("房租", "支出");
    f.AddProject("奖金", "收入");
    QStringList names;
    ReadItemNames(f.Path(), "收入", names);
    QCOMPARE(names, (QStringList{"工资", "奖金"}));
    names.clear();
    ReadItemNames(f.Path(), "支出", names);
    QCOMPARE(names, (QStringList{"房租"}));
}

// ParseAccountDate accepts one-digit month and day, such as "2012-2-9", and the leap day
// 2012-02-29. For empty text or an impossible date such as 02-30 it returns an invalid QDate.
void TestEntryLogic::accountDates()
{
    QCOMPARE(ParseAccountDate("2012-02-29"), QDate(2012, 2, 29));
    QCOMPARE(ParseAccountDate("2012-2-9"), QDate(2012, 2, 9));
    QVERIFY(!ParseAccountDate("").isValid());
    QVERIFY(!ParseAccountDate("2012-02-30").isValid());
}

// Runs the tests under a QCoreApplication, because no widgets are needed.
QTEST_GUILESS_MAIN(TestEntryLogic)
#include "tst_entry_logic.moc"
