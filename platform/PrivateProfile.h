// Reader and writer for private-profile (.ini / .url) files with the
// semantics programs of this kind have always relied on: section and key
// names compare without letter case, values are the raw text after '='
// (only surrounding blanks removed), integers are read by the leading-digit
// rule. Files are written back line for line; nothing else is rewritten.
#pragma once

#include <QString>

class PrivateProfile
{
public:
    // Only regular files up to this size are read; anything else (a FIFO, a
    // device, a huge file) reads as missing and is never written over.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    // Value of key in section, or def when the file, section or key is
    // missing. At most maxChars characters are returned (0 = no limit).
    static QString GetString(const QString &section, const QString &key, const QString &def,
                             const QString &file, int maxChars = 0);
    // Leading integer of the value ("12abc" gives 12, "abc" gives 0), or def
    // when the key is missing.
    static int GetInt(const QString &section, const QString &key, int def, const QString &file);
    // Sets key=value in section, adding the section or the file when needed.
    // Returns false when the file cannot be written or could not be read.
    [[nodiscard]] static bool WriteString(const QString &section, const QString &key,
                                          const QString &value, const QString &file);
};
