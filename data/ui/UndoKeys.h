// Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y on a page: they take back and do again the
// page's last changes (UndoHistory), say what they did in a line of the page,
// and let the page show its records again. A failing step is shown with the
// database box and stays where it was; a step stopped by the user stays where
// it was too. While a long step runs (its write on a thread of its own, the
// window answering), the keys wait for it to end.
#pragma once

#include "data/logic/UndoHistory.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QWidget;

class UndoKeys : public QObject
{
    Q_OBJECT
public:
    // Keys on `page` (and its children); `note` shows what was done (may be
    // null); `changed` runs after every step that ran, also after a failure.
    UndoKeys(QWidget *page, QLabel *note, std::function<void()> changed);

    UndoHistory &History() { return m_history; }
    // Records a change the user made and clears the line.
    void Push(UndoStep step);
    // What Ctrl+Z and Ctrl+Shift+Z do; return the line shown.
    QString Undo();
    QString Redo();
    QString LastNote() const { return m_lastNote; }

Q_SIGNALS:
    void stepRun(const QString &note);

private:
    QString Run(bool undo);

    QWidget *m_page;
    QPointer<QLabel> m_note;
    std::function<void()> m_changed;
    UndoHistory m_history;
    QString m_lastNote;
    bool m_running = false; // a step runs (a long one keeps the window answering)
};
