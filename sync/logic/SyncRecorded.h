// Who wants to know that a connection recorded changes of this computer (its
// next changeset is waiting to be written into the sync folder): the 同步
// section, which then writes it out soon. Listeners are called on the thread
// that recorded, inside its transaction; they only note it and return.
#pragma once

#include <QString>

#include <functional>

// Adds a listener called with the database's path; gives its id.
int AddRecordedListener(std::function<void(const QString &path)> listener);
void RemoveRecordedListener(int id);

// Tells every listener (called by the recording).
void NotifyRecorded(const QString &path);
