// A small journal database built in the test: the full schema, a few items,
// records and documents of both histories.
#pragma once

#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"

#include <QTemporaryDir>
#include <QTest>

class Fixture
{
public:
    Fixture() : m_path(m_dir.filePath(QStringLiteral("Kestrova.db3")))
    {
        QVERIFY(UpgradeSchema(m_path));
    }
    // A database whose text is stored in `encoding` ("UTF-8", "UTF-16le",
    // "UTF-16be"): it decides how SQLite compares texts.
    explicit Fixture(const QString &encoding)
        : m_path(m_dir.filePath(QStringLiteral("Kestrova.db3")))
    {
        // The encoding holds once the first table exists, on the same connection.
        CppSQLite3DB db;
        db.Open(m_path);
        db.Execute(QStringLiteral("PRAGMA encoding = '%1';").arg(encoding));
        db.Execute(QStringLiteral("create table Fixed(x);"));
        db.Close();
        QVERIFY(UpgradeSchema(m_path));
    }
    const QString &Path() const { return m_path; }

    void Exec(const QString &sql, const QStringList &values = {}) const
    {
        CppSQLite3DB db;
        db.Open(m_path);
        db.Execute(sql, values);
        db.Close();
    }

    void AddAccount(const QString &date, const QString &code, const QString &item,
                    const QString &type, const QString &in, const QString &out,
                    const QString &remark = {}, const QString &company = {}) const
    {
        Exec(QStringLiteral("insert into Account values (?,?,?,?,?,?,?,?,?);"),
             {date, code, item, type, in, out, remark, QStringLiteral("2000-01-01 00:00:00"),
              company});
    }

    // Both histories share their columns: XiaoShouRiQi, DanJuBianHao,
    // KeHuMingCheng, ShouKuanJinE, Sync, ProjectName, ShuoMing.
    void AddDocument(const QString &table, const QString &date, const QString &number,
                     const QString &customer, const QString &received, const QString &sync,
                     const QString &item, const QString &note) const
    {
        Exec(QStringLiteral("insert into %1 values (?,?,?,?,?,?,?);").arg(table),
             {date, number, customer, received, sync, item, note});
    }

    void AddProject(const QString &name, const QString &type, const QString &note = {}) const
    {
        Exec(QStringLiteral("insert into Project values (?,?,?);"), {name, type, note});
    }

    int Count(const QString &sql, const QStringList &values = {}) const
    {
        CppSQLite3DB db;
        db.Open(m_path);
        const int n = db.QueryInt(sql, values);
        db.Close();
        return n;
    }

    QStringList Row(const QString &sql, const QStringList &values = {}) const
    {
        CppSQLite3DB db;
        db.Open(m_path);
        CppSQLite3Query q = db.Query(sql, values);
        QStringList out;
        if (!q.AtEnd())
            for (int i = 0; i < q.ColumnCount(); ++i)
                out << q.ColumnText(i);
        q.Finalize();
        db.Close();
        return out;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
