// The category lists of the notes, contacts and web-sites pages, and the
// category choices of their dialogs. A record names its category by text;
// the row "+" at the end of a category table is the list's add entry and
// also the category of records whose category was deleted. The add entry
// also lists records saved without a category (AddEntryCondition), and a
// dialog never saves a record without one, so no record is out of reach.
#pragma once

#include "data/logic/Database.h"
#include "organiser/logic/RecordGridQuery.h"

#include <QList>
#include <QString>
#include <QStringList>

inline constexpr char16_t kAddEntry[] = u"+";

struct CategoryDef
{
    QString table;       // CategoryMemo
    QString recordTable; // Memo
    QString caption;     // heading of the list
    QString choiceLabel; // label of the choice list in the dialogs
    int searchKind;      // the grid's category kind
};

const CategoryDef &CategoryDefFor(RecordKind kind);

struct CategoryEntry
{
    QString name;
    QString id; // empty for an add entry the list appended itself
    bool operator==(const CategoryEntry &) const = default;
};

// Every category in creation order, ending with "+": when the table does not
// end with "+", the entry is appended and the row inserted. A failing read
// keeps the entries read before it; nothing is reported.
QList<CategoryEntry> FillCategories(RecordKind kind, const Database &database);

// The choices of the add and edit dialogs: every name but "+", in creation
// order. A failing read keeps what was read, silently.
QStringList CategoryChoices(RecordKind kind, const Database &database);
// The category a dialog saves for the chosen text: "+" (the add entry,
// which lists it) when there is no category to choose from.
QString CategoryToSave(const QString &chosen);
// The choice an edit dialog selects for a record's category: the first that
// begins with it, letter case ignored; -1 when none does.
int CategoryChoiceIndex(const QStringList &choices, const QString &category);

// What the end of an in-place edit of entry `index` to `newName` does.
enum class CategoryEdit {
    Nothing,    // unchanged, "+", or no entry
    NameExists, // "类名已存在！"
    Rename,     // rename a category
    Add,        // the add entry becomes a category; a new "+" follows
    RestoreAdd, // the add entry was cleared: it shows "+" again
    AskDelete,  // cleared: ask, then delete
};
CategoryEdit DecideCategoryEdit(const QList<CategoryEntry> &entries, int index,
                                const QString &newName);

// Renames oldName in the category table and in every record, and for Add
// appends a new "+" row; one transaction, throws on failure. Renaming "+"
// moves every record the add entry listed into the new category.
void RenameCategory(RecordKind kind, const QString &oldName, const QString &newName,
                    bool appendAddEntry, const Database &database);
// Deletes the category and moves its records to "+"; one transaction.
void DeleteCategory(RecordKind kind, const QString &name, const Database &database);

// The list after a successful edit (what the page shows).
void ApplyCategoryRename(QList<CategoryEntry> &entries, int index, const QString &newName,
                         bool appendAddEntry);
