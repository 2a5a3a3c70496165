#include "PrivateProfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

QStringList ReadLines(const QString &file, bool *exists)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *exists = false;
        return {};
    }
    *exists = true;
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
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
    if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

bool Lookup(const QString &section, const QString &key, const QString &file, QString *value)
{
    bool exists = false;
    const QStringList lines = ReadLines(file, &exists);
    bool inSection = false;
    for (const QString &line : lines) {
        const QString name = SectionName(line);
        if (!name.isNull()) {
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
    if (maxChars > 0 && value.size() > maxChars)
        value.truncate(maxChars);
    return value;
}

int PrivateProfile::GetInt(const QString &section, const QString &key, int def,
                           const QString &file)
{
    QString value;
    if (!Lookup(section, key, file, &value))
        return def;
    qsizetype i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) {
        negative = value[i] == u'-';
        ++i;
    }
    long long n = 0;
    while (i < value.size() && value[i].isDigit() && value[i].unicode() < 128) {
        n = n * 10 + (value[i].unicode() - u'0');
        if (n > 0x7fffffff)
            n = 0x7fffffff;
        ++i;
    }
    return static_cast<int>(negative ? -n : n);
}

bool PrivateProfile::WriteString(const QString &section, const QString &key,
                                 const QString &value, const QString &file)
{
    bool exists = false;
    QStringList lines = ReadLines(file, &exists);
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype sectionStart = -1;
    qsizetype sectionEnd = lines.size();
    bool written = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = SectionName(lines[i]);
        if (!name.isNull()) {
            if (sectionStart >= 0) {
                sectionEnd = i;
                break;
            }
            if (name.compare(section, Qt::CaseInsensitive) == 0)
                sectionStart = i;
            continue;
        }
        if (sectionStart >= 0 && KeyMatches(lines[i], key, nullptr)) {
            lines[i] = entry;
            written = true;
            break;
        }
    }
    if (!written) {
        if (sectionStart < 0) {
            lines << (QLatin1Char('[') + section + QLatin1Char(']')) << entry;
        } else {
            // After the last non-blank line of the section.
            qsizetype at = sectionEnd;
            while (at > sectionStart + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, entry);
        }
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    out.write("\r\n");
    return out.commit();
}
