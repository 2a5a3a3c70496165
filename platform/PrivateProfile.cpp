/*
 * Reads and writes ini-style settings files. ReadProfileFile reads the raw bytes. ReadLines
 * decodes them as UTF-8, drops a BOM and normalises line ends. Lookup finds a key inside a
 * section, case-insensitively, and GetString and GetInt build on it. WriteString rereads the file,
 * replaces or inserts one line, and replaces the whole file through QSaveFile with CRLF line ends.
 */
#include "platform/PrivateProfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Missing and Refused are kept apart so that WriteString can create a missing file but never
// overwrite one it could not read.
enum class FileState { Missing, Read, Refused };

// Reads a regular file of at most PrivateProfile::kMaxFileBytes. A FIFO or
// device would block or never end, and no settings file is that large, so
// anything else counts as refused. Opened without blocking and checked on the
// open descriptor, so nothing can be swapped in between.
FileState ReadProfileFile(const QString &file, QByteArray *bytes)
{
    const QByteArray native = QFile::encodeName(file);
    int fd;
    do {
        // O_NONBLOCK keeps opening a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal
        // from becoming the controlling one. The open is retried when a signal interrupts it.
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Refused;
    struct stat st
    {
    };
    FileState state = FileState::Refused;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size <= PrivateProfile::kMaxFileBytes) {
        bytes->resize(static_cast<qsizetype>(st.st_size));
        qsizetype done = 0;
        while (done < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + done, size_t(bytes->size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // shrank meanwhile: keep what was there
            done += n;
        }
        // Truncating to the bytes actually read covers a file that shrank after fstat.
        bytes->truncate(done);
        state = FileState::Read;
    }
    ::close(fd);
    return state;
}

QStringList ReadLines(const QString &file, FileState *state)
{
    QByteArray bytes;
    *state = ReadProfileFile(file, &bytes);
    if (*state != FileState::Read)
        return {};
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // CRLF is replaced first, so "\r\n" becomes one line break and not two. Then any lone CR
    // becomes a line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break would leave an empty last element: "a=1\n" gives ["a=1"].
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// "[name]" with optional blanks around; gives the name or a null string.
QString SectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype end = t.indexOf(QLatin1Char(']'));
        // A '[' with no ']' gives a null name, so the line is treated as an ordinary one. "[a]b"
        // gives "a".
        if (end > 0)
            return t.mid(1, end - 1).trimmed();
    }
    return QString();
}

bool KeyMatches(const QString &line, const QString &key, QString *value)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    // The key is matched after trimming and regardless of case. The value is trimmed too, so "Site
    // = x " gives "x".
    if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

bool Lookup(const QString &section, const QString &key, const QString &file, QString *value)
{
    FileState state;
    const QStringList lines = ReadLines(file, &state);
    bool inSection = false;
    for (const QString &line : lines) {
        const QString name = SectionName(line);
        if (!name.isNull()) {
            // The section name is compared trimmed and regardless of case. Lines before any header
            // are never matched, and an unreadable file gives no lines, so false.
            inSection = name.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection && !line.trimmed().startsWith(QLatin1Char(';')) &&
            KeyMatches(line, key, value))
            return true;
    }
    return false;
}

} // namespace

QString PrivateProfile::GetString(const QString &section, const QString &key, const QString &def,
                                  const QString &file, int maxChars)
{
    QString value;
    if (!Lookup(section, key, file, &value))
        value = def;
    // A maxChars of 0 or less means no limit.
    if (maxChars > 0 && value.size() > maxChars)
        value.truncate(maxChars);
    return value;
}

int PrivateProfile::GetInt(const QString &section, const QString &key, int def, const QString &file)
{
    QString value;
    if (!Lookup(section, key, file, &value))
        return def;
    qsizetype i = 0;
    bool negative = false;
    // Takes an optional sign, then ASCII digits up to the first other character. "12abc" gives 12,
    // and "abc" gives 0, not def.
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) {
        negative = value[i] == u'-';
        ++i;
    }
    long long n = 0;
    while (i < value.size() && value[i].isDigit() && value[i].unicode() < 128) {
        n = n * 10 + (value[i].unicode() - u'0');
        // Clamped as it goes, so "99999999999" gives 2147483647 and "-99999999999" gives
        // -2147483647.
        if (n > 0x7fffffff)
            n = 0x7fffffff;
        ++i;
    }
    return static_cast<int>(negative ? -n : n);
}

bool PrivateProfile::WriteString(const QString &section, const QString &key, const QString &value,
                                 const QString &file)
{
    FileState state;
    QStringList lines = ReadLines(file, &state);
    // Writing back what could not be read would lose it.
    if (state == FileState::Refused)
        return false;
    // Written as "key=value" without spaces, and the value is not escaped.
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype sectionStart = -1;
    qsizetype sectionEnd = lines.size();
    bool written = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = SectionName(lines[i]);
        if (!name.isNull()) {
            // The section ends at the next header after the first matching one. Only that first
            // matching section is searched.
            if (sectionStart >= 0) {
                sectionEnd = i;
                break;
            }
            if (name.compare(section, Qt::CaseInsensitive) == 0)
                sectionStart = i;
            continue;
        }
        // The first matching key line in the section is replaced in place, which keeps its
        // position.
        if (sectionStart >= 0 && KeyMatches(lines[i], key, nullptr)) {
            lines[i] = entry;
            written = true;
            break;
        }
    }
    if (!written) {
        if (sectionStart < 0) {
            // With no such section, a new header and the entry are appended at the end.
            lines << (QLatin1Char('[') + section + QLatin1Char(']')) << entry;
        } else {
            // After the last non-blank line of the section.
            qsizetype at = sectionEnd;
            // Example: [A], a=1, a blank line, then [B] gives sectionEnd 3. The scan steps back to
            // 2, so the entry follows a=1 and the blank line before [B] stays.
            while (at > sectionStart + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, entry);
        }
    }
    // QSaveFile writes a temporary file and replaces the old one only on commit, so a failed write
    // leaves the old settings intact.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Every line, including the last, ends in CRLF, whatever the file used before. A BOM that was
    // read is not written back.
    out.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    out.write("\r\n");
    return out.commit();
}
