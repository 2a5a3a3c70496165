// The program's picture of the window manager's workspaces: their names in
// order, look-ups by name, and which workspace this copy calls home. Plain
// data; the window manager itself is asked by CDesktopManager.
#pragma once

#include <QString>
#include <QStringList>

namespace DesktopNames {
inline const QString kDefault = QStringLiteral("Default");
inline const QString kSecond = QStringLiteral("KestrovaDesktop");
} // namespace DesktopNames

class WorkspaceList
{
public:
    // Replaces the names; an empty list (no workspaces published) leaves
    // them as they were and returns false.
    [[nodiscard]] bool Refill(const QStringList &names);
    void Clear() { m_names.clear(); }
    int Count() const { return static_cast<int>(m_names.size()); }
    // The name at a position; `fallback` for a position outside the list.
    QString Name(int position, const QString &fallback = QString()) const;
    // Position of `name`, letter case ignored, or -1.
    int Find(const QString &name) const;
    // Position of `name` with letter case as given, or -1.
    int FindExact(const QString &name) const;

    void SetHome(int position) { m_home = position; }
    int Home() const { return m_home; }
    // Which workspace the program's window is on. `windowWorkspace` is what
    // the window manager says of the window (-1 when it says nothing, e.g.
    // the window is hidden; `allWorkspaces` for a window on all of them,
    // which counts as the current one). A known answer becomes the new home;
    // an unknown one falls back to the home.
    int ResolveWindowWorkspace(int windowWorkspace, int allWorkspaces, int current);

private:
    QStringList m_names;
    int m_home = -1;
};
