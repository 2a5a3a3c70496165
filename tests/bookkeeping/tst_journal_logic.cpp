/*
 * Checks the journal's logic without widgets. ReadJournal lists Account rows together with the
 * JinhuoDanLiShi and XiaoShouDanLiShi histories over an inclusive date range, and DeleteAccount
 * removes Account rows and undoes itself when a step fails. JournalRange turns presets and picker
 * changes into a from/to pair, and ComputeTotals parses amount texts under a locale and formats
 * rounded sums. The journalgrid helpers lay rows out for the grid, and their compact TextRows path
 * is compared with the QStringList path for equal texts and equal totals. Every case builds its
 * own database file.
 */
#include "Fixture.h"
#include "bookkeeping/logic/JournalGrid.h"
#include "bookkeeping/logic/JournalQuery.h"
#include "bookkeeping/logic/JournalRange.h"
#include "bookkeeping/logic/JournalTotals.h"

// Registers RangePreset with the meta-type system so a QTest data column can hold it.
Q_DECLARE_METATYPE(RangePreset)

class TestJournalLogic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unionListsAccountAndBothHistories();
    void rangeBoundsAreInclusiveDates();
    void missingHistoryFails();
    void deleteRemovesOnlyAccountRows();
    void failedDeleteIsRolledBack();
    void gridRowsAndTexts();
    void presets_data();
    void presets();
    void pickers_data();
    void pickers();
    void totals_data();
    void totals();
    void amountValue_data();
    void amountValue();
    void compactRowsMatchTheQuery_data();
    void compactRowsMatchTheQuery();
    void compactTotalsFollowTheSameRule_data();
    void compactTotalsFollowTheSameRule();
    void cancelledReadStops();
    void dateIndexesServeTheJournal();
    void exportColumnRule();
};

void TestJournalLogic::unionListsAccountAndBothHistories()
{
    Fixture f;
    f.AddAccount("2012-02-03", "SZ20120203100000", "工资", "收入", "12.50", "0", "二月", "甲公司");
    f.AddDocument("JinhuoDanLiShi", "2012-02-01", "JH-001", "供货商", "300", "s1", "进货", "采购");
    f.AddDocument("XiaoShouDanLiShi", "2012-02-02", "XS-001", "客户", "450", "s2", "销售", "卖出");

    QList<JournalRow> rows;
    ReadJournal(f.Path(), QDate(2012, 2, 1), QDate(2012, 2, 29), rows);
    QCOMPARE(rows.size(), 3);
    // Ordered by date across the three sources.
    QCOMPARE(rows[0].bianHao, QStringLiteral("JH-001"));
    QCOMPARE(rows[1].bianHao, QStringLiteral("XS-001"));
    QCOMPARE(rows[2].bianHao, QStringLiteral("SZ20120203100000"));
    // Purchases: income from Sync, expense from ShouKuanJinE.
    QCOMPARE(rows[0].shouRu, QStringLiteral("s1"));
    QCOMPARE(rows[0].zhiChu, QStringLiteral("300"));
    QCOMPARE(rows[0].mingCheng, QStringLiteral("供货商"));
    QCOMPARE(rows[0].remark, QStringLiteral("采购"));
    // Sales: income from ShouKuanJinE, expense from Sync.
    QCOMPARE(rows[1].shouRu, QStringLiteral("450"));
    QCOMPARE(rows[1].zhiChu, QStringLiteral("s2"));
    QCOMPARE(rows[1].projectName, QStringLiteral("销售"));
    const JournalRow &a = rows[2];
    QCOMPARE(a.riQi, QStringLiteral("2012-02-03"));
    QCOMPARE(a.mingCheng, QStringLiteral("甲公司"));
    QCOMPARE(a.shouRu, QStringLiteral("12.50"));
    QCOMPARE(a.zhiChu, QStringLiteral("0"));
    QCOMPARE(a.projectName, QStringLiteral("工资"));
    QCOMPARE(a.remark, QStringLiteral("二月"));
    // Only Account rows carry an account code; the purchase number JH-001 is not one.
    QVERIFY(IsAccountCode(a.bianHao));
    QVERIFY(!IsAccountCode(rows[0].bianHao));

    // The bindings are the from and to dates in yyyy-MM-dd, repeated once for each of the three
    // sources.
    QCOMPARE(JournalBindings(QDate(2012, 2, 1), QDate(2012, 12, 9)),
             (QStringList{"2012-02-01", "2012-12-09", "2012-02-01", "2012-12-09", "2012-02-01",
                          "2012-12-09"}));
}

