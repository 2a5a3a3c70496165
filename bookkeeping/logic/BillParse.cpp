/*
 * Turns a bill file's bytes into `BillRow`s for the import preview. `ParseBill` picks the reader
 * by content: a zip is read as an .xlsx sheet, OFX goes to libofx, and other data is decoded as
 * text and read as QIF or split as CSV. Table records then go to `TableRows`, where a row with a
 * payment service's column names selects `ServiceRows`, and otherwise the first row with two
 * non-empty cells becomes a bank header for `GenericRows` and the caller's `CsvMapping`. Each
 * reader stops at the first faulty record and returns an error with no rows, and `onRows` can end
 * a table read early with the rows so far. The public helpers for amounts, dates, cents text and
 * mappings are shared with the rest of the import.
 */
#include "bookkeeping/logic/BillParse.h"

#include "bookkeeping/logic/XlsxSheet.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QTextCodec>
#include <QTimeZone>

#include <libofx/libofx.h>

#include <ctime>

namespace {

// Prefixes `what` with the 1-based line (or record) number that the readers keep for each record.
QString LineError(int line, const QString &what)
{
    return QStringLiteral("第 %1 行：%2").arg(line).arg(what);
}

// Used when the last record of a text file is short, ends inside quotes, or when a QIF transaction
// is still open at the end of the file.
QString CutOffError(int line)
{
    return QStringLiteral("文件不完整：第 %1 行被截断，可能没有下载完。没有导入任何记录。")
        .arg(line);
}

QString NotABill()
{
    return QStringLiteral("无法识别这个文件：它不是支付宝或微信支付的账单，也不是 CSV、QIF 或 OFX "
                          "格式的对账单。");
}

// Cell text without the tabs and spaces bills pad numbers with; WeChat's "/"
// means "none".
QString Clean(const QString &cell)
{
    // The cell is trimmed first, so a padded " / " also counts as empty.
    const QString t = cell.trimmed();
    return t == u"/" ? QString() : t;
}

// `records` and `lines` grow together, so index i of one belongs to index i of the other.
struct SplitResult
{
    QList<QStringList> records;
    QList<int> lines; // first line of each record
    bool complete = true;
};

// Splits CSV text into records of fields. Commas separate fields, CR, LF or CRLF end a record, and
// a quote opens a quoted field only before the field has begun. Inside quotes, `""` gives one
// quote and line breaks are kept. For example, `"a""b",c` becomes the fields `a"b` and `c`, and `
// "x"` becomes `  x`, because leading spaces do not begin a field.
SplitResult Split(const QString &text)
{
    SplitResult out;
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1;
    int recordLine = 1;
    const qsizetype n = text.size();
    // Closes the current field and record, recording the line the record began on rather than the
    // line where it ends.
    auto endRecord = [&]() {
        record.append(field);
        out.records.append(record);
        out.lines.append(recordLine);
        record.clear();
        field.clear();
        fieldStarted = false;
    };
    const QChar *data = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = data[i];
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside a quoted field stands for one literal quote, and the
                // second one is skipped.
                if (i + 1 < n && data[i + 1] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
                continue;
            }
            // A run up to the next quote, taken at once.
            qsizetype end = i;
            // Line breaks inside a quoted field are counted, so the records after a multi-line
            // cell still get their true line numbers.
            while (end < n && data[end] != u'"') {
                if (data[end] == u'\n')
                    ++line;
                ++end;
            }
            field.append(data + i, end - i);
            i = end - 1;
            continue;
        }
        // Only a quote at the field's start opens quoting. A quote later in the field is kept as a
        // plain character by the run below.
        if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            record.append(field);
            field.clear();
            fieldStarted = false;
        } else if (c == u'\r' || c == u'\n') {
            // CRLF is taken as one break, so Windows files do not produce an empty record after
            // each line.
            if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n')
                ++i;
            endRecord();
            ++line;
            recordLine = line;
        } else {
            // A run of plain characters up to the next comma, line break or
            // (once the field has begun) a quote kept as it is.
            qsizetype end = i;
            while (end < n) {
                const QChar d = data[end];
                if (d == u',' || d == u'\r' || d == u'\n' || (d == u'"' && !fieldStarted))
                    break;
                // Spaces alone do not begin a field, so a quote that follows them can still open
                // quoting.
                if (!d.isSpace())
                    fieldStarted = true;
                ++end;
            }
            if (field.isEmpty() && (end == n || data[end] != u'"'))
                field = text.mid(i, end - i);
            else
                field.append(data + i, end - i);
            i = end - 1;
        }
    }
    // Text that ends inside quotes marks the split as incomplete. `CheckRecord` reports this as a
    // cut-off file.
    if (quoted)
        out.complete = false;
    // The pending record is flushed only if it holds something, so text ending in a line break
    // adds no empty last record.
    if (quoted || fieldStarted || !field.isEmpty() || !record.isEmpty())
        endRecord();
    return out;
}

// The names are tried in the order given, and the first name found in the header wins, wherever it
// stands. Returns -1 when no name is there.
int FindColumn(const QStringList &header, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *name : names) {
        const QString wanted = QString::fromUtf16(name);
        for (int i = 0; i < header.size(); ++i) {
            if (header.at(i).trimmed() == wanted)
                return static_cast<int>(i);
        }
    }
    return -1;
}

// A payment service's bill: where its columns are.
struct ServiceColumns
{
    int time = -1, category = -1, company = -1, goods = -1, direction = -1, amount = -1,
        status = -1, tradeNo = -1, remark = -1;

