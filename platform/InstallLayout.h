// Tells an installed copy of a program from one run from a folder of its own.
//
// An install ships the marker file share/kestrova/installed; an installed
// program finds it through the path from its bin folder to that file, which
// is fixed when the program is built. A relative path still holds when the
// tree is installed under a staging DESTDIR or moved to another prefix, and a
// copy run from the build tree or any other folder never has the marker.
#pragma once

#include <QString>

// True when the marker exists relative to the given executable folder.
bool IsInstalledCopyAt(const QString &executableFolder);
// The same for the running program.
bool IsInstalledCopy();

// Folder of the libraries a program loads by name (the input counter), for a
// copy laid out by an install: <bin>/<relative path to lib/kestrova>.
QString PrivateLibraryFolderAt(const QString &executableFolder);
QString PrivateLibraryFolder();