void TestJournalLogic::rangeBoundsAreInclusiveDates()
{
    Fixture f;
    f.AddAccount("2012-01-31", "SZ1", "a", "收入", "1", "0");
    f.AddAccount("2012-02-01", "SZ2", "a", "收入", "1", "0");
    f.AddAccount("2012-02-15", "SZ3", "a", "收入", "1", "0");
    f.AddAccount("2012-02-16", "SZ4", "a", "收入", "1", "0");
    f.AddDocument("XiaoShouDanLiShi", "2012-02-15", "XS", "", "", "", "", "");
    f.AddDocument("JinhuoDanLiShi", "2012-02-16", "JH", "", "", "", "", "");
    // First of the month to "today" (15th): today listed, tomorrow not.
    const JournalRange r = JournalRange::Initial(QDateTime(QDate(2012, 2, 15), QTime(8, 30)));
    QList<JournalRow> rows;
    ReadJournal(f.Path(), r.from.date(), r.to.date(), rows);
    QStringList codes;
    for (const auto &row : rows)
        codes << row.bianHao;
    codes.sort();
    // Sorted because only membership is checked: SZ1 falls before the month, and SZ4 and JH fall
    // on the 16th, after today.
    QCOMPARE(codes, (QStringList{"SZ2", "SZ3", "XS"}));
}

void TestJournalLogic::missingHistoryFails()
{
    Fixture f;
    f.AddAccount("2012-02-01", "SZ1", "a", "收入", "1", "0");
    // With one history table gone, the combined statement cannot run and ReadJournal throws.
    f.Exec("drop table XiaoShouDanLiShi;");
    QList<JournalRow> rows;
    QVERIFY_THROWS_EXCEPTION(CppSQLite3Exception,
                             ReadJournal(f.Path(), QDate(2012, 1, 1), QDate(2012, 12, 31), rows));
    // The failure leaves the output list empty, with no Account rows in it either.
    QVERIFY(rows.isEmpty());
}

void TestJournalLogic::deleteRemovesOnlyAccountRows()
{
    Fixture f;
    f.AddAccount("2012-02-01", "SZ1", "a", "收入", "1", "0");
    f.AddAccount("2012-02-02", "SZ2", "a", "收入", "2", "0");
    f.AddDocument("JinhuoDanLiShi", "2012-02-03", "JH", "", "", "", "", "");
    DeleteAccount(f.Path(), "SZ1");
    // A document number deletes nothing: the histories are never written.
    DeleteAccount(f.Path(), "JH");
    // An empty row's empty code deletes nothing either.
    DeleteAccount(f.Path(), "");
    QList<JournalRow> rows;
    ReadJournal(f.Path(), QDate(2012, 1, 1), QDate(2012, 12, 31), rows);
    // Only SZ1 is gone, and the rest stay in date order: SZ2 on the 2nd, JH on the 3rd.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].bianHao, QStringLiteral("SZ2"));
    QCOMPARE(rows[1].bianHao, QStringLiteral("JH"));
}

void TestJournalLogic::failedDeleteIsRolledBack()
{
    Fixture f;
    // The record goes, then a later step of the delete fails: it comes back.
    // (A code names one record: the journal's key.)
    f.AddAccount("2012-02-01", "SZ7", "a", "收入", "1", "0", "first");
    // The trigger raises an error after the row is already deleted, so the count below shows
    // whether DeleteAccount undid the deletion when it failed.
    f.Exec("create trigger keep after delete on Account when old.Remark='first' "
           "begin select raise(fail, 'kept'); end;");
    QVERIFY_THROWS_EXCEPTION(CppSQLite3Exception, DeleteAccount(f.Path(), "SZ7"));
    QCOMPARE(f.Count("select count(*) from Account where AccountCode='SZ7';"), 1);
}

void TestJournalLogic::gridRowsAndTexts()
{
    // 0, 5 and 18 records give 19 rows and 30 give 31, matching the larger of 19 and the record
    // count plus one.
    QCOMPARE(journalgrid::RowCount(0), 19);
    QCOMPARE(journalgrid::RowCount(5), 19);
    QCOMPARE(journalgrid::RowCount(18), 19);
    QCOMPARE(journalgrid::RowCount(30), 31);
    QCOMPARE(journalgrid::Headings().size(), journalgrid::kColumns);
    QCOMPARE(journalgrid::Widths(), (QList<int>{40, 100, 0, 150, 150, 150, 150, 160, 0, 0}));
    const JournalRow r{"d", "code", "who", "in", "out", "item", "note"};
    // Column 0 stays empty, and the item comes before the amounts, so the column order differs
    // from the struct's field order.
    QCOMPARE(journalgrid::RecordTexts(r),
             (QStringList{"", "d", "code", "who", "item", "in", "out", "note"}));
}

