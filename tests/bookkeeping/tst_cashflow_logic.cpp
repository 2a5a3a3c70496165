#include "Fixture.h"
#include "bookkeeping/logic/CashFlowReport.h"
#include "bookkeeping/logic/JournalQuery.h"
#include "bookkeeping/logic/JournalTotals.h"
#include "bookkeeping/logic/ProjectItems.h"

#include <QMap>

#include <sqlite3.h>

#include <functional>

namespace {

// A year of records over the three sources, with the amounts and dates the
// journal's rules have to settle.
void AddBook(const Fixture &f)
{
    // another year on both sides
    f.AddAccount("2020-12-31", "SZ0", "餐饮", "支出", "0", "99");
    f.AddDocument("XiaoShouDanLiShi", "2022-01-01", "XS9", "客户", "77", "0", "销售", "");
    // January: 10.005 + 0.004, "12abc", an empty expense
    f.AddAccount("2021-01-05", "SZ1", "餐饮", "支出", "0", "10.005");
    f.AddAccount("2021-01-20", "SZ2", "餐饮", "支出", "0", "0.004");
    f.AddAccount("2021-01-31", "SZ3", "工资", "收入", "12abc", "");
    // February: both histories (purchases: expense ShouKuanJinE, income Sync)
    f.AddDocument("JinhuoDanLiShi", "2021-02-10", "JH1", "供货商", "300", "", "进货", "");
    f.AddDocument("XiaoShouDanLiShi", "2021-02-28", "XS1", "客户", "450.5", "s2", "销售", "");
    // March: a date the month's range does not hold, a grouped amount
    f.AddAccount("2021-3-5", "SZ4", "杂项", "支出", "0", "7");
    f.AddAccount("2021-03-15", "SZ5", "房租", "支出", "0", "1,000");
    // April: an item renamed after booking keeps its old name on the record
    f.AddProject("交通", "支出");
    f.AddAccount("2021-04-02", "SZ6", "交通", "支出", "0", " 25.5");
    UpdateProject(f.Path(), "交通", {"出行", "支出", ""});
    // May and December: a negative amount, a hexadecimal text, a time of day
    f.AddAccount("2021-05-01", "SZ7", "退款", "支出", "0", "-3");
    f.AddAccount("2021-12-31", "SZ8", "工资", "收入", "0x10", "0");
    f.AddAccount("2021-12-31 08:00", "SZ9", "工资", "收入", "5", "0");
    // A full-width digit sorts differently in each storage encoding.
    f.AddAccount("2021-0１-05", "SZ10", "杂项", "支出", "0", "5");
}

QList<JournalRow> Rows(const Fixture &f, QDate from, QDate to)
{
    QList<JournalRow> rows;
    ReadJournal(f.Path(), from, to, rows);
    return rows;
}

// What the journal shows for the range: 统计's three figures.
JournalTotals JournalFigures(const QList<JournalRow> &rows)
{
    QStringList in, out;
    for (const JournalRow &r : rows) {
        in << r.shouRu;
        out << r.zhiChu;
    }
    return ComputeTotals(in, out, QLocale::c());
}

// Item -> "%.02f" of its sum over the listed rows, in the listed order.
QMap<QString, QString> ItemFigures(const QList<JournalRow> &rows, bool income)
{
    QMap<QString, double> sums;
    for (const JournalRow &r : rows)
        sums[r.projectName] += AmountValue(income ? r.shouRu : r.zhiChu, QLocale::c());
    QMap<QString, QString> out;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        if (it.value() != 0)
            out.insert(it.key(), FormatTotal(it.value()));
    return out;
}

QMap<QString, QString> ItemFigures(const QList<ItemAmount> &items)
{
    QMap<QString, QString> out;
    for (const ItemAmount &it : items)
        out.insert(it.item, FormatTotal(it.amount));
    return out;
}

bool LargestFirst(const QList<ItemAmount> &items)
{
    for (qsizetype i = 1; i < items.size(); ++i)
        if (items[i - 1].amount < items[i].amount)
            return false;
    return true;
}

QByteArray Exact(double v)
{
    return QByteArray::number(v, 'g', 17);
}

} // namespace

class TestCashFlowLogic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void agreesWithJournal_data();
    void agreesWithJournal();
    void knownFigures();
    void sumsInJournalOrder();
    void yearReadFromTheIndexesAlone();
    void amountRule_data();
    void amountRule();
    void yearsWithRecords_data();
    void yearsWithRecords();
    void missingHistoryThrows();
    void cancelledReadsStop();
};

