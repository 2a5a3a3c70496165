// Hands a web address to the user's own browser program.
#pragma once

#include <QString>

// Starts the user's default browser with the address as its only argument,
// exactly as given (no scheme added, nothing trimmed or escaped), never
// through a shell. Every failure is silent.
void OpenInBrowser(const QString &address);
