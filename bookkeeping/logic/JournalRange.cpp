/*
 * Holds the journal range's rules: presets set both ends relative to now, and picker edits keep
 * from no later than to and switch the preset to Custom.
 */
#include "bookkeeping/logic/JournalRange.h"

QStringList RangePresetNames()
{
    return {QStringLiteral("今天"), QStringLiteral("本月"), QStringLiteral("本年"),
            QStringLiteral("自定义")};
}

QDateTime FirstOfMonth(const QDateTime &now)
{
    return QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
}

QDateTime FirstOfYear(const QDateTime &now)
{
    return QDateTime(QDate(now.date().year(), 1, 1), QTime(0, 0));
}

JournalRange JournalRange::Initial(const QDateTime &now)
{
    // Starts at ThisMonth, the field's default too.
    return {FirstOfMonth(now), now, RangePreset::ThisMonth};
}

void JournalRange::ApplyPreset(RangePreset p, const QDateTime &now)
{
    preset = p;
    switch (p) {
    case RangePreset::Today:
        // Today puts both ends at the same instant, now.
        from = now;
        to = now;
        break;
    case RangePreset::ThisMonth:
        from = FirstOfMonth(now);
        to = now;
        break;
    case RangePreset::ThisYear:
        from = FirstOfYear(now);
        to = now;
        break;
    case RangePreset::Custom:
        break;
    }
}

void JournalRange::FromChanged(const QDateTime &value)
{
    from = value;
    // E.g. from moved to 10 May while to is 1 May pulls to up to 10 May; an invalid end pulls
    // nothing.
    if (IsLater(from, to))
        to = from;
    preset = RangePreset::Custom;
}

void JournalRange::ToChanged(const QDateTime &value)
{
    to = value;
    if (IsLater(from, to))
        from = to;
    preset = RangePreset::Custom;
}

bool IsLater(const QDateTime &a, const QDateTime &b)
{
    return a.isValid() && b.isValid() && a > b;
}
