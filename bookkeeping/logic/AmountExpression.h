// Sums in the amount fields: "12.5+3*2" or "100/3" typed where an amount
// goes are worked out to the amount they stand for, kept to two decimals
// with a point, whatever the locale writes.
#pragma once

#include <QLocale>
#include <QString>

enum class AmountCheck {
    AsTyped,        // empty, or a plain amount ("12", "12.5", "12."): kept exactly as typed
    WorkedOut,      // a sum, or a number in the locale's writing: `text` holds the result
    NotAnAmount,    // neither a number nor a sum
    DivisionByZero, // a sum that divides by zero
    TooLarge,       // a number or a step of the sum too large to be kept to the cent
    BelowZero,      // a sum whose result is below zero
};

struct AmountOutcome
{
    AmountCheck check = AmountCheck::AsTyped;
    QString text; // what to store: the typed text, or the result with two decimals
    bool Usable() const { return check == AmountCheck::AsTyped || check == AmountCheck::WorkedOut; }
};

// The largest magnitude a sum may reach at any step (exclusive).
inline constexpr long long kAmountLimit = 10'000'000'000'000LL; // 10^13

// Works out `typed`. Digits, "+ - * /", brackets and blanks make a sum; the
// decimal separator is the point, and in a locale that writes decimals with
// a comma the comma as well. The result is rounded half away from zero to
// the cent, exactly (no binary fractions on the way).
AmountOutcome WorkOutAmount(const QString &typed, const QLocale &locale = QLocale());

// The notice for an outcome that cannot be stored; empty for a usable one.
QString AmountNotice(AmountCheck check);

// Whether a character typed at `position` of `text` may enter an amount
// field: digits, the sum's operators, brackets and blanks; a decimal
// separator only right after a digit and only once in one number.
// `decimalComma`: the locale writes decimals with a comma, which is then a
// separator too.
bool AmountCharAccepted(char16_t ch, int position, const QString &text, bool decimalComma);

// True when `locale` writes decimals with a comma.
bool WritesDecimalComma(const QLocale &locale);
