#include "bookkeeping/logic/EntryHistory.h"

#include "data/logic/CppSQLite3.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <vector>

// The use counts kept beside the journal (`EntryHistoryUse`): one row per
// field and text with its first character and number of uses, keyed by field
// and text and indexed by field, first character and use.
//
// A one-character beginning reads the index by first character and use: the
// most used come first, and the look-up stops after `limit`.
//
// A longer beginning is a range of the key (texts compare as UTF-8 bytes, so
// those with the prefix sort from the prefix itself up to the prefix followed
// by the highest character), in text order, not use order. Three ways, the
// cheapest first, each stopping when it knows the answer:
//  1. the range read in key order: when it holds no more texts than asked
//     for, they are all read and ordered here;
//  2. else the texts of the same first character in use order, keeping those
//     with the prefix: when enough are found among the first few hundred,
//     they are the most used (a prefix that many texts share is found at once);
//  3. else the range ordered by the engine.
// The statements are prepared once per connection; a key only binds its
// text, as UTF-8, which is how SQLite keeps it.
struct HistoryLookUp::Statements
{
    explicit Statements(sqlite3 *db) : m_db(db) {}
    ~Statements()
    {
        for (sqlite3_stmt *stmt : m_stmts)
            sqlite3_finalize(stmt);
    }
    Statements(const Statements &) = delete;
    Statements &operator=(const Statements &) = delete;

    // Each prepared at its first use: a look-up made once prepares only
    // what it runs.
    // ?1 field, ?2 first character: by use
    sqlite3_stmt *Lead()
    {
        return Get(0, "select Text from EntryHistoryUse where Field=?1 and Lead=?2 "
                      "order by Uses desc, Text;");
    }
    // ?1 field, ?2 low, ?3 high: by text
    sqlite3_stmt *Range()
    {
        return Get(1, "select Text, Uses from EntryHistoryUse where Field=?1 and Text>=?2 "
                      "and Text<?3 order by Text;");
    }
    // the same by use, ?4 limit
    sqlite3_stmt *Sorted()
    {
        return Get(2, "select Text from EntryHistoryUse where Field=?1 and Text>=?2 "
                      "and Text<?3 order by Uses desc, Text limit ?4;");
    }

private:
    sqlite3_stmt *Get(int which, const char *sql)
    {
        if (!m_stmts[which]) {
            const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT,
                                              &m_stmts[which], nullptr);
            if (rc != SQLITE_OK)
                throw CppSQLite3Exception(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
        }
        return m_stmts[which];
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmts[3] = {nullptr, nullptr, nullptr};
};

namespace {

// Texts of the first character looked at in use order at most (way 2).
constexpr int kLeadLooks = 384;

QByteArrayView ColumnUtf8(sqlite3_stmt *stmt, int column)
{
    return {reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
            sqlite3_column_bytes(stmt, column)};
}

// Steps `stmt` while `row` asks for more; then resets it and clears its
// bindings (nothing may point at a text that goes). Throws on a failure.
template <typename Row> void Each(sqlite3 *db, sqlite3_stmt *stmt, Row row)
{
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!row())
            break;
    }
    const QString failure =
        rc == SQLITE_ROW || rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!failure.isNull())
        throw CppSQLite3Exception(rc, failure);
}

// The length in bytes of the first character of UTF-8 text.
qsizetype FirstCharacterBytes(QByteArrayView utf8)
{
    const auto lead = static_cast<unsigned char>(utf8.front());
    const qsizetype n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(n, utf8.size());
}

} // namespace

QStringList HistoryCompletions(const Database &database, HistoryField field, const QString &prefix,
                               int limit)
{
    if (prefix.isEmpty() || limit <= 0)
        return {};
    HistoryLookUp lookUp(database);
    return lookUp.Completions(field, prefix, limit);
}

HistoryLookUp::HistoryLookUp(Database database) : m_database(std::move(database)) {}

HistoryLookUp::~HistoryLookUp()
{
    m_statements.reset();
    m_db.reset();
}

