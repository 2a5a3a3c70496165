// A page whose rows come from the database and must be read again once a
// restore has replaced them: the main window asks every page under it that
// implements this, after the restore, on the window's thread.
#pragma once

class ReloadAfterRestore
{
public:
    // Reads again what the page shows, with the search, kind or range it
    // shows; a page that has not read yet reads when it is first shown.
    virtual void OnDatabaseRestored() = 0;

protected:
    ~ReloadAfterRestore() = default;
};
