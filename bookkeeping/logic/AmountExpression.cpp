/*
 * Works out amount-field text to a stored amount. `WorkOutAmount` returns plain amounts untouched.
 * Anything else goes to `Parser`, a recursive descent through `Sum`, `Product`, `Factor` and
 * `Number` that computes exact fractions in 128-bit integers. `Checked` reduces each step and
 * bounds it by `kAmountLimit`. The first fault recorded picks the `AmountCheck`, and a good result
 * is rounded to cents and formatted by `CentsText`. `AmountCharAccepted` filters single
 * keystrokes, and `AmountNotice` turns a refused outcome into its message.
 */
#include "bookkeeping/logic/AmountExpression.h"

#include <algorithm>
#include <optional>

namespace {

// `__extension__` keeps pedantic builds quiet about this GCC/Clang type.
__extension__ typedef __int128 Int; // exact sums need more than 64 bits

// An exact rational number; the denominator is always positive.
struct Fraction
{
    Int num = 0;
    Int den = 1;
};

enum class Fault { None, Syntax, DivisionByZero, TooLarge };

Int Abs(Int v)
{
    return v < 0 ? -v : v;
}

Int Gcd(Int a, Int b)
{
    a = Abs(a);
    b = Abs(b);
    while (b != 0) {
        const Int t = a % b;
        a = b;
        b = t;
    }
    // Returns 1 for two zeros, so dividing by the result in `Checked` never divides by zero.
    // `Gcd(0, 5)` is 5, which reduces 0/5 to 0/1.
    return a == 0 ? 1 : a;
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

class Parser
{
public:
    Parser(const QString &text, bool decimalComma) : m_text(text), m_comma(decimalComma) {}

    std::optional<Fraction> Run()
    {
        std::optional<Fraction> value = Sum();
        SkipBlanks();
        // Text left over after a full sum is a syntax fault. For "12 3", the sum stops after 12
        // with "3" unread.
        if (value && m_pos != m_text.size())
            Fail(Fault::Syntax);
        return m_fault == Fault::None ? value : std::nullopt;
    }
    Fault Failure() const { return m_fault; }

private:
    void Fail(Fault f)
    {
        // Only the first fault is kept, so a later one never replaces the reason already recorded.
        if (m_fault == Fault::None)
            m_fault = f;
    }

    void SkipBlanks()
    {
        // Only the space character counts as a blank. A tab stops the parse, and the text then
        // fails as a syntax fault.
        while (m_pos < m_text.size() && m_text[m_pos] == u' ')
            ++m_pos;
    }

    bool Take(char16_t c)
    {
        SkipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // a * b + c * d, or nothing when a step leaves 128 bits (only sums
    // with absurdly fine fractions get there).
    std::optional<Int> Cross(Int a, Int b, Int c, Int d)
    {
        Int ab = 0;
        Int cd = 0;
        Int sum = 0;
        // The builtins report overflow instead of wrapping, so an oversized step fails rather than
        // giving a wrong value.
        if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(c, d, &cd) ||
            __builtin_add_overflow(ab, cd, &sum)) {
            Fail(Fault::TooLarge);
            return std::nullopt;
        }
        return sum;
    }

    // Reduces a step's result and keeps it within the limit.
    std::optional<Fraction> Checked(std::optional<Int> num, std::optional<Int> den)
    {
        if (!num || !den)
            return std::nullopt;
        Fraction f{*num, *den};
        // Reduces the fraction and moves the sign into the numerator: 6/-4 becomes 3/-2, then
        // -3/2, keeping the denominator positive.
        const Int g = Gcd(f.num, f.den);
        f.num /= g;
        f.den /= g;
        if (f.den < 0) {
            f.num = -f.num;
            f.den = -f.den;
        }
        Int bound = 0;
        // `|num| >= limit * den` means the value is at least 10^13 in magnitude; 9999999999999/1
        // passes and 10^13/1 fails. A denominator so large that `limit * den` itself overflows
        // also counts as too large.
        if (__builtin_mul_overflow(Int(kAmountLimit), f.den, &bound) || Abs(f.num) >= bound) {
            Fail(Fault::TooLarge);
            return std::nullopt;
        }
        return f;
    }

    std::optional<Fraction> Sum()
    {
        std::optional<Fraction> left = Product();
        while (left) {
            if (Take(u'+')) {
                const std::optional<Fraction> r = Product();
                if (!r)
                    return std::nullopt;
                // a/b + c/d = (a*d + c*b) / (b*d). For 1/2 + 1/3 this gives Cross(1,3,1,2) = 5
                // over Cross(2,3,0,0) = 6, so 5/6.
                left = Checked(Cross(left->num, r->den, r->num, left->den),
                               Cross(left->den, r->den, 0, 0));
            } else if (Take(u'-')) {
                const std::optional<Fraction> r = Product();
                if (!r)
                    return std::nullopt;
                // Subtraction is the same cross sum with the right side's numerator negated.
                left = Checked(Cross(left->num, r->den, -r->num, left->den),
                               Cross(left->den, r->den, 0, 0));
            } else {
                break;
            }
        }
        return left;
    }

    std::optional<Fraction> Product()
    {
        std::optional<Fraction> left = Factor();
        while (left) {
            if (Take(u'*')) {
                const std::optional<Fraction> r = Factor();
                if (!r)
                    return std::nullopt;
                left = Checked(Cross(left->num, r->num, 0, 0), Cross(left->den, r->den, 0, 0));
            } else if (Take(u'/')) {
                const std::optional<Fraction> r = Factor();
                if (!r)
                    return std::nullopt;
                // Checked before the reciprocal is taken, because that zero would otherwise become
                // the denominator.
                if (r->num == 0) {
                    Fail(Fault::DivisionByZero);
                    return std::nullopt;
                }
                // Dividing multiplies by the reciprocal: (a/b) / (c/d) = (a*d) / (b*c). `Checked`
                // then moves a negative denominator's sign into the numerator.
                left = Checked(Cross(left->num, r->den, 0, 0), Cross(left->den, r->num, 0, 0));
            } else {
                break;
            }
        }
        return left;
    }

    std::optional<Fraction> Factor()
    {
        if (Take(u'(')) {
            // Brackets nest a bounded depth: a pasted wall of them is no sum.
            if (++m_depth > 64) {
                Fail(Fault::Syntax);
                return std::nullopt;
            }
            std::optional<Fraction> inner = Sum();
            --m_depth;
            // A failed inner sum is returned as it is, because its fault is already recorded.
            if (inner && !Take(u')')) {
                Fail(Fault::Syntax);
                return std::nullopt;
            }
            return inner;
        }
        // There is no unary minus: "-5" reaches `Number`, finds no digit and fails as
        // `NotAnAmount`.
        return Number();
    }

    // Digits, then at most one separator and more digits; a number starts
    // with a digit.
    std::optional<Fraction> Number()
    {
        SkipBlanks();
        // A number must start with a digit, so ".5" is a syntax fault.
        if (m_pos >= m_text.size() || !IsDigit(m_text[m_pos])) {
            Fail(Fault::Syntax);
            return std::nullopt;
        }
        Fraction f;
        bool fraction = false;
        int digits = 0;
        for (; m_pos < m_text.size(); ++m_pos) {
            const QChar c = m_text[m_pos];
            if (IsDigit(c)) {
                // Leading zeros aside, more digits than fit the limit are too large.
                if (f.num != 0 || c != u'0' || fraction)
                    ++digits;
                if (digits > 32) {
                    Fail(Fault::TooLarge);
                    return std::nullopt;
                }
                f.num = f.num * 10 + (c.unicode() - u'0');
                if (fraction)
                    f.den *= 10;
            } else if ((c == u'.' || (m_comma && c == u',')) && !fraction) {
                fraction = true;
            } else {
                break;
            }
        }
        // A number that passes the digit count can still exceed the limit here, for example a
        // 20-digit integer.
        return Checked(f.num, f.den);
    }

    const QString &m_text;
    const bool m_comma;
    qsizetype m_pos = 0;
    int m_depth = 0;
    Fault m_fault = Fault::None;
};

// The stored form of an amount that needs no working out.
bool IsPlainAmount(const QString &text)
{
    // The empty string is plain, and so is "12." with a trailing point. A comma never is, so
    // "12,5" in a comma locale goes through the parser and comes back as "12.50".
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            continue;
        if (text[i] == u'.' && i > 0 && !point) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

QString CentsText(Int cents)
{
    QString digits;
    do {
        // The digits are built from the right. They are padded to at least three so that one digit
        // stays before the point: 5 cents gives "005", then "0.05", and 1250 gives "12.50".
        digits.prepend(QChar(char16_t(u'0' + int(cents % 10))));
        cents /= 10;
    } while (cents > 0);
    while (digits.size() < 3)
        digits.prepend(u'0');
    digits.insert(digits.size() - 2, u'.');
    return digits;
}

} // namespace

bool WritesDecimalComma(const QLocale &locale)
{
    return locale.decimalPoint() == QStringLiteral(",");
}

AmountOutcome WorkOutAmount(const QString &typed, const QLocale &locale)
{
    // Plain text skips rounding: "12.345" is stored as "12.345", not "12.35".
    if (IsPlainAmount(typed))
        return {AmountCheck::AsTyped, typed};
    Parser parser(typed, WritesDecimalComma(locale));
    const std::optional<Fraction> value = parser.Run();
    if (!value) {
        switch (parser.Failure()) {
        case Fault::DivisionByZero:
            return {AmountCheck::DivisionByZero, {}};
        case Fault::TooLarge:
            return {AmountCheck::TooLarge, {}};
        default:
            return {AmountCheck::NotAnAmount, {}};
        }
    }
    // Tested before rounding, so even -1/1000 is refused. A sum that comes to exactly zero, such
    // as "5-5", gives "0.00".
    if (value->num < 0)
        return {AmountCheck::BelowZero, {}};
    // Half a cent and more rounds up: floor((200 n + d) / 2d).
    const Int cents = (value->num * 200 + value->den) / (value->den * 2);
    return {AmountCheck::WorkedOut, CentsText(cents)};
}

QString AmountNotice(AmountCheck check)
{
    switch (check) {
    case AmountCheck::NotAnAmount:
        return QStringLiteral("金额只能是数字或算式，例如 12.5 或 12.5+3*2。");
    case AmountCheck::DivisionByZero:
        return QStringLiteral("金额算式中有除以零，无法计算。");
    case AmountCheck::TooLarge:
        return QStringLiteral("金额太大，无法计算。");
    case AmountCheck::BelowZero:
        return QStringLiteral("金额算出的结果小于零，请改成正数。");
    case AmountCheck::AsTyped:
    case AmountCheck::WorkedOut:
        break;
    }
    // Usable outcomes fall through to an empty notice.
    return {};
}

bool AmountCharAccepted(char16_t ch, int position, const QString &text, bool decimalComma)
{
    // Backspace is let through together with the digits.
    if ((ch >= u'0' && ch <= u'9') || ch == u'\b')
        return true;
    switch (ch) {
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'(':
    case u')':
    case u' ':
        return true;
    default:
        break;
    }
    const auto separator = [decimalComma](QChar c) {
        return c == u'.' || (decimalComma && c == u',');
    };
    if (!separator(QChar(ch)))
        return false;
    // The position is clamped into the text, so the scans below never index outside it.
    const qsizetype pos = std::clamp<qsizetype>(position, 0, text.size());
    // Right after a digit, and not in a number that has one already.
    if (pos == 0 || !IsDigit(text[pos - 1]))
        return false;
    // Scans left over the digits and separators of the same number. With "1.5" and the cursor
    // after the 5, the '.' is found and the new separator is refused.
    for (qsizetype i = pos - 1; i >= 0 && (IsDigit(text[i]) || separator(text[i])); --i)
        if (separator(text[i]))
            return false;
    // Scans right as well, so with the cursor between "1" and ".5" the existing '.' refuses the
    // new one.
    for (qsizetype i = pos; i < text.size() && (IsDigit(text[i]) || separator(text[i])); ++i)
        if (separator(text[i]))
            return false;
    return true;
}
