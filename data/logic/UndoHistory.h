// A page's undo and redo: the user's last adds, edits and deletes, each one
// step that knows how to take itself back and do itself again. A step may
// stand for many records (a delete of several rows, a whole import): what it
// runs is its own. A step that fails to run stays where it was and the
// failure is thrown (CppSQLite3Exception) for the page to show.
#pragma once

#include <QList>
#include <QString>

#include <functional>

// Thrown by a step the user stopped while it ran (取消 on its progress): it
// changed nothing and stays where it was, as after a failure, but there is
// nothing to show.
struct UndoCancelled
{
};

struct UndoStep
{
    QString text;               // "删除 3 条记事"
    std::function<void()> undo; // takes the change back
    std::function<void()> redo; // does it again
};

class UndoHistory
{
public:
    explicit UndoHistory(int limit = 100) : m_limit(limit) {}

    // A change the user made: it becomes the step Ctrl+Z takes back, and
    // what was undone before it can no longer be redone.
    void Push(UndoStep step);
    bool CanUndo() const { return !m_done.isEmpty(); }
    bool CanRedo() const { return !m_undone.isEmpty(); }
    // Takes back the last step; returns "已撤销：<text>", or "" when there is
    // none.
    QString Undo();
    // Does the last undone step again; "已重做：<text>", or "".
    QString Redo();
    void Clear();
    int UndoCount() const { return static_cast<int>(m_done.size()); }
    int RedoCount() const { return static_cast<int>(m_undone.size()); }

private:
    int m_limit;
    QList<UndoStep> m_done;
    QList<UndoStep> m_undone;
};
