// How often each company and remark of the journal was used, kept beside
// `Account` by triggers, so the entry dialogs' completion reads the most used
// texts for a typed beginning from an index instead of counting the journal's
// records: `EntryHistoryUse` holds one row per field and text with its first
// character (`Lead`) and its number of records (`Uses`), indexed by field,
// first character and use.
#pragma once

#include <QMap>
#include <QString>

class CppSQLite3DB;

// The migration step that makes the table, its triggers and fills it.
void CreateEntryHistoryUses(CppSQLite3DB &db);

// Many records added to `Account` in one transaction (a bill's import): the
// per-record count trigger would make each insert a statement of several
// writes (with a statement journal of its own); instead it is taken away for
// the transaction, the texts are counted here as they are added, and Finish()
// adds the counts in one pass in text order and puts the trigger back, as it
// was. Everything happens inside the caller's transaction: a rollback (a
// failure, 取消) leaves trigger and counts as they were.
class EntryHistoryBulkAdd
{
public:
    explicit EntryHistoryBulkAdd(CppSQLite3DB &db); // throws CppSQLite3Exception
    void Add(const QString &company, const QString &remark);
    void Finish(); // throws CppSQLite3Exception

private:
    CppSQLite3DB &m_db;
    QString m_trigger; // its statement, to make it again; empty when there was none
    QMap<QString, qint64> m_companies;
    QMap<QString, qint64> m_remarks;
};
