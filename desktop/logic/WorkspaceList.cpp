/*
 * Holds the workspace names and the home position. Look-ups return -1 when nothing matches, and
 * Name returns the caller's fallback for a position outside the list.
 */
#include "desktop/logic/WorkspaceList.h"

bool WorkspaceList::Refill(const QStringList &names)
{
    if (names.isEmpty())
        return false;
    m_names = names;
    return true;
}

QString WorkspaceList::Name(int position, const QString &fallback) const
{
    if (position < 0 || position >= m_names.size())
        return fallback;
    return m_names.at(position);
}

int WorkspaceList::Find(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int WorkspaceList::FindExact(const QString &name) const
{
    return static_cast<int>(m_names.indexOf(name));
}

int WorkspaceList::ResolveWindowWorkspace(int windowWorkspace, int allWorkspaces, int current)
{
    // Example: a window on all workspaces while 2 is current makes 2 the home, while a hidden
    // window's -1 returns the stored home, itself -1 until one is set.
    int ours = windowWorkspace == allWorkspaces ? current : windowWorkspace;
    if (ours >= 0)
        m_home = ours;
    else
        ours = m_home;
    return ours;
}
