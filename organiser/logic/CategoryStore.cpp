#include "organiser/logic/CategoryStore.h"

#include "data/logic/CppSQLite3.h"
#include "organiser/logic/RecordStore.h"

#include <optional>

using namespace Qt::StringLiterals;

const CategoryDef &CategoryDefFor(RecordKind kind)
{
    static const CategoryDef memo{u"CategoryMemo"_s, u"Memo"_s, u"记事分类"_s, u"记事分类："_s, 3};
    static const CategoryDef addressBook{u"CategoryAddressBook"_s, u"AddressBook"_s, u"人脉分类"_s,
                                         u"人脉分类："_s, 4};
    static const CategoryDef website{u"CategoryWebsite"_s, u"Website"_s, u"网址分类"_s,
                                     u"网址分类："_s, 3};
    switch (kind) {
    case RecordKind::Memo:
        return memo;
    case RecordKind::AddressBook:
        return addressBook;
    case RecordKind::Website:
        break;
    }
    return website;
}

namespace {

QString ListQuery(const CategoryDef &def)
{
    return u"select distinct * from "_s + def.table + u" order by ID asc;"_s;
}

QString AddEntryStatement(const CategoryDef &def)
{
    return u"INSERT INTO "_s + def.table + u"(CategoryName) VALUES('+');"_s;
}

QList<CategoryEntry> ReadEntries(const CategoryDef &def, const Database &database)
{
    QList<CategoryEntry> entries;
    try {
        CppSQLite3DB db;
        db.Open(database);
        CppSQLite3Query q = db.Query(ListQuery(def));
        if (!q.AtEnd()) {
            const int name = q.ColumnIndex(u"CategoryName"_s);
            const int id = q.ColumnIndex(u"ID"_s);
            for (; !q.AtEnd(); q.Next())
                entries.append({q.ColumnText(name), q.ColumnText(id)});
        }
    } catch (const CppSQLite3Exception &) {
        // The lists show what could be read.
    }
    return entries;
}

} // namespace

QList<CategoryEntry> FillCategories(RecordKind kind, const Database &database)
{
    const CategoryDef &def = CategoryDefFor(kind);
    // The add entry is shown once, last. Computers in a sync group each made
    // its row, and a category another computer made may come after it: the
    // rows stay, the list shows one entry (the newest row), and a row is
    // added only where there is none.
    QList<CategoryEntry> entries;
    std::optional<CategoryEntry> add;
    for (CategoryEntry &e : ReadEntries(def, database)) {
        if (e.name == QStringView(kAddEntry))
            add = std::move(e);
        else
            entries.append(std::move(e));
    }
    if (add) {
        entries.append(*add);
    } else {
        entries.append({QString::fromUtf16(kAddEntry), QString()});
        try {
            CppSQLite3DB db;
            db.Open(database);
            db.ExecuteChecked(AddEntryStatement(def));
        } catch (const CppSQLite3Exception &) {
            // The entry is shown all the same; the next start adds the row.
        }
    }
    return entries;
}

QString CategoryToSave(const QString &chosen)
{
    return chosen.isEmpty() ? QString::fromUtf16(kAddEntry) : chosen;
}

QStringList CategoryChoices(RecordKind kind, const Database &database)
{
    QStringList choices;
    for (const CategoryEntry &e : ReadEntries(CategoryDefFor(kind), database))
        if (e.name != QStringView(kAddEntry))
            choices.append(e.name);
    return choices;
}

int CategoryChoiceIndex(const QStringList &choices, const QString &category)
{
    for (int i = 0; i < choices.size(); ++i)
        if (choices.at(i).startsWith(category, Qt::CaseInsensitive))
            return i;
    return -1;
}

CategoryEdit DecideCategoryEdit(const QList<CategoryEntry> &entries, int index,
                                const QString &newName)
{
    if (index < 0 || index >= entries.size())
        return CategoryEdit::Nothing;
    const QString &oldName = entries.at(index).name;
    if (newName == oldName || newName == QStringView(kAddEntry))
        return CategoryEdit::Nothing;
    for (const CategoryEntry &e : entries)
        if (e.name == newName)
            return CategoryEdit::NameExists;
    if (!newName.isEmpty())
        return index == entries.size() - 1 ? CategoryEdit::Add : CategoryEdit::Rename;
    return oldName == QStringView(kAddEntry) ? CategoryEdit::RestoreAdd : CategoryEdit::AskDelete;
}

void RenameCategory(RecordKind kind, const QString &oldName, const QString &newName,
                    bool appendAddEntry, const Database &database)
{
    const CategoryDef &def = CategoryDefFor(kind);
    CppSQLite3DB db;
    db.Open(database);
    SqlTransaction transaction(db);
    if (oldName == QStringView(kAddEntry)) {
        // One row of the add entry becomes the category (the list's: the
        // newest); where sync brought more, the others stay the add entry.
        db.ExecuteChecked(u"update "_s + def.table +
                              u" set CategoryName=? where ID=(select max(ID) from "_s + def.table +
                              u" where CategoryName=?)"_s,
                          {newName, oldName});
    } else {
        db.ExecuteChecked(u"update "_s + def.table + u" set CategoryName=? where CategoryName=?"_s,
                          {newName, oldName});
    }
    if (oldName == QStringView(kAddEntry)) {
        // The add entry becomes a category: it takes every record the entry
        // listed (those without a category as well as "+").
        db.ExecuteChecked(u"update "_s + def.recordTable + u" set CategoryName=? where "_s +
                              AddEntryCondition(),
                          {newName});
    } else {
        db.ExecuteChecked(u"update "_s + def.recordTable +
                              u" set CategoryName=? where CategoryName=?"_s,
                          {newName, oldName});
    }
    if (appendAddEntry)
        db.ExecuteChecked(u"insert into "_s + def.table +
                          u"(CategoryName) select '+' where not exists (select 1 from "_s +
                          def.table + u" where CategoryName='+')"_s);
    transaction.Commit();
    db.Close();
}

void DeleteCategory(RecordKind kind, const QString &name, const Database &database)
{
    const CategoryDef &def = CategoryDefFor(kind);
    CppSQLite3DB db;
    db.Open(database);
    SqlTransaction transaction(db);
    db.ExecuteChecked(u"delete from "_s + def.table + u" where CategoryName=?"_s, {name});
    db.ExecuteChecked(
        u"update "_s + def.recordTable + u" set CategoryName='+' where CategoryName=?"_s, {name});
    transaction.Commit();
    db.Close();
}

void ApplyCategoryRename(QList<CategoryEntry> &entries, int index, const QString &newName,
                         bool appendAddEntry)
{
    if (index < 0 || index >= entries.size())
        return;
    entries[index].name = newName;
    if (appendAddEntry)
        entries.append({QString::fromUtf16(kAddEntry), QString()});
}
