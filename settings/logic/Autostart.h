// Start at login through the XDG autostart entry Kestrova.desktop in the
// user's autostart folder. The entry is the only record of the setting.
#pragma once

#include <QString>

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when that is unset or
// not an absolute path.
QString AutostartFolder();
QString AutostartEntryPath();

// On when the entry is a desktop entry of type Application with an Exec line
// and not Hidden=true, whatever program it starts.
bool IsAutostartOn();
bool IsAutostartEntryOn(const QByteArray &content);

// The program the entry starts: the given folder followed by "/Kestrova".
QString AutostartProgram(const QString &programFolder);
// The whole entry written for that folder.
QByteArray AutostartEntry(const QString &programFolder);
// Quotes one Exec argument by the desktop-entry rules and escapes it for a
// string value, so that a launcher hands the exact path to exec.
QString QuoteExecArgument(const QString &argument);

// Write or remove the entry; false on failure (callers stay silent).
[[nodiscard]] bool EnableAutostart(const QString &programFolder);
[[nodiscard]] bool DisableAutostart();
