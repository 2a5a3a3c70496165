// Bills read and booked: every format from small made-up fixtures, the rows
// booked compared exactly, a second import booking nothing, and bad input
// refused with a message and no change.
#include "BillFixtures.h"
#include "Fixture.h"

#include "bookkeeping/logic/BillImport.h"
#include "bookkeeping/logic/BillParse.h"
#include "data/logic/CppSQLite3.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <algorithm>

using namespace Qt::StringLiterals;

#include <xlsxwriter.h>

namespace {

// Lays a parsed row out as date|kind|amount|company|category|remark|tradeNo|ticked, with ticked
// written as 1 or 0. The expected strings in the tables use this order, e.g.
// "2024-03-05|支出|42.10|Example Grocer||Food|000 12345/F001|1" has an empty category.
QString RowText(const BillRow &r)
{
    return QStringList{r.date.toString(QStringLiteral("yyyy-MM-dd")),
                       KindText(r.kind),
                       r.amount,
                       r.company,
                       r.category,
                       r.remark,
                       r.tradeNo,
                       r.ticked ? QStringLiteral("1") : QStringLiteral("0")}
        .join(u'|');
}

QStringList RowTexts(const QList<BillRow> &rows)
{
    QStringList out;
    for (const BillRow &r : rows)
        out << RowText(r);
    return out;
}

// GBK bytes stand for a bill that is not UTF-8, so the parser has to detect the encoding itself.
QByteArray Gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

// A WeChat bill as an .xlsx written by a real spreadsheet writer: the same
// rows as the CSV, times as text, amounts as text with "¥".
QByteArray WeChatXlsx(const QString &dir, bool numericDates)
{
    // The workbook is written to a file under `dir` and then read back whole, so the parser only
    // ever sees bytes, as with the CSV rows.
    const QString path = dir + QStringLiteral("/wechat.xlsx");
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "yyyy-mm-dd hh:mm:ss");
    // The rows are taken from the WeChat CSV text, so the xlsx and csv variants carry the same
    // cells and expect the same rows.
    const QList<QStringList> rows = SplitCsv(bills::WeChat());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QString cell = rows.at(r).at(c);
            // Empty CSV fields are not written at all, so they become absent cells rather than
            // empty strings.
            if (cell.isEmpty())
                continue;
            const QDateTime when =
                QDateTime::fromString(cell, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // Only first-column cells that parse as yyyy-MM-dd HH:mm:ss become date cells with a
            // number format. Everything else, and every cell when numericDates is false, is
            // written as text.
            if (numericDates && c == 0 && when.isValid()) {
                lxw_datetime dt{when.date().year(),   when.date().month(),
                                when.date().day(),    when.time().hour(),
                                when.time().minute(), double(when.time().second())};
                worksheet_write_datetime(ws, lxw_row_t(r), lxw_col_t(c), &dt, dateFormat);
            } else {
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cell.toUtf8().constData(),
                                       nullptr);
            }
        }
    }
    // An empty array is returned if the workbook or the file cannot be written or read.
    if (workbook_close(wb) != LXW_NO_ERROR)
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Reads every Account record as one '|'-joined line of date, item, type, in, out, remark and
// company. The rows are sorted by date, type, company and remark, so the comparisons do not depend
// on insertion order.
QStringList AccountRows(const Fixture &db)
{
    CppSQLite3DB c;
    c.Open(db.Path());
    CppSQLite3Query q = c.Query(QStringLiteral(
        "select AccountDate, ProjectName, AccountType, InAmount, OutAmount, Remark, CompanyName "
        "from Account order by AccountDate, AccountType, CompanyName, Remark;"));
    QStringList out;
    for (; !q.AtEnd(); q.Next()) {
        QStringList cells;
        for (int i = 0; i < q.ColumnCount(); ++i)
            cells << q.ColumnText(i);
        out << cells.join(u'|');
    }
    q.Finalize();
    c.Close();
    return out;
}

// Ticks every row the bill counts, gives unmapped rows the fallback items.
QList<ImportRow> Prepared(const Fixture &db, const QList<BillRow> &rows)
{
    // Rules are read from the same database, so any rule saved by a test applies before the
    // fallback below.
    QList<ImportRow> prepared = PrepareImport(db.Path(), rows, ReadImportRules(db.Path()));
    for (ImportRow &r : prepared) {
        // A row that no rule mapped gets 其他收入 for income and 其他支出 for anything else, because the
        // booking tests expect every row to carry an item.
        if (r.item.isEmpty())
            r.item = r.bill.kind == EntryKind::Income ? QStringLiteral("其他收入")
                                                      : QStringLiteral("其他支出");
    }
    return prepared;
}

} // namespace

class TestBillImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void amounts_data();
    void amounts();
    void dates_data();
    void dates();
    void formats_data();
    void formats();
    void badInput_data();
    void badInput();
    void tooLargeFileIsNotRead();
    void bankCsvAsksForMappingAndRemembersIt();
    void bookedRowsAndSecondImport_data();
    void bookedRowsAndSecondImport();
    void equalPaymentsWithoutTradeNumbers();
    void rulesChooseItems();
    void cancelWritesNothing();
    void undoRemovesOneImport();
    void rowsAreToldAsTheyAreRead();
    void codesCountOnPastThoseTaken();
    void bigImportKeepsSchemaAndCounts_data();
    void bigImportKeepsSchemaAndCounts();
};

void TestBillImport::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("negative");
    // `cents` holds the size of the amount; its sign is reported separately in `negative`. "-0.00"
    // therefore gives 0 and is not negative.
    QTest::addColumn<qint64>("cents");
    QTest::newRow("plain") << "12" << true << false << qint64(1200);
    QTest::newRow("one decimal") << "12.5" << true << false << qint64(1250);
    QTest::newRow("grouped") << "1,234.50" << true << false << qint64(123450);
    QTest::newRow("grouped millions") << "1,234,567.00" << true << false << qint64(123456700);
    QTest::newRow("yuan sign negative") << "¥-12.00" << true << true << qint64(1200);
    QTest::newRow("sign before yuan") << "-¥12.00" << true << true << qint64(1200);
    QTest::newRow("full-width yuan") << "￥ 3.00" << true << false << qint64(300);
    QTest::newRow("plus") << "+7.10" << true << false << qint64(710);
    QTest::newRow("trailing yuan") << "8.88元" << true << false << qint64(888);
    QTest::newRow("padded") << " 5.50\t" << true << false << qint64(550);
    QTest::newRow("minus zero") << "-0.00" << true << false << qint64(0);
    // Commas are accepted only as thousands grouping, so a two-digit group ("1,23.45") and a
    // decimal comma ("12,34") are both refused.
    QTest::newRow("bad grouping") << "1,23.45" << false << false << qint64(0);
    QTest::newRow("comma decimal") << "12,34" << false << false << qint64(0);
    QTest::newRow("three decimals") << "12.345" << false << false << qint64(0);
    QTest::newRow("two points") << "1.2.3" << false << false << qint64(0);
    QTest::newRow("word") << "abc" << false << false << qint64(0);
    QTest::newRow("empty") << "" << false << false << qint64(0);
    QTest::newRow("sign only") << "¥-" << false << false << qint64(0);
    QTest::newRow("two signs") << "--5" << false << false << qint64(0);
}

void TestBillImport::amounts()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    const ParsedAmount a = ParseBillAmount(text);
    QCOMPARE(a.ok, ok);
    // For refused text only `ok` is checked; `negative` and `cents` are left unchecked.
    if (ok) {
        QTEST(a.negative, "negative");
        QTEST(a.cents, "cents");
    }
}

void TestBillImport::dates_data()
{
    QTest::addColumn<QString>("text");
    // Whether a bare number may be read as a spreadsheet day number, with the fraction as the time
    // of day. The same digits given as text are refused.
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QDate>("date");
    QTest::newRow("iso") << "2024-03-05" << false << QDate(2024, 3, 5);
    QTest::newRow("iso time") << "2024-03-05 18:22:01" << false << QDate(2024, 3, 5);
    QTest::newRow("slashes short time") << "2024/3/5 8:05" << false << QDate(2024, 3, 5);
    QTest::newRow("dots") << "2024.03.05" << false << QDate(2024, 3, 5);
    QTest::newRow("chinese") << "2024年3月5日" << false << QDate(2024, 3, 5);
    QTest::newRow("digits") << "20240305" << false << QDate(2024, 3, 5);
    QTest::newRow("T") << "2024-03-05T18:22:01" << false << QDate(2024, 3, 5);
    QTest::newRow("no such day") << "2024-02-30" << false << QDate();
    QTest::newRow("bad hour") << "2024-03-05 25:00" << false << QDate();
    // Only year-first forms are accepted, so day-first and month-name dates give an invalid QDate.
    QTest::newRow("day first") << "05/03/2024" << false << QDate();
    QTest::newRow("month name") << "5-Mar-2024" << false << QDate();
    QTest::newRow("serial refused in text") << "45356" << false << QDate();
    QTest::newRow("serial in sheet") << "45356.7652" << true << QDate(2024, 3, 5);
}

void TestBillImport::dates()
{
    QFETCH(QString, text);
    QFETCH(bool, serial);
    QTEST(ParseBillDate(text, serial), "date");
}

