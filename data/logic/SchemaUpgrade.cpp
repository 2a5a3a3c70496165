#include "data/logic/SchemaUpgrade.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/DatabasePath.h"

#include <QLoggingCategory>

#include <atomic>
#include <mutex>
#include <optional>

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

// The upgrade on a connection that waits at most `busyTimeoutMs` for a lock;
// nothing when it is done, else the failure.
std::optional<CppSQLite3Exception> Upgrade(const QString &path, int busyTimeoutMs)
{
    try {
        CppSQLite3DB db(busyTimeoutMs);
        db.Open(path);
        const int marker = db.QueryInt(
            QStringLiteral("select count(*) from sqlite_master where type='table' and name=?;"),
            {QStringLiteral("KestrovaVersion")});
        if (marker >= 1) {
            db.Close();
            return std::nullopt;
        }
        RunGrouped(db, kBaseTables);
        RunGrouped(db, kUpgrade);
        db.Close();
        return std::nullopt;
    } catch (const CppSQLite3Exception &e) {
        // Closing the connection (destructor) rolls back what this run began.
        qCInfo(lcSchema) << "schema upgrade stopped:" << e.Message();
        return e;
    }
}

// The upgrade start-up put off. Connections of every thread look at it as
// they open, so it is guarded; the upgrade's own connections skip the look.
struct PutOff
{
    std::mutex mutex;
    std::atomic_bool waiting{false};
    QString path;
};

PutOff &ThePutOff()
{
    static PutOff putOff;
    return putOff;
}

thread_local bool t_upgrading = false;

} // namespace

bool UpgradeSchema(const QString &path)
{
    return !Upgrade(path, CppSQLite3DB::DefaultBusyTimeout()).has_value();
}

void PutOffSchemaUpgrade(const QString &path)
{
    PutOff &p = ThePutOff();
    const std::lock_guard lock(p.mutex);
    p.path = path;
    p.waiting = true;
}

bool SchemaUpgradePutOff()
{
    return ThePutOff().waiting;
}

void RunPutOffSchemaUpgrade(const QString &path)
{
    PutOff &p = ThePutOff();
    if (!p.waiting.load() || t_upgrading)
        return;
    const std::lock_guard lock(p.mutex);
    // Another thread may have run it while this one waited for the guard.
    if (!p.waiting.load() || p.path != path)
        return;
    t_upgrading = true;
    // No wait for a lock: while the file is still held the upgrade stays put
    // off, and the connection that looked goes on at once.
    const std::optional<CppSQLite3Exception> failure = Upgrade(path, 0);
    t_upgrading = false;
    if (!failure || !failure->IsBusy())
        p.waiting = false;
}

bool UpgradeSchema()
{
    return UpgradeSchema(DatabasePath());
}
