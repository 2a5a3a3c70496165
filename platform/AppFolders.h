// Where a program finds itself and keeps its files.
#pragma once

#include <QString>

// Folder of the running executable, without a trailing slash.
QString ExecutableFolder();

// Folder for the program's data (database, config.ini, notes): the
// executable's folder when it is writable, else the per-user data folder
// (created on demand). Chosen silently.
QString DataFolder();
QString DataFolderFor(const QString &executableFolder);