void TestBillImport::formats_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("rows");

    // The UTF-8 byte order mark, put in front of some bills to show it is skipped.
    const QByteArray bom("\xEF\xBB\xBF");
    QTest::newRow("alipay gbk") << Gbk(bills::Alipay()) << int(BillFormat::Alipay)
                                << bills::AlipayRows();
    // Also switches the line ends to CRLF, so both Windows line ends and GB18030 are read.
    QTest::newRow("alipay gb18030 crlf")
        << QTextCodec::codecForName("GB18030")->fromUnicode(
               QString(bills::Alipay()).replace(u"\n"_qs, u"\r\n"_qs))
        << int(BillFormat::Alipay) << bills::AlipayRows();
    QTest::newRow("alipay utf-8") << bills::Alipay().toUtf8() << int(BillFormat::Alipay)
                                  << bills::AlipayRows();
    QTest::newRow("alipay utf-8 bom")
        << bom + bills::Alipay().toUtf8() << int(BillFormat::Alipay) << bills::AlipayRows();
    // chopped(1) removes the final newline; the last row must still be read.
    QTest::newRow("alipay no last newline")
        << bills::Alipay().chopped(1).toUtf8() << int(BillFormat::Alipay) << bills::AlipayRows();
    QTest::newRow("wechat csv bom")
        << bom + bills::WeChat().toUtf8() << int(BillFormat::WeChat) << bills::WeChatRows();
    QTest::newRow("wechat csv gb18030")
        << QTextCodec::codecForName("GB18030")->fromUnicode(bills::WeChat())
        << int(BillFormat::WeChat) << bills::WeChatRows();
    // Parsed with the mapping that formats() guesses from the header. Without a mapping a bank CSV
    // returns no rows (see bankCsvAsksForMappingAndRemembersIt).
    QTest::newRow("bank with mapping")
        << bills::Bank().toUtf8() << int(BillFormat::GenericCsv) << bills::BankRows();
    QTest::newRow("qif") << bills::Qif().toUtf8() << int(BillFormat::Qif) << bills::QifRows();
    // The xlsx is read into bytes before this function returns and removes the directory, so the
    // row keeps its data.
    QTemporaryDir dir;
    QTest::newRow("wechat xlsx") << WeChatXlsx(dir.path(), false) << int(BillFormat::WeChat)
                                 << bills::WeChatRows();
    QTest::newRow("ofx")
        << bills::Ofx() << int(BillFormat::Ofx)
        << QStringList{
               QStringLiteral("2024-03-05|支出|42.10|Example Grocer||Food|000 12345/F001|1"),
               QStringLiteral("2024-03-10|收入|500.00|Example Payer|||000 12345/F002|1")};
}

void TestBillImport::formats()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    QFETCH(QStringList, rows);
    // The first CSV row of the bytes, decoded as UTF-8, is the header a mapping is guessed from.
    // For the non-CSV formats it is simply whatever the first line holds.
    const QStringList header = SplitCsv(QString::fromUtf8(bytes)).value(0);
    const BillParse p = ParseBill(bytes, GuessMapping(header));
    QCOMPARE(p.error, QString());
    QCOMPARE(int(p.format), format);
    QCOMPARE(RowTexts(p.rows), rows);
}

void TestBillImport::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QString alipay = bills::Alipay();
    // The length is given because the bytes contain NULs, and a QByteArray built from a char
    // pointer alone would stop at the first one.
    QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                             << QStringLiteral("编码");
    QTest::newRow("one word") << QByteArray("hello\n") << QStringLiteral("无法识别这个文件");
    QTest::newRow("broken zip") << QByteArray("PK\x03\x04garbage") << QStringLiteral(".xlsx");
    // 0xE9 followed by a comma is not valid UTF-8, so the file is refused with a message about its
    // encoding.
    QTest::newRow("latin-1") << QByteArray("date,amount\ncaf\xe9,1\n") << QStringLiteral("编码");
    // Each cut leaves the last line of the bill incomplete. The expected message names the line
    // number where the cut falls.
    QTest::newRow("cut in a field") << alipay.left(alipay.lastIndexOf(u"退款-耳机")).toUtf8()
                                    << QStringLiteral("第 17 行被截断");
    QTest::newRow("cut in quotes")
        << alipay.left(alipay.indexOf(u"午餐") + 2).toUtf8() << QStringLiteral("第 13 行被截断");
    QTest::newRow("cut after the amount") << alipay.left(alipay.lastIndexOf(u",,退款成功")).toUtf8()
                                          << QStringLiteral("第 17 行被截断");
    // Swapping one amount for "¥-12.00" makes the whole Alipay bill fail, with the line and the
    // amount quoted in the message.
    QTest::newRow("negative amount")
        << QString(alipay).replace(u",15.50,"_qs, u",¥-12.00,"_qs).toUtf8()
        << QStringLiteral("第 16 行：金额“¥-12.00”是负数");
    QTest::newRow("bad grouping")
        << QString(alipay).replace(u"\"1,100.00\""_qs, u"\"1,10.00\""_qs).toUtf8()
        << QStringLiteral("第 14 行：金额“1,10.00”无法识别");
    QTest::newRow("day first date")
        << QString(alipay).replace(u"2024-03-28 12:00:00"_qs, u"28/03/2024"_qs).toUtf8()
        << QStringLiteral("第 15 行：交易时间“28/03/2024”无法识别");
    // A QIF record without its end marker is reported as cut off.
    QTest::newRow("qif without end")
        << QByteArray("!Type:Bank\nD03/05/2024\nT-1.00\n") << QStringLiteral("被截断");
    QTest::newRow("ofx cut") << bills::Ofx().left(bills::Ofx().size() - 20)
                             << QStringLiteral("OFX 对账单没有结尾");
    // A file with only blank lines counts as empty.
    QTest::newRow("empty") << QByteArray("\n\n") << QStringLiteral("文件是空的");
}