    // The highest column index in use. A record must have more cells than this for every column to
    // be read.
    int Widest() const
    {
        return std::max(
            {time, category, company, goods, direction, amount, status, tradeNo, remark});
    }
};

// Each field takes the first of its alternative header names that the record contains, and -1
// means the column is absent.
ServiceColumns ServiceColumnsOf(const QStringList &header)
{
    ServiceColumns c;
    c.time = FindColumn(header, {u"交易时间", u"交易创建时间", u"付款时间"});
    c.category = FindColumn(header, {u"交易分类", u"交易类型", u"类型"});
    c.company = FindColumn(header, {u"交易对方"});
    c.goods = FindColumn(header, {u"商品说明", u"商品", u"商品名称"});
    c.direction = FindColumn(header, {u"收/支"});
    c.amount = FindColumn(header, {u"金额", u"金额(元)", u"金额（元）"});
    c.status = FindColumn(header, {u"交易状态", u"当前状态"});
    c.tradeNo = FindColumn(header, {u"交易订单号", u"交易单号", u"交易号"});
    c.remark = FindColumn(header, {u"备注"});
    return c;
}

// Time, counterparty, direction, amount and status must all be present. Category, goods, trade
// number and remark may be missing, in which case their cells read as empty.
bool IsServiceHeader(const ServiceColumns &c)
{
    return c.time >= 0 && c.company >= 0 && c.direction >= 0 && c.amount >= 0 && c.status >= 0;
}

bool UntickedStatus(const QString &status)
{
    // A status containing any of these words (closed, refunded, failed, etc.) marks the row as not
    // to be booked by default.
    static const char16_t *const words[] = {u"关闭", u"退款", u"失败", u"撤销", u"已退"};
    for (const char16_t *w : words) {
        if (status.contains(QString::fromUtf16(w)))
            return true;
    }
    return false;
}

bool BlankRecord(const QStringList &r)
{
    for (const QString &c : r) {
        if (!c.trimmed().isEmpty())
            return false;
    }
    return true;
}

// A footer line after the rows ("------...", "导出时间...").
bool FooterRecord(const QStringList &r)
{
    // The check only looks at the first cell, and a record with no cells is never a footer.
    return !r.isEmpty() && r.constFirst().trimmed().startsWith(u"---");
}

// The records of a split text or an .xlsx sheet, together with the facts `CheckRecord` needs to
// tell a truncated file apart.
struct Table
{
    QList<QStringList> records;
    QList<int> lines;
    bool complete = true;         // the text does not end inside quotes
    bool endsWithNewline = true;  // the last record was ended by a line break
    bool fromSpreadsheet = false; // cells of an .xlsx: dates may be day numbers
};

// A record shorter than the columns it must have: cut off when it is the
// file's last, else a malformed line.
QString ShortRecordError(const Table &t, qsizetype index)
{
    // Only blank records may follow a record that is to be treated as the file's last.
    bool last = true;
    for (qsizetype j = index + 1; j < t.records.size(); ++j) {
        if (!BlankRecord(t.records.at(j)))
            last = false;
    }
    // A spreadsheet row is never reported as cut off. A short row there is always a malformed
    // line.
    if (last && !t.fromSpreadsheet)
        return CutOffError(t.lines.at(index));
    return LineError(t.lines.at(index),
                     QStringLiteral("列数比表头少，无法读取。没有导入任何记录。"));
}

// What a data record after the header is to the readers: one to read, one to
// pass over, the end of the data, or a fault (a record too short for the
// columns read, or the file's last record cut off).
enum class RecordUse { Read, Skip, End, Fault };

// The order matters. Blank records are skipped and footers end the data before the width check, so
// a one-cell "------" footer does not fail as too short. The cut-off check applies only to the
// final record.
RecordUse CheckRecord(const Table &t, qsizetype index, qsizetype headerIndex, int widest,
                      QString *error)
{
    const QStringList &r = t.records.at(index);
    if (BlankRecord(r))
        return RecordUse::Skip;
    if (FooterRecord(r))
        return RecordUse::End;
    // A record that cannot reach the widest column in use is a fault, not a row with empty cells.
    if (r.size() <= widest) {
        *error = ShortRecordError(t, index);
        return RecordUse::Fault;
    }
    // A final record is treated as truncated when the text ended inside quotes, or when it has no
    // closing line break and fewer cells than the header. The second test catches a download cut
    // between fields.
    if (index == t.records.size() - 1 &&
        (!t.complete || (!t.endsWithNewline && r.size() < t.records.at(headerIndex).size()))) {
        *error = CutOffError(t.lines.at(index));
        return RecordUse::Fault;
    }
    return RecordUse::Read;
}

// Hands the rows read so far to `onRows`: first a screenful, then every few
// thousand. False when the reader was asked to stop.
bool TellRows(const QList<BillRow> &rows, const BillRowsRead &onRows)
{
    // The callback fires when the 64th row is added and then at 8192, 16384 and so on, since this
    // is called once after each append.
    constexpr qsizetype kFirst = 64;
    constexpr qsizetype kEvery = 8192;
    const qsizetype n = rows.size();
    if (!onRows || (n != kFirst && n % kEvery != 0))
        return true;
    return onRows(rows);
}

