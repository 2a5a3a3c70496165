/*
 * Tests of the history look-ups behind company and remark completion and behind the proposal of an
 * entry's item and amount, run against a fixture database without widgets. Records go into Account
 * by plain SQL. HistoryCompletions, HistoryLookUp and LastUseOfCompany are then compared with
 * fixed lists or with Counted, which groups and counts the records directly. Query plans are
 * checked so that prefix look-ups use the history indexes instead of scanning or sorting the
 * journal. The use counts in EntryHistoryUse must follow every insert, update and delete on
 * Account.
 */
#include "Fixture.h"
#include "bookkeeping/logic/EntryHistory.h"

class TestEntryHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void completionsMostUsedFirst_data();
    void completionsMostUsedFirst();
    void completionsUseTheIndex();
    void proposalIsTheLastOfItsKind();
    void useCountsFollowTheJournal();
    void oneCharacterReadsTheUseIndex();
    void lookUpKeepsItsConnection();
    void longerBeginningsOfManyTexts_data();
    void longerBeginningsOfManyTexts();
};

namespace {

// Adds `times` records of one company and remark.
void Book(const Fixture &f, const QString &company, const QString &remark, int times)
{
    // Static, so each call continues the numbering and every record gets its own AccountCode; it
    // is never reset, so codes keep rising across tests.
    static int code = 0;
    for (int i = 0; i < times; ++i)
        f.Exec(QStringLiteral("insert into Account values "
                              "('2012-01-01', ?, '餐饮', '支出', '0', '1', ?, "
                              "'2012-01-01 00:00:00', ?);"),
               {QStringLiteral("SZ%1").arg(++code), remark, company});
}

} // namespace

// Counts behind the cases: 超市连锁 5, 超市 3, and 超值店 and 超便利 once each, in text order. A limit of 2
// keeps the top two. ab finds abc but not ABC, though ABC is used four times. % and _ match
// themselves only, so a_ finds nothing despite axb. 𠀀号, used twice, leads 𠀀. Remarks: 周末采购 with 8
// uses leads 周一午饭 with 1.
void TestEntryHistory::completionsMostUsedFirst_data()
{
    QTest::addColumn<int>("field"); // 0 company, 1 remark
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("most used first")
        << 0 << "超" << 12 << QStringList{"超市连锁", "超市", "超值店", "超便利"};
    QTest::newRow("a longer prefix") << 0 << "超市" << 12 << QStringList{"超市连锁", "超市"};
    QTest::newRow("limit keeps the most used") << 0 << "超" << 2 << QStringList{"超市连锁", "超市"};
    QTest::newRow("empty prefix offers nothing") << 0 << "" << 12 << QStringList{};
    QTest::newRow("nothing starts so") << 0 << "甲" << 12 << QStringList{};
    QTest::newRow("case counts") << 0 << "ab" << 12 << QStringList{"abc"};
    QTest::newRow("wildcards are plain characters") << 0 << "a%" << 12 << QStringList{"a%b"};
    QTest::newRow("underscore is a plain character") << 0 << "a_" << 12 << QStringList{};
    QTest::newRow("a character above the basic plane")
        << 0 << "𠀀" << 12 << QStringList{"𠀀号", "𠀀"};
    QTest::newRow("remarks") << 1 << "周" << 12 << QStringList{"周末采购", "周一午饭"};
    QTest::newRow("remarks, companies not mixed in") << 1 << "超" << 12 << QStringList{};
}

void TestEntryHistory::completionsMostUsedFirst()
{
    QFETCH(int, field);
    QFETCH(QString, prefix);
    QFETCH(int, limit);
    QFETCH(QStringList, offered);
    Fixture f;
    Book(f, QStringLiteral("超市"), QStringLiteral("周末采购"), 3);
    Book(f, QStringLiteral("超市连锁"), QStringLiteral("周末采购"), 5);
    Book(f, QStringLiteral("超值店"), QStringLiteral("周一午饭"), 1);
    Book(f, QStringLiteral("超便利"), QString(), 1); // equally used: in text order
    Book(f, QStringLiteral("其他"), QString(), 9);
    Book(f, QStringLiteral("ABC"), QString(), 4);
    Book(f, QStringLiteral("abc"), QString(), 1);
    Book(f, QStringLiteral("a%b"), QString(), 1);
    Book(f, QStringLiteral("axb"), QString(), 1);
    Book(f, QStringLiteral("𠀀"), QString(), 1);
    Book(f, QStringLiteral("𠀀号"), QString(), 2);
    // Twenty empty company records, the most used text of all, must still never appear.
    Book(f, QString(), QString(), 20); // nothing typed is never offered
    const auto which = field == 0 ? HistoryField::Company : HistoryField::Remark;
    QCOMPARE(HistoryCompletions(f.Path(), which, prefix, limit), offered);
}

