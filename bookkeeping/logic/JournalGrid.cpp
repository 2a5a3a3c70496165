#include "bookkeeping/logic/JournalGrid.h"

#include <algorithm>

QStringList journalgrid::Headings()
{
    return {QStringLiteral("行号"),     QStringLiteral("日期"),     QStringLiteral("业务编号"),
            QStringLiteral("往来单位"), QStringLiteral("收支项目"), QStringLiteral("收入金额"),
            QStringLiteral("支出金额"), QStringLiteral("备注"),     QStringLiteral("操作"),
            QStringLiteral("ID")};
}

QList<int> journalgrid::Widths()
{
    return {40, 100, 0, 150, 150, 150, 150, 160, 0, 0};
}

int journalgrid::RowCount(int records)
{
    return std::max(records + 1, kMinimumRows);
}

QStringList journalgrid::RecordTexts(const JournalRow &row)
{
    return {QString(),       row.riQi,   row.bianHao, row.mingCheng,
            row.projectName, row.shouRu, row.zhiChu,  row.remark};
}

QList<QStringList> journalgrid::RecordTexts(const QList<JournalRow> &rows)
{
    QList<QStringList> out;
    out.reserve(rows.size());
    for (const JournalRow &r : rows)
        out.append(RecordTexts(r));
    return out;
}

QStringList journalgrid::RecordTexts(JournalRow &&row)
{
    return {QString(),
            std::move(row.riQi),
            std::move(row.bianHao),
            std::move(row.mingCheng),
            std::move(row.projectName),
            std::move(row.shouRu),
            std::move(row.zhiChu),
            std::move(row.remark)};
}

void journalgrid::ReadJournalRecords(const QString &databasePath, QDate from, QDate to,
                                     QList<QStringList> &out)
{
    ReadJournal(databasePath, from, to,
                [&out](JournalRow &&row) { out.append(RecordTexts(std::move(row))); });
}
