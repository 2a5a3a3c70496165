#include "data/logic/SchemaUpgrade.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/EntryHistoryUses.h"
#include "data/logic/RecordTextIndex.h"
#include "data/logic/RecycleBin.h"
#include "data/logic/SyncTables.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QStringList>

#include <sqlite3.h>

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

// The categories and the marker, statement for statement as they have always
// been written.
const char16_t *const kCategories[] = {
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

bool HasMarker(CppSQLite3DB &db)
{
    return db.QueryInt(
               QStringLiteral("select count(*) from sqlite_master where type='table' and name=?;"),
               {QStringLiteral("KestrovaVersion")}) >= 1;
}

// Version 1: the schema the program had before versions were counted. A file
// carrying the marker already has all of it; a file without it gets the base
// tables it lacks, the categories and the marker, which older copies of the
// program still look for.
void FirstVersion(CppSQLite3DB &db)
{
    if (HasMarker(db))
        return;
    for (const char16_t *sql : kBaseTables)
        db.ExecuteChecked(QString::fromUtf16(sql));
    for (const char16_t *sql : kCategories)
        db.ExecuteChecked(QString::fromUtf16(sql));
}

// Version 2: what the entry dialogs look up as the user types: texts typed
// before by their start, and the last record booked with a company.
void EntryHistoryIndexes(CppSQLite3DB &db)
{
    db.ExecuteChecked(QStringLiteral("CREATE INDEX IF NOT EXISTS AccountCompanyHistory ON "
                                     "Account(CompanyName, CreateDate, AccountCode);"));
    db.ExecuteChecked(
        QStringLiteral("CREATE INDEX IF NOT EXISTS AccountRemarkHistory ON Account(Remark);"));
}

// Version 3: what bill imports remember. `ImportedTrade` holds the trade
// numbers already booked (with the record each became), `ImportRule` the
// item a category or a counterparty is booked to, `ImportLayout` the column
// mapping chosen for a CSV header.
void BillImportTables(CppSQLite3DB &db)
{
    db.ExecuteChecked(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ImportedTrade (TradeKey TEXT NOT NULL PRIMARY KEY, "
        "AccountCode TEXT, ImportDate TEXT);"));
    db.ExecuteChecked(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ImportRule (Field TEXT NOT NULL, Value TEXT NOT NULL, "
        "AccountType TEXT NOT NULL, ProjectName TEXT, PRIMARY KEY (Field, Value, AccountType));"));
    db.ExecuteChecked(QStringLiteral("CREATE TABLE IF NOT EXISTS ImportLayout (Header TEXT NOT "
                                     "NULL PRIMARY KEY, Mapping TEXT);"));
}

// Version 6: the journal's dates, so that a range of dates (the journal's
// query, the chart's year, the years on offer) is looked up rather than
// scanned, and comes out in date order without a sort. The dates stay the
// texts they are; the index orders them as the journal's query compares them.
void JournalDateIndexes(CppSQLite3DB &db)
{
    db.ExecuteChecked(
        QStringLiteral("CREATE INDEX IF NOT EXISTS AccountDateOrder ON Account(AccountDate);"));
    db.ExecuteChecked(QStringLiteral("CREATE INDEX IF NOT EXISTS JinhuoDanLiShiDateOrder ON "
                                     "JinhuoDanLiShi(XiaoShouRiQi);"));
    db.ExecuteChecked(QStringLiteral("CREATE INDEX IF NOT EXISTS XiaoShouDanLiShiDateOrder ON "
                                     "XiaoShouDanLiShi(XiaoShouRiQi);"));
}

// Version 9: the chart's figures of a year read from the indexes alone: each
// table's date with the item and the two amounts, so a year's sums never
// look up the rows themselves (a look-up per row, all over the file, on a
// large book). Rows of one date keep their own order by the row id, which
// every index holds last.
void JournalFigureIndexes(CppSQLite3DB &db)
{
    db.ExecuteChecked(QStringLiteral("CREATE INDEX IF NOT EXISTS AccountDateFigures ON "
                                     "Account(AccountDate, ProjectName, InAmount, OutAmount);"));
    db.ExecuteChecked(
        QStringLiteral("CREATE INDEX IF NOT EXISTS JinhuoDanLiShiDateFigures ON "
                       "JinhuoDanLiShi(XiaoShouRiQi, ProjectName, Sync, ShouKuanJinE);"));
    db.ExecuteChecked(
        QStringLiteral("CREATE INDEX IF NOT EXISTS XiaoShouDanLiShiDateFigures ON "
                       "XiaoShouDanLiShi(XiaoShouRiQi, ProjectName, ShouKuanJinE, Sync);"));
}

// The program's migrations. A change of the schema is one more entry here,
// numbered one above the last, whose step adds what it needs (a new table, a
// new index); a step never changes what an earlier one made, since other
// tools and older copies of the program read those tables.
constexpr SchemaMigration kMigrations[] = {
    {1, &FirstVersion},           {2, &EntryHistoryIndexes}, {3, &BillImportTables},
    {4, &CreateRecycleBin},       // RecycleBin.cpp: deleted rows kept 30 days
    {5, &CreateRecordTextIndex},  // RecordTextIndex.cpp: the 包含 search's index
    {6, &CreateEntryHistoryUses}, // EntryHistoryUses.cpp: the completion's use counts
    {7, &JournalDateIndexes},     // above: the journal's and histories' dates
    {8, &CreateSyncTables},       // SyncTables.cpp: sync between computers
    {9, &JournalFigureIndexes},   // above: the chart's year from the indexes
};

constexpr bool NumberedInOrder(std::span<const SchemaMigration> migrations)
{
    for (size_t i = 0; i < migrations.size(); ++i) {
        if (migrations[i].version != static_cast<int>(i) + 1 || !migrations[i].apply)
            return false;
    }
    return true;
}
static_assert(NumberedInOrder(kMigrations), "migrations are numbered 1, 2, ... in order");

int ReadVersion(CppSQLite3DB &db)
{
    return db.QueryInt(QStringLiteral("PRAGMA user_version;"));
}

// A damaged file is not changed: SQLite could write pages around the damage.
void CheckIntact(CppSQLite3DB &db)
{
    CppSQLite3Query check = db.Query(QStringLiteral("PRAGMA quick_check;"));
    const QString verdict = check.AtEnd() ? QString() : check.ColumnText(0);
    if (verdict != QLatin1String("ok"))
        throw CppSQLite3Exception(SQLITE_CORRUPT, verdict);
}

// What the upgrades found out, for the program's connections: the upgrade
// start-up put off, and the files a newer program wrote. Connections of every
// thread look at it as they open, so it is guarded; the upgrade's own
// connections skip the look.
struct SchemaWatch
{
    std::mutex mutex; // held while the put-off upgrade runs
    std::atomic_bool waiting{false};
    QString path;

    std::mutex newerMutex;
    std::atomic_bool anyNewer{false};
    QStringList newer;
};

SchemaWatch &TheWatch()
{
    static SchemaWatch watch;
    return watch;
}

thread_local bool t_upgrading = false;

std::atomic<qint64> g_progressDone{0};
std::atomic<qint64> g_progressTotal{0};

void MarkNewer(const QString &path, bool newer)
{
    SchemaWatch &w = TheWatch();
    const std::lock_guard lock(w.newerMutex);
    if (newer && !w.newer.contains(path))
        w.newer.append(path);
    else if (!newer)
        w.newer.removeAll(path);
    w.anyNewer = !w.newer.isEmpty();
}

// The upgrade on a connection that waits at most `busyTimeoutMs` for a lock.
SchemaUpgradeResult Upgrade(const QString &path, int busyTimeoutMs,
                            std::span<const SchemaMigration> migrations)
{
    SchemaUpgradeResult result;
    const bool outer = t_upgrading;
    t_upgrading = true;
    const auto done = qScopeGuard([outer] { t_upgrading = outer; });
    const auto unknown = [](int version) {
        return CppSQLite3Exception(CPPSQLITE_ERROR,
                                   QStringLiteral("unknown schema version %1").arg(version));
    };
    try {
        if (!NumberedInOrder(migrations))
            throw CppSQLite3Exception(CPPSQLITE_ERROR, QStringLiteral("migrations out of order"));
        const int latest = migrations.empty() ? 0 : migrations.back().version;
        CppSQLite3DB db(busyTimeoutMs);
        db.Open(path);
        int version = ReadVersion(db);
        result.fileVersion = version;
        result.version = version;
        if (version < 0)
            throw unknown(version);
        if (version < latest)
            CheckIntact(db);
        while (version < latest) {
            SqlTransaction step(db);
            // Read again under the transaction: another program may have
            // upgraded the file since.
            version = ReadVersion(db);
            if (version < 0)
                throw unknown(version);
            if (version >= latest)
                break; // nothing was written: leaving the scope ends it
            const SchemaMigration &next = migrations[static_cast<size_t>(version)];
            ReportSchemaUpgradeProgress(0, 0);
            next.apply(db);
            ReportSchemaUpgradeProgress(0, 0);
            // A number the program chose; PRAGMA takes no bound values.
            db.ExecuteChecked(QStringLiteral("PRAGMA user_version = %1;").arg(next.version));
            step.Commit();
            version = next.version;
            result.version = version;
        }
        result.version = version;
        result.syncMember = version >= 1 && InSyncGroup(db);
        db.Close();
        result.state = version > latest ? SchemaState::Newer : SchemaState::Current;
        if (version > latest)
            qCInfo(lcSchema) << "schema version" << version << "is newer than" << latest;
        MarkNewer(path, version > latest);
    } catch (const CppSQLite3Exception &e) {
        // The failing step's transaction was rolled back as the failure
        // left its scope; the steps before it stay committed.
        qCInfo(lcSchema) << "schema upgrade stopped:" << e.Message();
        result.state = SchemaState::Failed;
        result.failure = e;
    }
    return result;
}

} // namespace