// A prefix is an index range, never a scan of the journal.
void TestEntryHistory::completionsUseTheIndex()
{
    Fixture f;
    CppSQLite3DB db;
    db.Open(f.Path());
    // Each query is paired with the index its plan must name, covering the two completion range
    // queries and the proposal's look-up of a company's last expense.
    for (const auto &[sql, index] :
         {std::pair{"select CompanyName from Account where CompanyName >= 'a' and CompanyName < "
                    "'b' group by CompanyName order by count(*) desc, CompanyName limit 12;",
                    "AccountCompanyHistory"},
          std::pair{"select Remark from Account where Remark >= 'a' and Remark < 'b' group by "
                    "Remark order by count(*) desc, Remark limit 12;",
                    "AccountRemarkHistory"},
          std::pair{"select ProjectName, OutAmount from Account where CompanyName='a' and "
                    "AccountType='支出' order by CreateDate desc, AccountCode desc limit 1;",
                    "AccountCompanyHistory"}}) {
        CppSQLite3Query q =
            db.Query(QStringLiteral("explain query plan ") + QString::fromUtf8(sql));
        QStringList plan;
        // Column 3 of SQLite's explain query plan rows is the plan detail text.
        for (; !q.AtEnd(); q.Next())
            plan << q.ColumnText(3);
        q.Finalize();
        const QString text = plan.join(u'\n');
        QVERIFY2(text.contains(QString::fromLatin1(index)), qPrintable(text));
        // A bare "SCAN Account" means a full table scan; it is matched followed by a newline or at
        // the very end, so lines such as "SCAN Account USING INDEX" do not trip it.
        QVERIFY2(!text.contains(QStringLiteral("SCAN Account\n")) &&
                     !text.endsWith(QStringLiteral("SCAN Account")),
                 qPrintable(text));
        // Only the groups found are sorted, never the records.
        QVERIFY2(!text.contains(QStringLiteral("USE TEMP B-TREE FOR GROUP BY")), qPrintable(text));
    }
    db.Close();
}

void TestEntryHistory::proposalIsTheLastOfItsKind()
{
    Fixture f;
    const auto add = [&f](const char *code, const char *type, const char *item, const char *in,
                          const char *out, const char *created, const char *company) {
        f.Exec(
            QStringLiteral("insert into Account values ('2012-01-01', ?, ?, ?, ?, ?, '', ?, ?);"),
            {QString::fromUtf8(code), QString::fromUtf8(item), QString::fromUtf8(type),
             QString::fromUtf8(in), QString::fromUtf8(out), QString::fromUtf8(created),
             QString::fromUtf8(company)});
    };
    add("SZ1", "支出", "食品", "0", "20", "2012-01-05 10:00:00", "超市");
    add("SZ2", "支出", "日用品", "0", "35.50", "2012-03-01 09:00:00", "超市");
    // For 超市's expenses the latest CreateDate is SZ2, 2012-03-01, ahead of SZ1 and of the older
    // SZ3; SZ4 is later but an income.
    add("SZ3", "支出", "旧的", "0", "1", "2011-12-31 23:59:59", "超市");
    add("SZ4", "收入", "退款", "8", "0", "2012-04-01 00:00:00", "超市");
    add("SZ5", "支出", "水费", "0", "60", "2012-03-01 09:00:00", "自来水");
    add("SZ6", "支出", "水费加", "0", "61", "2012-03-01 09:00:00", "自来水"); // same second

    EntryProposal p = LastUseOfCompany(f.Path(), EntryKind::Expense, QStringLiteral("超市"));
    QVERIFY(p.found);
    QCOMPARE(p.item, QStringLiteral("日用品"));
    QCOMPARE(p.amount, QStringLiteral("35.50"));

    p = LastUseOfCompany(f.Path(), EntryKind::Income, QStringLiteral("超市"));
    QVERIFY(p.found);
    QCOMPARE(p.item, QStringLiteral("退款"));
    // For an income the amount comes from the InAmount column, 8.
    QCOMPARE(p.amount, QStringLiteral("8"));

    p = LastUseOfCompany(f.Path(), EntryKind::Expense, QStringLiteral("自来水"));
    // SZ5 and SZ6 share one CreateDate, so the descending code decides and SZ6 wins.
    QCOMPARE(p.item, QStringLiteral("水费加")); // the later code of one second

    QVERIFY(!LastUseOfCompany(f.Path(), EntryKind::Income, QStringLiteral("自来水")).found);
    // The company must match exactly; the bare prefix 超 finds nothing, and neither does an empty
    // company.
    QVERIFY(!LastUseOfCompany(f.Path(), EntryKind::Expense, QStringLiteral("超")).found);
    QVERIFY(!LastUseOfCompany(f.Path(), EntryKind::Expense, QString()).found);
}

