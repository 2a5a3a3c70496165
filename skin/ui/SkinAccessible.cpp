/*
 * Exposes the painted buttons of CDlgBase frames to screen readers and names and orders the fields
 * of the program's own windows. InstallAccessibility registers SkinFactory, which wraps each
 * CDlgBase in a FrameAccessible whose children are one FrameElementAccessible per navigation,
 * minimise and close control that exists, followed by the frame's widget children. It also puts
 * WindowWatcher on the application, which gathers windows as they or their children are shown and,
 * on a later event-loop turn, runs NameFieldsByLabels and then OrderTabChain on each window that
 * IsOurWindow accepts. The label search and ReadingOrder measure geometry in window coordinates
 * through InWindow; ReadingOrder is shared by the tab chain and FocusFirstControl.
 */
#include "skin/ui/SkinAccessible.h"

#include "skin/ui/ControlBase.h"
#include "skin/ui/DlgBase.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>

namespace {

// One painted button of the frame, as a push button.
class FrameElementAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // The element is looked up by id on every call through Element, so no pointer to a control is
    // kept, and the QPointer makes the interface invalid once the frame is gone.
    FrameElementAccessible(CDlgBase *frame, int id) : m_frame(frame), m_id(id) {}

    bool isValid() const override { return Element() != nullptr; }
    // A painted element has no QObject of its own.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_frame ? m_frame->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_frame ? QAccessible::queryAccessibleInterface(m_frame.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const CControlBase *e = Element();
        if (!e)
            return {};
        switch (t) {
        case QAccessible::Name:
            return e->AccessibleName();
        case QAccessible::Description:
        case QAccessible::Help:
            // Description and help both give the tooltip the frame shows for the element.
            return m_frame->ElementToolTip(e);
        case QAccessible::Accelerator:
            // Only navigation buttons have a keyboard shortcut to report.
            return IsNavigation()
                       ? CDlgBase::NavigationShortcut(m_id).toString(QKeySequence::NativeText)
                       : QString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        const CControlBase *e = Element();
        if (!e)
            return {};
        // The element's rectangle is in frame coordinates; only its corner is mapped to the
        // screen.
        return QRect(m_frame->mapToGlobal(e->m_rect.topLeft()), e->m_rect.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const CControlBase *e = Element();
        // A missing element, a hidden element or a hidden frame is reported only as invisible,
        // with no disabled flag.
        if (!e || !e->m_bVisible || !m_frame->isVisible()) {
            s.invisible = true;
            return s;
        }
        s.disabled = e->m_bDisabled;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The action interface is the only extra interface offered.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                 : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action != pressAction() || !m_frame)
            return;
        // After the reader's call has been answered: the click may open a
        // modal dialog or end the program.
        QPointer<CDlgBase> frame = m_frame;
        const int id = m_id;
        // The queued call runs on a later event-loop turn; the QPointer check drops it when the
        // frame was destroyed in between.
        QMetaObject::invokeMethod(
            frame.data(),
            [frame, id] {
                if (frame)
                    frame->DispatchClick(frame->Control(id));
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action != pressAction() || !IsNavigation())
            return {};
        return {CDlgBase::NavigationShortcut(m_id).toString(QKeySequence::NativeText)};
    }

private:
    // Both ends of the navigation id range are included.
    bool IsNavigation() const
    {
        return m_id >= CDlgBase::IdNavFirst && m_id <= CDlgBase::IdNavLast;
    }
    const CControlBase *Element() const { return m_frame ? m_frame->Control(m_id) : nullptr; }

    QPointer<CDlgBase> m_frame;
    int m_id;
};

// The frame: its painted buttons first (they are at the top), then its
// child widgets.
class FrameAccessible : public QAccessibleWidget
{
public:
    explicit FrameAccessible(CDlgBase *frame) : QAccessibleWidget(frame, QAccessible::Window)
    {
        // Navigation in its order, then minimise and close as they sit.
        QList<int> ids;
        // Only controls that exist now get an element; the list is fixed when the interface is
        // built.
        for (int id = CDlgBase::IdNavFirst; id <= CDlgBase::IdNavLast; ++id)
            ids.append(id);
        ids << CDlgBase::IdMinimize << CDlgBase::IdClose;
        for (int id : ids) {
            if (!frame->Control(id))
                continue;
            auto *element = new FrameElementAccessible(frame, id);
            // Each element is registered, and the destructor deletes it through its id, which also
            // frees it; m_elements holds the same pointers without owning them.
            m_ids.append(QAccessible::registerAccessibleInterface(element));
            m_elements.append(element);
        }
    }
    ~FrameAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_ids))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        // Painted elements take indexes 0 to n-1 and widget children follow, e.g. 3 elements and 2
        // widgets give 5 children, and child(3) is widget child 0.
        return int(m_elements.size()) + QAccessibleWidget::childCount();
    }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0)
            return nullptr;
        if (index < m_elements.size())
            return m_elements.at(index);
        return QAccessibleWidget::child(index - int(m_elements.size()));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < m_elements.size(); ++i)
            if (m_elements.at(i) == child)
                return i;
        const int k = QAccessibleWidget::indexOfChild(child);
        // A widget child's index is shifted by the number of painted elements, the inverse of
        // child.
        return k < 0 ? -1 : k + int(m_elements.size());
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Hidden elements are skipped; x and y are screen coordinates, as rect() is.
        for (QAccessibleInterface *e : m_elements)
            if (!e->state().invisible && e->rect().contains(x, y))
                return e;
        return QAccessibleWidget::childAt(x, y);
    }

