/*
 * An application-wide event filter that watches every dialog window shown. When a dialog appears,
 * it records the window and control holding the focus. When the program hides that dialog, it
 * activates that window again one event-loop turn later and gives the control back its focus.
 * m_returning carries a pending return over to a dialog shown during that turn. Destroy events
 * drop dialogs from the table.
 */
#include "skin/ui/FocusReturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace skin {

namespace {

struct Opener
{
    QPointer<QWidget> window;  // the window to activate again
    QPointer<QWidget> control; // the control that had the focus, if any
};

bool IsDialog(const QWidget *w)
{
    // A dialog is a top-level window that is either a QDialog or modal.
    return w->isWindow() && (qobject_cast<const QDialog *>(w) || w->isModal());
}

bool Usable(const QWidget *w)
{
    return w && w->isVisible() && !w->window()->isMinimized();
}

class FocusReturn : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && IsDialog(w))
            Remember(w);
        else if (event->type() == QEvent::Hide && !event->spontaneous() && m_openers.contains(w))
            GiveBack(m_openers.take(w));
        else if (event->type() == QEvent::Destroy)
            m_openers.remove(w);
        return false;
    }

private:
    void Remember(QWidget *dialog)
    {
        Opener opener;
        QWidget *focus = QApplication::focusWidget();
        // Focus already inside the dialog itself is not an opener.
        if (Usable(focus) && focus->window() != dialog) {
            opener.control = focus;
            opener.window = focus->window();
        } else if (Usable(m_returning.control)) {
            // Shown while the keys are on their way back from a dialog that
            // just closed (a "saved" notice, say): it returns them there.
            opener = m_returning;
        } else if (QWidget *parent = dialog->parentWidget()) {
            // Falling back to the parent's window restores activation only, with no control to
            // focus.
            opener.window = parent->window();
        }
        // Dialogs with no opener window found are not tracked.
        if (opener.window)
            m_openers.insert(dialog, opener);
    }

    void GiveBack(const Opener &opener)
    {
        m_returning = opener;
        // Deferred to the next event-loop turn, after the hide has been processed; the opener is
        // captured by value because the table entry is already taken.
        QTimer::singleShot(0, this, [this, opener] {
            // Cleared only if no later GiveBack replaced m_returning meanwhile.
            if (m_returning.window == opener.window && m_returning.control == opener.control)
                m_returning = {};
            // Another dialog took over in the meantime: it keeps the keys.
            if (QWidget *modal = QApplication::activeModalWidget();
                modal && modal != opener.window && modal->isVisible())
                return;
            if (!Usable(opener.window))
                return;
            opener.window->activateWindow();
            // The control gets the focus only if it is still usable, enabled and still in the
            // window just activated.
            if (Usable(opener.control) && opener.control->isEnabled() &&
                opener.control->window() == opener.window)
                opener.control->setFocus(Qt::ActiveWindowFocusReason);
        });
    }

    QHash<QWidget *, Opener> m_openers;
    Opener m_returning;
};

} // namespace

void InstallFocusReturn(QApplication &app)
{
    // Parented to the application, so the filter lives as long as it does.
    app.installEventFilter(new FocusReturn(&app));
}

} // namespace skin
