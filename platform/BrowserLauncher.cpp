// GIO first: its headers name struct members "signals", which Qt defines.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/BrowserLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QThreadPool>

namespace BrowserLaunch {

namespace {

QString EnvOr(const char *name, const QString &fallback)
{
    // An empty variable counts as unset, so XDG_CONFIG_HOME="" falls back just like a missing one.
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

QStringList ConfigDirs()
{
    // The user's config folder comes first, then the system ones, so earlier files take precedence
    // in DesktopIdFromMimeApps.
    QStringList dirs{EnvOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"))};
    dirs += EnvOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(u':', Qt::SkipEmptyParts);
    return dirs;
}

QStringList ApplicationDirs()
{
    QStringList dirs{EnvOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"))};
    // With nothing set, this yields ~/.local/share/applications, /usr/local/share/applications and
    // /usr/share/applications, in that order.
    dirs += EnvOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                .split(u':', Qt::SkipEmptyParts);
    for (QString &d : dirs)
        d += QStringLiteral("/applications");
    return dirs;
}

// Values of `key` in group `group` of an ini-like file (first occurrence).
QString ReadKey(const QString &path, const QString &group, const QString &key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[')) {
            // A header sets inGroup by exact, case-sensitive comparison. A later repeat of the
            // same group is entered again.
            inGroup = line == u'[' + group + u']';
            continue;
        }
        if (!inGroup || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // eq > 0 skips lines that begin with '='. The first matching key in the file wins, and
        // both sides are trimmed.
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

QString DesktopIdFromXdgSettings()
{
    // With no xdg-settings on PATH, the empty id makes FindDesktopFile return empty, so callers
    // fall through to mimeapps.list.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-settings"));
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, {QStringLiteral("get"), QStringLiteral("default-web-browser")});
    // Gives the tool 3 seconds. On timeout the process is killed and reaped for up to 1 second,
    // and the result is empty.
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    // Trimming removes the trailing newline of the tool's answer.
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString DesktopIdFromMimeApps()
{
    QStringList files;
    for (const QString &d : ConfigDirs())
        files << d + QStringLiteral("/mimeapps.list");
    for (const QString &d : ApplicationDirs())
        files << d + QStringLiteral("/mimeapps.list");
    // The mime type is the outer loop: an http handler in any file beats a text/html handler in
    // every file. Within a value, the ';'-separated ids are tried in order, and only an id whose
    // desktop file exists is returned.
    for (const QString &mime :
         {QStringLiteral("x-scheme-handler/http"), QStringLiteral("text/html")}) {
        for (const QString &file : files) {
            const QString value = ReadKey(file, QStringLiteral("Default Applications"), mime);
            for (const QString &id : value.split(u';', Qt::SkipEmptyParts))
                if (!FindDesktopFile(id.trimmed()).isEmpty())
                    return id.trimmed();
        }
    }
    return {};
}

QString FindDesktopFile(const QString &desktopId)
{
    // Rejecting ".." keeps an id from reaching outside the applications folders. An empty id gives
    // an empty path.
    if (desktopId.isEmpty() || desktopId.contains(QStringLiteral("..")))
        return {};
    for (const QString &dir : ApplicationDirs()) {
        QString direct = dir + u'/' + desktopId;
        if (QFileInfo(direct).isFile())
            return direct;
        // "vendor-app.desktop" may live in applications/vendor/app.desktop.
        QString nested = dir + u'/' + QString(desktopId).replace(u'-', u'/');
        if (QFileInfo(nested).isFile())
            return nested;
    }
    return {};
}

QString ExecOfDesktopFile(const QString &path)
{
    return ReadKey(path, QStringLiteral("Desktop Entry"), QStringLiteral("Exec"));
}

// Works in two passes. The first splits words on blanks, honouring double quotes and backslash
// escapes. The second removes field codes.
QStringList SplitExec(const QString &exec)
{
    QStringList args;
    QString current;
    bool inArg = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size()) {
                current += exec.at(++i);
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == u'"') {
            // A quote starts a word even if nothing follows, so "" yields an empty word. The
            // second pass drops it because it cleans to nothing.
            quoted = true;
            inArg = true;
        } else if (c == u' ' || c == u'\t') {
            // inArg stops runs of blanks from producing empty words.
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else if (c == u'\\' && i + 1 < exec.size()) {
            current += exec.at(++i);
            inArg = true;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args << current;

    QStringList out;
    for (const QString &a : args) {
        // A lone field code is dropped; "%%" is a literal percent sign.
        if (a.size() == 2 && a.at(0) == u'%' && a.at(1) != u'%')
            continue;
        QString cleaned;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a.at(i) == u'%' && i + 1 < a.size()) {
                if (a.at(i + 1) == u'%')
                    cleaned += u'%';
                ++i; // other codes inside an argument vanish
                continue;
            }
            cleaned += a.at(i);
        }
        if (!cleaned.isEmpty())
            out << cleaned;
    }
    return out;
}

QString BrowserDesktopFile()
{
    // An empty id from xdg-settings makes FindDesktopFile return empty, so mimeapps.list is
    // consulted next.
    QString file = FindDesktopFile(DesktopIdFromXdgSettings());
    if (file.isEmpty())
        file = FindDesktopFile(DesktopIdFromMimeApps());
    return file;
}

QString BrowserProgram()
{
    auto programOf = [](const QString &desktopId) -> QString {
        const QString file = FindDesktopFile(desktopId);
        if (file.isEmpty())
            return {};
        const QStringList exec = SplitExec(ExecOfDesktopFile(file));
        // Only the first word of the Exec line is taken, so a wrapper command there becomes the
        // program.
        return exec.isEmpty() ? QString() : exec.first();
    };
    QString program = programOf(DesktopIdFromXdgSettings());
    if (program.isEmpty())
        program = programOf(DesktopIdFromMimeApps());
    if (program.isEmpty())
        program = VariableBrowser();
    if (program.isEmpty())
        return {};
    // An absolute program must be executable or nothing is returned. A bare name is looked up on
    // PATH.
    if (QFileInfo(program).isAbsolute())
        return QFileInfo(program).isExecutable() ? program : QString();
    return QStandardPaths::findExecutable(program);
}

QString VariableBrowser()
{
    // Only the first ':'-separated entry of $BROWSER is used.
    const QString browser =
        qEnvironmentVariable("BROWSER").split(u':', Qt::SkipEmptyParts).value(0);
    const QFileInfo whole(browser);
    // The whole entry is first tried as an absolute executable path, so a path containing spaces
    // is not split. Otherwise the first word of SplitExec is taken.
    QString program =
        whole.isAbsolute() && whole.isExecutable() ? browser : SplitExec(browser).value(0);
    if (program.isEmpty() || QFileInfo(program).isAbsolute())
        return program;
    return QStandardPaths::findExecutable(program);
}

bool SafeAddress(const QString &address)
{
    // An empty address counts as unsafe too.
    return !address.isEmpty() && !address.startsWith(u'-');
}

bool LaunchDesktopFile(const QString &desktopFile, const QString &address)
{
    const QByteArray path = QFile::encodeName(desktopFile);
    GDesktopAppInfo *info = g_desktop_app_info_new_from_filename(path.constData());
    // A missing, unreadable or invalid desktop file yields null here, which is reported as false.
    if (!info)
        return false;
    const QByteArray url = address.toUtf8();
    // The list points into url's buffer, which outlives the launch call. g_list_free releases only
    // the list nodes, not that buffer.
    GList *uris = g_list_append(nullptr, const_cast<char *>(url.constData()));
    GError *error = nullptr;
    // GIO expands the whole Exec line (quoting, field codes, a wrapper such
    // as env or flatpak run) with the address as the one URL.
    const gboolean ok = g_app_info_launch_uris(G_APP_INFO(info), uris, nullptr, &error);
    // The error's details are dropped; only ok is returned.
    if (error)
        g_error_free(error);
    g_list_free(uris);
    g_object_unref(info);
    return ok;
}

} // namespace BrowserLaunch

void OpenInBrowser(const QString &address)
{
    // A saved address such as "--user-data-dir=/tmp/x" would be read as an
    // option by the browser; no web address begins with "-".
    if (!BrowserLaunch::SafeAddress(address))
        return;
    // The look-up runs tools (xdg-settings may take seconds): never on the
    // caller's thread.
    QThreadPool::globalInstance()->start([address] {
        const QString file = BrowserLaunch::BrowserDesktopFile();
        // The desktop entry is preferred. If there is none, or its launch fails, $BROWSER is
        // started with the address as its only argument.
        if (!file.isEmpty() && BrowserLaunch::LaunchDesktopFile(file, address))
            return;
        const QString program = BrowserLaunch::VariableBrowser();
        if (!program.isEmpty())
            QProcess::startDetached(program, {address}); // no shell; the address unchanged
    });
}
