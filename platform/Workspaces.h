// Workspaces of the window manager (EWMH): the list of names, adding one,
// switching, and where a top-level window lives. Every call opens its own
// short-lived connection to the display; nothing here touches the toolkit's.
#pragma once

#include <QString>
#include <QStringList>

namespace Workspaces {

// Returned by WindowWorkspace for a window shown on every workspace.
inline constexpr int kAllWorkspaces = -2;

// True when a display is reachable and the window manager publishes a
// workspace count.
bool Available();

// One entry per workspace, in order. Workspace 0 is always reported as
// "Default" (the user's normal workspace, whatever the window manager calls
// it); a workspace without a name gives an empty entry.
QStringList Names();

// The workspace the user sees, or -1 when unknown.
int Current();

// True when a window manager is running and answers for the workspaces: the
// root's _NET_SUPPORTING_WM_CHECK names a window that names itself. Right
// after a window manager starts this is false for a moment; requests sent
// then may be acted on late or never.
bool ManagerAnswers();

// Asks the window manager for one more workspace and names it. Waits (up to
// about two seconds) for the window manager to publish the new count and the
// name. False when it did not; then it asks for the count as it was, so a
// workspace added late (or left without the name) does not stay behind.
[[nodiscard]] bool Append(const QString &name);

// Asks the window manager to show workspace `index` and waits until it
// reports it as current. False when the index is out of range or the window
// manager did not switch.
[[nodiscard]] bool Switch(int index);

// The workspace of a top-level window: its index, kAllWorkspaces, or -1 when
// the window has none (not managed, withdrawn).
int WindowWorkspace(quintptr window);

// Puts a top-level window on workspace `index`. For a window not yet shown
// this sets the hint the window manager reads when it maps the window; for a
// shown one it asks the window manager to move it.
void PlaceWindow(quintptr window, int index, bool shown);

} // namespace Workspaces
