// A page whose rows come from the database and must be read again once a
// restore has replaced them, or records came from another computer: the main
// window asks every page under it that implements this, on the window's
// thread.
#pragma once

#include <QStringList>

class ReloadAfterRestore
{
public:
    // Reads again what the page shows, with the search, kind or range it
    // shows; a page that has not read yet reads when it is first shown.
    virtual void OnDatabaseRestored() = 0;
    // Records another computer made or changed arrived by sync in `tables`
    // (or a value was taken back there): a page showing one of them reads
    // its rows again keeping the user's place (the current record, the
    // chosen category), and leaves an open dialog as it is. By default the
    // page reads again as after a restore.
    virtual void OnRecordsSynced(const QStringList &tables)
    {
        static_cast<void>(tables);
        OnDatabaseRestored();
    }

protected:
    ~ReloadAfterRestore() = default;
};