void TestCashFlowLogic::agreesWithJournal_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("utf-8") << "UTF-8";
    QTest::newRow("utf-16le") << "UTF-16le";
    QTest::newRow("utf-16be") << "UTF-16be";
}

// Every month and the year: the same three figures as 统计 over the
// journal's rows of that range, and per item the sums of those rows.
void TestCashFlowLogic::agreesWithJournal()
{
    QFETCH(QString, encoding);
    Fixture f(encoding);
    AddBook(f);
    const CashFlowReport r = ReadCashFlow(f.Path(), 2021);
    QCOMPARE(r.year, 2021);
    for (int m = 0; m <= 12; ++m) {
        const QDate from = m ? MonthFirstDay(2021, m) : QDate(2021, 1, 1);
        const QDate to = m ? MonthLastDay(2021, m) : QDate(2021, 12, 31);
        const QList<JournalRow> rows = Rows(f, from, to);
        const CashFlowPeriod &p = m ? r.months[size_t(m - 1)] : r.whole;
        const JournalTotals want = JournalFigures(rows);
        const JournalTotals got = TotalsOf(p.income, p.expense);
        const QByteArray where = QByteArray("month ") + QByteArray::number(m);
        QVERIFY2(got.income == want.income,
                 QByteArray(where + ": " + got.income.toUtf8()).constData());
        QVERIFY2(got.expense == want.expense,
                 QByteArray(where + ": " + got.expense.toUtf8()).constData());
        QVERIFY2(got.profit == want.profit,
                 QByteArray(where + ": " + got.profit.toUtf8()).constData());
        QCOMPARE(ItemFigures(p.incomeItems), ItemFigures(rows, true));
        QCOMPARE(ItemFigures(p.expenseItems), ItemFigures(rows, false));
        QVERIFY(LargestFirst(p.incomeItems));
        QVERIFY(LargestFirst(p.expenseItems));
    }
}

void TestCashFlowLogic::knownFigures()
{
    Fixture f(QStringLiteral("UTF-8"));
    AddBook(f);
    const CashFlowReport r = ReadCashFlow(f.Path(), 2021);
    const auto figures = [&r](int m) {
        const CashFlowPeriod &p = r.months[size_t(m - 1)];
        const JournalTotals t = TotalsOf(p.income, p.expense);
        return QStringList{t.income, t.expense, t.profit};
    };
    QCOMPARE(figures(1), QStringList({"12.00", "10.01", "1.99"}));
    QCOMPARE(figures(2), QStringList({"450.50", "300.00", "150.50"}));
    // "2021-3-5" lies in no month's range (nor the year's), as in the journal.
    QCOMPARE(figures(3), QStringList({"0.00", "1000.00", "-1000.00"}));
    QCOMPARE(figures(5), QStringList({"0.00", "-3.00", "3.00"}));
    QCOMPARE(figures(12), QStringList({"0.00", "0.00", "0.00"}));
    // The year: everything between 2021-01-01 and 2021-12-31 as UTF-8 texts
    // compare, so "2021-0１-05" is in (stored as UTF-16le it sorts before).
    const JournalTotals year = TotalsOf(r.whole.income, r.whole.expense);
    QCOMPARE(year.income, QStringLiteral("462.50"));
    QCOMPARE(year.expense, QStringLiteral("1337.51"));
    const QList<ItemAmount> april = r.months[3].expenseItems;
    QCOMPARE(april.size(), 1);
    QCOMPARE(april[0].item, QStringLiteral("交通"));
    QCOMPARE(FormatTotal(april[0].amount), QStringLiteral("25.50"));
    QCOMPARE(r.whole.expenseItems.constFirst().item, QStringLiteral("房租"));
    QCOMPARE(r.whole.expenseItems.constLast().item, QStringLiteral("退款"));
}

// Large amounts make the order of additions visible: the chart adds in the
// journal's order (date, then Account, purchases, sales), as 统计 does.
void TestCashFlowLogic::sumsInJournalOrder()
{
    Fixture f;
    f.AddDocument("JinhuoDanLiShi", "2021-06-10", "JH2", "", "0", "-1e17", "投资", "");
    f.AddAccount("2021-06-10", "SZ1", "投资", "收入", "0.006", "0");
    f.AddAccount("2021-06-10", "SZ2", "投资", "收入", "1e17", "0");
    const QList<JournalRow> rows = Rows(f, QDate(2021, 6, 1), QDate(2021, 6, 30));
    QCOMPARE(JournalFigures(rows).income, QStringLiteral("0.00"));
    const CashFlowReport r = ReadCashFlow(f.Path(), 2021);
    QCOMPARE(TotalsOf(r.months[5].income, 0).income, QStringLiteral("0.00"));
    QCOMPARE(TotalsOf(r.whole.income, 0).income, QStringLiteral("0.00"));
}

