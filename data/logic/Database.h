// The program's database: where its file lies and how long a statement waits
// for a lock another program holds. Start-up makes one in the program's
// context and hands it to the window, which hands it to every page; a page
// hands it to its dialogs and to the logic functions it calls, which open
// their connections with it (CppSQLite3DB::Open(const Database &)). A test
// makes its own.
#pragma once

#include <QString>

#include <atomic>

inline constexpr char16_t kDatabaseFileName[] = u"Kestrova.db3";

class Database
{
public:
    // A statement waits a minute for a lock unless told otherwise.
    static constexpr int kBusyTimeoutMs = 60000;

    // Implicit from a path, so a logic function can be called on any file
    // (a test's, a benchmark's) with the minute's wait.
    Database(QString path,
             int busyTimeoutMs = kBusyTimeoutMs); // NOLINT(google-explicit-constructor)
    // A copy (a read handed to the reader thread) waits as the original
    // does at the moment of the copy.
    Database(const Database &other);
    Database &operator=(const Database &) = delete;

    const QString &Path() const { return m_path; }
    int BusyTimeout() const { return m_busyTimeoutMs.load(); }
    // How long the connections opened from now on wait; the window keeps a
    // short wait so it never freezes for a minute per statement. Safe from
    // any thread.
    void SetBusyTimeout(int ms) { m_busyTimeoutMs = ms < 0 ? 0 : ms; }

private:
    const QString m_path;
    std::atomic<int> m_busyTimeoutMs;
};