// Reads the records after a payment service's header into rows. The direction column gives the
// kind, the status can untick a row, and any bad date or amount discards all rows read so far.
BillParse ServiceRows(const Table &t, qsizetype headerIndex, const ServiceColumns &c,
                      BillFormat format, const BillRowsRead &onRows)
{
    BillParse out;
    out.format = format;
    // The reservation assumes every remaining record becomes a row. Blank and footer records only
    // leave it unused.
    out.rows.reserve(t.records.size() - headerIndex - 1);
    const int widest = c.Widest();
    for (qsizetype i = headerIndex + 1; i < t.records.size(); ++i) {
        const QStringList &r = t.records.at(i);
        const int line = t.lines.at(i);
        const RecordUse use = CheckRecord(t, i, headerIndex, widest, &out.error);
        if (use == RecordUse::Skip)
            continue;
        if (use == RecordUse::End)
            break;
        if (use == RecordUse::Fault) {
            out.rows.clear();
            return out;
        }
        // A column index of -1 gives an empty cell, so optional columns need no check.
        auto cell = [&](int col) { return col >= 0 ? Clean(r.at(col)) : QString(); };
        BillRow row;
        row.line = line;
        row.date = ParseBillDate(cell(c.time), t.fromSpreadsheet);
        if (!row.date.isValid()) {
            // The message shows the raw trimmed cell. `cell` would have turned "/" into empty.
            out.error = LineError(line, QStringLiteral("交易时间“%1”无法识别。没有导入任何记录。")
                                            .arg(r.at(c.time).trimmed()));
            out.rows.clear();
            return out;
        }
        const QString amountText = r.at(c.amount).trimmed();
        const ParsedAmount amount = ParseBillAmount(amountText);
        // These bills give the sign in the direction column, so a negative amount contradicts it
        // and fails the whole read.
        if (!amount.ok || amount.negative) {
            out.error = LineError(
                line, amount.ok
                          ? QStringLiteral("金额“%1”是负数，与“收/支”一栏不符。"
                                           "没有导入任何记录。")
                                .arg(amountText)
                          : QStringLiteral("金额“%1”无法识别。没有导入任何记录。").arg(amountText));
            out.rows.clear();
            return out;
        }
        row.amount = CentsText(amount.cents);
        const QString direction = cell(c.direction);
        if (direction == u"收入") {
            row.kind = EntryKind::Income;
        } else if (direction == u"支出") {
            row.kind = EntryKind::Expense;
        } else {
            // 不计收支, "/" and anything else the bill does not count
            row.kind = EntryKind::Expense;
            row.ticked = false;
        }
        row.company = cell(c.company);
        row.category = cell(c.category);
        row.status = cell(c.status);
        row.tradeNo = cell(c.tradeNo);
        const QString goods = cell(c.goods);
        const QString note = cell(c.remark);
        // Goods text and remark are joined with a space, or whichever one exists is used alone.
        row.remark = goods.isEmpty() ? note : note.isEmpty() ? goods : goods + u' ' + note;
        if (UntickedStatus(row.status))
            row.ticked = false;
        out.rows.append(row);
        // When the callback asks to stop, the rows read so far are returned without an error.
        if (!TellRows(out.rows, onRows))
            break;
    }
    return out;
}

// Reads a bank CSV through the caller's mapping. `out.header` carries the trimmed header either
// way, so the caller can offer a mapping when `needsMapping` is set.
BillParse GenericRows(const Table &t, qsizetype headerIndex, const CsvMapping &m,
                      const BillRowsRead &onRows)
{
    BillParse out;
    out.format = BillFormat::GenericCsv;
    out.header = t.records.at(headerIndex);
    for (QString &h : out.header)
        h = h.trimmed();
    // A mapping that names a column past the header's end is treated like a missing one. Unused
    // columns are -1, so they never trip the `max`.
    if (!m.IsUsable() || std::max({m.date, m.amount, m.income, m.expense, m.company, m.remark,
                                   m.category, m.tradeNo}) >= out.header.size()) {
        out.needsMapping = true;
        return out;
    }
    const int widest = std::max(
        {m.date, m.amount, m.income, m.expense, m.company, m.remark, m.category, m.tradeNo});
    for (qsizetype i = headerIndex + 1; i < t.records.size(); ++i) {
        const QStringList &r = t.records.at(i);
        const int line = t.lines.at(i);
        const RecordUse use = CheckRecord(t, i, headerIndex, widest, &out.error);
        if (use == RecordUse::Skip)
            continue;
        if (use == RecordUse::End)
            break;
        if (use == RecordUse::Fault) {
            out.rows.clear();
            return out;
        }
        auto cell = [&](int col) { return col >= 0 ? Clean(r.at(col)) : QString(); };
        BillRow row;
        row.line = line;
        row.date = ParseBillDate(cell(m.date), t.fromSpreadsheet);
        if (!row.date.isValid()) {
            out.error = LineError(
                line,
                QStringLiteral("日期“%1”无法识别。没有导入任何记录。").arg(r.at(m.date).trimmed()));
            out.rows.clear();
            return out;
        }
        // An empty cell counts as a valid zero. A cell that is not empty and cannot be parsed sets
        // the line's error message here, and the caller only clears the rows.
        auto amountOf = [&](int col, ParsedAmount *a) {
            const QString text = cell(col);
            if (text.isEmpty()) {
                *a = {true, false, 0};
                return true;
            }
            *a = ParseBillAmount(text);
            if (a->ok)
                return true;
            out.error =
                LineError(line, QStringLiteral("金额“%1”无法识别。没有导入任何记录。").arg(text));
            return false;
        };
        ParsedAmount a;
        if (m.amount >= 0) {
            if (!amountOf(m.amount, &a)) {
                out.rows.clear();
                return out;
            }
            // With one signed amount column, a negative value is an expense and zero or above is
            // income.
            row.kind = a.negative ? EntryKind::Expense : EntryKind::Income;
            row.amount = CentsText(a.cents);
        } else {
            ParsedAmount in, outAmount;
            if (!amountOf(m.income, &in) || !amountOf(m.expense, &outAmount)) {
                out.rows.clear();
                return out;
            }
            // Net = income − expense. For example, income empty and expense "35.00" gives −3500,
            // so the row is an Expense of 35.00. Income "100" and expense "30" give an Income of
            // 70.00.
            const qint64 net = (in.negative ? -in.cents : in.cents) -
                               (outAmount.negative ? -outAmount.cents : outAmount.cents);
            row.kind = net < 0 ? EntryKind::Expense : EntryKind::Income;
            row.amount = CentsText(net < 0 ? -net : net);
            a.cents = net;
        }
        // A row that nets to zero is listed unticked. In the one-column case this includes an
        // empty amount cell.
        if (a.cents == 0)
            row.ticked = false;
        row.company = cell(m.company);
        row.remark = cell(m.remark);
        row.category = cell(m.category);
        row.tradeNo = cell(m.tradeNo);
        out.rows.append(row);
        if (!TellRows(out.rows, onRows))
            break;
    }
    return out;
}

