// The journal's date range: presets of the combo and the two pickers' rules.
#pragma once

#include <QDateTime>
#include <QStringList>

enum class RangePreset { Today = 0, ThisMonth = 1, ThisYear = 2, Custom = 3 };

// "今天", "本月", "本年", "自定义" in combo order.
QStringList RangePresetNames();

// The first of now's month at 00:00 ("%d-%d-1" of year and month).
QDateTime FirstOfMonth(const QDateTime &now);
// 1 January of now's year at 00:00 ("%d-1-1").
QDateTime FirstOfYear(const QDateTime &now);

struct JournalRange
{
    QDateTime from;
    QDateTime to;
    RangePreset preset = RangePreset::ThisMonth;

    // First display: this month up to now.
    static JournalRange Initial(const QDateTime &now);

    // Combo change: Custom leaves the dates as they are.
    void ApplyPreset(RangePreset p, const QDateTime &now);
    // Picker changes: a from date later than the to date pulls the other
    // date along; any change makes the preset Custom.
    void FromChanged(const QDateTime &value);
    void ToChanged(const QDateTime &value);
};

// Later as date-time values; an invalid value is never later, nor earlier.
bool IsLater(const QDateTime &a, const QDateTime &b);
