/*
 * Loads the desktop hook library, first from the given program folder and then by its bare name,
 * and calls its parameterless hook functions by symbol name through Call, which also reports
 * whether each symbol resolved; the destructor runs Uninstall, so teardown happens even without an
 * explicit call.
 */
#include "app/DesktopHookLibrary.h"

#include <QDir>

namespace {
constexpr char kLibraryName[] = "kestrovadesktop";
}

DesktopHookLibrary::~DesktopHookLibrary()
{
    Uninstall();
}

bool DesktopHookLibrary::Call(const char *name, bool *exists)
{
    auto fn = reinterpret_cast<Hook>(m_lib.resolve(name));
    if (exists)
        *exists = fn != nullptr;
    // A missing symbol gives false just like a failed hook, and only the exists flag tells the two
    // apart.
    return fn ? fn() : false;
}

void DesktopHookLibrary::Install(const QString &programFolder)
{
    m_lib.setFileName(QDir(programFolder).filePath(QString::fromLatin1(kLibraryName)));
    if (!m_lib.load()) {
        m_lib.setFileName(QString::fromLatin1(kLibraryName)); // the library path
        if (!m_lib.load())
            return;
    }
    bool exists = false;
    if (!Call("InstallWinProcHook", &exists) && exists)
        return;
    Call("InstallMessageHook");
}

void DesktopHookLibrary::Uninstall()
{
    if (!m_lib.isLoaded())
        return;
    bool exists = false;
    if (Call("UnInstallMsgHook", &exists) && exists)
        Call("UnInstallWinProcHook");
    m_lib.unload();
}
