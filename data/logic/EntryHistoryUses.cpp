/*
 * Builds the EntryHistoryUse counts: CreateEntryHistoryUses fills them from Account and installs
 * insert, delete and update triggers, whose SQL CountUp and CountDown write for both kFields
 * entries. EntryHistoryBulkAdd suspends the insert trigger for a batch: its constructor saves and
 * drops it, Add counts texts in memory, and Finish writes the sums and recreates the trigger.
 * Finish must therefore follow the last Add inside the caller's transaction.
 */
#include "data/logic/EntryHistoryUses.h"

#include "data/logic/CppSQLite3.h"

using namespace Qt::StringLiterals;

namespace {

struct Field
{
    const char16_t *key; // 'c' company, 'r' remark
    const char16_t *column;
};

constexpr Field kFields[] = {{u"c", u"CompanyName"}, {u"r", u"Remark"}};

// One more use of the text `row`.`column` (new or old), when it has one.
QString CountUp(const Field &f, const QString &row)
{
    const QString value = row + u'.' + QString::fromUtf16(f.column);
    // Inserts (key, text, first character, 1) only for a text that is neither null nor empty, and
    // otherwise bumps Uses: a new record with company Abc and no remark adds or bumps
    // ('c','Abc','A') alone.
    return u"INSERT INTO EntryHistoryUse (Field, Text, Lead, Uses) SELECT '"_s +
           QString::fromUtf16(f.key) + u"', "_s + value + u", substr("_s + value +
           u", 1, 1), 1 WHERE coalesce("_s + value +
           u", '') <> '' ON CONFLICT (Field, Text) DO UPDATE SET Uses = Uses + 1; "_s;
}

// One use fewer; a text no record uses any more goes.
QString CountDown(const Field &f)
{
    const QString value = u"old."_s + QString::fromUtf16(f.column);
    const QString where =
        u" WHERE Field = '"_s + QString::fromUtf16(f.key) + u"' AND Text = "_s + value;
    // Decrements first, then deletes a row left at 0 or below; an old null or empty text matches
    // no row, so both statements do nothing.
    return u"UPDATE EntryHistoryUse SET Uses = Uses - 1"_s + where + u"; "_s +
           u"DELETE FROM EntryHistoryUse"_s + where + u" AND Uses <= 0; "_s;
}

} // namespace

void CreateEntryHistoryUses(CppSQLite3DB &db)
{
    db.ExecuteChecked(u"CREATE TABLE EntryHistoryUse (Field TEXT NOT NULL, Text TEXT NOT NULL, "
                      u"Lead TEXT NOT NULL, Uses INTEGER NOT NULL, PRIMARY KEY (Field, Text)) "
                      u"WITHOUT ROWID;"_s);
    QString added;
    QString removed;
    QString fieldList;
    for (const Field &f : kFields) {
        const QString column = QString::fromUtf16(f.column);
        // Three records with remark Abc give ('r','Abc','A',3); empty and null texts get no row.
        db.ExecuteChecked(u"INSERT INTO EntryHistoryUse (Field, Text, Lead, Uses) SELECT '"_s +
                          QString::fromUtf16(f.key) + u"', "_s + column + u", substr("_s + column +
                          u", 1, 1), count(*) FROM Account WHERE coalesce("_s + column +
                          u", '') <> '' GROUP BY "_s + column + u';');
        added += CountUp(f, u"new"_s);
        removed += CountDown(f);
        fieldList += (fieldList.isEmpty() ? QString() : u", "_s) + column;
    }
    db.ExecuteChecked(u"CREATE INDEX EntryHistoryUseLead ON EntryHistoryUse (Field, Lead, Uses "
                      u"DESC, Text);"_s);
    db.ExecuteChecked(u"CREATE TRIGGER EntryHistoryUseInsert AFTER INSERT ON Account BEGIN "_s +
                      added + u"END;"_s);
    db.ExecuteChecked(u"CREATE TRIGGER EntryHistoryUseDelete AFTER DELETE ON Account BEGIN "_s +
                      removed + u"END;"_s);
    // Fires only when CompanyName or Remark is set; an unchanged text drops by one and comes back,
    // so its count holds.
    db.ExecuteChecked(u"CREATE TRIGGER EntryHistoryUseUpdate AFTER UPDATE OF "_s + fieldList +
                      u" ON Account BEGIN "_s + removed + added + u"END;"_s);
}

namespace {
const QString kInsertTrigger = u"EntryHistoryUseInsert"_s;
} // namespace

EntryHistoryBulkAdd::EntryHistoryBulkAdd(CppSQLite3DB &db) : m_db(db)
{
    {
        // Scoped so the read of sqlite_master ends before the DROP changes the schema.
        CppSQLite3Query q = m_db.Query(
            u"select sql from sqlite_master where type='trigger' and name=? and tbl_name='Account';"_s,
            {kInsertTrigger});
        if (!q.AtEnd())
            m_trigger = q.ColumnText(0);
    }
    if (!m_trigger.isEmpty())
        m_db.ExecuteChecked(u"DROP TRIGGER "_s + kInsertTrigger + u';');
}

void EntryHistoryBulkAdd::Add(const QString &company, const QString &remark)
{
    // What the trigger counts: texts that are not empty.
    if (!company.isEmpty())
        ++m_companies[company];
    if (!remark.isEmpty())
        ++m_remarks[remark];
}

void EntryHistoryBulkAdd::Finish()
{
    if (m_trigger.isEmpty())
        return; // a file without the counts: nothing to keep in step
    // excluded.Uses adds the batch's sum to a stored count: five imported records with company Abc
    // over a stored 2 leave 7.
    CppSQLite3Statement add(m_db,
                            u"INSERT INTO EntryHistoryUse (Field, Text, Lead, Uses) "
                            u"VALUES (?1, ?2, substr(?2, 1, 1), ?3) ON CONFLICT (Field, Text) "
                            u"DO UPDATE SET Uses = Uses + excluded.Uses;"_s);
    for (const auto &[key, counts] :
         {std::pair{u"c"_s, &m_companies}, std::pair{u"r"_s, &m_remarks}}) {
        for (auto it = counts->cbegin(); it != counts->cend(); ++it)
            add.Run({key, it.key(), it.value()});
    }
    // Recreates the trigger from its saved statement; clearing it makes a second Finish return at
    // once.
    m_db.ExecuteChecked(m_trigger);
    m_trigger.clear();
}
