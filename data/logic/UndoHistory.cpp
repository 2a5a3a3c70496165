/*
 * Keeps two lists, steps done and steps undone, and moves one step between them in Push, Undo and
 * Redo. A step moves only after its undo or redo function has returned, so a throw, UndoCancelled
 * included, leaves both lists as they were.
 */
#include "data/logic/UndoHistory.h"

using namespace Qt::StringLiterals;

void UndoHistory::Push(UndoStep step)
{
    m_done.append(std::move(step));
    m_undone.clear();
    // Drops the oldest steps once more than m_limit are kept.
    while (m_done.size() > m_limit)
        m_done.removeFirst();
}

QString UndoHistory::Undo()
{
    if (m_done.isEmpty())
        return {};
    // Runs first: a failure leaves the step where it was.
    m_done.last().undo();
    UndoStep step = m_done.takeLast();
    const QString text = u"已撤销："_s + step.text;
    m_undone.append(std::move(step));
    return text;
}

QString UndoHistory::Redo()
{
    if (m_undone.isEmpty())
        return {};
    m_undone.last().redo();
    UndoStep step = m_undone.takeLast();
    const QString text = u"已重做："_s + step.text;
    m_done.append(std::move(step));
    return text;
}

void UndoHistory::Clear()
{
    m_done.clear();
    m_undone.clear();
}
