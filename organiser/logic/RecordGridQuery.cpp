/*
 * Builds the three grids' definitions, turns a RecordSearch into count and row statements, and
 * reads the rows into compact TextRows. Condition is the shared core: from the search kind it
 * picks the where clause and the bound values, and it says whether the listing is ordered by ID
 * descending. GridDef hands out definitions built once on first use. ColumnFields maps grid
 * columns to compact field slots, and both LoadRecords (when storing) and LoadedRecords::Text
 * (when reading) depend on that mapping, so the two stay in step. LoadRecords runs the row
 * statement first and falls back to the count statement only when the read fails.
 */
#include "organiser/logic/RecordGridQuery.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/RecordTextIndex.h"

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

// Positions follow RecordGridDef's members. Kinds 0–2 search MemoTime, Title and Content by
// prefix, kind 3 is the category and kind 4 is therefore the contains search. Both listings are
// ordered. Grid columns 0, 4 and 5 hold no field, and ID is in column 6.
RecordGridDef MakeMemo()
{
    return RecordGridDef{
        RecordKind::Memo,
        u"Memo"_s,
        u"CategoryMemo"_s,
        {u"MemoTime"_s, u"Title"_s, u"Content"_s},
        3,
        true,
        true,
        {QString(), u"MemoTime"_s, u"Title"_s, u"Content"_s, QString(), QString(), u"ID"_s},
        6,
        2,
        22,
        {u"MemoTime"_s, u"Title"_s, u"Content"_s, u"CategoryName"_s}};
}

// Kinds 0–3 search Name, Tel, Address and Remark by prefix, and kind 4 is the category. The
// category search adds no order by, because categoryOrdered is false. Of the eight grid columns,
// ID is in column 7.
RecordGridDef MakeAddressBook()
{
    return RecordGridDef{
        RecordKind::AddressBook,
        u"AddressBook"_s,
        u"CategoryAddressBook"_s,
        {u"Name"_s, u"Tel"_s, u"Address"_s, u"Remark"_s},
        4,
        true,
        false,
        {QString(), u"Name"_s, u"Tel"_s, u"Address"_s, u"Remark"_s, QString(), QString(), u"ID"_s},
        7,
        2,
        22,
        {u"Name"_s, u"Tel"_s, u"Address"_s, u"Remark"_s, u"CategoryName"_s}};
}

// Neither listing is ordered. Kinds 0–2 search by prefix and kind 3 is the category. ID is in
// column 7, and at least 21 grid rows are shown.
RecordGridDef MakeWebsite()
{
    return RecordGridDef{
        RecordKind::Website,
        u"Website"_s,
        u"CategoryWebsite"_s,
        {u"Name"_s, u"Address"_s, u"Remark"_s},
        3,
        false,
        false,
        {QString(), u"Name"_s, u"Address"_s, u"Remark"_s, QString(), QString(), QString(), u"ID"_s},
        7,
        2,
        21,
        {u"Name"_s, u"Address"_s, u"Remark"_s, u"CategoryName"_s}};
}

// Condition and bound values of a search; empty condition for all.
QString Condition(const RecordGridDef &def, const RecordSearch &search, QStringList *values,
                  bool *ordered)
{
    *ordered = def.ordered;
    // For example, kind 1 on the memo grid with text "ab" gives " where Title like ?", bound to
    // "ab%".
    if (search.kind >= 0 && search.kind < def.prefixFields.size()) {
        values->append(search.text + u'%');
        return u" where "_s + def.prefixFields.at(search.kind) + u" like ?"_s;
    }
    // A contains search with empty text matches none of the branches (its kind is not the category
    // kind), so it ends with no condition and lists every record.
    if (search.kind == ContainsKind(def) && !search.text.isEmpty())
        return u" where "_s + ContainsCondition(def.table, search.text, values);
    // The category search takes its ordering from categoryOrdered instead of ordered.
    if (search.kind == def.categoryKind) {
        *ordered = def.categoryOrdered;
        // The add entry's condition is a literal with nothing to bind, so values is left as it is.
        if (search.text == u"+"_s)
            return u" where "_s + AddEntryCondition();
        values->append(search.text);
        return u" where CategoryName = ?"_s;
    }
    // kSearchAll, or any kind above the contains kind, gives no where clause: all rows.
    return {};
}

} // namespace

// For example, memo's category kind 3 gives 4.
int ContainsKind(const RecordGridDef &def)
{
    return def.categoryKind + 1;
}

QString AddEntryCondition()
{
    return u"(CategoryName = '+' or CategoryName = '' or CategoryName is null)"_s;
}

