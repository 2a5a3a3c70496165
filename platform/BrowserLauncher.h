// Hands a web address to the user's own browser program.
#pragma once

#include <QString>
#include <QStringList>

// Starts the user's default browser with the address as its one URL,
// exactly as given (no scheme added, nothing trimmed or escaped), never
// through a shell: the browser's desktop entry is expanded whole (wrapper,
// options, field codes), or $BROWSER gets the address as its only argument.
// An address that begins with "-" is not opened (the browser would take it
// as an option). Returns at once: the look-up and the start run on a worker
// thread. Every failure is silent.
void OpenInBrowser(const QString &address);

// The steps, for tests and for callers that want to know.
namespace BrowserLaunch {

// Desktop entry id named by `xdg-settings get default-web-browser`; empty when
// the tool is missing or says nothing.
QString DesktopIdFromXdgSettings();
// Desktop entry id of the default handler of x-scheme-handler/http, else of
// text/html, from the mimeapps.list files ($XDG_CONFIG_HOME, $XDG_CONFIG_DIRS,
// then the applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS).
QString DesktopIdFromMimeApps();
// Full path of a desktop entry in the applications folders; empty if none.
QString FindDesktopFile(const QString &desktopId);
// The Exec line of a desktop entry's [Desktop Entry] group.
QString ExecOfDesktopFile(const QString &path);
// The Exec line split by the desktop-entry quoting rules with the field
// codes (%u, %U, %f, ...) dropped and "%%" made "%".
QStringList SplitExec(const QString &exec);
// The browser program to start: the desktop entry's program (xdg-settings,
// then mimeapps.list), else the first entry of $BROWSER; resolved on PATH.
// Empty when none is found.
QString BrowserProgram();
// The default browser's desktop entry (xdg-settings, then mimeapps.list);
// empty when neither names one that exists.
QString BrowserDesktopFile();
// The first entry of $BROWSER, resolved on PATH; empty when none.
QString VariableBrowser();
// False for an address the browser would take as an option.
bool SafeAddress(const QString &address);
// Starts the desktop entry with `address` as its one URL; false on failure.
bool LaunchDesktopFile(const QString &desktopFile, const QString &address);

} // namespace BrowserLaunch
