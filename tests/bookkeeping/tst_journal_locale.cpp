// The journal page under a user locale whose decimal separator is a comma
// and whose group separator is a point. The locale is set before the
// application exists, so Qt and the C library both take it up.
#include "Fixture.h"
#include "bookkeeping/ui/DlgZiJinLiuShui.h"
#include "bookkeeping/ui/UGZiJinLiuShui.h"
#include "data/logic/Database.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>

#include <clocale>

namespace {
QString Today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Looks the field up by its numeric object name; the id must exist.
QString Total(QWidget *page, int id)
{
    return page->findChild<QLineEdit *>(QString::number(id))->text();
}
} // namespace

class TestJournalLocale : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void totalsReadStoredPoint_data();
    void totalsReadStoredPoint();
};

void TestJournalLocale::initTestCase()
{
    // A null locale argument only queries. QApplication has already applied the environment's
    // locale to the C library, so a missing de_DE locale shows as another name.
    const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
    QVERIFY2(numeric && QByteArray(numeric).startsWith("de_DE"),
             "the de_DE.UTF-8 locale is missing: run scripts/setup-deps");
    QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
    QCOMPARE(QLocale::system().groupSeparator(), QStringLiteral("."));
}

void TestJournalLocale::totalsReadStoredPoint_data()
{
    QTest::addColumn<QStringList>("incomes");
    QTest::addColumn<QStringList>("expenses");
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("expense");
    QTest::addColumn<QString>("profit");
    // Amounts are stored with a point while the locale's decimal sign is a comma: 12.50 + 0.5 =
    // 13.00 and 13.00 - 1.25 = 11.75, and the totals print with a point.
    QTest::newRow("decimal amounts")
        << QStringList{"12.50", "0.5"} << QStringList{"1.25"} << "13.00"
        << "1.25"
        << "11.75";
    // 12abc counts as 12, the empty text as 0 and 3. as 3, giving 15.00; 0.004 rounds to 0.00 and
    // x counts as 0.
    QTest::newRow("leading number, empty")
        << QStringList{"12abc", "", "3."} << QStringList{"0.004", "x"} << "15.00"
        << "0.00"
        << "15.00";
    QTest::newRow("negative profit") << QStringList{"0.5"} << QStringList{"1000.75"} << "0.50"
                                     << "1000.75"
                                     << "-1000.25";
}

void TestJournalLocale::totalsReadStoredPoint()
{
    QFETCH(QStringList, incomes);
    QFETCH(QStringList, expenses);
    QFETCH(QString, income);
    QFETCH(QString, expense);
    QFETCH(QString, profit);
    Fixture f;
    int n = 0;
    for (const QString &a : incomes)
        f.AddAccount(Today(), QStringLiteral("SZ%1").arg(++n), "工资", "收入", a, "0");
    for (const QString &a : expenses)
        f.AddAccount(Today(), QStringLiteral("SZ%1").arg(++n), "房租", "支出", "0", a);
    Database database(f.Path());
    CDlgZiJinLiuShui page(database);
    QTRY_VERIFY(!page.Grid()->Loading()); // the rows arrive from the grid's thread
    QTest::mouseClick(page.findChild<QWidget *>(QStringLiteral("1093")), Qt::LeftButton, {},
                      QPoint(10, 10));
    QCOMPARE(Total(&page, 1022), income);
    QCOMPARE(Total(&page, 1023), expense);
    QCOMPARE(Total(&page, 1024), profit);
}

int main(int argc, char **argv)
{
    // Both variables are set before QApplication is built; LC_ALL outranks LANG, so the locale is
    // German whichever one is read.
    qputenv("LC_ALL", "de_DE.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    QApplication app(argc, argv);
    TestJournalLocale test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journal_locale.moc"
