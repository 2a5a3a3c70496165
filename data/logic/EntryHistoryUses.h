// How often each company and remark of the journal was used, kept beside
// `Account` by triggers, so the entry dialogs' completion reads the most used
// texts for a typed beginning from an index instead of counting the journal's
// records: `EntryHistoryUse` holds one row per field and text with its first
// character (`Lead`) and its number of records (`Uses`), indexed by field,
// first character and use.
#pragma once

class CppSQLite3DB;

// The migration step that makes the table, its triggers and fills it.
void CreateEntryHistoryUses(CppSQLite3DB &db);
