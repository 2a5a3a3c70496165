#pragma once

#include <memory>

struct AppContext;
class CKestrovaDlg;
class Database;
class QApplication;
class DbErrorBatch;
class SingleInstanceGuard;

// How long one statement of the window may wait for a file another program
// holds, instead of the layer's minute.
inline constexpr int kUiBusyTimeoutMs = 3000;

// The database part of start-up on the program's database: a short look
// at the file, then the schema upgrade only when the file answers. A failure,
// a read-only database or one a newer program wrote (which the program then
// only reads) is kept in the batch for the one message after the window is up.
// The database's wait for a lock is set to the window's short one.
void PrepareDatabase(Database &database, DbErrorBatch &startupErrors);

// The main window as start-up builds it before it knows it is the copy that
// runs: nothing on the desktop yet (no tray icon, no hotkeys), and pages that
// read the database only when first shown, after the window's first paint.
std::unique_ptr<CKestrovaDlg> BuildMainWindow(AppContext &context);

// Attaches the window to the desktop, shows it and runs the event loop
// until it ends. What start-up collected is told in one message once the
// window is up. With the held guard, another start of the program shows the
// window.
int RunMainWindow(QApplication &app, CKestrovaDlg &window, Database &database,
                  DbErrorBatch &startupErrors, SingleInstanceGuard *guard = nullptr);