void TestJournalLogic::presets_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<RangePreset>("preset");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");

    // Boundary instants: the last second of a leap February, the first second of a year, and
    // midday on the year's last day.
    const QDateTime leap(QDate(2012, 2, 29), QTime(23, 59, 59));
    const QDateTime newYear(QDate(2013, 1, 1), QTime(0, 0, 0));
    const QDateTime yearEnd(QDate(2012, 12, 31), QTime(12, 0, 0));
    // Today sets both ends to now, keeping its time of day.
    QTest::newRow("today") << leap << RangePreset::Today << leap << leap;
    QTest::newRow("month, last day")
        << leap << RangePreset::ThisMonth << QDateTime(QDate(2012, 2, 1), QTime(0, 0)) << leap;
    // At the first second of a month the range shrinks to the single instant now.
    QTest::newRow("month, first second") << newYear << RangePreset::ThisMonth << newYear << newYear;
    QTest::newRow("year, last day")
        << yearEnd << RangePreset::ThisYear << QDateTime(QDate(2012, 1, 1), QTime(0, 0)) << yearEnd;
    QTest::newRow("year, first day") << newYear << RangePreset::ThisYear << newYear << newYear;
}

void TestJournalLogic::presets()
{
    QFETCH(QDateTime, now);
    QFETCH(RangePreset, preset);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    // Starts from unrelated dates and Custom, so every checked field must come from ApplyPreset.
    JournalRange r{QDateTime(QDate(2000, 5, 5), QTime(1, 1)),
                   QDateTime(QDate(2001, 6, 6), QTime(2, 2)), RangePreset::Custom};
    r.ApplyPreset(preset, now);
    QCOMPARE(r.from, from);
    QCOMPARE(r.to, to);
    QCOMPARE(r.preset, preset);

    // "自定义" leaves both dates alone.
    const JournalRange before = r;
    // Now moved 40 days on would shift any other preset's dates; Custom keeps both.
    r.ApplyPreset(RangePreset::Custom, now.addDays(40));
    QCOMPARE(r.from, before.from);
    QCOMPARE(r.to, before.to);
    QCOMPARE(RangePresetNames(), (QStringList{"今天", "本月", "本年", "自定义"}));
}

void TestJournalLogic::pickers_data()
{
    QTest::addColumn<bool>("fromPicker");
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");

    const QDateTime f0(QDate(2012, 3, 1), QTime(0, 0));
    const QDateTime t0(QDate(2012, 3, 10), QTime(12, 0));
    const QDateTime later(QDate(2012, 3, 20), QTime(9, 0));
    const QDateTime earlier(QDate(2012, 2, 20), QTime(9, 0));
    const QDateTime sameDayLater(QDate(2012, 3, 10), QTime(13, 0));
    QTest::newRow("from before to") << true << earlier << earlier << t0;
    QTest::newRow("from after to pulls to") << true << later << later << later;
    // Same date but an hour later still counts as after, so the full date-time is compared, not
    // just the date.
    QTest::newRow("time of day counts") << true << sameDayLater << sameDayLater << sameDayLater;
    QTest::newRow("to after from") << false << later << f0 << later;
    QTest::newRow("to before from pulls from") << false << earlier << earlier << earlier;
    // An invalid value is stored as from and leaves to alone; it does not count as later than to.
    QTest::newRow("invalid never later") << true << QDateTime() << QDateTime() << t0;
}

void TestJournalLogic::pickers()
{
    QFETCH(bool, fromPicker);
    QFETCH(QDateTime, value);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    JournalRange r{QDateTime(QDate(2012, 3, 1), QTime(0, 0)),
                   QDateTime(QDate(2012, 3, 10), QTime(12, 0)), RangePreset::ThisMonth};
    if (fromPicker)
        r.FromChanged(value);
    else
        r.ToChanged(value);
    QCOMPARE(r.from, from);
    QCOMPARE(r.to, to);
    // Either picker switches the preset to Custom, even from ThisMonth.
    QCOMPARE(r.preset, RangePreset::Custom);
}

