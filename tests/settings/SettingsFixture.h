// Small helpers shared by the settings tests: fixture databases and file
// contents built on the spot.
#pragma once

#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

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
    QVERIFY(UpgradeSchema(path));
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

// The base tables as a database from before the category tables holds them.
inline QStringList BaseTableStatements()
{
    return {
        QStringLiteral("CREATE TABLE Account (AccountDate TEXT, AccountCode TEXT, ProjectName "
                       "TEXT, AccountType TEXT, InAmount TEXT, OutAmount TEXT, Remark TEXT, "
                       "CreateDate TEXT, CompanyName TEXT)"),
        QStringLiteral("CREATE TABLE Project (ProjectName TEXT, AccountType TEXT, ShuoMing TEXT)"),
        QStringLiteral("CREATE TABLE Memo (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                       "MemoTime TEXT, Title TEXT, Content TEXT)"),
        QStringLiteral("CREATE TABLE AddressBook (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                       "Name TEXT, Tel TEXT, Address TEXT, Remark TEXT)"),
        QStringLiteral("CREATE TABLE Website (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                       "Name TEXT, Address TEXT, Remark TEXT)"),
        QStringLiteral("CREATE TABLE JinhuoDanLiShi (XiaoShouRiQi TEXT, DanJuBianHao TEXT, "
                       "KeHuMingCheng TEXT, ShouKuanJinE TEXT, Sync TEXT, ProjectName TEXT, "
                       "ShuoMing TEXT)"),
        QStringLiteral("CREATE TABLE XiaoShouDanLiShi (XiaoShouRiQi TEXT, DanJuBianHao TEXT, "
                       "KeHuMingCheng TEXT, ShouKuanJinE TEXT, Sync TEXT, ProjectName TEXT, "
                       "ShuoMing TEXT)"),
    };
}

// Every table with every row, as text: equal dumps mean equal content
// whatever the page layout of the files.
inline QString Dump(const QString &path)
{
    CppSQLite3DB db;
    db.Open(path);
    QStringList tables;
    for (CppSQLite3Query q = db.Query(
             QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
         !q.AtEnd(); q.Next())
        tables << q.ColumnText(0);
    QString out;
    for (const QString &table : tables) {
        out += QStringLiteral("[%1]\n").arg(table);
        for (CppSQLite3Query q = db.Query(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
             !q.AtEnd(); q.Next()) {
            QStringList cells;
            for (int i = 0; i < q.ColumnCount(); ++i)
                cells << (q.ColumnIsNull(i) ? QStringLiteral("<null>") : q.ColumnText(i));
            out += cells.join(u'|') + u'\n';
        }
    }
    return out;
}

inline QString IntegrityCheck(const QString &path)
{
    CppSQLite3DB db;
    db.Open(path);
    CppSQLite3Query q = db.Query(QStringLiteral("PRAGMA integrity_check"));
    return q.ColumnText(0);
}

// The files SQLite keeps beside a database while it uses it.
inline QStringList Sidecars(const QString &path)
{
    QStringList found;
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            found << path + QLatin1String(suffix);
    return found;
}

// Names in a folder, hidden ones included.
inline QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace fixture