// The year's rows come from the date-and-figures indexes alone (no look-up
// of a row, no sort of the whole year), in the journal's order even where
// the index's own order of one date's rows differs from it: the item and
// the amounts order the index, the order of writing orders the journal.
void TestCashFlowLogic::yearReadFromTheIndexesAlone()
{
    Fixture f;
    f.AddAccount("2021-06-10", "SZ1", "乙", "收入", "1e17", "0");
    f.AddAccount("2021-06-10", "SZ2", "甲", "收入", "0.006", "0");
    f.AddAccount("2021-06-10", "SZ3", "甲", "收入", "-1e17", "0");
    f.AddDocument("XiaoShouDanLiShi", "2021-06-10", "XS1", "", "0.004", "0", "甲", "");
    const QList<JournalRow> rows = Rows(f, QDate(2021, 6, 1), QDate(2021, 6, 30));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0).bianHao, QStringLiteral("SZ1"));
    // 1e17 + 0.006 - 1e17 + 0.004 in this order is 0.004 ("0.00"); in the
    // index's order (乙 before 甲, then "-1e17" before "0.006") it would be
    // 1e17 - 1e17 + 0.006 + 0.004 ("0.01").
    QCOMPARE(JournalFigures(rows).income, QStringLiteral("0.00"));
    const CashFlowReport r = ReadCashFlow(f.Path(), 2021);
    QCOMPARE(TotalsOf(r.months[5].income, 0).income, JournalFigures(rows).income);

    CppSQLite3DB db;
    db.Open(f.Path());
    CppSQLite3Query q = db.Query(QStringLiteral("EXPLAIN QUERY PLAN ") + CashFlowSql(),
                                 JournalBindings(QDate(2021, 1, 1), QDate(2021, 12, 31)));
    QStringList steps;
    for (; !q.AtEnd(); q.Next())
        steps << q.ColumnText(QStringLiteral("detail"));
    q.Finalize();
    db.Close();
    const QString plan = steps.join(u'\n');
    for (const char *index :
         {"AccountDateFigures", "JinhuoDanLiShiDateFigures", "XiaoShouDanLiShiDateFigures"})
        QVERIFY2(
            plan.contains(QStringLiteral("USING COVERING INDEX %1").arg(QLatin1StringView(index))),
            qPrintable(plan));
    for (const char *table : {"Account", "JinhuoDanLiShi", "XiaoShouDanLiShi"})
        QVERIFY2(!plan.contains(QStringLiteral("SCAN %1").arg(QLatin1StringView(table))),
                 qPrintable(plan));
    QVERIFY2(!plan.contains(QStringLiteral("TEMP B-TREE FOR ORDER BY")), qPrintable(plan));
}

void TestCashFlowLogic::amountRule_data()
{
    QTest::addColumn<QString>("text");
    for (const char *t : {"",
                          "12abc",
                          " 12",
                          "\t-12.5",
                          "1,000",
                          "1,2.3,4e1,0",
                          ",-5",
                          "1e3",
                          "1e",
                          "1e+",
                          "2E-2x",
                          "0x10",
                          ".5",
                          "5.",
                          "-3",
                          "+4",
                          "--3",
                          "12.34.56",
                          "  -.5e1",
                          "abc",
                          ".",
                          "-",
                          "1e400",
                          "-0",
                          "10.005",
                          "0.004",
                          "00012.5000",
                          "12 34",
                          "1 000",
                          "123456789012345678901234567890",
                          "0.1000000000000000055511151231257827"})
        QTest::newRow(t) << QString::fromUtf8(t);
    QTest::newRow("full-width digits") << QStringLiteral("１２");
    QTest::newRow("digit then CJK") << QStringLiteral("12元");
    QTest::newRow("yuan sign") << QStringLiteral("¥12");
    QTest::newRow("comma after e") << QStringLiteral("1e,2");
    QTest::newRow("no-break space") << QStringLiteral("\u00a012");
}

// The chart's reading of stored texts is the totals' rule, bit for bit,
// both on its own and through the database.
void TestCashFlowLogic::amountRule()
{
    QFETCH(QString, text);
    const double want = AmountValue(text, QLocale::c());
    QCOMPARE(Exact(StoredAmountValue(text)), Exact(want));

    Fixture f;
    f.AddAccount("2021-07-01", "SZ1", "a", "收入", text, text);
    const CashFlowReport r = ReadCashFlow(f.Path(), 2021);
    QCOMPARE(Exact(r.months[6].income), Exact(want));
    QCOMPARE(Exact(r.whole.expense), Exact(want));
}

