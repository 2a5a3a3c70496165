// The text index of the notes, contacts and web sites, for the search that
// finds a text anywhere in a field (包含). Each table has an FTS5 table with
// the trigram tokenizer over its searched fields (`MemoText`...), kept in
// step by triggers, and its vocabulary (`MemoTextTerms`). Trigrams find terms
// of three characters and more; a term of one or two characters is found
// through the trigrams that begin with it, and `RecordTails` holds each
// field's last two characters for what no trigram begins with (the end of a
// field, a field shorter than three characters).
#pragma once

#include <QString>
#include <QStringList>

class CppSQLite3DB;

// The migration step that makes the indexes and fills them.
void CreateRecordTextIndex(CppSQLite3DB &db);

// The condition on `ID` that selects the records of `table` ("Memo",
// "AddressBook", "Website") with `text` anywhere in one of the searched
// fields, letter case ignored; its bound values are appended to `values`.
QString ContainsCondition(const QString &table, const QString &text, QStringList *values);
