/*
 * Walks a folder tree for Internet shortcut files, reads each one's URL through PrivateProfile,
 * and saves chosen entries as web sites. Scan holds the state of one walk: the progress callback,
 * the entries found, the canonical folders already visited and the count of files seen. Its
 * cancelled flag stops every level of the recursion. ScanShortcuts reverses what Scan found, and
 * ImportWebsites writes a list inside one transaction.
 */
#include "organiser/logic/ShortcutScan.h"

#include "data/logic/CppSQLite3.h"
#include "organiser/logic/RecordStore.h"
#include "platform/PrivateProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The address buffer of a shortcut reader holds 1023 characters.
constexpr int kMaxAddressChars = 1023;
// No Internet shortcut comes near this size; anything larger is not one, and
// reading it whole would only stall the scan.
constexpr qint64 kMaxShortcutBytes = 64 * 1024;

struct Scan
{
    // A reference: the std::function passed to ScanShortcuts outlives the Scan built inside it.
    const std::function<bool(int)> &progress;
    QList<ShortcutEntry> found; // in the order found
    QSet<QString> visited;
    int files = 0;
    bool cancelled = false;

    void Folder(const QString &path)
    {
        // The canonical path resolves links, so a folder reached again through a link stops here.
        // A path that no longer exists gives empty text and is skipped.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (canonical.isEmpty() || visited.contains(canonical))
            return;
        visited.insert(canonical);
        // Hidden and system entries are included. Unsorted keeps the file system's own order,
        // which is the order the result reflects.
        const QFileInfoList entries = QDir(path).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
        for (const QFileInfo &entry : entries) {
            // The flag is checked before each entry, so a cancellation deep in the tree also ends
            // each outer loop at its next entry.
            if (cancelled)
                return;
            if (entry.isDir()) {
                Folder(entry.filePath());
                continue;
            }
            // Every non-folder counts toward progress, whether or not it turns out to be a
            // shortcut.
            ++files;
            const QString address = ReadShortcutAddress(entry.filePath());
            if (!address.isEmpty())
                found.append({ShortcutName(entry.filePath()), address});
            // Progress is reported at files 16, 32, 48 and so on. A false answer sets cancelled,
            // which the check at the top of the loop acts on.
            if (progress && files % 16 == 0 && !progress(files))
                cancelled = true;
        }
    }
};

} // namespace

QString ShortcutName(const QString &filePath)
{
    const QString name = QFileInfo(filePath).fileName();
    // Only the length is checked, not the extension. For example, "News.url" gives "News" and
    // ".url" gives empty text.
    return name.size() <= 4 ? QString() : name.left(name.size() - 4);
}

QString ReadShortcutAddress(const QString &filePath)
{
    // Only regular files: opening a FIFO or a device would block for good.
    const QFileInfo info(filePath);
    // Type and size come from metadata, so an unsuitable file is never opened.
    if (!info.isFile() || info.size() > kMaxShortcutBytes)
        return QString();
    return PrivateProfile::GetString(u"InternetShortcut"_s, u"URL"_s, QString(), filePath,
                                     kMaxAddressChars);
}

QList<ShortcutEntry> ScanShortcuts(const QString &folder, const std::function<bool(int)> &progress,
                                   bool *cancelled)
{
    // Initialised in member order: progress, found, visited, files, cancelled.
    Scan scan{progress, {}, {}, 0, false};
    // An empty folder path scans nothing and returns an empty list.
    if (!folder.isEmpty())
        scan.Folder(folder);
    if (cancelled)
        *cancelled = scan.cancelled;
    // Every entry went to the top of the list.
    QList<ShortcutEntry> list;
    list.reserve(scan.found.size());
    // Walking found backwards puts the shortcut found last at the front.
    for (auto it = scan.found.crbegin(); it != scan.found.crend(); ++it)
        list.append(*it);
    return list;
}

QString DefaultFavoritesFolder()
{
    const QString path = QDir::homePath() + u"/Favorites"_s;
    // Empty text when the home directory has no Favorites folder.
    return QFileInfo(path).isDir() ? path : QString();
}

void ImportWebsites(const QList<ShortcutEntry> &entries, const QString &category,
                    const Database &database, const std::function<void(int)> &progress)
{
    CppSQLite3DB db;
    db.Open(database);
    SqlTransaction transaction(db);
    { // the statement ends before the connection closes
        CppSQLite3Statement insert(
            db, u"insert into Website(Name,Address,CategoryName) values(?,?,?)"_s);
        int done = 0;
        for (const ShortcutEntry &e : entries) {
            insert.Run({e.name, e.address, category});
            // For example, 600 entries report 256, 512 and 600.
            if (progress && (++done % 256 == 0 || done == entries.size()))
                progress(done);
        }
    }
    // Commit comes only after every insert has run. An insert that throws leaves this line
    // unreached.
    transaction.Commit();
    db.Close();
}

QSet<QString> SavedWebsiteAddresses(const Database &database)
{
    QSet<QString> addresses;
    CppSQLite3DB db;
    db.Open(database);
    // distinct means an address saved more than once is read once; the set would drop the repeats
    // anyway.
    for (CppSQLite3Query q = db.Query(u"select distinct Address from Website"_s); !q.AtEnd();
         q.Next())
        addresses.insert(q.ColumnText(0));
    return addresses;
}
