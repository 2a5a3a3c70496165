// What the entry dialogs offer from the journal's own history: the
// companies and remarks typed before, most used first, and what was last
// booked with a company.
#pragma once

#include "bookkeeping/logic/AccountEntry.h"

#include <QString>
#include <QStringList>

#include <memory>

class CppSQLite3DB;

enum class HistoryField { Company, Remark };

// The distinct non-empty texts of `field` that start with `prefix` (exactly,
// case and all), most used first, equally used in text order; at most
// `limit`. An empty prefix offers nothing. An indexed range, so it answers
// at once also in a large journal: the use counts are kept beside the
// journal, indexed by first character and use. Throws CppSQLite3Exception.
QStringList HistoryCompletions(const Database &database, HistoryField field, const QString &prefix,
                               int limit = 12);

// The same through one connection kept open between look-ups (a completer's
// reader asks at every key): opened at the first, and again after a failure,
// with its two statements prepared once and only bound anew for each key.
// Use it from one thread at a time.
class HistoryLookUp
{
public:
    explicit HistoryLookUp(Database database);
    ~HistoryLookUp();
    HistoryLookUp(const HistoryLookUp &) = delete;
    HistoryLookUp &operator=(const HistoryLookUp &) = delete;

    // Throws CppSQLite3Exception.
    QStringList Completions(HistoryField field, const QString &prefix, int limit = 12);

private:
    struct Statements;
    Database m_database;
    std::unique_ptr<CppSQLite3DB> m_db;
    std::unique_ptr<Statements> m_statements; // go before the connection closes
};

// What was last booked with a company in records of one kind: the newest by
// `CreateDate` (then record code).
struct EntryProposal
{
    bool found = false;
    QString item;
    QString amount; // the amount column of the kind, as stored
};

// Throws CppSQLite3Exception.
EntryProposal LastUseOfCompany(const Database &database, EntryKind kind, const QString &company);
