// The one program-wide database path, fixed once at start-up.
#pragma once

#include <QString>

void SetDatabasePath(const QString &path);
const QString &DatabasePath();

inline constexpr char16_t kDatabaseFileName[] = u"Kestrova.db3";