private:
    QList<QAccessibleInterface *> m_elements;
    QList<QAccessible::Id> m_ids;
};

QAccessibleInterface *SkinFactory(const QString &key, QObject *object)
{
    // Qt asks the factory with each class name up the object's meta-object chain, so subclasses of
    // CDlgBase reach this branch too.
    if (key == QLatin1String("CDlgBase"))
        if (auto *frame = qobject_cast<CDlgBase *>(object))
            return new FrameAccessible(frame);
    return nullptr;
}

QRect InWindow(const QWidget *w, const QWidget *window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// A line edit counts unless it is the edit inside a combo or spin box; a check box or radio button
// counts only without its own text.
bool IsField(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    if (qobject_cast<const QLineEdit *>(w))
        return !qobject_cast<const QComboBox *>(parent) &&
               !qobject_cast<const QAbstractSpinBox *>(parent);
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w))
        return static_cast<const QAbstractButton *>(w)->text().isEmpty();
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

QString LabelName(const QLabel *label)
{
    // Tags are stripped only when the text looks rich, then mnemonic '&'s go, then trailing
    // spaces, ASCII or full-width colons and asterisks, e.g. "&Name：*" gives "Name".
    QString text = label->text();
    if (Qt::mightBeRichText(text))
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.remove(QLatin1Char('&'));
    static const QRegularExpression trailing(QStringLiteral("[\\s:：*]+$"));
    return text.trimmed().remove(trailing);
}

// The label a field is read with: on its row, closest on its left (for a
// check box without text, on its right); else the one just above it.
QLabel *LabelOf(QWidget *field, const QList<QLabel *> &labels, QWidget *window)
{
    const QRect f = InWindow(field, window);
    const bool box = qobject_cast<QAbstractButton *>(field) != nullptr;
    QLabel *best = nullptr;
    // A text-less box looks at most 40 pixels to its right for a label; other fields look up to
    // 200 pixels to their left.
    int bestGap = box ? 40 : 200;
    for (QLabel *l : labels) {
        // Only labels with the same parent widget are considered.
        if (l->parentWidget() != field->parentWidget())
            continue;
        const QRect r = InWindow(l, window);
        const int cy = r.center().y();
        // A label is on the field's row when its vertical centre lies within the field's top and
        // bottom, give or take 3 pixels.
        if (cy < f.top() - 3 || cy > f.bottom() + 3)
            continue;
        // The gap may be as low as -2, allowing a 2-pixel overlap; e.g. a field at left 100 and a
        // label ending at 90 give 10.
        const int gap = box ? r.left() - f.right() : f.left() - r.right();
        if (gap >= -2 && gap < bestGap) {
            best = l;
            bestGap = gap;
        }
    }
    // A box never falls back to a label above it.
    if (best || box)
        return best;
    bestGap = 30;
    for (QLabel *l : labels) {
        if (l->parentWidget() != field->parentWidget())
            continue;
        const QRect r = InWindow(l, window);
        // The label above must end at most 30 pixels above the field and overlap it horizontally.
        const int gap = f.top() - r.bottom();
        const bool overlaps = r.left() < f.right() && r.right() > f.left();
        if (overlaps && gap >= -2 && gap < bestGap) {
            best = l;
            bestGap = gap;
        }
    }
    return best;
}

// A control made of widgets of its own that take the focus for it.
bool IsCompound(const QWidget *w)
{
    // A plain QScrollArea is excluded, so the widgets placed inside one remain tab stops of their
    // own.
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QLineEdit *>(w) ||
           (qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w));
}

bool IsOurWindow(const QWidget *w)
{
    // Qt's own dialogs are laid out and keep their own chains and names.
    const Qt::WindowType type = w->windowType();
    // Only plain windows and dialogs without a top-level layout are treated.
    return (type == Qt::Window || type == Qt::Dialog) && !w->layout();
}