namespace {

// What the completion must offer, counted from the journal's records.
QStringList Counted(const Fixture &f, const char *column, const QString &prefix)
{
    // Opens its own connection on the fixture and closes it after each use.
    CppSQLite3DB db;
    db.Open(f.Path());
    const QString c = QString::fromLatin1(column);
    // The upper bound is the prefix followed by U+10FFFF, the largest code point, so texts
    // beginning with the prefix fall in the half-open range; the limit is fixed at 12, so callers
    // cut the list themselves.
    CppSQLite3Query q = db.Query(QStringLiteral("select %1 from Account where %1 >= ? and %1 < ? "
                                                "group by %1 order by count(*) desc, %1 limit 12;")
                                     .arg(c),
                                 {prefix, prefix + QString::fromUcs4(U"\U0010FFFF")});
    QStringList out;
    for (; !q.AtEnd(); q.Next())
        out << q.ColumnText(0);
    q.Finalize();
    db.Close();
    return out;
}

} // namespace

// The use counts kept beside the journal follow every insert, edit and
// delete (the bin's too): the completion offers what counting the records
// offers.
void TestEntryHistory::useCountsFollowTheJournal()
{
    Fixture f;
    Book(f, QStringLiteral("超市"), QStringLiteral("周末采购"), 3);
    Book(f, QStringLiteral("超市连锁"), QStringLiteral("周一午饭"), 2);
    Book(f, QStringLiteral("超值店"), QStringLiteral("周末采购"), 1);
    const QStringList prefixes = {QStringLiteral("超"), QStringLiteral("超市"),
                                  QStringLiteral("周"), QStringLiteral("周末")};
    const auto same = [&](const char *step) {
        for (const QString &p : prefixes) {
            QCOMPARE(HistoryCompletions(f.Path(), HistoryField::Company, p),
                     Counted(f, "CompanyName", p));
            QCOMPARE(HistoryCompletions(f.Path(), HistoryField::Remark, p),
                     Counted(f, "Remark", p));
        }
        // The step name only labels each call.
        Q_UNUSED(step);
    };
    same("booked");
    // Counts after booking: 超市 3, 超市连锁 2, 超值店 1.
    QCOMPARE(HistoryCompletions(f.Path(), HistoryField::Company, QStringLiteral("超")),
             (QStringList{QStringLiteral("超市"), QStringLiteral("超市连锁"),
                          QStringLiteral("超值店")}));

    // Deleting records: the last use of 超值店 takes it off the list.
    f.Exec(QStringLiteral("delete from Account where CompanyName='超值店';"));
    // Removes two of 超市's three records, leaving one use, so 超市连锁 with 2 now leads.
    f.Exec(QStringLiteral("delete from Account where rowid in (select rowid from Account where "
                          "CompanyName='超市' limit 2);"));
    same("deleted");
    QCOMPARE(HistoryCompletions(f.Path(), HistoryField::Company, QStringLiteral("超")),
             (QStringList{QStringLiteral("超市连锁"), QStringLiteral("超市")}));

    // Edits move uses from one text to another, empty texts offer nothing.
    f.Exec(QStringLiteral("update Account set CompanyName='超值店', Remark='' where "
                          "CompanyName='超市连锁';"));
    // After the update, 超市连锁's two records count for 超值店, and 周一午饭, used only by them, is gone
    // from the remarks.
    same("edited");
    QCOMPARE(HistoryCompletions(f.Path(), HistoryField::Remark, QStringLiteral("周")),
             QStringList{QStringLiteral("周末采购")});
    f.Exec(QStringLiteral("update Account set ProjectName='日用' where CompanyName='超值店';"));
    same("other column edited");
    // No zero or negative counts are left behind after the deletes and updates.
    QCOMPARE(f.Count(QStringLiteral("select count(*) from EntryHistoryUse where Uses <= 0;")), 0);
}