void TestBillImport::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const BillParse p = ParseBill(bytes);
    // QVERIFY2 prints the actual error when it lacks the expected part.
    QVERIFY2(p.error.contains(message), qPrintable(p.error));
    // A refused bill hands back no rows at all, not the rows read before the fault.
    QVERIFY(p.rows.isEmpty());
}

void TestBillImport::tooLargeFileIsNotRead()
{
    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("big.csv")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.write(bills::Alipay().toUtf8()) > 0);
    // Resizing extends the file without writing data. ReadBillFile must refuse it by size with a
    // message rather than read it.
    QVERIFY(big.resize(100LL * 1024 * 1024)); // sparse: 100 MB on no disk
    big.close();
    const BillParse p = ReadBillFile(big.fileName());
    QVERIFY2(p.error.contains(QStringLiteral("文件太大")), qPrintable(p.error));
    QVERIFY(p.rows.isEmpty());
}

void TestBillImport::bankCsvAsksForMappingAndRemembersIt()
{
    Fixture db;
    // With no mapping, a generic CSV returns its header and needsMapping so the user can be asked;
    // no rows are read.
    const BillParse first = ParseBill(bills::Bank().toUtf8());
    QVERIFY(first.needsMapping);
    QVERIFY(first.rows.isEmpty());
    QCOMPARE(first.header, (QStringList{u"交易日期"_qs, u"摘要"_qs, u"对方户名"_qs, u"交易金额"_qs,
                                        u"余额"_qs, u"流水号"_qs}));
    // Nothing is saved for this header yet.
    QVERIFY(!ReadLayoutMapping(db.Path(), first.header).IsUsable());

    // The indexes point into the header above: 0 is 交易日期, 3 交易金额, 2 对方户名, 1 摘要. 余额 and 流水号 stay
    // unmapped.
    CsvMapping m;
    m.date = 0;
    m.amount = 3;
    m.company = 2;
    m.remark = 1;
    // The mapping is stored keyed by the header, so it is read back only for a bill with the same
    // columns.
    SaveLayoutMapping(db.Path(), first.header, m);
    const CsvMapping remembered = ReadLayoutMapping(db.Path(), first.header);
    QCOMPARE(remembered, m);
    const BillParse second = ParseBill(bills::Bank().toUtf8(), remembered);
    QCOMPARE(RowTexts(second.rows), (QStringList{u"2024-03-01|收入|8000.00|示例公司||工资||1"_qs,
                                                 u"2024-03-02|支出|2500.00|示例房东||房租||1"_qs}));
    // Another layout has its own mapping.
    QVERIFY(!ReadLayoutMapping(db.Path(), {u"日期"_qs, u"金额"_qs}).IsUsable());

    // Income and expense in two columns.
    const QByteArray twoColumns =
        QStringLiteral("记账日期,收入金额,支出金额,对方户名\n"
                       "2024-03-01,100.00,,甲\n2024-03-02,,\"1,000.00\",乙\n")
            .toUtf8();
    // The first parse supplies only the header, and the mapping is guessed from it. Each row is
    // income or expense by which amount column is filled; the quoted "1,000.00" reads as 1000.00.
    const BillParse two = ParseBill(twoColumns, GuessMapping(ParseBill(twoColumns).header));
    QCOMPARE(RowTexts(two.rows), (QStringList{u"2024-03-01|收入|100.00|甲||||1"_qs,
                                              u"2024-03-02|支出|1000.00|乙||||1"_qs}));
}

