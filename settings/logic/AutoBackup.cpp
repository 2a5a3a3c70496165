/*
 * Keeps timestamped automatic backups in a folder beside the database. ListAutoBackups parses file
 * names back with one pattern and sorts them newest first, and DailyBackupDue and
 * RotateAutoBackups both work from that list. MakeAutoBackup takes the first free name, fills a
 * .part file through OnlineCopy, renames it into place and then rotates. The remaining helpers
 * name the settings for the kept count and clamp it.
 */
#include "settings/logic/AutoBackup.h"

#include "settings/logic/BackupRestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

namespace {

const QRegularExpression &NamePattern()
{
    // Built once: 14 digits of yyyyMMddHHmmss, then an optional sequence of one to four digits, so
    // 20261216093000-12.data captures 20261216093000 and 12.
    static const QRegularExpression re(QStringLiteral("^(\\d{14})(?:-(\\d{1,4}))?\\.data$"));
    return re;
}

// Newest first: by time, then by sequence.
bool Newer(const AutoBackupFile &a, const AutoBackupFile &b)
{
    if (a.when != b.when)
        return a.when > b.when;
    return a.sequence > b.sequence;
}

} // namespace

QString AutoBackupFolder(const QString &databasePath)
{
    return QFileInfo(databasePath).absolutePath() + QStringLiteral("/自动备份");
}

QString AutoBackupSettingsFile(const QString &databasePath)
{
    return QFileInfo(databasePath).absolutePath() + QStringLiteral("/Kestrova.ini");
}

QString AutoBackupSection()
{
    return QStringLiteral("AutoBackup");
}

QString AutoBackupKeepKey()
{
    return QStringLiteral("Keep");
}

int AutoBackupKeepFrom(int stored)
{
    // For example, 0 or -3 gives 7, 150 gives 99, and 5 stays 5.
    if (stored < 1)
        return kDefaultAutoBackupKeep;
    return std::min(stored, kMaxAutoBackupKeep);
}

QString AutoBackupFileName(const QDateTime &when, int sequence)
{
    QString name = when.toString(QStringLiteral("yyyyMMddHHmmss"));
    if (sequence > 0)
        name += QStringLiteral("-%1").arg(sequence);
    return name + QStringLiteral(".data");
}

QList<AutoBackupFile> ListAutoBackups(const QString &folder)
{
    QList<AutoBackupFile> out;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &info : files) {
        const QRegularExpressionMatch m = NamePattern().match(info.fileName());
        if (!m.hasMatch())
            continue;
        const QDateTime when =
            QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmmss"));
        // Fourteen digits that name no real time, such as month 13, fail to parse, so such a file
        // is neither listed nor rotated.
        if (!when.isValid())
            continue;
        // Without a suffix the second capture is empty and toInt gives 0, the same sequence the
        // plain name was written with.
        out.append({info.absoluteFilePath(), when, m.captured(2).toInt(), info.size()});
    }
    std::sort(out.begin(), out.end(), Newer);
    return out;
}

bool DailyBackupDue(const QString &folder, QDate day)
{
    const QList<AutoBackupFile> files = ListAutoBackups(folder);
    return std::none_of(files.begin(), files.end(),
                        [day](const AutoBackupFile &f) { return f.when.date() == day; });
}

QStringList RotateAutoBackups(const QString &folder, int keep)
{
    QStringList removed;
    const QList<AutoBackupFile> files = ListAutoBackups(folder);
    // The first keep entries are the newest and stay, and a keep of 0 or below still keeps one;
    // with keep 3 and five files, indices 3 and 4 go.
    for (qsizetype i = std::max(keep, 1); i < files.size(); ++i) {
        if (QFile::remove(files[i].path))
            removed.append(files[i].path);
    }
    return removed;
}

AutoBackupResult MakeAutoBackup(const QString &databasePath, const QString &folder,
                                const QDateTime &when, int keep)
{
    AutoBackupResult result;
    if (!QDir().mkpath(folder)) {
        result.code = errno ? errno : EACCES;
        return result;
    }
    QString target;
    // Sequence 0 is the plain name, then -1, -2 and so on; the first name not on disk is used.
    for (int sequence = 0; sequence < 10000; ++sequence) {
        target = QDir(folder).filePath(AutoBackupFileName(when, sequence));
        if (!QFileInfo::exists(target))
            break;
    }
    const QString part = target + QStringLiteral(".part");
    // A leftover .part from an interrupted run is removed so the copy starts in a new file.
    QFile::remove(part);
    result.code = OnlineCopy(databasePath, part);
    if (result.code != 0) {
        QFile::remove(part);
        return result;
    }
    // Only the renamed file matches the list pattern, so a partial copy is never counted, kept or
    // rotated.
    if (!QFile::rename(part, target)) {
        result.code = EEXIST;
        QFile::remove(part);
        return result;
    }
    result.ok = true;
    result.path = target;
    result.removed = RotateAutoBackups(folder, keep);
    return result;
}

QString AutoBackupFailureText(const AutoBackupResult &result)
{
    return QStringLiteral("自动备份没有成功（错误 %1：%2），数据本身没有受到影响。"
                          "请检查数据文件夹是否可写、磁盘是否已满。")
        .arg(result.code)
        .arg(OnlineCopyReason(result.code));
}

QDateTime AutoBackupClock()
{
    const QByteArray given = qgetenv("KESTROVA_TEST_CLOCK");
    if (!given.isEmpty()) {
        const QDateTime t = QDateTime::fromString(QString::fromLatin1(given), Qt::ISODate);
        if (t.isValid())
            return t;
    }
    return QDateTime::currentDateTime();
}
