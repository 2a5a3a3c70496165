// Whether the journal may have changed since an earlier look, told without
// opening the database: the file's identity, size and times, and the counter
// of committed writes SQLite keeps in the file's header. Any write to the
// file moves it (not only the journal's), and so does a file put in its
// place (a restore): a page that compares stamps reads at times when it
// need not, never the other way round.
#pragma once

#include "data/logic/Database.h"

#include <QString>
#include <QtGlobal>

struct JournalStamp
{
    // False when no stamp could be taken (no such file, not a database, a
    // database in WAL mode, whose writes need not touch the file): such a
    // stamp matches none.
    bool known = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint32 changeCounter = 0; // bytes 24..27 of the header

    // True when both are known and nothing tells them apart.
    bool Matches(const JournalStamp &other) const;
};

// Takes the stamp of the file of `database`: a stat and the header's
// first 100 bytes, no lock and no SQLite connection.
JournalStamp ReadJournalStamp(const Database &database);