void TestBillImport::bookedRowsAndSecondImport_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("booked");
    // In Account order: date|item|type|in|out|remark|company. Expenses have in 0 and incomes out
    // 0. The quote and the comma inside the remarks must survive both the CSV and the database.
    const QStringList alipay{u"2024-03-29|其他收入|收入|1100.00|0|他说\"谢谢\" 生日|示例好友"_qs,
                             u"2024-03-30|其他支出|支出|0|25.00|午餐,两人|示例餐厅"_qs};
    const QStringList wechat{u"2024-03-29|其他收入|收入|8.88|0||示例朋友"_qs,
                             u"2024-03-30|其他支出|支出|0|5.50|饮料,面包|示例便利店"_qs};
    // Both xlsx variants are written into this directory and read into bytes before it goes away
    // at the end of the function.
    QTemporaryDir dir;
    QTest::newRow("alipay gbk") << Gbk(bills::Alipay()) << alipay;
    QTest::newRow("wechat csv") << bills::WeChat().toUtf8() << wechat;
    QTest::newRow("wechat xlsx") << WeChatXlsx(dir.path(), false) << wechat;
    QTest::newRow("wechat xlsx date cells") << WeChatXlsx(dir.path(), true) << wechat;
    QTest::newRow("ofx") << bills::Ofx()
                         << QStringList{u"2024-03-05|其他支出|支出|0|42.10|Food|Example Grocer"_qs,
                                        u"2024-03-10|其他收入|收入|500.00|0||Example Payer"_qs};
}

void TestBillImport::bookedRowsAndSecondImport()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, booked);
    Fixture db;
    const BillParse p = ParseBill(bytes);
    QCOMPARE(p.error, QString());
    // The save time that the new records' codes and CreateDate are taken from.
    const QDateTime at(QDate(2024, 4, 1), QTime(9, 0));
    const ImportResult first = BookImport(db.Path(), Prepared(db, p.rows), at);
    QCOMPARE(first.booked, booked.size());
    QCOMPARE(AccountRows(db), booked);
    // Codes and creation times as the entry dialogs write them, one second apart.
    QCOMPARE(
        db.Row(u"select AccountCode, CreateDate from Account order by AccountCode limit 1;"_qs),
        (QStringList{u"SZ20240401090000"_qs, u"2024-04-01 09:00:00"_qs}));
    // As many distinct codes as booked rows: no two new records share a code.
    QCOMPARE(db.Count(u"select count(distinct AccountCode) from Account;"_qs), booked.size());

    // The same bill again: every row is marked, nothing new is booked, even
    // when a user ticks them all.
    QList<ImportRow> again = Prepared(db, ParseBill(bytes).rows);
    // On the second pass every row the bill counts is marked duplicate and left unticked. Ticking
    // the duplicates anyway must still book nothing, and all of them are counted as skipped.
    for (ImportRow &r : again) {
        QVERIFY(r.duplicate || !r.bill.ticked);
        QVERIFY(!r.ticked);
        r.ticked = r.duplicate;
    }
    const ImportResult second = BookImport(db.Path(), again, at.addSecs(60));
    QCOMPARE(second.booked, 0);
    QCOMPARE(second.skipped, booked.size());
    QCOMPARE(AccountRows(db), booked);
}

void TestBillImport::equalPaymentsWithoutTradeNumbers()
{
    // The QIF bill holds two equal payments with no trade numbers. The one record typed by hand
    // should match only one of them.
    Fixture db;
    // One of the two equal payments was typed in by hand already.
    db.AddAccount(u"2024-03-05"_qs, u"SZ20240305120000"_qs, u"餐饮"_qs, u"支出"_qs, u"0"_qs,
                  u"12.5"_qs, {}, u"Cafe Example"_qs);
    const BillParse p = ParseBill(bills::Qif().toUtf8());
    QList<ImportRow> rows = Prepared(db, p.rows);
    QCOMPARE(rows.size(), 3);
    // Only the first of the equal payments is taken as already booked; the other stays new, so two
    // rows book.
    QVERIFY(rows.at(0).duplicate);
    QVERIFY(!rows.at(0).ticked);
    QVERIFY(!rows.at(1).duplicate);
    QVERIFY(!rows.at(2).duplicate);
    QCOMPARE(BookImport(db.Path(), rows, QDateTime(QDate(2024, 4, 1), QTime(9, 0))).booked, 2);
    const QList<ImportRow> again = Prepared(db, ParseBill(bills::Qif().toUtf8()).rows);
    for (const ImportRow &r : again)
        QVERIFY(r.duplicate && !r.ticked);
    // After booking, all three rows match, and the journal holds the hand record plus two: three
    // in all.
    QCOMPARE(BookImport(db.Path(), again, QDateTime(QDate(2024, 4, 1), QTime(9, 5))).booked, 0);
    QCOMPARE(db.Count(u"select count(*) from Account;"_qs), 3);
}