const RecordGridDef &GridDef(RecordKind kind)
{
    // Function-local statics are built once, on first call, and the returned references stay valid
    // for the rest of the program.
    static const RecordGridDef memo = MakeMemo();
    static const RecordGridDef addressBook = MakeAddressBook();
    static const RecordGridDef website = MakeWebsite();
    switch (kind) {
    case RecordKind::Memo:
        return memo;
    case RecordKind::AddressBook:
        return addressBook;
    case RecordKind::Website:
        // Website, and any value outside the enum, return the website definition.
        break;
    }
    return website;
}

SqlStatement CountStatement(const RecordGridDef &def, const RecordSearch &search)
{
    SqlStatement s;
    // The ordering Condition reports is ignored, because order does not change a count.
    bool ordered = false;
    s.sql = u"select count(*) from "_s + def.table + Condition(def, search, &s.values, &ordered);
    return s;
}

SqlStatement RowsStatement(const RecordGridDef &def, const RecordSearch &search)
{
    SqlStatement s;
    bool ordered = false;
    s.sql = u"select * from "_s + def.table + Condition(def, search, &s.values, &ordered);
    // The order clause goes after the where clause Condition returned.
    if (ordered)
        s.sql += u" order by ID desc"_s;
    return s;
}

int GridRowsFor(const RecordGridDef &def, int count)
{
    // The extra row is the heading row. For example, memo with 5 records gives max(6, 22) = 22,
    // and with 30 records gives 31.
    return std::max(count + 1, def.minimumRows);
}

QList<int> ColumnFields(const RecordGridDef &def)
{
    QList<int> out;
    // Only columns with a field consume a slot. For memo the result is {-1, 0, 1, 2, -1, -1, 3}.
    int field = 0;
    for (const QString &name : def.gridFields)
        out.append(name.isEmpty() ? -1 : field++);
    return out;
}

QString LoadedRecords::Text(const RecordGridDef &def, qsizetype record, int column) const
{
    const QList<int> fields = ColumnFields(def);
    // Any column outside the grid maps to -1 and so gives empty text. The mapping is rebuilt on
    // every call.
    const int field = column >= 0 && column < fields.size() ? fields.at(column) : -1;
    return field < 0 ? QString() : rows->Text(record, field);
}

QList<std::pair<int, int>> ContactsExportColumns(int columnCount)
{
    QList<std::pair<int, int>> out;
    // For example, a count of 8 gives (1,0), (2,1), (3,2) and (4,3). A count of 4 or fewer gives
    // nothing.
    for (int c = 1; c < columnCount - 3; ++c)
        out.append({c, c - 1});
    return out;
}

LoadedRecords LoadRecords(const RecordGridDef &def, const RecordSearch &search,
                          const Database &database, const std::function<bool()> &cancelled)
{
    LoadedRecords result;
    QStringList fieldNames;
    for (const QString &name : def.gridFields)
        if (!name.isEmpty())
            fieldNames.append(name);
    // One slot per named grid field, in grid order; memo has 4. rows exists even when opening
    // fails, so it is never null.
    result.rows = std::make_shared<TextRows>(int(fieldNames.size()));
    CppSQLite3DB db;
    // The cancel check is installed before any statement runs.
    db.SetCancelCheck(cancelled);
    try {
        db.Open(database);
    } catch (const CppSQLite3Exception &e) {
        // If opening fails, rows stays empty, count stays 0 and exactly one error is reported.
        result.errors.append(e.Message());
        return result;
    }
    // The rows first: when they are read in full, their number is what the
    // count statement would say, and the table is read once, not twice.
    QString rowsError;
    try {
        const SqlStatement rows = RowsStatement(def, search);
        CppSQLite3Query q = db.Query(rows.sql, rows.values);
        // Resolve the named fields once, not per row.
        QList<int> resultColumns;
        // Column positions are looked up only when there is a first row. With no rows,
        // resultColumns stays empty and the loop below never runs.
        if (!q.AtEnd())
            for (const QString &name : fieldNames)
                resultColumns.append(q.ColumnIndex(name));
        while (!q.AtEnd()) {
            for (int column : resultColumns)
                result.rows->Add(q.ColumnUtf8(column));
            q.Next();
        }
        // Capping at INT_MAX - 1 lets GridRowsFor add the heading row without overflowing.
        result.count = int(std::min<qsizetype>(result.rows->Size(), INT_MAX - 1));
        return result;
    } catch (const CppSQLite3Exception &e) {
        // The rows read so far stay in result, and the connection is reused for the count.
        rowsError = e.Message();
    }
    // A read that failed keeps what it read; the count says how many rows
    // the grid has (a failing count is taken as 0).
    try {
        const SqlStatement count = CountStatement(def, search);
        // This count can exceed the rows kept; the grid is sized from it.
        result.count = db.QueryInt(count.sql, count.values);
    } catch (const CppSQLite3Exception &e) {
        result.count = 0;
        result.errors.append(e.Message());
    }
    // A count failure is appended first and the rows error after it.
    result.errors.append(rowsError);
    return result;
}
