// Small bills written for the tests from the services' documented layouts:
// made-up people, shops and numbers.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace bills {

// 支付宝交易明细: account block, header, every 收/支 value, a closed and a
// refunded trade, quotes and commas inside fields, grouped amounts.
inline QString Alipay()
{
    // The account block and the count lines come before the header. The header and each row end in
    // a comma, which gives one empty trailing field. Trade and merchant numbers end in a tab.
    return QStringLiteral(
        "------------------------------------------------------------------------------------\n"
        "导出信息：\n"
        "姓名：测试用户\n"
        "支付宝账户：test***@example.com\n"
        "起始时间：[2024-03-01 00:00:00]    终止时间：[2024-03-31 23:59:59]\n"
        "导出交易类型：[全部]\n"
        "共5笔记录\n"
        "收入：2笔 1125.00元\n"
        "支出：2笔 40.50元\n"
        "不计收支：1笔 200.00元\n"
        "----------------------支付宝（中国）网络技术有限公司  "
        "电子客户回单------------------------\n"
        "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号,"
        "商家订单号,备注,\n"
        "2024-03-30 18:22:01,餐饮美食,示例餐厅,abc***@example.com,\"午餐,两人\",支出,25.00,余额宝,"
        "交易成功,2024033022001400001\t,T001\t,,\n"
        "2024-03-29 09:10:00,转账红包,示例好友,fri***@example.com,\"他说\"\"谢谢\"\"\",收入,"
        "\"1,100.00\",,交易成功,2024032922001400002\t,,生日,\n"
        "2024-03-28 12:00:00,投资理财,余额宝,,转入,不计收支,200.00,余额,交易成功,"
        "2024032822001400003\t,,,\n"
        "2024-03-27 08:00:00,日用百货,示例超市,,纸巾,支出,15.50,花呗,交易关闭,"
        "2024032722001400004\t,,,\n"
        "2024-03-26 20:00:00,退款,示例商店,,退款-耳机,收入,25.00,,退款成功,"
        "2024032622001400005\t,,,\n");
}

// The rows Alipay() gives: date|kind|amount|company|category|remark|trade|ticked
inline QStringList AlipayRows()
{
    // Traced from Alipay(): only the date is kept, and trade numbers lose their tab. "1,100.00"
    // becomes 1100.00, and doubled quotes become single. 商品说明 and 备注 are joined by a space. 不计收支
    // is listed as 支出. Only the two 交易成功 收入/支出 rows are ticked.
    return {
        QStringLiteral("2024-03-30|支出|25.00|示例餐厅|餐饮美食|午餐,两人|2024033022001400001|1"),
        QStringLiteral(
            "2024-03-29|收入|1100.00|示例好友|转账红包|他说\"谢谢\" 生日|2024032922001400002|1"),
        QStringLiteral("2024-03-28|支出|200.00|余额宝|投资理财|转入|2024032822001400003|0"),
        QStringLiteral("2024-03-27|支出|15.50|示例超市|日用百货|纸巾|2024032722001400004|0"),
        QStringLiteral("2024-03-26|收入|25.00|示例商店|退款|退款-耳机|2024032622001400005|0"),
    };
}

// 微信支付账单明细 (.csv): header block, "¥" amounts, "/" for none, the
// neutral "/" direction, a fully refunded payment.
inline QString WeChat()
{
    // Eleven columns; the header block pads every line with commas to that width.
    return QStringLiteral(
        "微信支付账单明细,,,,,,,,,,\n"
        "微信昵称：[测试],,,,,,,,,,\n"
        "起始时间：[2024-03-01 00:00:00] 终止时间：[2024-03-31 23:59:59],,,,,,,,,,\n"
        "导出类型：[全部],,,,,,,,,,\n"
        "导出时间：[2024-04-01 10:00:00],,,,,,,,,,\n"
        ",,,,,,,,,,\n"
        "共4笔记录,,,,,,,,,,\n"
        "收入：1笔 8.88元,,,,,,,,,,\n"
        "支出：2笔 1030.50元,,,,,,,,,,\n"
        "中性交易：1笔 100.00元,,,,,,,,,,\n"
        "注：,,,,,,,,,,\n"
        "1. 充值/提现/理财通购买/零钱通存取/信用卡还款等交易，将计入中性交易,,,,,,,,,,\n"
        ",,,,,,,,,,\n"
        "----------------------微信支付账单明细列表--------------------,,,,,,,,,,\n"
        "交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注\n"
        "2024-03-30 12:00:00,商户消费,示例便利店,\"饮料,面包\",支出,¥5.50,零钱,支付成功,"
        "4200000001\t,1001\t,/\n"
        "2024-03-29 19:30:00,微信红包,示例朋友,/,收入,¥8.88,/,已存入零钱,1000050001\t,/,/\n"
        "2024-03-28 10:00:00,零钱提现,招商银行(1234),/,/,¥100.00,招商银行(1234),提现已到账,"
        "1000050002\t,/,服务费¥0.10\n"
        "2024-03-27 21:00:00,商户消费,示例影院,电影票,支出,\"¥1,025.00\",零钱,已全额退款,"
        "4200000003\t,1003\t,/\n");
}