// `preamble` is the start of the decoded text and is empty for a spreadsheet. Only the first
// record that looks like a service header is tried, and it decides the format.
BillParse TableRows(const Table &t, const QString &preamble, const CsvMapping &mapping,
                    const BillRowsRead &onRows)
{
    for (qsizetype i = 0; i < t.records.size(); ++i) {
        const ServiceColumns c = ServiceColumnsOf(t.records.at(i));
        if (!IsServiceHeader(c))
            continue;
        QString before;
        for (qsizetype j = 0; j < i; ++j)
            before += t.records.at(j).join(u' ');
        // Alipay is the default. A WeChat mention before the header or in the preamble, or a
        // WeChat-style column name, switches to WeChat. An Alipay mention before the header
        // switches back, since that check comes last.
        BillFormat format = BillFormat::Alipay;
        if (before.contains(u"微信") || preamble.contains(u"微信") ||
            FindColumn(t.records.at(i), {u"交易单号", u"金额(元)"}) >= 0)
            format = BillFormat::WeChat;
        if (before.contains(u"支付宝"))
            format = BillFormat::Alipay;
        return ServiceRows(t, i, c, format, onRows);
    }
    // A bank's CSV: its header is the first line with two named columns.
    for (qsizetype i = 0; i < t.records.size(); ++i) {
        // "Named" counts non-empty cells. The first record with two of them is the bank header,
        // provided at least one record follows it. Otherwise the file is not a bill.
        int named = 0;
        for (const QString &cell : t.records.at(i)) {
            if (!cell.trimmed().isEmpty())
                ++named;
        }
        if (named >= 2 && i + 1 < t.records.size())
            return GenericRows(t, i, mapping, onRows);
        if (named >= 2)
            break;
    }
    BillParse out;
    out.error = NotABill();
    return out;
}

// QIF: "D" date, "T"/"U" amount, "P" payee, "M" memo, "L" category, "N"
// number, "^" ends a transaction.
QDate ParseQifDate(QString text)
{
    // ISO-like and other forms that `ParseBillDate` knows are tried first. The slash or dot forms
    // below are QIF-specific.
    text = text.trimmed();
    const QDate iso = ParseBillDate(text);
    if (iso.isValid())
        return iso;
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})(?:[/.-]|')\\s*(\\d{2}|\\d{4})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    int a = m.captured(1).toInt();
    int b = m.captured(2).toInt();
    int y = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        y += text.contains(u'\'') || y < 70 ? 2000 : 1900;
    // Month first, as Quicken writes; a first number above 12 can only be a day.
    if (a > 12)
        std::swap(a, b);
    // An impossible date such as 13/13 yields an invalid QDate, which the caller reports.
    return QDate(y, a, b);
}

BillParse QifRows(const QString &text)
{
    BillParse out;
    out.format = BillFormat::Qif;
    // Any of CRLF, CR or LF separates lines, so files from any platform read the same.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    BillRow row;
    bool open = false;
    bool haveAmount = false;
    int openLine = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString l = lines.at(i).trimmed();
        const int lineNo = i + 1;
        // Blank lines and "!" header lines such as "!Type:" are passed over and never open a
        // transaction.
        if (l.isEmpty() || l.startsWith(u'!'))
            continue;
        const QChar code = l.at(0);
        const QString value = l.mid(1).trimmed();
        if (code == u'^') {
            // A "^" with no open transaction (for example, doubled separators) is ignored.
            if (!open)
                continue;
            if (!row.date.isValid() || !haveAmount) {
                out.error = LineError(openLine,
                                      QStringLiteral("这笔交易缺少日期或金额。没有导入任何记录。"));
                out.rows.clear();
                return out;
            }
            out.rows.append(row);
            row = BillRow();
            open = haveAmount = false;
            continue;
        }
        // The first field line of a transaction sets the line number used in both the row and its
        // errors.
        if (!open) {
            open = true;
            openLine = lineNo;
            row.line = lineNo;
        }
        switch (code.unicode()) {
        case u'D':
            row.date = ParseQifDate(value);
            if (!row.date.isValid()) {
                out.error = LineError(
                    lineNo, QStringLiteral("日期“%1”无法识别。没有导入任何记录。").arg(value));
                out.rows.clear();
                return out;
            }
            break;
        case u'T':
        case u'U': {
            const ParsedAmount a = ParseBillAmount(value);
            if (!a.ok) {
                out.error = LineError(
                    lineNo, QStringLiteral("金额“%1”无法识别。没有导入任何记录。").arg(value));
                out.rows.clear();
                return out;
            }
            row.kind = a.negative ? EntryKind::Expense : EntryKind::Income;
            row.amount = CentsText(a.cents);
            // A zero amount leaves the row unticked. A later "T" or "U" line overwrites the
            // earlier amount.
            row.ticked = a.cents != 0;
            haveAmount = true;
            break;
        }
        case u'P':
            row.company = value;
            break;
        case u'M':
            row.remark = value;
            break;
        case u'L':
            row.category = value;
            break;
        // Any other code is passed over.
        default:
            break;
        }
    }
    // A transaction still open at the end of the file means the file was cut off, so no rows are
    // kept.
    if (open) {
        out.error = CutOffError(openLine);
        out.rows.clear();
    }
    return out;
}

