/*
 * Reads, writes and removes a desktop entry in the XDG autostart folder. IsAutostartOn reads up to
 * 1 MiB of the entry and passes it to IsAutostartEntryOn, a line parser that accepts only files
 * whose first group is [Desktop Entry]. EnableAutostart builds the text through AutostartProgram
 * and QuoteExecArgument and saves it atomically, and DisableAutostart unlinks it.
 */
#include "settings/logic/Autostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <unistd.h>

QString AutostartFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString AutostartEntryPath()
{
    return AutostartFolder() + QStringLiteral("/Kestrova.desktop");
}

bool IsAutostartEntryOn(const QByteArray &content)
{
    const QString text = QString::fromUtf8(content);
    bool inEntryGroup = false;
    bool sawGroup = false;
    bool application = false;
    bool hasExec = false;
    bool hidden = false;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        // CRLF files are read by dropping each line's carriage return.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[')) {
            if (!trimmed.endsWith(u']'))
                return false;
            // The first group of a desktop entry must be [Desktop Entry].
            const bool entryGroup = trimmed == u"[Desktop Entry]";
            if (!sawGroup && !entryGroup)
                return false;
            sawGroup = true;
            inEntryGroup = entryGroup;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // A key line before any group, or one with no key before '=', rejects the whole file; keys
        // of groups other than the entry group are skipped.
        if (!sawGroup || eq <= 0)
            return false; // not a desktop entry
        if (!inEntryGroup)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // A repeated key overrides the earlier one, so Hidden=true followed by Hidden=false leaves
        // the entry on.
        if (key == u"Type")
            application = value == u"Application";
        else if (key == u"Exec")
            hasExec = !value.isEmpty();
        else if (key == u"Hidden")
            hidden = value == u"true";
    }
    // An empty or comment-only file saw no group and reads as off.
    return sawGroup && application && hasExec && !hidden;
}

bool IsAutostartOn()
{
    QFile file(AutostartEntryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An entry is a few lines; anything huge is not one of ours to honour.
    const QByteArray content = file.read(1 << 20);
    return IsAutostartEntryOn(content);
}

QString AutostartProgram(const QString &programFolder)
{
    QString folder = programFolder;
    // One trailing slash is dropped so /opt/app/ and /opt/app give the same program path; the root
    // becomes empty to avoid a doubled slash.
    if (folder.endsWith(u'/') && folder.size() > 1)
        folder.chop(1);
    if (folder == u"/")
        folder.clear();
    return folder + QStringLiteral("/Kestrova");
}

QString QuoteExecArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);

    // Quoting level: inside double quotes ", `, $ and \ take a backslash.
    QString quoted;
    if (needsQuotes) {
        quoted += u'"';
        for (QChar c : argument) {
            // For example, /a b/$x becomes "/a b/\$x" at this level, and the string level below
            // then doubles that backslash.
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        quoted += u'"';
    } else {
        quoted = argument;
    }
    // A literal percent sign would start a field code.
    quoted.replace(u'%', QStringLiteral("%%"));

    // String level, undone by the reader before the quoting level.
    QString value;
    for (QChar c : quoted) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray AutostartEntry(const QString &programFolder)
{
    QString entry = QStringLiteral("[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name=Tallymoor\n"
                                   "Exec=");
    entry += QuoteExecArgument(AutostartProgram(programFolder));
    entry += QStringLiteral("\nTerminal=false\n");
    return entry.toUtf8();
}

bool EnableAutostart(const QString &programFolder)
{
    if (!QDir().mkpath(AutostartFolder()))
        return false;
    // Written whole and renamed, so a session starting meanwhile never reads
    // half an entry.
    QSaveFile file(AutostartEntryPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(AutostartEntry(programFolder));
    // commit renames the finished temporary file over the entry; a failed write makes it return
    // false and leaves any old entry in place.
    return file.commit();
}

bool DisableAutostart()
{
    const QByteArray path = QFile::encodeName(AutostartEntryPath());
    // A missing entry already means off, so ENOENT counts as success; errno is read only after
    // unlink has failed.
    return ::unlink(path.constData()) == 0 || errno == ENOENT;
}
