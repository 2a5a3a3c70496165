#include "data/logic/ConnectionHooks.h"

#include <atomic>

namespace {
// Holds the one installed hooks object; the pointer is atomic, so any thread can read it.
std::atomic<ConnectionHooks *> g_hooks{nullptr};
}

void InstallConnectionHooks(ConnectionHooks *hooks)
{
    g_hooks = hooks;
}

ConnectionHooks *InstalledConnectionHooks()
{
    return g_hooks.load();
}