void TestBillImport::rulesChooseItems()
{
    Fixture db;
    SaveImportRule(db.Path(), RuleField::Category, EntryKind::Expense, u"餐饮美食"_qs, u"餐饮"_qs);
    SaveImportRule(db.Path(), RuleField::Category, EntryKind::Expense, u"日用百货"_qs, u"日用"_qs);
    // A counterparty's rule wins over its category's.
    SaveImportRule(db.Path(), RuleField::Company, EntryKind::Expense, u"示例超市"_qs, u"超市"_qs);
    // A rule for the other kind does not apply.
    SaveImportRule(db.Path(), RuleField::Category, EntryKind::Income, u"退款"_qs, u"退款收入"_qs);
    SaveImportRule(db.Path(), RuleField::Category, EntryKind::Expense, u"转账红包"_qs, u"错"_qs);
    // Saved again: the newer item replaces the older.
    SaveImportRule(db.Path(), RuleField::Category, EntryKind::Expense, u"餐饮美食"_qs, u"吃饭"_qs);

    // PrepareImport is called directly, without the fallback items, so rows that no rule matches
    // show an empty item.
    const QList<ImportRow> rows = PrepareImport(db.Path(), ParseBill(bills::Alipay().toUtf8()).rows,
                                                ReadImportRules(db.Path()));
    QStringList items;
    for (const ImportRow &r : rows)
        items << r.item;
    // 餐饮美食 now maps to 吃饭, the newer rule. The company rule gives 超市. The income rule applies to
    // the refund. The rows without a matching rule keep an empty item.
    QCOMPARE(items, (QStringList{u"吃饭"_qs, QString(), QString(), u"超市"_qs, u"退款收入"_qs}));
}

void TestBillImport::cancelWritesNothing()
{
    Fixture db;
    const QList<ImportRow> rows = Prepared(db, ParseBill(bills::Alipay().toUtf8()).rows);
    int calls = 0;
    // calls becomes 1 and then 2, so the callback answers true once and false on its second call.
    // Booking must then stop with nothing written to Account or ImportedTrade.
    const ImportResult r = BookImport(db.Path(), rows, QDateTime(QDate(2024, 4, 1), QTime(9, 0)),
                                      [&](int, int) { return ++calls < 2; });
    QVERIFY(r.cancelled);
    QCOMPARE(r.booked, 0);
    QCOMPARE(db.Count(u"select count(*) from Account;"_qs), 0);
    QCOMPARE(db.Count(u"select count(*) from ImportedTrade;"_qs), 0);
}

void TestBillImport::undoRemovesOneImport()
{
    Fixture db;
    db.AddAccount(u"2024-01-01"_qs, u"SZ20240101000000"_qs, u"工资"_qs, u"收入"_qs, u"10"_qs,
                  u"0"_qs);
    // The journal starts with one hand record. After 3 QIF rows and 2 Alipay rows it holds 6, and
    // undoing the second stamp takes it back to 4.
    const ImportResult first =
        BookImport(db.Path(), Prepared(db, ParseBill(bills::Qif().toUtf8()).rows),
                   QDateTime(QDate(2024, 4, 1), QTime(9, 0)));
    const ImportResult second =
        BookImport(db.Path(), Prepared(db, ParseBill(bills::Alipay().toUtf8()).rows),
                   QDateTime(QDate(2024, 4, 1), QTime(9, 1)));
    QCOMPARE(first.booked, 3);
    QCOMPARE(second.booked, 2);
    QCOMPARE(UndoImport(db.Path(), second.stamp), 2);
    QCOMPARE(db.Count(u"select count(*) from Account;"_qs), 4);
    // Only the undone import's trade numbers are removed from ImportedTrade; the QIF import's 3
    // remain.
    QCOMPARE(db.Count(u"select count(*) from ImportedTrade;"_qs), 3);
    // Undone rows are new again.
    const QList<ImportRow> again = Prepared(db, ParseBill(bills::Alipay().toUtf8()).rows);
    QVERIFY(!again.at(0).duplicate);
    QVERIFY(again.at(0).ticked);
}

