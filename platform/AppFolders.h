// Where a program finds itself and keeps its files.
#pragma once

#include <QString>

#include <functional>

// Folder of the running executable, without a trailing slash.
QString ExecutableFolder();

// True when files can be made and changed in the folder.
[[nodiscard]] bool FolderWritable(const QString &folder);

// Folder for the program's data (database, config.ini, notes): the
// executable's folder when it is writable or already holds the user's data
// (a copy run from a folder of its own stays with its data even when that
// folder became read-only), else the per-user data folder (created on demand).
QString DataFolder();
// Per-user data folder of the running program ($XDG_DATA_HOME/<org>/<app>),
// created on demand: where an installed copy keeps its files, as it never
// writes into its install tree, and where a copy in an unwritable folder
// without data of its own goes.
QString PerUserDataFolder();
QString DataFolderFor(const QString &executableFolder,
                      const std::function<bool(const QString &)> &writable = FolderWritable);

// True when the folder holds data a user would miss if another folder were used.
bool HoldsUserData(const QString &folder);