void TestJournalLogic::totals_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("incomes");
    QTest::addColumn<QStringList>("expenses");
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("expense");
    QTest::addColumn<QString>("profit");

    // 10.005 + 0.004 = 10.009, which rounds to 10.01 at two places.
    QTest::newRow("rounded sum") << "zh_CN" << QStringList{"10.005", "0.004"} << QStringList{}
                                 << "10.01"
                                 << "0.00"
                                 << "10.01";
    // Leading digits count, so 12abc is 12; empty and letters-only texts count 0.
    QTest::newRow("letters after digits, empty")
        << "zh_CN" << QStringList{"12abc", "", "abc"} << QStringList{"0", ""} << "12.00"
        << "0.00"
        << "12.00";
    QTest::newRow("negative profit")
        << "zh_CN" << QStringList{"5"} << QStringList{"7.5", "0.25"} << "5.00"
        << "7.75"
        << "-2.75";
    // The profit is the difference of the rounded totals: 0.01 - 0.00.
    QTest::newRow("profit from rounded totals")
        << "zh_CN" << QStringList{"0.005"} << QStringList{"0.004"} << "0.01"
        << "0.00"
        << "0.01";
    // Under zh_CN the comma groups digits: ¥1,234.50 reads as 1234.50 and 1,5 as 15, and 1234.50 +
    // 15 = 1249.50.
    QTest::newRow("chinese separators")
        << "zh_CN" << QStringList{"¥1,234.50", "1,5"} << QStringList{} << "1249.50"
        << "0.00"
        << "1249.50";
    // Under de_DE the point groups and the comma is decimal: 1.234,5 € is 1234.5 and 2,25 is 2.25,
    // totalling 1236.75; less 0,75 that leaves 1236.00.
    QTest::newRow("german separators")
        << "de_DE" << QStringList{"1.234,5 €", "2,25"} << QStringList{"0,75"} << "1236.75"
        << "0.75"
        << "1236.00";
    // Under en_US 12. reads as 12 and $3 as 3.
    QTest::newRow("trailing point")
        << "en_US" << QStringList{"12.", "$3"} << QStringList{} << "15.00"
        << "0.00"
        << "15.00";
}

void TestJournalLogic::totals()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, incomes);
    QFETCH(QStringList, expenses);
    QFETCH(QString, income);
    QFETCH(QString, expense);
    QFETCH(QString, profit);
    const JournalTotals t = ComputeTotals(incomes, expenses, QLocale(locale));
    QCOMPARE(t.income, income);
    QCOMPARE(t.expense, expense);
    QCOMPARE(t.profit, profit);
}

void TestJournalLogic::amountValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "12.5" << 12.5;
    // Leading blanks and a sign are accepted, and parsing stops at the first character that cannot
    // continue the number.
    QTest::newRow("leading blanks and sign") << "  -3.25x" << -3.25;
    QTest::newRow("exponent") << "1e2" << 100.0;
    // An e with no digits after it is not part of the number.
    QTest::newRow("lone e is not an exponent") << "7e" << 7.0;
    QTest::newRow("point only") << "." << 0.0;
    // Only a digit, sign or point can start a number, so words and fullwidth digits give 0.
    QTest::newRow("words") << "nan" << 0.0;
    QTest::newRow("fullwidth digits are not numbers") << "１２" << 0.0;
}

void TestJournalLogic::amountValue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(AmountValue(text, QLocale(QLocale::Chinese, QLocale::China)), value);
}

void TestJournalLogic::compactRowsMatchTheQuery_data()
{
    QTest::addColumn<QString>("encoding");
    // The same comparison runs on files stored as UTF-8 and as UTF-16le text.
    QTest::newRow("UTF-8 file") << "UTF-8";
    QTest::newRow("UTF-16 file") << "UTF-16le";
}

