// Small helpers shared by the settings tests: fixture databases and file
// contents built on the spot.
#pragma once

#include "CppSQLite3.h"
#include "SchemaUpgrade.h"

#include <QDir>
#include <QFile>

namespace fixture {

inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

inline bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A database of this program with the full schema and one contact named `tag`.
inline void MakeDatabase(const QString &path, const QString &tag, int padRows = 0)
{
    UpgradeSchema(path);
    CppSQLite3DB db;
    db.Open(path);
    db.Execute(QStringLiteral("BEGIN TRANSACTION;"));
    db.Execute(QStringLiteral("INSERT INTO AddressBook(Name) VALUES(?);"), {tag});
    // Rows of filler make the file big enough that a copy takes many writes.
    for (int i = 0; i < padRows; ++i)
        db.Execute(QStringLiteral("INSERT INTO Memo(Title) VALUES(?);"),
                   {tag + QString(400, QChar(u'a' + i % 26))});
    db.Execute(QStringLiteral("COMMIT TRANSACTION;"));
    db.Close();
}

// Runs statements on a fresh file, for databases shaped by hand.
inline void MakeDatabaseWith(const QString &path, const QStringList &statements)
{
    QFile::remove(path);
    CppSQLite3DB db;
    db.Open(path);
    for (const QString &sql : statements)
        db.Execute(sql);
    db.Close();
}

// Names in a folder, hidden ones included.
inline QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace fixture
