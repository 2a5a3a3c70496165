// Internet shortcuts for the web-site import: finding them in a folder tree,
// reading their address, and saving the chosen ones as web sites.
#pragma once

#include "data/logic/Database.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

struct ShortcutEntry
{
    QString name;
    QString address;
    // Where it was found, as the user sees it ("Firefox（default-release）");
    // empty for an Internet shortcut.
    QString source = {};
    bool operator==(const ShortcutEntry &) const = default;
};

// The file name without its folder and without its last four characters
// (".url"); four characters or fewer give the empty name.
QString ShortcutName(const QString &filePath);
// Value of URL in section InternetShortcut, at most 1023 characters, raw.
// Empty for anything but a regular file of at most 64 KiB (a FIFO, a device,
// a socket or a large file is never opened).
QString ReadShortcutAddress(const QString &filePath);

// Scans the tree below folder depth first, in the order the file system
// lists each folder, reading every file that can be a shortcut. The result is in list order: the
// shortcut found last comes first. progress(filesSeen) is called now and
// then; when it returns false the scan stops and *cancelled is set.
// A folder reached twice (through a link) is scanned once.
QList<ShortcutEntry> ScanShortcuts(const QString &folder,
                                   const std::function<bool(int)> &progress = {},
                                   bool *cancelled = nullptr);

// ~/Favorites when it exists, else the empty text.
QString DefaultFavoritesFolder();

// Inserts each entry as a web site with the category, in order, in one
// transaction: a failure throws and inserts none of them. progress(done)
// is called now and then on the caller's thread (every few hundred rows,
// and after the last).
void ImportWebsites(const QList<ShortcutEntry> &entries, const QString &category,
                    const Database &database, const std::function<void(int)> &progress = {});
// Every address saved as a web site, exactly as stored; throws on failure.
QSet<QString> SavedWebsiteAddresses(const Database &database);
