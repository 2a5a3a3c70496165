#include "bookkeeping/logic/JournalTotals.h"

#include <cctype>

namespace {

// Longest prefix of the form [blanks][sign]digits[.digits][e[sign]digits].
double LeadingNumber(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    QByteArray text;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        text += char(s[i++].unicode());
    qsizetype digits = 0;
    while (i < s.size() && s[i].unicode() < 128 && std::isdigit(s[i].unicode())) {
        text += char(s[i++].unicode());
        ++digits;
    }
    if (i < s.size() && s[i] == u'.') {
        text += '.';
        ++i;
        while (i < s.size() && s[i].unicode() < 128 && std::isdigit(s[i].unicode())) {
            text += char(s[i++].unicode());
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    if (i + 1 < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        QByteArray exp = "e";
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exp += char(s[j++].unicode());
        qsizetype expDigits = 0;
        while (j < s.size() && s[j].unicode() < 128 && std::isdigit(s[j].unicode())) {
            exp += char(s[j++].unicode());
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

QString FormatTotal(double value)
{
    return QString::asprintf("%.02f", value);
}

JournalTotals ComputeTotals(const QStringList &incomes, const QStringList &expenses,
                            const QLocale &locale)
{
    double in = 0;
    double out = 0;
    for (const QString &t : incomes)
        in += AmountValue(t, locale);
    for (const QString &t : expenses)
        out += AmountValue(t, locale);
    JournalTotals totals;
    totals.income = FormatTotal(in);
    totals.expense = FormatTotal(out);
    totals.profit = FormatTotal(AmountValue(totals.income, QLocale::c()) -
                                AmountValue(totals.expense, QLocale::c()));
    return totals;
}
