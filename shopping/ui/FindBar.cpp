/*
 * Draws a find strip over a web view and drives the view's page search from it. Typing, the arrow
 * buttons and Enter or Shift+Enter all go through Find, which asks the page to search. The answer
 * comes back later through the page's findTextFinished signal into OnResult, which fills the
 * counter, greys out the arrows on no match and emits Counted. The view is held by a guarded
 * pointer, so without a view every search call does nothing. Close searches for an empty text to
 * drop the marks.
 */
#include "shopping/ui/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace cartwyn {

namespace {

// Fixed size of the strip. PlaceIn also uses this width and leaves 18 pixels at the right, so a
// 1000 pixel page puts the bar at x 652.
constexpr int kBarWidth = 330;
constexpr int kBarHeight = 30;

QToolButton *MakeButton(const QString &text, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    // The buttons take no focus, so the keys stay in the field after a click.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(24, 22);
    return button;
}

} // namespace

CFindBar::CFindBar(QWebEngineView *view, const QColor &back, QWidget *parent)
    : QWidget(parent), m_view(view), m_back(back)
{
    setObjectName(QStringLiteral("FindBar"));
    // Enter in the field finds the next match; the frame must not take it.
    setProperty("skinPassEnter", true);
    setAutoFillBackground(false);
    // The other stylesheet colours come from the frame colour: pressed buttons are darker(130) and
    // disabled text is lighter(140).
    const QColor text = Qt::white;
    setStyleSheet(QStringLiteral("QLabel { color: %1; }"
                                 "QToolButton { color: %1; border: 1px solid transparent;"
                                 " border-radius: 2px; }"
                                 "QToolButton:hover { border-color: %1; }"
                                 "QToolButton:pressed { background: %2; }"
                                 "QToolButton:disabled { color: %3; }")
                      .arg(text.name(), back.darker(130).name(), back.lighter(140).name()));

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("FindText"));
    m_field->setPlaceholderText(QStringLiteral("在页面中查找"));
    m_field->setAccessibleName(QStringLiteral("查找"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("FindCount"));
    m_count->setMinimumWidth(52);
    m_count->setAlignment(Qt::AlignCenter);
    m_previous = MakeButton(QStringLiteral("▲"), QStringLiteral("上一个 (Shift+Enter)"), this);
    m_next = MakeButton(QStringLiteral("▼"), QStringLiteral("下一个 (Enter)"), this);
    m_close = MakeButton(QStringLiteral("✕"), QStringLiteral("关闭 (Esc)"), this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 4, 3);
    row->setSpacing(3);
    row->addWidget(m_field, 1);
    row->addWidget(m_count);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_close);

    // Each edit searches forward again for the new text.
    connect(m_field, &QLineEdit::textChanged, this, [this] { Find(false); });
    connect(m_previous, &QToolButton::clicked, this, &CFindBar::FindPrevious);
    connect(m_next, &QToolButton::clicked, this, &CFindBar::FindNext);
    connect(m_close, &QToolButton::clicked, this, &CFindBar::Close);
    // Without a view no results arrive, so the counter stays empty.
    if (m_view)
        connect(m_view->page(), &QWebEnginePage::findTextFinished, this, &CFindBar::OnResult);
    resize(kBarWidth, kBarHeight);
    hide();
}

void CFindBar::PlaceIn(int pageWidth)
{
    setGeometry(pageWidth - kBarWidth - 18, 0, kBarWidth, kBarHeight);
}

void CFindBar::Open()
{
    // The bar is placed again on each opening, so it follows a page that was resized while the bar
    // was hidden.
    if (parentWidget())
        PlaceIn(parentWidget()->width());
    show();
    raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old text lets typing replace it. A kept text is searched again because Close
    // cleared its marks.
    m_field->selectAll();
    if (!m_field->text().isEmpty())
        Find(false);
}

void CFindBar::Close()
{
    hide();
    m_count->clear();
    if (m_view) {
        m_view->page()->findText(QString()); // clears the marks
        m_view->setFocus(Qt::OtherFocusReason);
    }
}

QString CFindBar::CountText() const
{
    return m_count->text();
}

void CFindBar::Find(bool backward)
{
    if (!m_view)
        return;
    const QString text = m_field->text();
    // An empty field drops the marks and the counter instead of searching.
    if (text.isEmpty()) {
        m_view->page()->findText(QString());
        m_count->clear();
        return;
    }
    m_view->page()->findText(text,
                             backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void CFindBar::OnResult(const QWebEngineFindTextResult &result)
{
    // A result can arrive after the field was emptied, and it must not bring the count back.
    if (m_field->text().isEmpty()) {
        m_count->clear();
        return;
    }
    const int matches = result.numberOfMatches();
    // For example, 5 matches with the second one active shows 2/5. No match disables both arrows.
    m_count->setText(matches == 0 ? QStringLiteral("无结果")
                                  : QStringLiteral("%1/%2").arg(result.activeMatch()).arg(matches));
    m_previous->setEnabled(matches > 0);
    m_next->setEnabled(matches > 0);
    Q_EMIT Counted(matches, result.activeMatch());
}

void CFindBar::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        Close();
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Find(e->modifiers() & Qt::ShiftModifier);
        e->accept();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void CFindBar::paintEvent(QPaintEvent *)
{
    // The frame's colour with a darker edge, as the skin's own strips.
    QPainter p(this);
    p.fillRect(rect(), m_back);
    p.setPen(m_back.darker(140));
    // Raising the top edge one pixel above the widget leaves only the left, right and bottom
    // lines. The right and bottom edges are pulled in so the one-pixel pen stays inside.
    p.drawRect(rect().adjusted(0, -1, -1, -1));
}

} // namespace cartwyn