// A long bill's rows are handed on as they are read: a screenful first,
// then in parts, each the rows so far; the reader stops when told to.
void TestBillImport::rowsAreToldAsTheyAreRead()
{
    QString text = bills::Alipay();
    // The second-to-last section, because the text ends with a newline and its last section is
    // empty.
    const QString row = text.section(u'\n', -2, -2); // the last payment
    const qsizetype header = text.indexOf(u"2024-03-30 18:22:01"_qs);
    // Cuts the bill just before the row with this time. The header lines are kept and the 20000
    // copies are appended after them.
    text = text.left(header);
    constexpr int kRows = 20000;
    for (int i = 0; i < kRows; ++i)
        text += QString(row).replace(u"2024032622001400005"_qs, u"T%1"_qs.arg(i)) + u'\n';
    QList<qsizetype> told;
    QList<BillRow> seen;
    // Records the size of every report and keeps the latest rows; returning true lets reading go
    // on.
    const BillParse all = ParseBill(text.toUtf8(), {}, [&](const QList<BillRow> &rows) {
        told << rows.size();
        seen = rows;
        return true;
    });
    QCOMPARE(all.error, QString());
    QCOMPARE(all.rows.size(), kRows);
    // The first report holds 64 rows. Later ones grow strictly and never reach all 20000, which
    // arrive only in the return value.
    QCOMPARE(told.value(0), 64);
    QVERIFY(told.size() >= 2);
    for (qsizetype i = 1; i < told.size(); ++i)
        QVERIFY(told.at(i) > told.at(i - 1) && told.at(i) < kRows);
    // The last rows reported are the same as the leading rows of the full result.
    QCOMPARE(RowTexts(seen), RowTexts(all.rows.first(seen.size())));

    const BillParse stopped =
        ParseBill(text.toUtf8(), {}, [](const QList<BillRow> &) { return false; });
    QCOMPARE(stopped.rows.size(), 64);
}

// New records' codes go on a second at a time from the save time, past the
// codes the journal has, and over midnight into the next day.
void TestBillImport::codesCountOnPastThoseTaken()
{
    Fixture db;
    // The journal already holds code SZ20240401235959, which the new codes must step past.
    db.AddAccount(u"2024-01-01"_qs, u"SZ20240401235959"_qs, u"工资"_qs, u"收入"_qs, u"10"_qs,
                  u"0"_qs);
    const ImportResult r =
        BookImport(db.Path(), Prepared(db, ParseBill(bills::Qif().toUtf8()).rows),
                   QDateTime(QDate(2024, 4, 1), QTime(23, 59, 58)));
    QCOMPARE(r.booked, 3);
    // The save time 23:59:58 gives the first code. 23:59:59 is taken, so the next two roll over
    // midnight to 00:00:00 and 00:00:01 of 2 April, with CreateDate following each code. The hand
    // record keeps its fixed CreateDate.
    QCOMPARE(db.Row(u"select group_concat(AccountCode || '@' || CreateDate, ';') from (select * "
                    "from Account order by AccountCode);"_qs)
                 .value(0),
             u"SZ20240401235958@2024-04-01 23:59:58;SZ20240401235959@2000-01-01 00:00:00;"
             "SZ20240402000000@2024-04-02 00:00:00;SZ20240402000001@2024-04-02 00:00:01"_qs);
}

namespace {

// An Alipay bill of `rows` payments of 40 companies, each with its own trade
// number and remark.
QByteArray ManyPayments(int rows)
{
    // A new Alipay header is written here so the rows below can be generated without copying
    // fixture rows.
    QByteArray out = "支付宝交易明细\n"
                     "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,"
                     "交易订单号,商家订单号,备注,\n";
    // Row i falls on day 1+i%28, pays 示例商户(i%40), and is income when i%9 is 0. Its amount is
    // (1+i%300).50 and its remark 备注(i%700). Its trade number is 2024 followed by i padded to ten
    // digits, so every row is a distinct trade.
    for (int i = 0; i < rows; ++i)
        out += QStringLiteral("2024-03-%1 12:00:00,餐饮美食,示例商户%2,,商品%3,%4,%5.50,余额,"
                              "交易成功,2024%3,,备注%6,\n")
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(i % 40)
                   .arg(i, 10, 10, QLatin1Char('0'))
                   .arg(i % 9 == 0 ? u"收入"_s : u"支出"_s)
                   .arg(1 + i % 300)
                   .arg(i % 700)
                   .toUtf8();
    return out;
}

// The statements of the journal's and the counts' indexes and triggers.
QString SchemaOfJournal(const Fixture &db)
{
    // Names and SQL of every sqlite_master entry on the three tables, sorted by name. A dropped,
    // renamed or changed index or trigger changes this string.
    return db
        .Row(u"select group_concat(name || ':' || sql, ';') from (select name, sql from "
             u"sqlite_master where tbl_name in ('Account', 'EntryHistoryUse', "
             u"'ImportedTrade') order by name);"_s)
        .value(0);
}

// The completion's counts, and what counting the records gives.
QString Counts(const Fixture &db)
{
    // EntryHistoryUse as one string, sorted by field and text.
    return db
        .Row(u"select group_concat(Field || Text || Lead || Uses, ';') from (select * from "
             u"EntryHistoryUse order by Field, Text);"_s)
        .value(0);
}
QString Recounted(const Fixture &db)
{
    // Builds the same string from Account: 'c' rows for each company and 'r' rows for each remark,
    // each with its first character and its record count. It equals Counts() only when
    // EntryHistoryUse matches the records, assuming its Field values sort the same way.
    return db
        .Row(u"select group_concat(f || t || substr(t, 1, 1) || n, ';') from ("
             u"select 'c' f, CompanyName t, count(*) n from Account where CompanyName<>'' "
             u"group by CompanyName union all select 'r', Remark, count(*) from Account "
             u"where Remark<>'' group by Remark order by 1, 2);"_s)
        .value(0);
}

} // namespace

