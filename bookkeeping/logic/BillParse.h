// Bills from payment services and banks read into rows the journal can book:
// Alipay and WeChat Pay bills, a bank's CSV with a column mapping, QIF and
// OFX. The kind of a file is told from its content, never from its name.
// Nothing here touches the database.
#pragma once

#include "bookkeeping/logic/AccountEntry.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

enum class BillFormat { Unknown, Alipay, WeChat, GenericCsv, Qif, Ofx };

// "支付宝账单", "微信支付账单", "CSV 文件", "QIF 文件", "OFX 文件".
QString BillFormatText(BillFormat format);

// Files above this size are refused before they are read.
inline constexpr qint64 kMaxBillFileBytes = 64LL * 1024 * 1024;

// One payment as the bill states it.
struct BillRow
{
    int line = 0; // line (or sheet row, or transaction) of the file, from 1
    QDate date;
    EntryKind kind = EntryKind::Expense;
    QString amount; // positive decimal text, two decimals: "1234.50"
    QString company;
    QString category; // the bill's own classification (交易分类, 交易类型, QIF category)
    QString remark;
    QString status;
    QString tradeNo; // empty when the format has none
    // Rows the bill itself does not count as income or expense (不计收支),
    // closed and refunded trades: shown, but not ticked at first.
    bool ticked = true;
};

// A bank CSV's columns (indexes into its header, -1 for none). Either one
// signed amount column (positive is income) or an income and an expense one.
struct CsvMapping
{
    int date = -1;
    int amount = -1;
    int income = -1;
    int expense = -1;
    int company = -1;
    int remark = -1;
    int category = -1;
    int tradeNo = -1;

    bool IsUsable() const;
    // "date=0;amount=3;..." and back; an unreadable text gives an unusable mapping.
    QString ToText() const;
    static CsvMapping FromText(const QString &text);
    bool operator==(const CsvMapping &) const = default;
};

struct BillParse
{
    BillFormat format = BillFormat::Unknown;
    QList<BillRow> rows;
    // A bank CSV: its header row, and whether a mapping is still needed
    // (then `rows` is empty).
    QStringList header;
    bool needsMapping = false;
    // Set when the file cannot be imported; then `rows` is empty.
    QString error;
};

// Told of the rows as a long CSV or spreadsheet bill is read (every row read
// so far: first a screenful, then every few thousand), on the reading
// thread; returns false to stop reading. The result decides: a fault found
// later empties it.
using BillRowsRead = std::function<bool(const QList<BillRow> &rowsSoFar)>;

// Reads a bill file. `mapping` is used for a bank CSV (ignored otherwise);
// without a usable one the result asks for it (`needsMapping`).
BillParse ReadBillFile(const QString &path, const CsvMapping &mapping = {},
                       const BillRowsRead &onRows = {});

// The same for bytes already read (OFX is handed to libofx through a file).
BillParse ParseBill(const QByteArray &data, const CsvMapping &mapping = {},
                    const BillRowsRead &onRows = {});

// Key a header layout is remembered under.
QString HeaderLayoutKey(const QStringList &header);

// A mapping guessed from the header's names (日期, 金额, 对方户名 ...).
CsvMapping GuessMapping(const QStringList &header);

// Parts usable on their own (tested directly).
struct ParsedAmount
{
    bool ok = false;
    bool negative = false;
    qint64 cents = 0;
};
// "12", "12.5", "1,234.50", "¥-12.00", "￥ 3.00", "-1,000", "+7.10": grouping
// commas only in groups of three, at most two decimals.
ParsedAmount ParseBillAmount(const QString &text);
QString CentsText(qint64 cents);
// "2024-03-05", "2024-03-05 18:22:01", "2024/3/5 8:05", "2024年3月5日",
// "20240305"; `serialAllowed`: a spreadsheet's day number (days since
// 1899-12-30, a fraction for the time of day).
QDate ParseBillDate(const QString &text, bool serialAllowed = false);
// RFC 4180 records; `complete` is false when the text ends inside quotes.
QList<QStringList> SplitCsv(const QString &text, bool *complete = nullptr);
// The text of bill bytes: UTF-8 (with or without BOM), UTF-16 with BOM, else
// GB18030; false when none of them reads the bytes without loss.
[[nodiscard]] bool DecodeBillText(const QByteArray &data, QString *text);
