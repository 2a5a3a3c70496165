#include "data/logic/SchemaUpgrade.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/DatabasePath.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSchema, "kestrova.schema", QtWarningMsg)

namespace {

// The base tables a delivered database carries. Text columns are TEXT so that
// dates and amounts come back exactly as written.
const char16_t *const kBaseTables[] = {
    u"CREATE TABLE IF NOT EXISTS Account (AccountDate TEXT, AccountCode TEXT, ProjectName TEXT, "
    u"AccountType TEXT, InAmount TEXT, OutAmount TEXT, Remark TEXT, CreateDate TEXT, "
    u"CompanyName TEXT);",
    u"CREATE TABLE IF NOT EXISTS Project (ProjectName TEXT, AccountType TEXT, ShuoMing TEXT);",
    u"CREATE TABLE IF NOT EXISTS Memo (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    u"MemoTime TEXT, Title TEXT, Content TEXT);",
    u"CREATE TABLE IF NOT EXISTS AddressBook (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    u"Name TEXT, Tel TEXT, Address TEXT, Remark TEXT);",
    u"CREATE TABLE IF NOT EXISTS Website (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    u"Name TEXT, Address TEXT, Remark TEXT);",
    u"CREATE TABLE IF NOT EXISTS JinhuoDanLiShi (XiaoShouRiQi TEXT, DanJuBianHao TEXT, "
    u"KeHuMingCheng TEXT, ShouKuanJinE TEXT, Sync TEXT, ProjectName TEXT, ShuoMing TEXT);",
    u"CREATE TABLE IF NOT EXISTS XiaoShouDanLiShi (XiaoShouRiQi TEXT, DanJuBianHao TEXT, "
    u"KeHuMingCheng TEXT, ShouKuanJinE TEXT, Sync TEXT, ProjectName TEXT, ShuoMing TEXT);",
};

// The upgrade, statement for statement as it has always been written.
const char16_t *const kUpgrade[] = {
    u"CREATE TABLE CategoryAddressBook (CategoryName VARCHAR(300),ID INTEGER NOT NULL PRIMARY "
    u"KEY AUTOINCREMENT);",
    u"CREATE TABLE CategoryMemo ( CategoryName VARCHAR(300),ID INTEGER NOT NULL PRIMARY KEY "
    u"AUTOINCREMENT);",
    u"CREATE TABLE CategoryWebsite ( CategoryName VARCHAR(300), ID INTEGER NOT NULL PRIMARY KEY "
    u"AUTOINCREMENT);",
    u" ALTER TABLE AddressBook ADD COLUMN CategoryName varchar(300)",
    u" ALTER TABLE Website ADD COLUMN CategoryName varchar(300)",
    u" ALTER TABLE Memo ADD COLUMN CategoryName varchar(300)",
    u"INSERT INTO CategoryAddressBook(CategoryName) VALUES('默认');",
    u"INSERT INTO CategoryMemo(CategoryName) VALUES('默认');",
    u"INSERT INTO CategoryWebsite(CategoryName) VALUES('默认');",
    u"update AddressBook set CategoryName='默认';",
    u"update Website set CategoryName='默认';",
    u"update Memo set CategoryName='默认';",
    u"CREATE TABLE KestrovaVersion(VersionName VARCHAR(300));",
};

// Runs a group of statements as one transaction; any failure rolls it back.
void RunGrouped(CppSQLite3DB &db, auto const &statements)
{
    SqlTransaction transaction(db);
    for (const char16_t *sql : statements)
        db.ExecuteChecked(QString::fromUtf16(sql));
    transaction.Commit();
}

} // namespace

bool UpgradeSchema(const QString &path)
{
    try {
        CppSQLite3DB db;
        db.Open(path);
        const int marker = db.QueryInt(
            QStringLiteral("select count(*) from sqlite_master where type='table' and name=?;"),
            {QStringLiteral("KestrovaVersion")});
        if (marker >= 1) {
            db.Close();
            return true;
        }
        RunGrouped(db, kBaseTables);
        RunGrouped(db, kUpgrade);
        db.Close();
        return true;
    } catch (const CppSQLite3Exception &e) {
        // Closing the connection (destructor) rolls back what this run began.
        qCInfo(lcSchema) << "schema upgrade stopped:" << e.Message();
        return false;
    }
}

bool UpgradeSchema()
{
    return UpgradeSchema(DatabasePath());
}