void TestCashFlowLogic::yearsWithRecords_data()
{
    QTest::addColumn<QString>("encoding");
    for (const char *e : {"UTF-8", "UTF-16le", "UTF-16be"})
        QTest::newRow(e) << QString::fromLatin1(e);
}

// The years are looked up in the dates' indexes, a few look-ups a year,
// whatever order the database's encoding gives its texts.
void TestCashFlowLogic::yearsWithRecords()
{
    QFETCH(QString, encoding);
    Fixture f(encoding);
    f.AddAccount("2019-05-01", "SZ1", "a", "收入", "1", "0");
    f.AddAccount("2019-06-01", "SZ2", "a", "收入", "1", "0");
    f.AddDocument("JinhuoDanLiShi", "2017-01-01", "JH1", "", "1", "0", "", "");
    f.AddDocument("XiaoShouDanLiShi", "2023-12-31", "XS1", "", "1", "0", "", "");
    // no year's range holds these
    f.AddAccount("2022", "SZ3", "a", "收入", "1", "0");
    f.AddAccount("2018-13-01", "SZ4", "a", "收入", "1", "0");
    f.AddAccount("abcd-01-01", "SZ5", "a", "收入", "1", "0");
    f.AddAccount("", "SZ6", "a", "收入", "1", "0");
    // Dates that share a year's start but lie outside its range, on both sides.
    f.AddAccount("2016", "SZ7", "a", "收入", "1", "0");
    f.AddAccount("2016-12-31 23:59", "SZ8", "a", "收入", "1", "0");
    f.AddAccount(QString::fromUtf8("2016\xEE\x80\x80"), "SZ9", "a", "收入", "1", "0");
    f.AddAccount(QString::fromUtf8("2019\xF0\x9F\x98\x80"), "SZ10", "a", "收入", "1", "0");
    f.AddAccount("2019-05-01", "SZ11", "a", "收入", "1", "0");
    QCOMPARE(ReadJournalYears(f.Path()), QList<int>({2017, 2019, 2023}));
    f.AddAccount("2016-07-01", "SZ12", "a", "收入", "1", "0");
    QCOMPARE(ReadJournalYears(f.Path()), QList<int>({2016, 2017, 2019, 2023}));
    QCOMPARE(ReadJournalYears(Fixture().Path()), QList<int>());
}

void TestCashFlowLogic::missingHistoryThrows()
{
    Fixture f;
    f.AddAccount("2021-01-01", "SZ1", "a", "收入", "1", "0");
    f.Exec("drop table XiaoShouDanLiShi;");
    QVERIFY_THROWS_EXCEPTION(CppSQLite3Exception, ReadCashFlow(f.Path(), 2021));
    QVERIFY_THROWS_EXCEPTION(CppSQLite3Exception, ReadJournalYears(f.Path()));
}

// The reads the bookkeeping pages run off the window's thread stop inside
// SQLite when a newer request supersedes them, and run to the end otherwise.
void TestCashFlowLogic::cancelledReadsStop()
{
    Fixture f;
    f.Exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
           "insert into Account select '2021-03-15', 'SZ' || i, '房租', '支出', '0', '1', '', "
           "'2000-01-01 00:00:00', '' from n;");
    f.Exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
           "insert into Project select '项目' || i, '支出', '' from n;");
    const std::function<bool()> stop = [] { return true; };
    const std::function<bool()> goOn = [] { return false; };
    const auto code = [](const std::function<void()> &read) {
        try {
            read();
        } catch (const CppSQLite3Exception &e) {
            return e.Code();
        }
        return 0;
    };
    QCOMPARE(code([&] { ReadCashFlow(f.Path(), 2021, stop); }), SQLITE_INTERRUPT);
    QCOMPARE(code([&] { ReadJournalYears(f.Path(), stop); }), SQLITE_INTERRUPT);
    QList<ProjectItem> items;
    QCOMPARE(code([&] { ReadProjects(f.Path(), QStringLiteral("全部"), items, stop); }),
             SQLITE_INTERRUPT);
    QVERIFY(items.size() < 5000);

    QCOMPARE(ReadCashFlow(f.Path(), 2021, goOn).whole.expense, 5000.0);
    QCOMPARE(ReadJournalYears(f.Path(), goOn), QList<int>{2021});
    items.clear();
    ReadProjects(f.Path(), QStringLiteral("支出"), items, goOn);
    QCOMPARE(items.size(), 5000);
}

QTEST_GUILESS_MAIN(TestCashFlowLogic)
#include "tst_cashflow_logic.moc"