QStringList HistoryLookUp::Completions(HistoryField field, const QString &prefix, int limit)
{
    if (prefix.isEmpty() || limit <= 0)
        return {};
    try {
        if (!m_db) {
            m_db = std::make_unique<CppSQLite3DB>();
            m_db->Open(m_database);
        }
        if (!m_statements)
            m_statements = std::make_unique<Statements>(m_db->Handle());
        sqlite3 *db = m_db->Handle();
        const char *kind = field == HistoryField::Company ? "c" : "r";
        const QByteArray text = prefix.toUtf8();
        const qsizetype leadBytes = FirstCharacterBytes(text);
        QStringList out;
        out.reserve(limit);
        const auto offer = [&out](QByteArrayView t) { out.append(QString::fromUtf8(t)); };
        const auto byLead = [&](int looks) {
            // The texts of the first character in use order; those with the
            // prefix, until `limit` of them or `looks` texts looked at.
            // True when it found `limit` (or read every text).
            sqlite3_stmt *stmt = m_statements->Lead();
            sqlite3_bind_text(stmt, 1, kind, 1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, text.constData(), int(leadBytes), SQLITE_STATIC);
            int looked = 0;
            bool all = true;
            Each(db, stmt, [&] {
                if (looks >= 0 && looked++ >= looks) {
                    all = false;
                    return false;
                }
                const QByteArrayView t = ColumnUtf8(stmt, 0);
                if (t.startsWith(QByteArrayView(text)))
                    offer(t);
                return out.size() < limit;
            });
            return all || out.size() >= limit;
        };
        if (leadBytes == text.size()) { // one character
            byLead(-1);
            return out;
        }
        // U+10FFFF: after every text that starts with the prefix
        const QByteArray high = text + "\xF4\x8F\xBF\xBF";
        const auto bindRange = [&](sqlite3_stmt *stmt) {
            sqlite3_bind_text(stmt, 1, kind, 1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, text.constData(), int(text.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, high.constData(), int(high.size()), SQLITE_STATIC);
        };
        // 1. A short range, ordered here.
        struct Found
        {
            QByteArray text;
            qint64 uses;
        };
        std::vector<Found> few;
        bool short_ = true;
        sqlite3_stmt *range = m_statements->Range();
        bindRange(range);
        Each(db, range, [&] {
            if (int(few.size()) == limit) {
                short_ = false;
                return false;
            }
            few.push_back({ColumnUtf8(range, 0).toByteArray(), sqlite3_column_int64(range, 1)});
            return true;
        });
        if (short_) {
            // Texts compare as SQLite compares them: bytes.
            std::sort(few.begin(), few.end(), [](const Found &a, const Found &b) {
                return a.uses != b.uses ? a.uses > b.uses : a.text < b.text;
            });
            for (const Found &f : few) {
                if (out.size() >= limit)
                    break;
                offer(f.text);
            }
            return out;
        }
        // 2. A prefix many texts share: the most used of its first character.
        if (byLead(kLeadLooks))
            return out;
        // 3. The range ordered by the engine.
        out.clear();
        sqlite3_stmt *stmt = m_statements->Sorted();
        bindRange(stmt);
        sqlite3_bind_int(stmt, 4, limit);
        Each(db, stmt, [&] {
            offer(ColumnUtf8(stmt, 0));
            return true;
        });
        return out;
    } catch (const CppSQLite3Exception &) {
        // opened and prepared again at the next look-up
        m_statements.reset();
        m_db.reset();
        throw;
    }
}

EntryProposal LastUseOfCompany(const Database &database, EntryKind kind, const QString &company)
{
    EntryProposal p;
    if (company.isEmpty())
        return p;
    const QString sql = kind == EntryKind::Income
                            ? QStringLiteral("select ProjectName, InAmount from Account "
                                             "where CompanyName=? and AccountType=? "
                                             "order by CreateDate desc, AccountCode desc limit 1;")
                            : QStringLiteral("select ProjectName, OutAmount from Account "
                                             "where CompanyName=? and AccountType=? "
                                             "order by CreateDate desc, AccountCode desc limit 1;");
    CppSQLite3DB db;
    db.Open(database);
    CppSQLite3Query q = db.Query(sql, {company, KindText(kind)});
    if (!q.AtEnd()) {
        p.found = true;
        p.item = q.ColumnText(0);
        p.amount = q.ColumnText(1);
    }
    q.Finalize();
    db.Close();
    return p;
}
