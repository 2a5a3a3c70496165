// Stand-in for the maker's "kestrovadesktop" library: each function appends
// its name to the file named by KESTROVA_FAKE_DESKTOP_LOG and returns false
// when its name is listed in KESTROVA_FAKE_DESKTOP_FAIL.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool Record(const char *name)
{
    if (const char *log = std::getenv("KESTROVA_FAKE_DESKTOP_LOG")) {
        if (FILE *f = std::fopen(log, "a")) {
            std::fprintf(f, "%s\n", name);
            std::fclose(f);
        }
    }
    const char *fail = std::getenv("KESTROVA_FAKE_DESKTOP_FAIL");
    return !(fail && std::strstr(fail, name));
}
} // namespace

extern "C" {
__attribute__((visibility("default"))) bool InstallWinProcHook()
{
    return Record("InstallWinProcHook");
}
__attribute__((visibility("default"))) bool InstallMessageHook()
{
    return Record("InstallMessageHook");
}
__attribute__((visibility("default"))) bool UnInstallMsgHook()
{
    return Record("UnInstallMsgHook");
}
__attribute__((visibility("default"))) bool UnInstallWinProcHook()
{
    return Record("UnInstallWinProcHook");
}
}
