/*
 * Reads and writes the rows of the Project table through CppSQLite3: listing items by kind,
 * counting a name, checking a name before it is saved, and inserting, updating and moving items to
 * the bin. Each function opens its own connection from the Database, runs its statement and closes
 * it, so no state is shared between calls. The kind filter text from ProjectFilterText feeds
 * FilterSelectsKind and QueryProjects, which both readers share. The validators take their count
 * from CountProjectName, so a caller counts, then validates, then writes.
 */
#include "bookkeeping/logic/ProjectItems.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/RecycleBin.h"

QString ProjectFilterText(int filter)
{
    // Any value other than 1 or 2, negative ones included, falls back to 全部, so an out-of-range
    // filter lists every item.
    switch (filter) {
    case 1:
        return QStringLiteral("收入");
    case 2:
        return QStringLiteral("支出");
    default:
        return QStringLiteral("全部");
    }
}

bool FilterSelectsKind(const QString &filter)
{
    // Empty counts like 全部, so a filter that was never set lists everything instead of asking for
    // AccountType=''.
    return !filter.isEmpty() && filter != QStringLiteral("全部");
}

namespace {

// The items of the kind the filter names (全部: every item).
CppSQLite3Query QueryProjects(CppSQLite3DB &db, const QString &filter)
{
    // The kind goes in as a bound parameter rather than into the SQL text; with no kind the
    // statement has no placeholder and gets no values.
    return FilterSelectsKind(filter)
               ? db.Query(QStringLiteral("select * from Project where AccountType=?;"), {filter})
               : db.Query(QStringLiteral("select * from Project ;"));
}

} // namespace

void ReadProjects(const Database &database, const QString &filter, QList<ProjectItem> &out,
                  const std::function<bool()> &cancelled)
{
    CppSQLite3DB db;
    // The cancel check is handed to the connection before it is opened; per the header, a true
    // result makes the read throw, and rows already appended stay in out.
    db.SetCancelCheck(cancelled);
    db.Open(database);
    CppSQLite3Query q = QueryProjects(db, filter);
    for (; !q.AtEnd(); q.Next()) {
        // Columns are looked up by name on each row, so the column order of Project does not
        // matter; each row appends one ProjectItem after whatever out already held.
        out.append({q.ColumnText(QStringLiteral("ProjectName")),
                    q.ColumnText(QStringLiteral("AccountType")),
                    q.ColumnText(QStringLiteral("ShuoMing"))});
    }
    q.Finalize();
    db.Close();
}

void ReadProjectRows(const Database &database, const QString &filter, TextRows &out,
                     const std::function<bool()> &cancelled)
{
    CppSQLite3DB db;
    db.SetCancelCheck(cancelled);
    db.Open(database);
    CppSQLite3Query q = QueryProjects(db, filter);
    // The indexes are resolved once, before the loop, instead of by name on every row; their order
    // here fixes the name, kind, note order of the fields.
    const int columns[] = {q.ColumnIndex(QStringLiteral("ProjectName")),
                           q.ColumnIndex(QStringLiteral("AccountType")),
                           q.ColumnIndex(QStringLiteral("ShuoMing"))};
    for (; !q.AtEnd(); q.Next()) {
        // Three Add calls per item give the three fields of one compact row, in the order of
        // columns.
        for (int column : columns)
            out.Add(q.ColumnUtf8(column));
    }
    q.Finalize();
    db.Close();
}

int CountProjectName(const Database &database, const QString &name)
{
    CppSQLite3DB db;
    db.Open(database);
    CppSQLite3Query q = db.Query(
        QStringLiteral("select count(*) as COUNTProjectName from Project where ProjectName=?;"),
        {name});
    // The count comes back as text under its alias and is converted by LeadingInt; with no result
    // row it is 0.
    const int count = q.AtEnd() ? 0 : LeadingInt(q.ColumnText(QStringLiteral("COUNTProjectName")));
    q.Finalize();
    db.Close();
    return count;
}

QString ValidateNewProject(const QString &name, int sameName)
{
    if (name.isEmpty())
        return QString::fromUtf16(kNameEmpty);
    // Any existing item with the name, even one, blocks a new item.
    if (sameName >= 1)
        return QString::fromUtf16(kNameTaken);
    return {};
}

QString ValidateChangedProject(const QString &name, const QString &previous, int sameName)
{
    if (name.isEmpty())
        return QString::fromUtf16(kNameEmpty);
    // When the name is unchanged, the match found is the edited item itself, so it passes. For
    // example, renaming A to B while one B exists gives sameName 1 and name != previous, so
    // kNameTaken is returned.
    if (sameName >= 1 && name != previous)
        return QString::fromUtf16(kNameTaken);
    return {};
}

void InsertProject(const Database &database, const ProjectItem &item)
{
    CppSQLite3DB db;
    db.Open(database);
    // Values bind by position in the order the columns are listed in the statement.
    db.ExecuteChecked(QStringLiteral("insert into Project (ProjectName, AccountType, ShuoMing) "
                                     "values (?, ?, ?);"),
                      {item.name, item.accountType, item.shuoMing});
    db.Close();
}

int UpdateProject(const Database &database, const QString &previous, const ProjectItem &item)
{
    CppSQLite3DB db;
    db.Open(database);
    // The where clause matches the old name, so a rename changes the key itself; journal records
    // are not updated and keep the name they were booked with.
    db.ExecuteChecked(QStringLiteral("update Project set ProjectName=?, AccountType=?, ShuoMing=? "
                                     "where ProjectName=?;"),
                      {item.name, item.accountType, item.shuoMing, previous});
    // Changes is read before Close so that it counts this update; 0 means no item had the previous
    // name.
    const int changed = db.Changes();
    db.Close();
    return changed;
}

QList<qint64> DeleteProject(const Database &database, const QString &name, const QDateTime &now)
{
    // Hands the single name to MoveToBin, whose returned bin entries are passed back as they are.
    return MoveToBin(database, BinKind::Project, {name}, now);
}

bool ReadProject(const Database &database, const QString &name, ProjectItem &out)
{
    CppSQLite3DB db;
    db.Open(database);
    CppSQLite3Query q =
        db.Query(QStringLiteral("select * from Project where ProjectName=?;"), {name});
    // No row means no item has the name, and out is left as it was.
    if (q.AtEnd())
        return false;
    // The name comes from the argument, since the where clause made it equal to the stored one.
    out.name = name;
    out.accountType = q.ColumnText(QStringLiteral("AccountType"));
    out.shuoMing = q.ColumnText(QStringLiteral("ShuoMing"));
    q.Finalize();
    db.Close();
    return true;
}
