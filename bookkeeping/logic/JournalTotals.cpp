#include "bookkeeping/logic/JournalTotals.h"

#include "data/logic/TextRows.h"

#include <cctype>

namespace {

unsigned Unit(QChar c)
{
    return c.unicode();
}
unsigned Unit(char c)
{
    return static_cast<unsigned char>(c);
}

// Longest prefix of the form [blanks][sign]digits[.digits][e[sign]digits].
template <typename Text> double LeadingNumber(Text s)
{
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    QByteArray text;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        text += char(Unit(s[i++]));
    qsizetype digits = 0;
    while (i < s.size() && Unit(s[i]) < 128 && std::isdigit(Unit(s[i]))) {
        text += char(Unit(s[i++]));
        ++digits;
    }
    if (i < s.size() && s[i] == u'.') {
        text += '.';
        ++i;
        while (i < s.size() && Unit(s[i]) < 128 && std::isdigit(Unit(s[i]))) {
            text += char(Unit(s[i++]));
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    if (i + 1 < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        QByteArray exp = "e";
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exp += char(Unit(s[j++]));
        qsizetype expDigits = 0;
        while (j < s.size() && Unit(s[j]) < 128 && std::isdigit(Unit(s[j]))) {
            exp += char(Unit(s[j++]));
            ++expDigits;
        }
        if (expDigits)
            text += exp;
    }
    // Not strtod: it reads the point by the process locale (LC_NUMERIC).
    return text.toDouble();
}

} // namespace

double AmountValue(const QString &text, const QLocale &locale)
{
    QString s = text;
    const QString group = locale.groupSeparator();
    const QString currency = locale.currencySymbol();
    const QString decimal = locale.decimalPoint();
    if (!group.isEmpty())
        s.remove(group);
    if (!currency.isEmpty())
        s.remove(currency);
    if (!decimal.isEmpty() && decimal != QStringLiteral("."))
        s.replace(decimal, QStringLiteral("."));
    return LeadingNumber(s);
}

double AmountValue(QByteArrayView utf8, const QLocale &locale)
{
    // Plain ASCII holding none of the locale's marks reads as it is; the
    // rest goes the long way, so both read every text alike.
    bool plain = true;
    for (char c : utf8)
        plain = plain && static_cast<unsigned char>(c) < 128;
    if (plain) {
        const QLatin1StringView latin(utf8);
        const QString decimal = locale.decimalPoint();
        for (const QString &mark : {locale.groupSeparator(), locale.currencySymbol()})
            plain = plain && (mark.isEmpty() || !latin.contains(mark));
        plain = plain && (decimal == QStringLiteral(".") || !latin.contains(decimal));
    }
    if (plain)
        return LeadingNumber(utf8);
    return AmountValue(QString::fromUtf8(utf8), locale);
}

QString FormatTotal(double value)
{
    return QString::asprintf("%.02f", value);
}

namespace {

// The two sums as the page shows them; the profit is worked out from the
// shown figures, so it always equals their difference.
JournalTotals TotalsOf(double in, double out)
{
    JournalTotals totals;
    totals.income = FormatTotal(in);
    totals.expense = FormatTotal(out);
    totals.profit = FormatTotal(AmountValue(totals.income, QLocale::c()) -
                                AmountValue(totals.expense, QLocale::c()));
    return totals;
}

} // namespace

JournalTotals ComputeTotals(const QStringList &incomes, const QStringList &expenses,
                            const QLocale &locale)
{
    double in = 0;
    double out = 0;
    for (const QString &t : incomes)
        in += AmountValue(t, locale);
    for (const QString &t : expenses)
        out += AmountValue(t, locale);
    return TotalsOf(in, out);
}

JournalTotals ComputeTotals(const TextRows &rows, int incomeField, int expenseField,
                            const QLocale &locale)
{
    // The locale's marks are looked up once, not for every row: a plain ASCII
    // text holding none of them reads straight; the rest goes the long way.
    const QString group = locale.groupSeparator();
    const QString currency = locale.currencySymbol();
    const QString decimal = locale.decimalPoint();
    auto isMark = [&](char c) {
        const QChar q = QLatin1Char(c);
        return (group.size() == 1 && group.at(0) == q) ||
               (currency.size() == 1 && currency.at(0) == q) ||
               (decimal.size() == 1 && decimal.at(0) == q && decimal != QStringLiteral("."));
    };
    bool marks[128] = {};
    for (int c = 1; c < 128; ++c)
        marks[c] = isMark(char(c));
    // Marks of more than one unit, or outside ASCII, are never read straight.
    const bool longMarks = group.size() > 1 || currency.size() > 1 || decimal.size() > 1;
    auto value = [&](QByteArrayView utf8) {
        bool plain = !longMarks;
        for (char c : utf8) {
            const auto u = static_cast<unsigned char>(c);
            if (u >= 128 || marks[u]) {
                plain = false;
                break;
            }
        }
        return plain ? LeadingNumber(utf8) : AmountValue(utf8, locale);
    };
    double in = 0;
    double out = 0;
    for (qsizetype r = 0; r < rows.Size(); ++r) {
        in += value(rows.Utf8(r, incomeField));
        out += value(rows.Utf8(r, expenseField));
    }
    return TotalsOf(in, out);
}
