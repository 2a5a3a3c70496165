#include "bookkeeping/logic/EntryHistory.h"

#include "data/logic/CppSQLite3.h"

QStringList HistoryCompletions(const Database &database, HistoryField field, const QString &prefix,
                               int limit)
{
    if (prefix.isEmpty() || limit <= 0)
        return {};
    // Every text starting with the prefix sorts from the prefix itself up to
    // the prefix followed by the highest character (texts compare as UTF-8
    // bytes). Two fixed statements: the column never comes from input.
    const QString upper = prefix + QString::fromUcs4(U"\U0010FFFF");
    const QString sql =
        field == HistoryField::Company
            ? QStringLiteral("select CompanyName from Account where CompanyName >= ? "
                             "and CompanyName < ? group by CompanyName "
                             "order by count(*) desc, CompanyName limit ?;")
            : QStringLiteral("select Remark from Account where Remark >= ? "
                             "and Remark < ? group by Remark "
                             "order by count(*) desc, Remark limit ?;");
    CppSQLite3DB db;
    db.Open(database);
    QStringList out;
    CppSQLite3Query q = db.Query(sql, {prefix, upper, limit});
    for (; !q.AtEnd(); q.Next())
        out.append(q.ColumnText(0));
    q.Finalize();
    db.Close();
    return out;
}

EntryProposal LastUseOfCompany(const Database &database, EntryKind kind, const QString &company)
{
    EntryProposal p;
    if (company.isEmpty())
        return p;
    const QString sql = kind == EntryKind::Income
                            ? QStringLiteral("select ProjectName, InAmount from Account "
                                             "where CompanyName=? and AccountType=? "
                                             "order by CreateDate desc, AccountCode desc limit 1;")
                            : QStringLiteral("select ProjectName, OutAmount from Account "
                                             "where CompanyName=? and AccountType=? "
                                             "order by CreateDate desc, AccountCode desc limit 1;");
    CppSQLite3DB db;
    db.Open(database);
    CppSQLite3Query q = db.Query(sql, {company, KindText(kind)});
    if (!q.AtEnd()) {
        p.found = true;
        p.item = q.ColumnText(0);
        p.amount = q.ColumnText(1);
    }
    q.Finalize();
    db.Close();
    return p;
}