inline QStringList WeChatRows()
{
    // "/" becomes empty; row 2 has both 商品 and 备注 as "/", so its remark is empty. The neutral "/"
    // direction becomes an unticked 支出, as does the 已全额退款 payment. The ¥ is dropped from amounts
    // but kept in the 备注 text.
    return {
        QStringLiteral("2024-03-30|支出|5.50|示例便利店|商户消费|饮料,面包|4200000001|1"),
        QStringLiteral("2024-03-29|收入|8.88|示例朋友|微信红包||1000050001|1"),
        QStringLiteral("2024-03-28|支出|100.00|招商银行(1234)|零钱提现|服务费¥0.10|1000050002|0"),
        QStringLiteral("2024-03-27|支出|1025.00|示例影院|商户消费|电影票|4200000003|0"),
    };
}

// A bank's CSV: one signed amount column, grouped amounts, two date forms.
inline QString Bank()
{
    // The two dates use "-" and "/" as separators, and amounts above a thousand are quoted because
    // of their grouping commas.
    return QStringLiteral("交易日期,摘要,对方户名,交易金额,余额,流水号\n"
                          "2024-03-01,工资,示例公司,\"8,000.00\",\"9,000.00\",B001\n"
                          "2024/03/02,房租,示例房东,-2500.00,6500.00,B002\n");
}

inline QStringList BankRows()
{
    // The amount's sign picks the kind: 8,000.00 is 收入 8000.00 and -2500.00 is 支出 2500.00.
    // 2024/03/02 becomes 2024-03-02, 摘要 is the remark, 流水号 is the trade number, and 余额 is not
    // used.
    return {
        QStringLiteral("2024-03-01|收入|8000.00|示例公司||工资|B001|1"),
        QStringLiteral("2024-03-02|支出|2500.00|示例房东||房租|B002|1"),
    };
}

// QIF: no trade numbers; two equal payments on one day.
inline QString Qif()
{
    // D holds the date, T the signed amount, P the payee, M the memo and L the category, and ^
    // ends each entry. The first two entries differ only in their date form: 03/05/2024 and
    // 03/05'24.
    return QStringLiteral("!Type:Bank\n"
                          "D03/05/2024\nT-12.50\nPCafe Example\nMCoffee\nLDining\n^\n"
                          "D03/05'24\nT-12.50\nPCafe Example\nMCoffee\nLDining\n^\n"
                          "D3/6/2024\nT1,000.00\nPExample Employer\n^\n");
}

inline QStringList QifRows()
{
    // Both 12.50 payments are kept as separate rows even though they are identical. Dates are read
    // month first, and with no trade number that field is empty.
    return {
        QStringLiteral("2024-03-05|支出|12.50|Cafe Example|Dining|Coffee||1"),
        QStringLiteral("2024-03-05|支出|12.50|Cafe Example|Dining|Coffee||1"),
        QStringLiteral("2024-03-06|收入|1000.00|Example Employer||||1"),
    };
}

inline QByteArray Ofx()
{
    // SGML-style OFX with unclosed tags after a plain header block. It holds two transactions: a
    // DEBIT of -42.10 (F001) and a CREDIT of 500.00 (F002). Dates are in YYYYMMDDHHMMSS form, and
    // the ledger balance follows the transaction list.
    return QByteArrayLiteral(
        "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\n"
        "CHARSET:1252\nCOMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n"
        "<OFX>\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
        "<DTSERVER>20240401120000<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n"
        "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n"
        "<STMTRS><CURDEF>CNY<BANKACCTFROM><BANKID>000<ACCTID>12345<ACCTTYPE>CHECKING"
        "</BANKACCTFROM>\n<BANKTRANLIST><DTSTART>20240301<DTEND>20240331\n"
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240305120000<TRNAMT>-42.10<FITID>F001"
        "<NAME>Example Grocer<MEMO>Food</STMTTRN>\n"
        "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240310120000<TRNAMT>500.00<FITID>F002"
        "<NAME>Example Payer</STMTTRN>\n"
        "</BANKTRANLIST><LEDGERBAL><BALAMT>100.00<DTASOF>20240331</LEDGERBAL></STMTRS>"
        "</STMTTRNRS></BANKMSGSRSV1>\n</OFX>\n");
}

} // namespace bills
