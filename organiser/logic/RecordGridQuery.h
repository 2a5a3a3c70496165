// What the notes, contacts and web-sites grids read: their tables, the search
// kinds with their statements, the order of the lists and the rows handed to
// the grid. No widget here; the grids in this folder show what this loads.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

enum class RecordKind { Memo, AddressBook, Website };

// "All records" is a kind outside every grid's list of kinds.
inline constexpr int kSearchAll = -1;

struct RecordSearch
{
    int kind = kSearchAll;
    QString text;
    bool operator==(const RecordSearch &) const = default;
};

struct RecordGridDef
{
    RecordKind kind;
    QString table;            // "Memo"
    QString categoryTable;    // "CategoryMemo"
    QStringList prefixFields; // field searched by kinds 0, 1, ... (LIKE "text%")
    int categoryKind;         // kind matching CategoryName exactly
    bool ordered;             // lists by ID descending
    bool categoryOrdered;     // the category kind too
    QStringList gridFields;   // field per grid column; empty = none
    int idColumn;             // grid column holding ID
    int labelColumn;          // column named in the delete question
    int minimumRows;          // the heading row counts
    QStringList editFields;   // fields the add and edit dialogs write, in order
};

const RecordGridDef &GridDef(RecordKind kind);

struct SqlStatement
{
    QString sql;
    QStringList values;
};

// A kind outside the grid's kinds reads as all.
SqlStatement CountStatement(const RecordGridDef &def, const RecordSearch &search);
SqlStatement RowsStatement(const RecordGridDef &def, const RecordSearch &search);

struct LoadedRecords
{
    int count = 0;              // what the count statement said (0 on failure)
    QList<QStringList> records; // per record, texts by grid column
    QStringList errors;         // messages of failures, in order
};

// Count and rows of one search in one database operation. A failing count
// is taken as 0; a failing read keeps the rows read before it.
LoadedRecords LoadRecords(const RecordGridDef &def, const RecordSearch &search,
                          const QString &databasePath);

// Grid rows for a result: max(count + 1, minimum rows).
int GridRowsFor(const RecordGridDef &def, int count);
