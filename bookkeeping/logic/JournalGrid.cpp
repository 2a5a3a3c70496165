/*
 * Defines the journal grid's fixed layout and fills it: ReadJournalRows runs the journal statement
 * over a date range, optionally wrapped in a text filter, and appends each row's seven texts to
 * TextRows in field order.
 */
#include "bookkeeping/logic/JournalGrid.h"

#include "data/logic/CppSQLite3.h"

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
    // Zero widths hide the code column 2, the 操作 column 8 and the ID column 9.
    return {40, 100, 0, 150, 150, 150, 150, 160, 0, 0};
}

int journalgrid::RowCount(int records)
{
    // One row more than the records, for the heading; e.g. 5 records give 19 rows, 30 records give
    // 31.
    return std::max(records + 1, kMinimumRows);
}

QStringList journalgrid::RecordTexts(const JournalRow &row)
{
    return {QString(),       row.riQi,   row.bianHao, row.mingCheng,
            row.projectName, row.shouRu, row.zhiChu,  row.remark};
}

QList<int> journalgrid::ColumnFields()
{
    // Grid columns 1 to 7 show fields 0 to 6; -1 marks the row number, 操作 and ID, which show no
    // field.
    return {-1, 0, 1, 2, 3, 4, 5, 6, -1, -1};
}

void journalgrid::ReadJournalRows(const Database &database, QDate from, QDate to, TextRows &out,
                                  const std::function<bool()> &cancelled, const QString &filter)
{
    CppSQLite3DB db;
    db.SetCancelCheck(cancelled);
    db.Open(database);
    QString sql = JournalSql();
    QStringList values = JournalBindings(from, to);
    if (!filter.isEmpty()) {
        // The range's rows, then those that hold the text.
        sql = sql.trimmed();
        if (sql.endsWith(u';'))
            sql.chop(1);
        // The range statement becomes a subquery, so its semicolon goes; the filter placeholder is
        // numbered after the six range bindings (here ?7), used three times but bound once.
        sql = QStringLiteral("select * from (") + sql +
              QStringLiteral(") where instr(lower(MingCheng), lower(?1x)) > 0 or "
                             "instr(lower(ProjectName), lower(?1x)) > 0 or "
                             "instr(lower(remark), lower(?1x)) > 0 order by RiQi asc;")
                  .replace(QStringLiteral("?1x"), QStringLiteral("?%1").arg(values.size() + 1));
        values.append(filter);
    }
    // Columns are found by the first select's aliases, and the array lists them in field order,
    // not the select's, where ShouRu and ZhiChu come before ProjectName.
    CppSQLite3Query q = db.Query(sql, values);
    // Result columns in the order of the fields.
    const int columns[kFields] = {
        q.ColumnIndex(QStringLiteral("RiQi")),      q.ColumnIndex(QStringLiteral("BianHao")),
        q.ColumnIndex(QStringLiteral("MingCheng")), q.ColumnIndex(QStringLiteral("ProjectName")),
        q.ColumnIndex(QStringLiteral("ShouRu")),    q.ColumnIndex(QStringLiteral("ZhiChu")),
        q.ColumnIndex(QStringLiteral("remark"))};
    for (; !q.AtEnd(); q.Next()) {
        for (int column : columns)
            out.Add(q.ColumnUtf8(column));
    }
    q.Finalize();
    db.Close();
}

QList<std::pair<int, int>> journalgrid::ExportColumns(int columnCount)
{
    QList<std::pair<int, int>> out;
    for (int c = 1; c < columnCount - 2; ++c) {
        if (c == 2)
            continue;
        // E.g. 10 columns give (1,0), (3,1), (4,2), (5,3), (6,4), (7,5): the hidden code column
        // and the last two columns are left out.
        out.append({c, c == 1 ? 0 : c - 2});
    }
    return out;
}