struct OfxCollect
{
    QList<BillRow> rows;
};

// Called by libofx once per transaction, with `context` pointing at the `OfxCollect` passed to
// `ofx_set_transaction_cb`. It never fails on its own; a bad transaction is only marked for
// `OfxRows` to report.
int OfxTransaction(const OfxTransactionData data, void *context)
{
    auto *collect = static_cast<OfxCollect *>(context);
    BillRow row;
    // The row's "line" is the transaction's 1-based position, since OFX has no meaningful line
    // numbers for the messages.
    row.line = static_cast<int>(collect->rows.size()) + 1;
    if (data.date_posted_valid) {
        // The posted date is preferred over the initiated date, and both are read as UTC seconds.
        row.date = QDateTime::fromSecsSinceEpoch(data.date_posted, QTimeZone::utc()).date();
    } else if (data.date_initiated_valid) {
        row.date = QDateTime::fromSecsSinceEpoch(data.date_initiated, QTimeZone::utc()).date();
    }
    if (data.amount_valid) {
        // The amount is a double and is rounded to whole cents. For example, −12.34 gives −1234,
        // which becomes an Expense of 12.34.
        const qint64 cents = qRound64(data.amount * 100.0);
        row.kind = cents < 0 ? EntryKind::Expense : EntryKind::Income;
        row.amount = CentsText(cents < 0 ? -cents : cents);
        row.ticked = cents != 0;
    }
    if (data.name_valid)
        row.company = QString::fromUtf8(data.name).trimmed();
    else if (data.payee_id_valid)
        row.company = QString::fromUtf8(data.payee_id).trimmed();
    if (data.memo_valid)
        row.remark = QString::fromUtf8(data.memo).trimmed();
    if (data.fi_id_valid) {
        // The account id prefixes the transaction id, so equal ids from two accounts give
        // different trade numbers.
        const QString account =
            data.account_id_valid ? QString::fromUtf8(data.account_id).simplified() : QString();
        row.tradeNo = account.isEmpty() ? QString::fromUtf8(data.fi_id).trimmed()
                                        : account + u'/' + QString::fromUtf8(data.fi_id).trimmed();
    }
    if (!row.date.isValid() || !data.amount_valid)
        row.line = -row.line; // marks a transaction without date or amount
    collect->rows.append(row);
    return 0;
}

// Reads the OFX transactions through libofx. The row list is returned only if every transaction
// had a date and an amount and at least one was found.
BillParse OfxRows(const QByteArray &data)
{
    BillParse out;
    out.format = BillFormat::Ofx;
    // A missing closing tag, checked case-insensitively, is taken as an incomplete download before
    // libofx sees the data.
    if (!data.toLower().contains("</ofx>")) {
        out.error =
            QStringLiteral("文件不完整：OFX 对账单没有结尾，可能没有下载完。没有导入任何记录。");
        return out;
    }
    // The data is written to a temporary file because `libofx_proc_file` reads from a path. The
    // file is removed when `file` goes out of scope, after parsing.
    QTemporaryFile file;
    if (!file.open() || file.write(data) != data.size() || !file.flush()) {
        out.error = QStringLiteral("无法读取 OFX 对账单：临时文件写不进去。");
        return out;
    }
    // libofx reports to stderr unless told not to; the file is read in full
    // and nothing of its chatter helps the user.
    ofx_PARSER_msg = false;
    ofx_DEBUG_msg = false;
    ofx_WARNING_msg = false;
    ofx_ERROR_msg = false;
    ofx_INFO_msg = false;
    ofx_STATUS_msg = false;
    OfxCollect collect;
    // The context is freed right after parsing. `collect` lives on this stack frame, so the
    // callback must not run after this function returns.
    LibofxContextPtr context = libofx_get_new_context();
    ofx_set_transaction_cb(context, &OfxTransaction, &collect);
    const QByteArray path = QFile::encodeName(file.fileName());
    libofx_proc_file(context, path.constData(), OFX);
    libofx_free_context(context);
    // The first marked transaction fails the whole read and names its position.
    for (const BillRow &r : collect.rows) {
        if (r.line < 0) {
            out.error =
                QStringLiteral("第 %1 笔交易缺少日期或金额。没有导入任何记录。").arg(-r.line);
            return out;
        }
    }
    if (collect.rows.isEmpty()) {
        out.error = QStringLiteral("OFX 对账单里没有可以读取的交易。");
        return out;
    }
    out.rows = collect.rows;
    return out;
}

bool LooksLikeOfx(const QByteArray &data)
{
    // Only the first 4096 bytes are sniffed, uppercased: an SGML header, an `<OFX>` tag, or XML
    // carrying an OFX processing instruction.
    const QByteArray head = data.left(4096).trimmed().toUpper();
    return head.startsWith("OFXHEADER:") || head.contains("<OFX>") ||
           (head.startsWith("<?XML") && head.contains("<?OFX"));
}

