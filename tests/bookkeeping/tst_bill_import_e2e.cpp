// The real Kestrova imports a WeChat Pay bill through 导入账单, driven with
// the keyboard and read over the accessibility bus as a screen-reader user
// would: the preview's summary, the items chosen, 导入, and the journal's
// rows and totals afterwards; the same bill a second time books nothing.
#include "BillFixtures.h"

#include "common/Accessibility.h"
#include "common/KestrovaCopy.h"
#include "common/X11Tools.h"
#include "data/logic/CppSQLite3.h"

#include <QDate>
#include <QFile>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using x11test::Xdotool;

namespace {

void Key(const QString &keys)
{
    Xdotool({u"key"_s, u"--delay"_s, u"60"_s, keys});
    QThread::msleep(300);
}

void Type(const QString &text)
{
    Xdotool({u"type"_s, u"--delay"_s, u"40"_s, text});
    QThread::msleep(200);
}

} // namespace

class TestBillImportE2E : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void importsABillWithTheKeyboard();

private:
    qint64 Pid() const { return m_copy.app.processId(); }
    QString Total(const QString &column) const
    {
        CppSQLite3DB db;
        db.Open(m_copy.database);
        CppSQLite3Query q =
            db.Query(u"select printf('%.2f', total(%1)) from Account;"_s.arg(column));
        const QString t = q.ColumnText(0);
        q.Finalize();
        db.Close();
        return t;
    }
    // Opens 导入账单 from the journal page and reads the bill; the summary
    // the dialog then shows.
    bool OpenAndRead(const QString &summary);

    a11ytest::KestrovaCopy m_copy;
    QString m_bill;
};

void TestBillImportE2E::initTestCase()
{
    QVERIFY(qEnvironmentVariableIsSet("DISPLAY"));
    if (!QFile::exists(a11ytest::KestrovaExecutable()))
        QSKIP("Kestrova is not built");
    QString error;
    QVERIFY2(m_copy.Start(&error), qPrintable(error));
    QVERIFY2(
        a11ytest::WaitFor(Pid(), u"push button"_s, u"记事"_s, 30000),
        qPrintable(u"the main window did not appear on the accessibility bus; "_s + m_copy.Said()));
    // An expense item beside the copy's "salary".
    CppSQLite3DB db;
    db.Open(m_copy.database);
    db.Execute(u"insert into Project values ('food', '支出', '');"_s);
    db.Close();
    // The bill's payments fall on today, inside the journal's first range.
    QString bill = bills::WeChat();
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    for (const QString &day : {u"2024-03-30"_s, u"2024-03-29"_s, u"2024-03-28"_s, u"2024-03-27"_s})
        bill.replace(day + u' ', today + u' ');
    m_bill = m_copy.dir.filePath(u"wechat-bill.csv"_s);
    QFile f(m_bill);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF" + bill.toUtf8());
    f.close();

    QString window;
    x11test::WaitFor([&] {
        window = Xdotool({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(Pid()),
                          u"--name"_s, u"^Tallymoor 2.0$"_s})
                     .section(u'\n', 0, 0);
        return !window.isEmpty();
    });
    QVERIFY(!window.isEmpty());
    Xdotool({u"windowactivate"_s, u"--sync"_s, window});
    QThread::msleep(500);
}

void TestBillImportE2E::cleanupTestCase()
{
    if (m_copy.app.state() != QProcess::NotRunning) {
        m_copy.app.kill();
        m_copy.app.waitForFinished(5000);
    }
}

bool TestBillImportE2E::OpenAndRead(const QString &summary)
{
    Key(u"alt+3"_s); // 记账: the journal page
    if (!a11ytest::WaitFor(Pid(), u"push button"_s, u"导入账单"_s) ||
        !a11ytest::TabTo(Pid(), u"导入账单"_s))
        return false;
    Key(u"space"_s);
    if (!a11ytest::WaitFor(Pid(), u"dialog"_s, u"导入账单"_s) ||
        !a11ytest::TabTo(Pid(), u"账单文件"_s))
        return false;
    Type(m_bill);
    Key(u"Return"_s);
    return a11ytest::WaitFor(Pid(), u"label"_s, summary).has_value();
}

void TestBillImportE2E::importsABillWithTheKeyboard()
{
    QVERIFY2(OpenAndRead(u"微信支付账单：共 4 行，其中 0 行已在账中；将导入勾选的 2 行。"_s),
             "the dialog did not show the bill's summary");
    // Nothing is booked before 导入.
    QCOMPARE(m_copy.Count(u"select count(*) from Account;"_s), 0);
    QVERIFY(a11ytest::TabTo(Pid(), u"未分类的收入记到"_s));
    Type(u"salary"_s);
    QVERIFY(a11ytest::TabTo(Pid(), u"未分类的支出记到"_s));
    Type(u"food"_s);
    QVERIFY2(a11ytest::TabTo(Pid(), u"导入"_s), "Tab never reached 导入");
    Key(u"space"_s);
    QVERIFY2(a11ytest::WaitFor(Pid(), u"label"_s, u"已导入 2 条记录。"_s),
             "no notice of the booked rows");
    Key(u"Return"_s);
    QCOMPARE(m_copy.Count(u"select count(*) from Account;"_s), 2);
    QCOMPARE(Total(u"InAmount"_s), u"8.88"_s);
    QCOMPARE(Total(u"OutAmount"_s), u"5.50"_s);
    QCOMPARE(m_copy.Count(u"select count(*) from Account where ProjectName='salary' and "
                          "InAmount='8.88';"_s),
             1);
    QCOMPARE(m_copy.Count(u"select count(*) from Account where ProjectName='food' and "
                          "OutAmount='5.50' and CompanyName='示例便利店';"_s),
             1);
    // The journal reads again and shows the booked rows.
    QVERIFY(a11ytest::WaitFor(Pid(), u"table cell"_s, u"示例便利店"_s));
    QVERIFY(a11ytest::WaitFor(Pid(), u"table cell"_s, u"8.88"_s));

    // The same bill again: every row is in the journal, nothing to import.
    QVERIFY2(OpenAndRead(u"微信支付账单：共 4 行，其中 2 行已在账中；将导入勾选的 0 行。"_s),
             "the second preview did not mark the booked rows");
    Key(u"Escape"_s);
    QCOMPARE(m_copy.Count(u"select count(*) from Account;"_s), 2);
}

QTEST_GUILESS_MAIN(TestBillImportE2E)
#include "tst_bill_import_e2e.moc"
