// Bookmarks of the browsers installed for the user, for the web-site import:
// Firefox (places.sqlite in each profile) and Chromium and Google Chrome (the
// Bookmarks file of each profile). Names and addresses come out exactly as
// the browser stored them.
#pragma once

#include "organiser/logic/ShortcutScan.h"

#include <QList>
#include <QString>

struct BookmarkSource
{
    enum class Kind { Firefox, Chromium };
    Kind kind = Kind::Firefox;
    // What the user sees as the entries' source: browser and profile,
    // "Firefox（default-release）", "Google Chrome（Profile 1）".
    QString label;
    // places.sqlite or Bookmarks.
    QString file;
    bool operator==(const BookmarkSource &) const = default;
};

// Firefox profiles below a folder like ~/.mozilla/firefox: those named by its
// profiles.ini (relative or absolute paths, labelled by their names), then
// any other subfolder holding places.sqlite. Only profiles whose
// places.sqlite exists.
QList<BookmarkSource> FirefoxSources(const QString &firefoxFolder);
// Chromium-style profiles below a folder like ~/.config/chromium: every
// subfolder with a Bookmarks file, Default first, then "Profile 2" before
// "Profile 10".
QList<BookmarkSource> ChromiumSources(const QString &configFolder, const QString &browserName);

// The profiles of every browser this user has, from $HOME and
// $XDG_CONFIG_HOME (~/.config when unset or not absolute), including the
// snap and flatpak homes of Firefox, Chromium and Chrome. A profile reached
// through two paths is listed once.
QList<BookmarkSource> FindBrowserBookmarks();

// The bookmarks of one Firefox profile, in the order of its bookmark tree
// (menu, toolbar, other, mobile, each folder depth first), without folders,
// separators, tags and place: queries. The file is read from a private copy
// (with its WAL and journal, so the latest committed bookmarks are there and
// a running Firefox is never locked or waited for); when no copy can be
// made, from the file itself opened immutable. On failure the list is empty
// and *error says why. A damaged tree is read as far as it makes sense:
// folders whose parent links form a circle are each listed once, and
// folders nested more than a thousand deep are left out (*error says so)
// while everything above them is listed.
QList<ShortcutEntry> ReadFirefoxBookmarks(const QString &placesPath, const QString &source,
                                          QString *error = nullptr);
// The bookmarks of one Chromium or Chrome Bookmarks file: the bookmarks bar,
// other bookmarks and mobile bookmarks, each folder depth first. Malformed
// or unexpected content gives an empty list and *error.
QList<ShortcutEntry> ReadChromiumBookmarks(const QString &bookmarksPath, const QString &source,
                                           QString *error = nullptr);
QList<ShortcutEntry> ReadBookmarks(const BookmarkSource &source, QString *error = nullptr);