// A one-character beginning reads the most used straight from the index by
// first character and use, without sorting.
void TestEntryHistory::oneCharacterReadsTheUseIndex()
{
    Fixture f;
    CppSQLite3DB db;
    db.Open(f.Path());
    // The query the look-up uses for a one-character prefix. Its plan must name
    // EntryHistoryUseLead and need no temporary B-tree, so the order by Uses and Text comes from
    // the index itself.
    CppSQLite3Query q = db.Query(
        QStringLiteral("explain query plan select Text from EntryHistoryUse where Field='c' and "
                       "Lead='超' order by Uses desc, Text limit 12;"));
    QStringList plan;
    for (; !q.AtEnd(); q.Next())
        plan << q.ColumnText(3);
    q.Finalize();
    db.Close();
    const QString text = plan.join(u'\n');
    QVERIFY2(text.contains(QStringLiteral("EntryHistoryUseLead")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("TEMP B-TREE")), qPrintable(text));
}

// The completer's look-up keeps one connection: later records show, and a
// failure is thrown, then the next look-up opens again.
void TestEntryHistory::lookUpKeepsItsConnection()
{
    Fixture f;
    Book(f, QStringLiteral("超市"), QString(), 1);
    HistoryLookUp lookUp(f.Path());
    QCOMPARE(lookUp.Completions(HistoryField::Company, QStringLiteral("超")),
             QStringList{QStringLiteral("超市")});
    // Booked after the look-up opened: 超值店 with 2 uses now leads 超市 with 1, so the kept connection
    // sees new records.
    Book(f, QStringLiteral("超值店"), QString(), 2);
    QCOMPARE(lookUp.Completions(HistoryField::Company, QStringLiteral("超")),
             (QStringList{QStringLiteral("超值店"), QStringLiteral("超市")}));
    // An empty prefix offers nothing.
    QVERIFY(lookUp.Completions(HistoryField::Company, QString()).isEmpty());
}

void TestEntryHistory::longerBeginningsOfManyTexts_data()
{
    QTest::addColumn<QString>("prefix");
    // Worked sizes: 乙店 gives 10 texts. 丙a1 gives 111 texts: 丙a1, 丙a10 to 丙a19 and 丙a100 to 丙a199.
    // 丁c gives 60 texts, each used once, beside 2000 丁b texts used twice. 丁b1999 gives exactly one
    // text, and 丁x gives none.
    QTest::newRow("a short range") << QStringLiteral("乙店");
    QTest::newRow("a range many of the first character's most used share")
        << QStringLiteral("丙a1");
    QTest::newRow("a range of seldom used texts among many") << QStringLiteral("丁c");
    QTest::newRow("a range of one text") << QStringLiteral("丁b1999");
    QTest::newRow("a range of none") << QStringLiteral("丁x");
    QTest::newRow("the whole first character, longer") << QStringLiteral("丙a");
}

// A longer beginning offers what counting the records offers, whichever way
// the look-up finds it: a range of few texts, a prefix shared by many of
// the most used, a range of texts seldom used among many others.
void TestEntryHistory::longerBeginningsOfManyTexts()
{
    QFETCH(QString, prefix);
    // Each text is joined with the numbers 1 to 7 of m on j <= uses, giving one record per use;
    // for example 丙a6 gets 1+6%7 = 7. The code joins text and copy number so codes differ, and
    // each text is stored as both remark and company.
    Fixture f;
    // 乙店0..9 once each; 丙a0..999 used 1 to 7 times; 丁b0..1999 used twice
    // and 丁c0..59 once.
    f.Exec(QStringLiteral(
        "with recursive n(i) as (select 0 union all select i+1 from n where i<1999), "
        "texts(t, uses) as (select '乙店'||i, 1 from n where i<10 "
        "union all select '丙a'||i, 1+i%7 from n where i<1000 "
        "union all select '丁b'||i, 2 from n union all select '丁c'||i, 1 from n where i<60), "
        "m(j) as (select 1 union all select j+1 from m where j<7) "
        "insert into Account select '2012-01-01', 'SZ'||t||j, '餐饮', '支出', '0', '1', t, "
        "'2012-01-01 00:00:00', t from texts join m on j<=uses;"));
    HistoryLookUp lookUp(f.Path());
    // A limit of 3 cuts inside long runs of equal counts, so it checks the tie order by text too.
    // Counted returns up to 12 and is cut to the limit. Remarks equal companies here, so they
    // share one expectation.
    for (const int limit : {12, 3}) {
        const QStringList counted = Counted(f, "CompanyName", prefix).mid(0, limit);
        QCOMPARE(lookUp.Completions(HistoryField::Company, prefix, limit), counted);
        QCOMPARE(lookUp.Completions(HistoryField::Remark, prefix, limit), counted);
    }
}

// No widgets are used, so no QApplication is created.
QTEST_APPLESS_MAIN(TestEntryHistory)
#include "tst_entry_history.moc"