// The grid's compact rows hold exactly what the query's rows hold, in the
// grid's columns: Chinese, emoji beyond the BMP, empty and NULL texts alike.
void TestJournalLogic::compactRowsMatchTheQuery()
{
    QFETCH(QString, encoding);
    Fixture f(encoding);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x8D\x9C 面");
    f.AddAccount("2012-03-01", "SZ1", "工资", "收入", "12.50", "0", emoji, "甲公司");
    // Item, remark and counterparty are null strings.
    f.AddAccount("2012-03-02", "SZ2", QString(), "支出", "0", "3", QString(), QString());
    f.AddDocument("JinhuoDanLiShi", "2012-03-03", "JH-1", "供货商", "300", "s1", "进货",
                  QString(1000, QChar(u'长')));
    // Only date and code are set, so every other column is NULL.
    f.Exec("insert into Account(AccountDate, AccountCode) values('2012-03-04', 'SZ3');");

    QList<JournalRow> rows;
    ReadJournal(f.Path(), QDate(2012, 3, 1), QDate(2012, 3, 31), rows);
    // kFields sizes each compact row; ColumnFields maps each grid column to its field index in
    // that row.
    TextRows compact(journalgrid::kFields);
    journalgrid::ReadJournalRows(f.Path(), QDate(2012, 3, 1), QDate(2012, 3, 31), compact);
    QCOMPARE(compact.Size(), rows.size());
    QCOMPARE(rows.size(), 4);
    const QList<int> fields = journalgrid::ColumnFields();
    QCOMPARE(fields.size(), journalgrid::kColumns);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList expected = journalgrid::RecordTexts(rows.at(r));
        // Column 0 is skipped because RecordTexts always leaves it empty.
        for (int c = 1; c < expected.size(); ++c)
            QCOMPARE(compact.Text(r, fields.at(c)), expected.at(c));
    }
    // Column 7 is the remark, so the first row's multi-byte remark must come back unchanged.
    QCOMPARE(compact.Text(0, fields.at(7)), emoji);
}

void TestJournalLogic::compactTotalsFollowTheSameRule_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("amounts");
    // Repeats the amount cases above and adds currency signs, a grouped number, a decimal comma, a
    // trailing multi-byte character, a null string and a half cent.
    const QStringList mixed = {"12.50",
                               "  -3.25x",
                               "1e2",
                               "7e",
                               ".",
                               "nan",
                               "１２",
                               "1,234.5",
                               "¤5",
                               "¥8",
                               "3,5",
                               "€2.5",
                               QString::fromUtf8("4\xF0\x9F\x98\x80"),
                               QString(),
                               "0.005"};
    QTest::newRow("C") << "C" << mixed;
    QTest::newRow("de_DE") << "de_DE" << mixed;
    QTest::newRow("zh_CN") << "zh_CN" << mixed;
}

// Totals over compact rows equal the totals over the same texts as strings,
// for every locale's separators (the UTF-8 shortcut must not change a sum).
void TestJournalLogic::compactTotalsFollowTheSameRule()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, amounts);
    TextRows rows(2);
    QStringList expenses;
    for (const QString &a : amounts) {
        // Appending 1 gives each expense a text distinct from its income: 12.50 becomes 12.501 and
        // nan becomes nan1.
        const QString expense = a + QStringLiteral("1");
        rows.AddRow({a, expense});
        expenses.append(expense);
        // The overload that reads UTF-8 bytes must give the same value as the QString overload for
        // every text.
        QCOMPARE(AmountValue(QByteArrayView(a.toUtf8()), QLocale(locale)),
                 AmountValue(a, QLocale(locale)));
    }
    const JournalTotals strings = ComputeTotals(amounts, expenses, QLocale(locale));
    // Field 0 of each compact row is the income and field 1 the expense.
    const JournalTotals compact = ComputeTotals(rows, 0, 1, QLocale(locale));
    QCOMPARE(compact.income, strings.income);
    QCOMPARE(compact.expense, strings.expense);
    QCOMPARE(compact.profit, strings.profit);
}

void TestJournalLogic::cancelledReadStops()
{
    Fixture f;
    // A recursive CTE inserts 3000 Account rows dated 2012-03-01, coded SZ1 to SZ3000.
    f.Exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
           "insert into Account(AccountDate, AccountCode, InAmount) "
           "select '2012-03-01', 'SZ' || i, '1' from n;");
    TextRows rows(journalgrid::kFields);
    try {
        journalgrid::ReadJournalRows(f.Path(), QDate(2012, 1, 1), QDate(2012, 12, 31), rows,
                                     [] { return true; });
        QFAIL("a cancelled read must stop");
    } catch (const CppSQLite3Exception &e) {
        QCOMPARE(e.Code(), 9); // SQLITE_INTERRUPT
    }
    // Fewer than 3000 rows arrived, so reading stopped before the end.
    QVERIFY(rows.Size() < 3000);
}

