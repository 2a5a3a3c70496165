/*
 * Binds the undo and redo keys of a page to an UndoHistory and reports each step. Push records a
 * change and clears the note. Undo, Redo and the three shortcuts all go through Run, which refuses
 * re-entry, shows database failures in a box, turns a cancel into a note, then updates the label,
 * calls the page back and emits stepRun.
 */
#include "data/ui/UndoKeys.h"

#include "data/logic/CppSQLite3.h"
#include "data/ui/DbErrorBox.h"

#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QWidget>

using namespace Qt::StringLiterals;

UndoKeys::UndoKeys(QWidget *page, QLabel *note, std::function<void()> changed)
    : QObject(page), m_page(page), m_note(note), m_changed(std::move(changed))
{
    const auto add = [this](const QKeySequence &keys, bool undo) {
        auto *shortcut = new QShortcut(keys, m_page);
        // WidgetWithChildrenShortcut makes the keys fire only while focus is inside this page.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, undo] { Run(undo); });
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), true);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), false);
    add(QKeySequence(Qt::CTRL | Qt::Key_Y), false);
}

void UndoKeys::Push(UndoStep step)
{
    m_history.Push(std::move(step));
    m_lastNote.clear();
    if (m_note)
        m_note->clear();
}

QString UndoKeys::Undo()
{
    return Run(true);
}

QString UndoKeys::Redo()
{
    return Run(false);
}

QString UndoKeys::Run(bool undo)
{
    // A key pressed while a long step is still running does nothing, as does a step with nothing
    // to undo or redo; both return an empty note with no callback.
    if (m_running || (undo ? !m_history.CanUndo() : !m_history.CanRedo()))
        return {};
    QString note;
    m_running = true;
    try {
        note = undo ? m_history.Undo() : m_history.Redo();
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(m_page, e);
    } catch (const UndoCancelled &) {
        note = undo ? u"已取消撤销"_s : u"已取消重做"_s;
    }
    // After a database failure the note is empty, so the label is cleared, but the callback and
    // signal still run.
    m_running = false;
    m_lastNote = note;
    if (m_note)
        m_note->setText(note);
    if (m_changed)
        m_changed();
    Q_EMIT stepRun(note);
    return note;
}