SchemaUpgradeProgress CurrentSchemaUpgradeProgress()
{
    return {g_progressDone.load(), g_progressTotal.load()};
}

void ReportSchemaUpgradeProgress(qint64 done, qint64 total)
{
    g_progressTotal.store(total);
    g_progressDone.store(done);
}

std::span<const SchemaMigration> SchemaMigrations()
{
    return kMigrations;
}

int ProgramSchemaVersion()
{
    return std::end(kMigrations)[-1].version;
}

SchemaUpgradeResult UpgradeSchema(const Database &database)
{
    return UpgradeSchema(database, SchemaMigrations());
}

SchemaUpgradeResult UpgradeSchema(const Database &database,
                                  std::span<const SchemaMigration> migrations)
{
    return Upgrade(database.Path(), database.BusyTimeout(), migrations);
}

bool SchemaNewerThanProgram(const QString &path)
{
    SchemaWatch &w = TheWatch();
    if (!w.anyNewer.load())
        return false;
    const std::lock_guard lock(w.newerMutex);
    return w.newer.contains(path);
}

bool ConnectionReadsOnly(const QString &path)
{
    return !t_upgrading && SchemaNewerThanProgram(path);
}

void PutOffSchemaUpgrade(const QString &path)
{
    SchemaWatch &w = TheWatch();
    const std::lock_guard lock(w.mutex);
    w.path = path;
    w.waiting = true;
}

bool SchemaUpgradePutOff()
{
    return TheWatch().waiting;
}

void RunPutOffSchemaUpgrade(const QString &path)
{
    SchemaWatch &w = TheWatch();
    if (!w.waiting.load() || t_upgrading)
        return;
    const std::lock_guard lock(w.mutex);
    // Another thread may have run it while this one waited for the guard.
    if (!w.waiting.load() || w.path != path)
        return;
    // No wait for a lock: while the file is still held the upgrade stays put
    // off, and the connection that looked goes on at once.
    const SchemaUpgradeResult result = Upgrade(path, 0, SchemaMigrations());
    if (!result.failure || !result.failure->IsBusy())
        w.waiting = false;
}
