// The maker's outside library "kestrovadesktop", loaded by name when present
// (the program's folder first, then the library path). Its four functions take
// nothing and return a success flag; none of their results matters, and
// without the library nothing happens.
#pragma once

#include <QLibrary>
#include <QString>

class DesktopHookLibrary
{
public:
    DesktopHookLibrary() = default;
    ~DesktopHookLibrary();
    DesktopHookLibrary(const DesktopHookLibrary &) = delete;
    DesktopHookLibrary &operator=(const DesktopHookLibrary &) = delete;

    // Start: InstallWinProcHook, then InstallMessageHook unless the first one
    // exists and failed.
    void Install(const QString &programFolder);
    // Teardown: UnInstallMsgHook, and only when it exists and succeeded,
    // UnInstallWinProcHook; then the library is released.
    void Uninstall();
    bool Loaded() const { return m_lib.isLoaded(); }

private:
    using Hook = bool (*)();
    bool Call(const char *name, bool *exists = nullptr);

    QLibrary m_lib;
};
