// What the notes, contacts and web-sites grids read: their tables, the search
// kinds with their statements, the order of the lists and the rows handed to
// the grid. No widget here; the grids in this folder show what this loads.
#pragma once

#include "data/logic/Database.h"
#include "data/logic/TextRows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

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

// The kind that finds the text anywhere in any searched field (包含), one
// above the category kind; the page lists it after the prefix kinds.
int ContainsKind(const RecordGridDef &def);
inline constexpr char16_t kContainsKindText[] = u"包含";

struct SqlStatement
{
    QString sql;
    QStringList values;
};

// The records of the add entry "+": those whose category was deleted ("+"),
// and those saved without a category (empty or null), which no entry would
// list otherwise. The category search for "+" shows them all.
QString AddEntryCondition();

// A kind outside the grid's kinds reads as all.
SqlStatement CountStatement(const RecordGridDef &def, const RecordSearch &search);
SqlStatement RowsStatement(const RecordGridDef &def, const RecordSearch &search);

// The grid's fields as compact rows: the grid columns with a field, in
// column order; grid column c shows ColumnFields(def)[c] (-1: none).
QList<int> ColumnFields(const RecordGridDef &def);

struct LoadedRecords
{
    int count = 0;                  // what the count statement said (0 on failure)
    std::shared_ptr<TextRows> rows; // per record, the grid's fields (never null)
    QStringList errors;             // messages of failures, in order

    qsizetype Size() const { return rows->Size(); }
    // A record's text in a grid column (record 0 is the first).
    QString Text(const RecordGridDef &def, qsizetype record, int column) const;
};

// Count and rows of one search in one database operation. The count is the
// number of rows read; only when the read fails is the count statement run
// (a failing count is taken as 0) and the rows read before it kept. Once
// `cancelled` answers true the statements stop, as a failure.
LoadedRecords LoadRecords(const RecordGridDef &def, const RecordSearch &search,
                          const Database &database, const std::function<bool()> &cancelled = {});

// What the export writes of the contacts grid: columns 1 .. count-3;
// c -> c-1 (grid column -> worksheet column).
QList<std::pair<int, int>> ContactsExportColumns(int columnCount);

// Grid rows for a result: max(count + 1, minimum rows).
int GridRowsFor(const RecordGridDef &def, int count);
