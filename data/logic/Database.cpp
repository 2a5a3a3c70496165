/*
 * Builds the database handle: a negative wait becomes zero, and a copy takes the original's wait
 * as it stands at that moment.
 */
#include "data/logic/Database.h"

#include <utility>

Database::Database(QString path, int busyTimeoutMs)
    : m_path(std::move(path)), m_busyTimeoutMs(busyTimeoutMs < 0 ? 0 : busyTimeoutMs)
{
}

Database::Database(const Database &other)
    : m_path(other.m_path), m_busyTimeoutMs(other.BusyTimeout())
{
}
