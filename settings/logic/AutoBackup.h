// Automatic backups: a copy of the database made with SQLite's online backup
// on the first start of each day and when the program closes, kept in a
// folder beside the database, the newest few of them.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

inline constexpr int kDefaultAutoBackupKeep = 7;
inline constexpr int kMaxAutoBackupKeep = 99;

// "<the database's folder>/自动备份".
QString AutoBackupFolder(const QString &databasePath);
// The settings file beside the database that holds how many to keep.
QString AutoBackupSettingsFile(const QString &databasePath);
// Section and key of that count in the settings file.
QString AutoBackupSection();
QString AutoBackupKeepKey();
// A stored count read back: below 1 or unreadable gives the default, above
// the maximum the maximum.
int AutoBackupKeepFrom(int stored);

// One automatic backup on disk.
struct AutoBackupFile
{
    QString path;
    QDateTime when;   // from the file name
    int sequence = 0; // the second backup of one second is 1, and so on
    qint64 size = 0;
};

// The folder's automatic backups, newest first. Files of other names are
// not the program's and are never listed nor removed.
QList<AutoBackupFile> ListAutoBackups(const QString &folder);

// "20261216093000.data", "20261216093000-1.data" for a second one within
// the same second.
QString AutoBackupFileName(const QDateTime &when, int sequence);

// True when no automatic backup of `day` is in the folder yet.
bool DailyBackupDue(const QString &folder, QDate day);

struct AutoBackupResult
{
    bool ok = false;
    int code = 0;        // SQLite's code of the failing step, or errno for the folder and rename
    QString path;        // the backup written
    QStringList removed; // older backups let go by the rotation
};

// Copies the database page by page with SQLite's online backup into a new
// file of the folder (made when missing), named for `when`, written whole
// under a temporary name and then renamed, so a listed backup is always a
// complete database. Then keeps the newest `keep` backups. Safe on any
// thread; other connections go on reading and writing meanwhile.
AutoBackupResult MakeAutoBackup(const QString &databasePath, const QString &folder,
                                const QDateTime &when, int keep);

// Removes all but the newest `keep` backups; returns the paths removed.
QStringList RotateAutoBackups(const QString &folder, int keep);

// The notice for a failed automatic backup.
QString AutoBackupFailureText(const AutoBackupResult &result);

// The time automatic backups go by: the local clock, or for tests the time
// in KESTROVA_TEST_CLOCK ("yyyy-MM-ddTHH:mm:ss").
QDateTime AutoBackupClock();