void TestBillImport::bigImportKeepsSchemaAndCounts_data()
{
    QTest::addColumn<int>("journal");  // records there before
    // Integer division makes (6000+255)/256 = 24. The callback then answers true for calls 0 to 23
    // and false for call 24.
    QTest::addColumn<int>("cancelAt"); // -1: never; else the progress call that says stop
    QTest::newRow("into an empty journal") << 0 << -1;
    QTest::newRow("into a journal of fewer records") << 30 << -1;
    QTest::newRow("into a journal of more records") << 7000 << -1;
    QTest::newRow("cancelled mid-way") << 30 << 5;
    QTest::newRow("cancelled at the end") << 30 << (6000 + 255) / 256; // the last call
}

// A bill of thousands of rows is booked as a small one is: the completion's
// counts follow the records, the indexes and triggers are as before, a
// second import books nothing; 取消 leaves everything as it was.
void TestBillImport::bigImportKeepsSchemaAndCounts()
{
    QFETCH(int, journal);
    QFETCH(int, cancelAt);
    constexpr int kRows = 6000;
    Fixture db;
    // Seeds `journal` records with a recursive CTE; the count is pasted into the text in place of
    // ?1 rather than bound. With 0 the starting row 1 fails i<=0, so nothing is inserted. Remarks
    // cycle over 50 values and companies over 60.
    db.Exec(
        u"with recursive n(i) as (select 1 union all select i+1 from n where i<?1) "
        u"insert into Account select '2023-01-01', 'SZ2023'||i, '餐饮', '支出', '0', '1', "
        u"'备注'||(i%50), '2023-01-01 00:00:00', '示例商户'||(i%60) from n where i<=?1;"_s.replace(
            u"?1"_s, QString::number(journal)));
    const QString schema = SchemaOfJournal(db);
    const QString counts = Counts(db);
    // The counting trigger must exist before the import, so the comparison at the end means
    // something.
    QVERIFY(schema.contains(u"EntryHistoryUseInsert"_s));
    QCOMPARE(counts, Recounted(db));

    const QList<ImportRow> rows = Prepared(db, ParseBill(ManyPayments(kRows)).rows);
    QCOMPARE(rows.size(), kRows);
    int calls = 0;
    // calls++ < cancelAt answers true cancelAt times and then false. A negative cancelAt never
    // stops.
    const ImportResult r = BookImport(db.Path(), rows, QDateTime(QDate(2024, 4, 1), QTime(9, 0)),
                                      [&](int, int) { return cancelAt < 0 || calls++ < cancelAt; });
    // Indexes and triggers must read the same after the import, whether it finished or was
    // cancelled.
    QCOMPARE(SchemaOfJournal(db), schema);
    QCOMPARE(db.Row(u"pragma integrity_check;"_s).value(0), u"ok"_s);
    // A cancelled import leaves the record count, ImportedTrade and the completion counts exactly
    // as they were.
    if (cancelAt >= 0) {
        QVERIFY(r.cancelled);
        QCOMPARE(db.Count(u"select count(*) from Account;"_qs), journal);
        QCOMPARE(db.Count(u"select count(*) from ImportedTrade;"_qs), 0);
        QCOMPARE(Counts(db), counts);
        return;
    }
    QCOMPARE(r.booked, kRows);
    QCOMPARE(db.Count(u"select count(*) from Account;"_qs), journal + kRows);
    QCOMPARE(db.Count(u"select count(*) from ImportedTrade;"_qs), kRows);
    // After thousands of rows the counts must still match a fresh recount of the records.
    QCOMPARE(Counts(db), Recounted(db));
    // The trigger is back: a record added now is counted.
    db.Exec(u"insert into Account values ('2024-05-01', 'SZX', '餐饮', '支出', '0', '1', "
            u"'新备注', '2024-05-01 00:00:00', '新商户');"_s);
    QCOMPARE(Counts(db), Recounted(db));
    // A second import finds every row booked.
    const QList<ImportRow> again = Prepared(db, ParseBill(ManyPayments(kRows)).rows);
    // Every one of the 6000 rows is found already booked on the second pass.
    QVERIFY(
        std::all_of(again.begin(), again.end(), [](const ImportRow &x) { return x.duplicate; }));
    QCOMPARE(BookImport(db.Path(), again, QDateTime(QDate(2024, 4, 1), QTime(10, 0))).booked, 0);
}

QTEST_GUILESS_MAIN(TestBillImport)
#include "tst_bill_import.moc"