bool LooksLikeQif(const QString &text)
{
    // Only the first non-blank line within the first 4096 characters decides.
    for (QStringView l : QStringView(text).left(4096).split(u'\n')) {
        const QStringView t = l.trimmed();
        if (t.isEmpty())
            continue;
        return t.startsWith(u"!Type:", Qt::CaseInsensitive) ||
               t.startsWith(u"!Account", Qt::CaseInsensitive) ||
               t.startsWith(u"!Option", Qt::CaseInsensitive);
    }
    return false;
}

bool LooksBinary(const QByteArray &data)
{
    // Text bills have no NUL bytes (UTF-16 is told by its BOM before this).
    return data.left(65536).contains('\0');
}

} // namespace

// The user-facing name of each format. Unknown and any unlisted value fall through to the generic
// label.
QString BillFormatText(BillFormat format)
{
    switch (format) {
    case BillFormat::Alipay:
        return QStringLiteral("支付宝账单");
    case BillFormat::WeChat:
        return QStringLiteral("微信支付账单");
    case BillFormat::GenericCsv:
        return QStringLiteral("CSV 文件");
    case BillFormat::Qif:
        return QStringLiteral("QIF 文件");
    case BillFormat::Ofx:
        return QStringLiteral("OFX 文件");
    case BillFormat::Unknown:
        break;
    }
    return QStringLiteral("未知文件");
}

// A date column is required, together with exactly one way to read amounts: one signed column, or
// both an income and an expense column.
bool CsvMapping::IsUsable() const
{
    if (date < 0)
        return false;
    if (amount >= 0)
        return income < 0 && expense < 0;
    return income >= 0 && expense >= 0;
}

// A text form that `FromText` reads back, so a mapping can be stored with a header layout.
QString CsvMapping::ToText() const
{
    return QStringLiteral("date=%1;amount=%2;income=%3;expense=%4;company=%5;remark=%6;"
                          "category=%7;tradeNo=%8")
        .arg(date)
        .arg(amount)
        .arg(income)
        .arg(expense)
        .arg(company)
        .arg(remark)
        .arg(category)
        .arg(tradeNo);
}

// Parts without "=" and unknown keys are skipped, and keys that are missing keep the default
// value.
CsvMapping CsvMapping::FromText(const QString &text)
{
    CsvMapping m;
    for (QStringView part : QStringView(text).split(u';')) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView key = part.left(eq);
        bool ok = false;
        const int v = part.mid(eq + 1).toInt(&ok);
        // Any value that is not an integer from -1 to 1000 rejects the whole text, returning a
        // default mapping rather than a partial one.
        if (!ok || v < -1 || v > 1000)
            return {};
        if (key == u"date")
            m.date = v;
        else if (key == u"amount")
            m.amount = v;
        else if (key == u"income")
            m.income = v;
        else if (key == u"expense")
            m.expense = v;
        else if (key == u"company")
            m.company = v;
        else if (key == u"remark")
            m.remark = v;
        else if (key == u"category")
            m.category = v;
        else if (key == u"tradeNo")
            m.tradeNo = v;
    }
    return m;
}

// Trimmed header cells joined with U+001F, so cells containing commas or spaces still give
// distinct keys for the same layout.
QString HeaderLayoutKey(const QStringList &header)
{
    QStringList trimmed;
    for (const QString &h : header)
        trimmed.append(h.trimmed());
    return trimmed.join(QChar(0x1f));
}

// Looks up common Chinese and English bank header names and returns a first guess for the user to
// confirm.
CsvMapping GuessMapping(const QStringList &header)
{
    CsvMapping m;
    m.date = FindColumn(header, {u"交易日期", u"记账日期", u"日期", u"交易时间", u"Date"});
    m.amount = FindColumn(header, {u"交易金额", u"金额", u"Amount"});
    m.income = FindColumn(header, {u"收入金额", u"收入", u"贷方金额", u"存入"});
    m.expense = FindColumn(header, {u"支出金额", u"支出", u"借方金额", u"支取"});
    // Both income and expense columns win over a single amount column. If only one of them is
    // found, both are dropped. For example, 日期,摘要,收入,支出 gives date 0, remark 1, income 2, expense
    // 3 and amount -1.
    if (m.income >= 0 && m.expense >= 0)
        m.amount = -1;
    else
        m.income = m.expense = -1;
    m.company = FindColumn(header, {u"对方户名", u"对方名称", u"交易对方", u"收/付款方", u"Payee"});
    m.remark = FindColumn(header, {u"摘要", u"备注", u"用途", u"附言", u"Memo"});
    m.category = FindColumn(header, {u"交易类型", u"分类", u"Category"});
    m.tradeNo = FindColumn(header, {u"流水号", u"交易流水号", u"交易号", u"凭证号"});
    return m;
}