namespace {
// The details of every step of the plan SQLite makes for `sql`.
QStringList QueryPlan(const QString &path, const QString &sql, const QStringList &values)
{
    CppSQLite3DB db;
    db.Open(path);
    // EXPLAIN QUERY PLAN gives one row per plan step with its text in the detail column; values
    // bind the statement's parameters.
    CppSQLite3Query q = db.Query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values);
    QStringList steps;
    for (; !q.AtEnd(); q.Next())
        steps << q.ColumnText(QStringLiteral("detail"));
    q.Finalize();
    db.Close();
    return steps;
}
} // namespace

// A file of the version before the journal's date indexes: the upgrade adds
// them and leaves the rows as they were, and the journal's statement then
// looks its dates up in each table's index, in date order without a sort.
void TestJournalLogic::dateIndexesServeTheJournal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db3"));
    // Builds a new file with only the first five migrations, which leaves user_version at 5 and no
    // date indexes.
    QVERIFY(UpgradeSchema(path, SchemaMigrations().first(5)));
    {
        CppSQLite3DB db;
        db.Open(path);
        // Days 1 to 400 after 2019-01-01 give one Account row per day, so March 2019 holds 31 of
        // them.
        db.Execute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                  "where i < 400) insert into Account(AccountDate, AccountCode, "
                                  "InAmount, OutAmount) select date('2019-01-01', '+' || i || "
                                  "' days'), 'SZ' || i, i, '0' from n;"));
        db.Execute(QStringLiteral("insert into JinhuoDanLiShi values "
                                  "('2019-03-04', 'J1', 'a', '0', '5', 'p', 'n');"));
        db.Execute(QStringLiteral("insert into XiaoShouDanLiShi values "
                                  "('2019-03-04 10:00:00', 'X1', 'b', '7', '0', 'p', 'n');"));
        QCOMPARE(db.QueryInt(QStringLiteral("PRAGMA user_version;")), 5);
        db.Close();
    }
    QList<JournalRow> before;
    // Read before the upgrade so rows and order can be compared afterwards.
    ReadJournal(path, QDate(2019, 3, 1), QDate(2019, 3, 31), before);

    // Without a migration list the upgrade runs up to ProgramSchemaVersion.
    QVERIFY(UpgradeSchema(path));
    {
        CppSQLite3DB db;
        db.Open(path);
        QCOMPARE(db.QueryInt(QStringLiteral("PRAGMA user_version;")), ProgramSchemaVersion());
        QCOMPARE(db.QueryInt(QStringLiteral("select count(*) from sqlite_master where type = "
                                            "'index' and name in ('AccountDateOrder', "
                                            "'JinhuoDanLiShiDateOrder', "
                                            "'XiaoShouDanLiShiDateOrder');")),
                 3);
        // The dates are stored as they were: texts, unchanged.
        QCOMPARE(db.QueryInt(QStringLiteral("select count(*) from Account where "
                                            "typeof(AccountDate) = 'text';")),
                 400);
        db.Close();
    }
    QList<JournalRow> after;
    ReadJournal(path, QDate(2019, 3, 1), QDate(2019, 3, 31), after);
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        QCOMPARE(after[i].bianHao, before[i].bianHao);
        QCOMPARE(after[i].riQi, before[i].riQi);
    }

    // The plan is taken for the journal's statement with the same March bindings ReadJournal used.
    const QStringList plan =
        QueryPlan(path, JournalSql(), JournalBindings(QDate(2019, 3, 1), QDate(2019, 3, 31)));
    const QString text = plan.join(u'\n');
    for (const char *index :
         {"AccountDateOrder", "JinhuoDanLiShiDateOrder", "XiaoShouDanLiShiDateOrder"})
        QVERIFY2(text.contains(QStringLiteral("USING INDEX %1").arg(QLatin1StringView(index))),
                 qPrintable(text));
    // SQLite reports a TEMP B-TREE when it must sort, so its absence means the rows come out of
    // the indexes in date order.
    QVERIFY2(!text.contains(QStringLiteral("SCAN Account")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("TEMP B-TREE")), qPrintable(text));
}

void TestJournalLogic::exportColumnRule()
{
    // Date, counterparty, item, income, expense, remark; never the hidden
    // code, the buttons or the key.
    const QList<std::pair<int, int>> journal{{1, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}};
    QCOMPARE(journalgrid::ExportColumns(journalgrid::kColumns), journal);
}

// QTEST_GUILESS_MAIN runs the cases under a QCoreApplication, since none of them creates a widget.
QTEST_GUILESS_MAIN(TestJournalLogic)
#include "tst_journal_logic.moc"
