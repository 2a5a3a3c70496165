// The bin (回收站): a deleted journal record, note, contact, web site or
// income/expense item is moved into the table `RecycleBin` with every column
// value as it was, and put back from there exactly: the same code or ID, the
// same category (one deleted since gives way to "默认"). The base tables keep
// their columns; what they hold is never counted with the bin. Entries older
// than kBinKeepDays go. Every function throws CppSQLite3Exception; a failure
// leaves the database as it was.
#pragma once

#include "data/logic/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CppSQLite3DB;

enum class BinKind { Account, Memo, AddressBook, Website, Project };

inline constexpr int kBinKeepDays = 30;

// The kind's table ("Memo") and the column naming a row ("ID").
QString BinTable(BinKind kind);
QString BinKeyColumn(BinKind kind);
std::optional<BinKind> BinKindOfTable(const QString &table);
// What the bin page calls the kind: "资金流水", "记事", "通讯录", "网址", "收支项目".
QString BinKindText(BinKind kind);
// "3 条记事", "1 个收支项目": a count of records of the kind.
QString BinCountText(BinKind kind, int count);

// The time text the bin keeps ("yyyy-MM-dd HH:mm:ss").
QString BinTimeText(const QDateTime &time);

struct BinEntry
{
    qint64 id = 0;
    BinKind kind = BinKind::Memo;
    QString key;       // the record's code, ID or item name
    QString label;     // what the page shows of the record
    QString deletedAt; // BinTimeText of the move
};

// Moves the rows named by `keys` into the bin, in one transaction on `db`
// (the caller's when it holds one). Keys no row has are passed over. Returns
// the new entries' ids, in the order of `keys`.
[[nodiscard]] QList<qint64> MoveToBin(CppSQLite3DB &db, BinKind kind, const QStringList &keys,
                                      const QDateTime &now);
[[nodiscard]] QList<qint64> MoveToBin(const Database &database, BinKind kind,
                                      const QStringList &keys,
                                      const QDateTime &now = QDateTime::currentDateTime());

struct BinRestore
{
    QList<qint64> restored; // entries put back (and gone from the bin)
    QList<qint64> taken;    // left in the bin: a record with the key exists again
};
// Puts entries back, one transaction. An entry whose key another record has
// meanwhile stays in the bin (`taken`); unknown ids are passed over.
[[nodiscard]] BinRestore RestoreFromBin(CppSQLite3DB &db, const QList<qint64> &ids);
[[nodiscard]] BinRestore RestoreFromBin(const Database &database, const QList<qint64> &ids);

// Entries newest first; every kind when `kind` is empty. Entries older than
// kBinKeepDays before `now` are dropped first.
[[nodiscard]] QList<BinEntry> ReadBin(const Database &database, std::optional<BinKind> kind,
                                      const QDateTime &now = QDateTime::currentDateTime());
// Drops entries deleted more than kBinKeepDays before `now`; returns how many.
int DropExpiredBin(CppSQLite3DB &db, const QDateTime &now);
int DropExpiredBin(const Database &database, const QDateTime &now);
// Drops every entry (of one kind, or all).
void EmptyBin(const Database &database, std::optional<BinKind> kind = std::nullopt);

// The migration step that makes the bin's table.
void CreateRecycleBin(CppSQLite3DB &db);

// What a delete question adds: the record goes to the bin, not for good.
inline constexpr char16_t kBinDeleteNote[] = u"\n删除后移到回收站，30 天内可以在回收站还原。";