namespace {

// Digits at `from` up to `count` of them; -1 when one is not a digit.
int Digits(const QString &t, qsizetype from, qsizetype count)
{
    // The caller must ensure that `from + count` lies within `t`.
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The common amount, plain digits with up to two decimals ("25", "15.5",
// "1100.00"), read without the pattern; false for anything else.
bool PlainAmount(const QString &t, ParsedAmount *out)
{
    // A fast path for the usual amount. Anything with a sign, a currency mark, grouping or padding
    // returns false and goes to the pattern instead.
    const qsizetype n = t.size();
    if (n == 0 || n > 18)
        return false;
    const qsizetype dot = t.indexOf(u'.');
    const qsizetype whole = dot < 0 ? n : dot;
    const qsizetype frac = dot < 0 ? 0 : n - dot - 1;
    // Up to 15 whole digits and one or two decimals are accepted. "1." and ".5" are refused here.
    if (whole == 0 || whole > 15 || (dot >= 0 && (frac < 1 || frac > 2)))
        return false;
    qint64 cents = 0;
    for (qsizetype i = 0; i < whole; ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        cents = cents * 10 + (c - u'0');
    }
    const int f = frac > 0 ? Digits(t, dot + 1, frac) : 0;
    if (f < 0)
        return false;
    // One decimal counts tens of cents. For example, "15.5" gives 15×100 + 5×10 = 1550.
    out->cents = cents * 100 + (frac == 1 ? f * 10 : f);
    out->negative = false;
    out->ok = true;
    return true;
}

// The common date, "yyyy-MM-dd" with or without " HH:mm:ss" (or "HH:mm"),
// read without the pattern; a null date for anything else.
QDate PlainDate(const QString &t)
{
    // A fast path for the common date. Positions 4 and 7 are read only after the length check
    // guarantees at least 10 characters.
    const qsizetype n = t.size();
    if ((n != 10 && n != 16 && n != 19) || t.at(4) != u'-' || t.at(7) != u'-')
        return {};
    const int y = Digits(t, 0, 4), mo = Digits(t, 5, 2), d = Digits(t, 8, 2);
    if (y < 0 || mo < 0 || d < 0)
        return {};
    if (n > 10) {
        if (t.at(10) != u' ' || t.at(13) != u':' || (n == 19 && t.at(16) != u':'))
            return {};
        const int h = Digits(t, 11, 2), mi = Digits(t, 14, 2), sec = n == 19 ? Digits(t, 17, 2) : 0;
        if (h < 0 || mi < 0 || sec < 0)
            return {};
        if (h > 23 || mi > 59 || sec > 59)
            return QDate(); // no such time: the pattern below refuses it too
    }
    const QDate date(y, mo, d);
    return date;
}

} // namespace

// `out.ok` is set only when the plain path or the pattern succeeds, and callers must check it.
ParsedAmount ParseBillAmount(const QString &text)
{
    ParsedAmount out;
    if (PlainAmount(text, &out))
        return out;
    QString t = text.trimmed();
    bool negative = false;
    auto takeSign = [&]() {
        // A leading "-", U+2212 minus or "+" is taken. Only "+" leaves the amount positive.
        if (t.startsWith(u'-') || t.startsWith(u'+') || t.startsWith(u'\u2212')) {
            negative = t.at(0) != u'+';
            t = t.mid(1).trimmed();
            return true;
        }
        return false;
    };
    // The sign may come before or after the currency mark, so "-¥12" and "¥-12" both read as
    // negative.
    const bool signFirst = takeSign();
    for (const char16_t *prefix : {u"¥", u"￥", u"RMB", u"CNY"}) {
        const QString p = QString::fromUtf16(prefix);
        if (t.startsWith(p)) {
            t = t.mid(p.size()).trimmed();
            break;
        }
    }
    if (t.endsWith(u"元"))
        t.chop(1);
    if (!signFirst)
        takeSign();
    // Whole digits, either plain or grouped in threes with commas, with up to two decimals. For
    // example, "1,234.5" gives 123450.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.(\\d{1,2}))?$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return out;
    QString whole = m.captured(1);
    whole.remove(u',');
    // More than 15 whole digits is refused, which keeps `cents` far from overflow.
    if (whole.size() > 15)
        return out;
    QString frac = m.captured(2);
    while (frac.size() < 2)
        frac.append(u'0');
    out.cents = whole.toLongLong() * 100 + frac.toInt();
    // Zero is never negative, so "-0.00" reads as a plain zero.
    out.negative = negative && out.cents != 0;
    out.ok = true;
    return out;
}

// Cents become yuan with two decimals. For example, 1550 gives "15.50" and 5 gives "0.05". Every
// caller here passes a non-negative count.
QString CentsText(qint64 cents)
{
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QDate ParseBillDate(const QString &text, bool serialAllowed)
{
    const QString t = text.trimmed();
    if (const QDate plain = PlainDate(t); plain.isValid())
        return plain;
    // Accepts yyyy-M-d with - / or ., yyyy年M月d日 (the last 日 optional), or yyyyMMdd, each
    // optionally followed by a time after a space or T, with optional seconds and fractions.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})(?:[-/.](\\d{1,2})[-/.](\\d{1,2})|年(\\d{1,2})月(\\d{1,2})日?|(\\d{2})(\\d{2}))"
        "(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    const auto m = re.match(t);
    if (m.hasMatch()) {
        const int y = m.captured(1).toInt();
        int mo = 0, d = 0;
        if (m.hasCaptured(2)) {
            mo = m.captured(2).toInt();
            d = m.captured(3).toInt();
        } else if (m.hasCaptured(4)) {
            mo = m.captured(4).toInt();
            d = m.captured(5).toInt();
        } else {
            mo = m.captured(6).toInt();
            d = m.captured(7).toInt();
        }
        // The time is only validated and then dropped, since only the date is returned.
        if (m.hasCaptured(8)) {
            const int h = m.captured(8).toInt();
            const int mi = m.captured(9).toInt();
            const int s = m.hasCaptured(10) ? m.captured(10).toInt() : 0;
            if (h > 23 || mi > 59 || s > 59)
                return {};
        }
        return QDate(y, mo, d); // invalid for a day that does not exist
    }
    // Spreadsheet cells may hold day numbers counted from 1899-12-30, the usual spreadsheet day
    // zero. For example, 45000 gives 2023-03-15, and any fraction (time of day) is cut off.
    if (serialAllowed) {
        static const QRegularExpression serial(QStringLiteral("^\\d{4,6}(?:\\.\\d+)?$"));
        if (serial.match(t).hasMatch()) {
            const double days = t.toDouble();
            if (days >= 1 && days < 2958466) // up to 9999-12-31
                return QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
        }
    }
    return {};
}

// `complete` may be null when the caller does not need to know whether the text ended inside
// quotes.
QList<QStringList> SplitCsv(const QString &text, bool *complete)
{
    SplitResult r = Split(text);
    if (complete)
        *complete = r.complete;
    return r.records;
}

// Returns false when the bytes are neither UTF-8 nor GB18030. A byte-order mark decides the
// encoding outright, with no fallback.
bool DecodeBillText(const QByteArray &data, QString *text)
{
    if (data.startsWith("\xEF\xBB\xBF") || data.startsWith("\xFF\xFE") ||
        data.startsWith("\xFE\xFF")) {
        const auto encoding = data.startsWith("\xEF\xBB\xBF") ? QStringConverter::Utf8
                              : data.startsWith("\xFF\xFE")   ? QStringConverter::Utf16LE
                                                              : QStringConverter::Utf16BE;
        QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
        QString t = decoder.decode(data);
        if (decoder.hasError())
            return false;
        // The decoder is told to keep the initial BOM, so it is removed here.
        if (t.startsWith(QChar(0xFEFF)))
            t.remove(0, 1);
        *text = t;
        return true;
    }
    // Without a BOM, strict UTF-8 is tried first, because ASCII-only and valid UTF-8 text must not
    // be read as GB18030.
    QStringDecoder utf8(QStringConverter::Utf8);
    QString t = utf8.decode(data);
    if (!utf8.hasError()) {
        *text = t;
        return true;
    }
    // The codec is looked up once. It may be unavailable in the Qt build, in which case non-UTF-8
    // text is refused.
    static QTextCodec *const gb = QTextCodec::codecForName("GB18030");
    if (!gb)
        return false;
    QTextCodec::ConverterState state;
    t = gb->toUnicode(data.constData(), static_cast<int>(data.size()), &state);
    // Bytes GB18030 cannot read come back as replacement characters; a text
    // that does not encode back to the very same bytes was not GB18030.
    if (state.invalidChars > 0 || state.remainingChars > 0 ||
        t.contains(QChar::ReplacementCharacter) || gb->fromUnicode(t) != data)
        return false;
    *text = t;
    return true;
}

// The checks run from cheapest to most specific. Size and emptiness come first, then content
// sniffing of the raw bytes (zip, OFX), then decoding, and QIF is tested before the text is split
// as CSV.
BillParse ParseBill(const QByteArray &data, const CsvMapping &mapping, const BillRowsRead &onRows)
{
    BillParse out;
    if (data.size() > kMaxBillFileBytes) {
        out.error = QStringLiteral("文件太大（超过 %1 MB），不像是一份账单。没有导入任何记录。")
                        .arg(kMaxBillFileBytes / (1024 * 1024));
        return out;
    }
    if (data.trimmed().isEmpty()) {
        out.error = QStringLiteral("文件是空的，没有可以导入的记录。");
        return out;
    }
    // Spreadsheet rows are numbered from 1 by their position in the sheet. No preamble is passed,
    // so only text above the header can suggest WeChat.
    if (LooksLikeZip(data)) {
        Table t;
        QString error;
        if (!ReadXlsxFirstSheet(data, &t.records, &error)) {
            out.error = error;
            return out;
        }
        for (int i = 0; i < t.records.size(); ++i)
            t.lines.append(i + 1);
        t.fromSpreadsheet = true;
        return TableRows(t, {}, mapping, onRows);
    }
    // OFX is detected on the raw bytes because libofx reads the file itself, including its own
    // encoding header.
    if (LooksLikeOfx(data))
        return OfxRows(data);
    QString text;
    // UTF-16 text carries NUL bytes in every ASCII character, so the binary test is skipped when a
    // UTF-16 BOM is present.
    const bool utf16 = data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF");
    if ((!utf16 && LooksBinary(data)) || !DecodeBillText(data, &text)) {
        out.error = QStringLiteral("无法识别文件的编码：它既不是 UTF-8，也不是 GBK/GB18030 "
                                   "编码的文本。没有导入任何记录。");
        return out;
    }
    if (LooksLikeQif(text))
        return QifRows(text);
    SplitResult split = Split(text);
    Table t;
    t.records = std::move(split.records);
    t.lines = std::move(split.lines);
    t.complete = split.complete;
    // Tells `CheckRecord` whether the last record had a closing line break.
    t.endsWithNewline = text.endsWith(u'\n') || text.endsWith(u'\r');
    return TableRows(t, text.left(2000), mapping, onRows);
}

// The size from the file info is checked before opening, so an oversized file is refused without
// being read.
BillParse ReadBillFile(const QString &path, const CsvMapping &mapping, const BillRowsRead &onRows)
{
    BillParse out;
    QFile file(path);
    const QFileInfo info(path);
    if (info.size() > kMaxBillFileBytes) {
        out.error = QStringLiteral("文件太大（超过 %1 MB），不像是一份账单。没有导入任何记录。")
                        .arg(kMaxBillFileBytes / (1024 * 1024));
        return out;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("无法打开文件：%1").arg(file.errorString());
        return out;
    }
    // Read at most one byte past the limit: a file that grew meanwhile is refused too.
    const QByteArray data = file.read(kMaxBillFileBytes + 1);
    return ParseBill(data, mapping, onRows);
}
