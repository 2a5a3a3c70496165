// What Kestrova decides once for the whole run and hands down to the window
// and its pages: made in main() (a test makes its own) and alive until the
// window is gone.
#pragma once

#include "data/logic/Database.h"

#include <QString>

struct AppContext
{
    explicit AppContext(const QString &databasePath) : database(databasePath) {}

    // The program's database: its file, and how long a statement waits for
    // a lock (start-up shortens the wait once it has looked at the file).
    Database database;
};
