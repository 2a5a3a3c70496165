#include "bookkeeping/logic/CashFlowReport.h"

#include "bookkeeping/logic/JournalQuery.h"
#include "data/logic/CppSQLite3.h"

#include <QByteArray>
#include <QHash>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The code units of an amount with the C locale's group separator (",")
// taken out, the way AmountValue removes it before reading the number.
template <typename Unit> class Units
{
public:
    Units(const Unit *s, qsizetype n) : m_s(s), m_n(n) { Skip(); }
    bool AtEnd() const { return m_i >= m_n; }
    // The unit as ASCII, or 0 for anything else (which ends every number).
    char Peek() const { return AtEnd() || unsigned(m_s[m_i]) >= 128 ? 0 : char(m_s[m_i]); }
    char PeekNext() const
    {
        Units next = *this;
        next.Take();
        return next.Peek();
    }
    void Take()
    {
        ++m_i;
        Skip();
    }

private:
    void Skip()
    {
        while (m_i < m_n && m_s[m_i] == Unit(','))
            ++m_i;
    }
    const Unit *m_s;
    qsizetype m_n;
    qsizetype m_i = 0;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Longest prefix [blanks][sign]digits[.digits][e[sign]digits], as the
// journal's totals read it, converted by the same routine (QByteArray).
template <typename Unit> double LeadingAmount(const Unit *s, qsizetype n)
{
    Units<Unit> u(s, n);
    while (u.Peek() == ' ' || u.Peek() == '\t')
        u.Take();
    QVarLengthArray<char, 64> text;
    if (u.Peek() == '+' || u.Peek() == '-') {
        text.append(u.Peek());
        u.Take();
    }
    qsizetype digits = 0;
    while (IsDigit(u.Peek())) {
        text.append(u.Peek());
        u.Take();
        ++digits;
    }
    if (u.Peek() == '.') {
        text.append('.');
        u.Take();
        while (IsDigit(u.Peek())) {
            text.append(u.Peek());
            u.Take();
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    // An exponent needs a unit after the "e" to be considered at all.
    if ((u.Peek() == 'e' || u.Peek() == 'E') && !u.AtEnd() && u.PeekNext() != 0) {
        u.Take();
        QVarLengthArray<char, 16> exp;
        exp.append('e');
        if (u.Peek() == '+' || u.Peek() == '-') {
            exp.append(u.Peek());
            u.Take();
        }
        qsizetype expDigits = 0;
        while (IsDigit(u.Peek())) {
            exp.append(u.Peek());
            u.Take();
            ++expDigits;
        }
        if (expDigits)
            text.append(exp.constData(), exp.size());
    }
    return QByteArray::fromRawData(text.constData(), text.size()).toDouble();
}

enum class Encoding { Utf8, Utf16le, Utf16be };

// Texts as SQLite's BINARY collation compares them: the bytes of the
// database's encoding, then the length.
int CompareStored(const QByteArray &a, const void *b, int bBytes)
{
    const int n = std::min(int(a.size()), bBytes);
    const int c = n ? std::memcmp(a.constData(), b, size_t(n)) : 0;
    return c ? c : int(a.size()) - bBytes;
}

QByteArray Encode(const QString &text, Encoding enc)
{
    if (enc == Encoding::Utf8)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xff);
        if (enc == Encoding::Utf16le)
            out.append(lo).append(hi);
        else
            out.append(hi).append(lo);
    }
    return out;
}

struct ItemSums
{
    QString name;
    std::array<double, 13> income{}; // 0: the year, 1..12: the months
    std::array<double, 13> expense{};
};

// State of the aggregate: the rows arrive in the journal's order, and every
// sum is a plain running double sum, as the journal's totals add them.
struct Accumulator
{
    Encoding encoding = Encoding::Utf8;
    std::array<QByteArray, 12> from; // the months' ranges, stored encoding
    std::array<QByteArray, 12> to;
    std::array<double, 13> income{};
    std::array<double, 13> expense{};
    QHash<QByteArray, int> itemIndex; // item text (stored bytes) -> items
    std::vector<ItemSums> items;

    // 1..12 for the month whose range holds `date`, 0 when none does.
    int MonthOf(sqlite3_value *v) const
    {
        const void *date = nullptr;
        int bytes = 0;
        switch (encoding) {
        case Encoding::Utf8:
            date = sqlite3_value_text(v);
            break;
        case Encoding::Utf16le:
            date = sqlite3_value_text16le(v);
            break;
        case Encoding::Utf16be:
            date = sqlite3_value_text16be(v);
            break;
        }
        // The length in the same encoding, which keeps the text valid.
        bytes = encoding == Encoding::Utf8 ? sqlite3_value_bytes(v) : sqlite3_value_bytes16(v);
        if (!date)
            return 0;
        for (int m = 0; m < 12; ++m) {
            if (CompareStored(from[m], date, bytes) > 0)
                return 0; // before this month, after the previous one
            if (CompareStored(to[m], date, bytes) >= 0)
                return m + 1;
        }
        return 0;
    }

    double Amount(sqlite3_value *v) const
    {
        if (encoding == Encoding::Utf8) {
            const auto *t = sqlite3_value_text(v);
            return t ? LeadingAmount(t, sqlite3_value_bytes(v)) : 0.0;
        }
        const auto *t = static_cast<const char16_t *>(sqlite3_value_text16(v));
        return t ? LeadingAmount(t, sqlite3_value_bytes16(v) / 2) : 0.0;
    }

    ItemSums &Item(sqlite3_value *v)
    {
        const char *t = nullptr;
        int bytes = 0;
        if (encoding == Encoding::Utf8) {
            t = reinterpret_cast<const char *>(sqlite3_value_text(v));
            bytes = sqlite3_value_bytes(v);
        } else {
            t = static_cast<const char *>(sqlite3_value_text16(v));
            bytes = sqlite3_value_bytes16(v);
        }
        const QByteArray key = QByteArray::fromRawData(t ? t : "", t ? bytes : 0);
        const auto found = itemIndex.constFind(key);
        if (found != itemIndex.constEnd())
            return items[size_t(*found)];
        ItemSums sums;
        if (t)
            sums.name = encoding == Encoding::Utf8
                            ? QString::fromUtf8(t, bytes)
                            : QString::fromUtf16(reinterpret_cast<const char16_t *>(t), bytes / 2);
        itemIndex.insert(QByteArray(key.constData(), key.size()), int(items.size()));
        items.push_back(std::move(sums));
        return items.back();
    }
};

// (RiQi, ShouRu, ZhiChu, ProjectName) of one journal row.
void StepRow(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *acc = static_cast<Accumulator *>(sqlite3_user_data(ctx));
    const int month = acc->MonthOf(argv[0]);
    const double in = acc->Amount(argv[1]);
    const double out = acc->Amount(argv[2]);
    ItemSums &item = acc->Item(argv[3]);
    acc->income[0] += in;
    acc->expense[0] += out;
    item.income[0] += in;
    item.expense[0] += out;
    if (month) {
        acc->income[size_t(month)] += in;
        acc->expense[size_t(month)] += out;
        item.income[size_t(month)] += in;
        item.expense[size_t(month)] += out;
    }
}

void FinishRows(sqlite3_context *ctx)
{
    sqlite3_result_null(ctx);
}

Encoding DatabaseEncoding(CppSQLite3DB &db)
{
    CppSQLite3Query q = db.Query(QStringLiteral("pragma encoding;"));
    const QString name = q.AtEnd() ? QString() : q.ColumnText(0).toLower();
    q.Finalize();
    if (name == QStringLiteral("utf-16le"))
        return Encoding::Utf16le;
    if (name == QStringLiteral("utf-16be"))
        return Encoding::Utf16be;
    return Encoding::Utf8;
}

QList<ItemAmount> Largest(const std::vector<ItemSums> &items, size_t period, bool income)
{
    QList<ItemAmount> out;
    for (const ItemSums &s : items) {
        const double v = income ? s.income[period] : s.expense[period];
        if (v != 0)
            out.append({s.name, v});
    }
    std::sort(out.begin(), out.end(), [](const ItemAmount &a, const ItemAmount &b) {
        return a.amount != b.amount ? a.amount > b.amount : a.item < b.item;
    });
    return out;
}

QString DateText(QDate d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// With the date-and-figures indexes every table is read from its index
// alone, and only the rows of one date are put in row-id order.
QString CashFlowSql()
{
    return QStringLiteral(
        "select RiQi, ShouRu, ZhiChu, ProjectName from ("
        "select AccountDate as RiQi, 0 as Part, rowid as Row, InAmount as ShouRu, "
        "OutAmount as ZhiChu, ProjectName as ProjectName "
        "from Account where AccountDate >= ? and AccountDate <= ? "
        "union all "
        "select XiaoShouRiQi, 1, rowid, Sync, ShouKuanJinE, ProjectName "
        "from JinhuoDanLiShi where XiaoShouRiQi >= ? and XiaoShouRiQi <= ? "
        "union all "
        "select XiaoShouRiQi, 2, rowid, ShouKuanJinE, Sync, ProjectName "
        "from XiaoShouDanLiShi where XiaoShouRiQi >= ? and XiaoShouRiQi <= ? "
        "order by RiQi, Part, Row)");
}

QDate MonthFirstDay(int year, int month)
{
    return QDate(year, month, 1);
}

QDate MonthLastDay(int year, int month)
{
    const QDate first(year, month, 1);
    return QDate(year, month, first.daysInMonth());
}

double StoredAmountValue(QStringView text)
{
    return LeadingAmount(text.utf16(), text.size());
}

JournalTotals TotalsOf(double income, double expense)
{
    JournalTotals t;
    t.income = FormatTotal(income);
    t.expense = FormatTotal(expense);
    t.profit =
        FormatTotal(AmountValue(t.income, QLocale::c()) - AmountValue(t.expense, QLocale::c()));
    return t;
}

QList<int> ReadJournalYears(const Database &database, const std::function<bool()> &cancelled)
{
    // A year has rows when some date lies in its range "yyyy-01-01" ..
    // "yyyy-12-31". Each table's dates are walked in their index by one
    // look-up per distinct four-unit start: the first date at or after the
    // cursor gives a candidate year; its range is asked for one row; then
    // the cursor jumps past every date sharing that start. A book of any
    // size costs a few look-ups per year, never a pass over its rows.
    // Only texts count: `< x''` keeps the walk below every blob.
    static const char16_t *const kTables[][2] = {{u"Account", u"AccountDate"},
                                                 {u"JinhuoDanLiShi", u"XiaoShouRiQi"},
                                                 {u"XiaoShouDanLiShi", u"XiaoShouRiQi"}};
    // Above every character a text can hold after a common start.
    const QString kAfterAll =
        QString(QChar::highSurrogate(0x10FFFF)) + QString(QChar::lowSurrogate(0x10FFFF));
    CppSQLite3DB db;
    db.SetCancelCheck(cancelled);
    db.Open(database);
    QList<int> years;
    for (const auto &table : kTables) {
        const QString t = QString::fromUtf16(table[0]);
        const QString c = QString::fromUtf16(table[1]);
        const QString next = QStringLiteral("select %2 from %1 where %2 > ? and %2 < x'' "
                                            "order by %2 limit 1;")
                                 .arg(t, c);
        const QString first = QStringLiteral("select %2 from %1 where %2 >= '' and %2 < x'' "
                                             "order by %2 limit 1;")
                                  .arg(t, c);
        const QString inYear =
            QStringLiteral("select count(*) from (select 1 from %1 where %2 >= ? "
                           "and %2 <= ? limit 1);")
                .arg(t, c);
        QString cursor;
        QString lastStart;
        bool started = false;
        for (;;) {
            // Look-ups too short for SQLite's own check to be asked.
            if (cancelled && cancelled())
                throw CppSQLite3Exception(SQLITE_INTERRUPT, QStringLiteral("interrupted"));
            CppSQLite3Query q = started ? db.Query(next, {cursor}) : db.Query(first);
            if (q.AtEnd())
                break;
            const QString date = q.ColumnText(0);
            q.Finalize();
            started = true;
            if (date.size() < 4) {
                cursor = date; // too short for a year; the next date after it
                lastStart.clear();
                continue;
            }
            const QString start = date.left(4);
            // The jump past the start, unless the database orders texts so
            // that it fell short (the same start again): then step by one.
            cursor = start == lastStart ? date : start + kAfterAll;
            lastStart = start;
            const bool digits = std::all_of(start.begin(), start.end(),
                                            [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
            const int year = digits ? start.toInt() : 0;
            if (year <= 0 || years.contains(year))
                continue;
            if (db.QueryInt(inYear, {start + QStringLiteral("-01-01"),
                                     start + QStringLiteral("-12-31")}) > 0)
                years.append(year);
        }
    }
    db.Close();
    std::sort(years.begin(), years.end());
    return years;
}

CashFlowReport ReadCashFlow(const Database &database, int year,
                            const std::function<bool()> &cancelled)
{
    CppSQLite3DB db;
    db.SetCancelCheck(cancelled);
    db.Open(database);
    Accumulator acc;
    acc.encoding = DatabaseEncoding(db);
    for (int m = 1; m <= 12; ++m) {
        acc.from[size_t(m - 1)] = Encode(DateText(MonthFirstDay(year, m)), acc.encoding);
        acc.to[size_t(m - 1)] = Encode(DateText(MonthLastDay(year, m)), acc.encoding);
    }
    // Registered on this connection only, for the life of the query.
    const int rc = sqlite3_create_function_v2(db.Handle(), "kestrova_cash_flow", 4, SQLITE_UTF8,
                                              &acc, nullptr, StepRow, FinishRows, nullptr);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, QString::fromUtf8(sqlite3_errmsg(db.Handle())));

    CppSQLite3Query q = db.Query(
        QStringLiteral("select kestrova_cash_flow(RiQi, ShouRu, ZhiChu, ProjectName) from (") +
            CashFlowSql() + QStringLiteral(");"),
        JournalBindings(MonthFirstDay(year, 1), MonthLastDay(year, 12)));
    q.Finalize();
    db.Close();

    CashFlowReport r;
    r.year = year;
    for (size_t p = 0; p <= 12; ++p) {
        CashFlowPeriod &period = p == 0 ? r.whole : r.months[p - 1];
        period.income = acc.income[p];
        period.expense = acc.expense[p];
        period.incomeItems = Largest(acc.items, p, true);
        period.expenseItems = Largest(acc.items, p, false);
    }
    return r;
}