// Runs both passes over each of our windows once it has been shown (and
// again when a page inside it is shown), after the show has settled.
class WindowWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A Show of any widget queues its window once, and only one Run is queued per batch;
        // returning false lets the show go on.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            QWidget *window = static_cast<QWidget *>(watched)->window();
            if (!m_pending.contains(window))
                m_pending.append(window);
            if (!m_scheduled) {
                m_scheduled = true;
                QMetaObject::invokeMethod(
                    this, [this] { Run(); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    void Run()
    {
        m_scheduled = false;
        // Pending is emptied before the passes run, so shows caused by them queue a new Run; the
        // QPointers skip windows deleted meanwhile.
        const QList<QPointer<QWidget>> windows = std::exchange(m_pending, {});
        for (const QPointer<QWidget> &w : windows) {
            if (!w || !IsOurWindow(w))
                continue;
            skin::NameFieldsByLabels(w);
            skin::OrderTabChain(w);
        }
    }

    QList<QPointer<QWidget>> m_pending;
    bool m_scheduled = false;
};

} // namespace

namespace skin {

void InstallAccessibility()
{
    // Repeated calls return at once, so the factory and the watcher are installed once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(SkinFactory);
    qApp->installEventFilter(new WindowWatcher(qApp));
}

void NameFieldsByLabels(QWidget *window)
{
    QList<QLabel *> labels;
    // Labels inside nested windows, and labels without text, are left out.
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->window() == window && !l->text().isEmpty())
            labels.append(l);
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Widgets that already have an accessible name keep it, so a second run changes nothing
        // for them.
        if (w->window() != window || !IsField(w) || !w->accessibleName().isEmpty())
            continue;
        QLabel *label = LabelOf(w, labels, window);
        if (!label)
            continue;
        const QString name = LabelName(label);
        if (name.isEmpty())
            continue;
        // The direct child edit of a combo or spin box gets the same name when IsField rejects it
        // and it has none.
        w->setAccessibleName(name);
        // The edit inside a combo or spin box is what holds the focus.
        if (auto *edit = w->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
            edit && !IsField(edit) && edit->accessibleName().isEmpty())
            edit->setAccessibleName(name);
        // An existing buddy is kept; otherwise the label's mnemonic now focuses this field.
        if (!label->buddy())
            label->setBuddy(w);
    }
}

namespace {

struct Stop
{
    QWidget *widget;
    QRect rect;
    int line; // the middle of its first text line
};

// The widgets Tab stops on in `window`, in reading order.
QList<Stop> ReadingOrder(QWidget *window)
{
    QList<Stop> stops;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Only widgets of this window that accept Tab focus are stops.
        if (w->window() != window || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        // A widget that hands its focus to another (a tab widget to its
        // tab bar) is stood for by that one.
        if (w->focusProxy())
            continue;
        // Parts of a compound control (a combo box's edit, a view's
        // viewport) go with it; a button set inside a field stays a stop.
        bool part = false;
        // A widget is a part when any ancestor below the window is a compound control that takes
        // Tab focus itself; buttons are never parts.
        for (QWidget *p = w->parentWidget(); p && p != window && !part; p = p->parentWidget())
            part = IsCompound(p) && (p->focusPolicy() & Qt::TabFocus) &&
                   !qobject_cast<QAbstractButton *>(w);
        if (part)
            continue;
        const QRect r = InWindow(w, window);
        // The line is the middle of the top 28 pixels at most, e.g. a 100-pixel text box at top 40
        // gives 54 and a 20-pixel edit at top 40 gives 50, so both share a row.
        stops.append({w, r, r.top() + qMin(r.height(), 28) / 2});
    }
    // The stable sort keeps findChildren's order among stops on the same line.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop &a, const Stop &b) { return a.line < b.line; });
    // Rows: stops whose first lines are within 12 pixels of the row's first.
    for (qsizetype start = 0; start < stops.size();) {
        qsizetype end = start + 1;
        while (end < stops.size() && stops.at(end).line - stops.at(start).line < 12)
            ++end;
        // Within a row stops go left to right, ties keeping their earlier order.
        std::stable_sort(
            stops.begin() + start, stops.begin() + end,
            [](const Stop &a, const Stop &b) { return a.rect.left() < b.rect.left(); });
        start = end;
    }
    return stops;
}

} // namespace

void OrderTabChain(QWidget *window)
{
    const QList<Stop> stops = ReadingOrder(window);
    // Each stop is chained to the next, so the whole window follows the reading order.
    for (qsizetype i = 0; i + 1 < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i).widget, stops.at(i + 1).widget);
}

bool FocusFirstControl(QWidget *container)
{
    // The order is taken over the whole window, and the first visible, enabled stop inside the
    // container gets the focus; false when there is none.
    for (const Stop &s : ReadingOrder(container->window())) {
        QWidget *w = s.widget;
        if (container->isAncestorOf(w) && w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace skin
