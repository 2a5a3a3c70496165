/*
 * Runs a frameless top-level window that paints its own bands, caption buttons, eight navigation
 * buttons, border and caption, and cuts its outline with a mask. Each mouse event is turned into a
 * list of ElementInfo, one per element of m_controls and in the same order, and handed to m_mouse.
 * Apply then carries out the returned effects; their indices point back into m_controls. Clicks
 * reach DispatchClick, which routes by id to close, minimize or a navigation page. ShowPage shows
 * one page, hides the others and marks its button. An application-wide event filter treats
 * entering a child page as a leave, and swallows Return/Enter unless a widget opts in.
 */
#include "skin/ui/DlgBase.h"

#include "skin/ui/SkinAccessible.h"
#include "skin/ui/SkinPaint.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QShortcut>
#include <QToolTip>
#include <QWindow>

using skin::RectLTRB;

namespace {

// Maps a sizing answer to the edges for startSystemResize. Client gives no edges.
Qt::Edges EdgesFor(skin::HitArea area)
{
    switch (area) {
    case skin::HitArea::Left:
        return Qt::LeftEdge;
    case skin::HitArea::Right:
        return Qt::RightEdge;
    case skin::HitArea::Top:
        return Qt::TopEdge;
    case skin::HitArea::Bottom:
        return Qt::BottomEdge;
    case skin::HitArea::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case skin::HitArea::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case skin::HitArea::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case skin::HitArea::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case skin::HitArea::Client:
        break;
    }
    return {};
}

// Cursor shape for each sizing zone. Diagonal pairs share a shape: TopLeft and BottomRight use the
// falling diagonal.
Qt::CursorShape CursorFor(skin::HitArea area)
{
    switch (area) {
    case skin::HitArea::Left:
    case skin::HitArea::Right:
        return Qt::SizeHorCursor;
    case skin::HitArea::Top:
    case skin::HitArea::Bottom:
        return Qt::SizeVerCursor;
    case skin::HitArea::TopLeft:
    case skin::HitArea::BottomRight:
        return Qt::SizeFDiagCursor;
    case skin::HitArea::TopRight:
    case skin::HitArea::BottomLeft:
        return Qt::SizeBDiagCursor;
    case skin::HitArea::Client:
        break;
    }
    return Qt::ArrowCursor;
}

bool PassesEnter(QWidget *w, const QWidget *frame)
{
    // Walks from the receiver up through its parents, stopping before the frame. Any widget with
    // the property skinPassEnter set to true lets Return/Enter through.
    for (; w && w != frame; w = w->parentWidget())
        if (w->property("skinPassEnter").toBool())
            return true;
    return false;
}

} // namespace

CDlgBase::CDlgBase(const FrameConfig &config, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_config(config)
{
    // The object name is the dialog number in decimal.
    setObjectName(QString::number(m_config.dialogNumber));
    setWindowTitle(m_config.caption);
    // Mouse tracking delivers moves without a button held, which the hover effects need.
    setMouseTracking(true);
    // With WA_OpaquePaintEvent, Qt does not clear the background first. PaintFrame therefore fills
    // the whole rectangle on every paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_fontCaption = SkinFont(skin::kFontPixels);
    setMinimumSize(m_config.minSize);
    resize(m_config.minSize);
    // BuildLayout reads width() and height(), so it must follow resize. LayoutAreas then moves the
    // bands to the places BandRect gives.
    BuildLayout();
    LayoutAreas(rect());
    UpdateShape();
    // The filter sees events of every object in the application. The destructor removes it first.
    qApp->installEventFilter(this);
}

CDlgBase::~CDlgBase()
{
    qApp->removeEventFilter(this);
    // The frame owns the elements through raw pointers in both lists.
    qDeleteAll(m_areas);
    qDeleteAll(m_controls);
}

void CDlgBase::BuildLayout()
{
    const int w = width();
    const int h = height();
    m_areas.append(new CArea(this, -2, RectLTRB(0, 44, w, 88), Qt::white, 85, 15));
    m_areas.append(new CArea(this, -1, RectLTRB(0, 88, w, h), Qt::white, 15, 15));
    m_areas.append(new CArea(this, 0, RectLTRB(0, h - 33, w, h), m_config.back, 85, 85));

    // Close spans x from w-39 to w and starts 2 pixels above the top edge. Minimize sits just to
    // its left, 28 pixels wide.
    auto *close = new CImageButton(this, IdClose, RectLTRB(w - 39, -2, w, 18));
    close->SetImages(m_config.closeImages[0], m_config.closeImages[1], m_config.closeImages[2]);
    m_controls.append(close);
    auto *minimize = new CImageButton(this, IdMinimize, RectLTRB(w - 67, -2, w - 39, 18));
    minimize->SetImages(m_config.minimizeImages[0], m_config.minimizeImages[1],
                        m_config.minimizeImages[2]);
    m_controls.append(minimize);
    for (int k = 0; k < 8; ++k) {
        // Button k spans x from 5+76k to 76+76k (71 pixels) and y from 24 to 95. For k=7 that is x
        // 537 to 608.
        auto *nav =
            new CSolelyButton(this, IdNavFirst + k, RectLTRB(5 + 76 * k, 24, 76 + 76 * k, 95),
                              m_config.navIcons[size_t(k)]);
        nav->StartAnimationClock(1);
        m_controls.append(nav);
        auto *key = new QShortcut(NavigationShortcut(IdNavFirst + k), this);
        connect(key, &QShortcut::activated, this, [this, k] {
            // Goes through DispatchClick, so a disabled or hidden button ignores its shortcut too.
            DispatchClick(Control(IdNavFirst + k));
            // Chosen by key, the page takes the keys: Tab goes on from its
            // first control.
            if (QWidget *page = CurrentPage(); page && isActiveWindow())
                skin::FocusFirstControl(page);
        });
    }
}

QKeySequence CDlgBase::NavigationShortcut(int navId)
{
    // The first button gets Alt+1 and the eighth gets Alt+8, because Qt's digit keys are
    // consecutive.
    return QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + (navId - IdNavFirst)));
}

QString CDlgBase::ElementToolTip(const CControlBase *element) const
{
    QString name = element->AccessibleName();
    // Elements other than navigation buttons show only their name. A navigation button named X
    // shows "X (Alt+1)" in the platform's notation, or just the key when it has no name.
    if (element->m_nId < IdNavFirst || element->m_nId > IdNavLast)
        return name;
    const QString key = NavigationShortcut(element->m_nId).toString(QKeySequence::NativeText);
    return name.isEmpty() ? key : QStringLiteral("%1 (%2)").arg(name, key);
}

bool CDlgBase::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        for (const CControlBase *c : std::as_const(m_controls)) {
            // The first visible control under the point wins. Passing its rectangle makes Qt hide
            // the tip once the mouse leaves it.
            if (c->m_bVisible && skin::Inside(c->m_rect, help->pos())) {
                QToolTip::showText(help->globalPos(), ElementToolTip(c), this, c->m_rect);
                return true;
            }
        }
        // Over no control, any tip is hidden and the event is consumed here, not passed to
        // QWidget.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

CControlBase *CDlgBase::Control(int id) const
{
    // Linear search that returns the first element with the id, or nullptr when there is none.
    for (CControlBase *c : m_controls)
        if (c->m_nId == id)
            return c;
    return nullptr;
}

void CDlgBase::SetNavigationPage(int navId, QWidget *page)
{
    // Registering the same id again replaces its page.
    m_navPages.insert(navId, page);
    // A page is called what its navigation button says.
    if (const CControlBase *nav = Control(navId); page && nav && page->accessibleName().isEmpty())
        page->setAccessibleName(nav->AccessibleName());
}

void CDlgBase::SetSwitchOrder(const QList<QWidget *> &pages)
{
    m_switchOrder = pages;
}

void CDlgBase::ShowPage(QWidget *page)
{
    // Pages missing from the order are never shown or hidden here. The page that matches gets
    // showNormal and every other page is hidden.
    const QList<QWidget *> order = m_switchOrder.isEmpty() ? m_navPages.values() : m_switchOrder;
    for (QWidget *p : order) {
        if (!p)
            continue;
        if (p == page)
            p->showNormal();
        else
            p->hide();
    }
    MarkCurrentNavigation();
}

void CDlgBase::MarkCurrentNavigation()
{
    QWidget *current = CurrentPage();
    for (auto it = m_navPages.cbegin(); it != m_navPages.cend(); ++it) {
        // Ids whose element is not a CSolelyButton are skipped.
        auto *nav = dynamic_cast<CSolelyButton *>(Control(it.key()));
        if (!nav)
            continue;
        // With no current page, every button loses its mark. Only buttons whose mark changes are
        // repainted.
        const bool mark = current && it.value() == current;
        if (nav->m_bCurrent != mark) {
            nav->m_bCurrent = mark;
            update(nav->m_rect);
        }
    }
}

QWidget *CDlgBase::CurrentPage() const
{
    const QList<QWidget *> order = m_switchOrder.isEmpty() ? m_navPages.values() : m_switchOrder;
    // The first page in the order that is not hidden counts as current. Null entries are skipped.
    for (QWidget *p : order)
        if (p && !p->isHidden())
            return p;
    return nullptr;
}

void CDlgBase::LayoutAreas(const QRect &client)
{
    for (CArea *a : m_areas) {
        const QRect r = skin::BandRect(a->m_nId, client);
        // A null rectangle from BandRect leaves that band where it was.
        if (!r.isNull())
            a->m_rect = r;
    }
}

void CDlgBase::DrawElements(QPainter &p, const QRect &client)
{
    Q_UNUSED(client);
    // Elements are limited to the clip region's bounding rectangle, or to the whole window when
    // there is no clip.
    const QRect update = p.hasClipping() ? p.clipBoundingRect().toAlignedRect() : rect();
    // Bands are painted before controls, so controls lie on top. Bands are drawn without the
    // visibility and overlap tests.
    for (CArea *a : m_areas)
        a->Draw(p, m_mouse.MousePoint(), update, m_mouse.Pressed());
    for (CControlBase *c : m_controls)
        if (c->m_bVisible && skin::Meets(c->m_rect, update))
            c->Draw(p, m_mouse.MousePoint(), update, m_mouse.Pressed());
}

void CDlgBase::PaintFrame(QPainter &p, const QRect &update)
{
    const int w = width();
    const int h = height();
    p.save();
    p.setClipRect(update);
    // Painting the whole rectangle fills every pixel, which WA_OpaquePaintEvent requires.
    p.fillRect(rect(), m_config.back);
    DrawElements(p, rect());
    if (!(windowState() & Qt::WindowMaximized)) {
        // Half-transparent dark outer line, light inner line.
        auto sourceColour = [w, h](int x, int y) {
            // The outermost ring of pixels is the dark line and everything inside is light. Both
            // are half transparent and blend over the painted elements.
            return (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? QColor(0, 0, 0, 128)
                                                                  : QColor(255, 255, 255, 128);
        };
        for (const QRect &strip : skin::BorderStrips(w, h)) {
            // Each strip is 2 pixels thick: split it into 1-pixel lines and
            // runs of one source colour.
            const bool vertical = strip.width() == 2;
            for (int i = 0; i < 2; ++i) {
                const QRect line = vertical ? QRect(strip.x() + i, strip.y(), 1, strip.height())
                                            : QRect(strip.x(), strip.y() + i, strip.width(), 1);
                const int len = vertical ? line.height() : line.width();
                int start = 0;
                // Splits a line into runs of one colour. In column x=1, the pixels on rows 0 and
                // h-1 are dark and the rest are light, so that column yields up to three runs.
                while (start < len) {
                    auto at = [&](int k) {
                        return vertical ? sourceColour(line.x(), line.y() + k)
                                        : sourceColour(line.x() + k, line.y());
                    };
                    const QColor c = at(start);
                    int end = start + 1;
                    while (end < len && at(end) == c)
                        ++end;
                    const QRect run = vertical ? QRect(line.x(), line.y() + start, 1, end - start)
                                               : QRect(line.x() + start, line.y(), end - start, 1);
                    p.fillRect(run, c);
                    start = end;
                }
            }
        }
        for (const skin::CornerPixel &px : skin::BorderCornerPixels(w, h))
            p.fillRect(QRect(px.at, QSize(1, 1)),
                       px.light ? QColor(255, 255, 255, 128) : QColor(0, 0, 0, 128));
        p.setFont(m_fontCaption);
        p.setPen(Qt::white);
        // The caption box is 120x12 pixels at (7,7). Longer captions are cut with an ellipsis.
        const QRect captionRect = RectLTRB(7, 7, 127, 19);
        const QString text =
            p.fontMetrics().elidedText(m_config.caption, Qt::ElideRight, captionRect.width());
        p.drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    p.restore();
}

void CDlgBase::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    PaintFrame(p, event->rect());
}

void CDlgBase::UpdateShape()
{
    // While minimized the size is not the real one, so the mask is left unchanged.
    if (windowState() & Qt::WindowMinimized)
        return;
    QRegion region;
    // The union of the row rectangles leaves off 5, 3, 2, 1, 1 pixels at both ends of the top five
    // rows, which gives the rounded top corners.
    for (const QRect &r : skin::WindowShapeRects(width(), height()))
        region += r;
    setMask(region);
}

void CDlgBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateShape();
    LayoutAreas(rect());
    // The whole window is repainted because the bands and the border follow the width and height.
    update();
}

void CDlgBase::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Maximizing drops the border and caption in PaintFrame, so a state change reshapes and
    // repaints.
    if (event->type() == QEvent::WindowStateChange) {
        UpdateShape();
        update();
    }
}

std::vector<skin::ElementInfo> CDlgBase::ElementInfos() const
{
    std::vector<skin::ElementInfo> infos;
    infos.reserve(size_t(m_controls.size()));
    for (const CControlBase *c : m_controls)
        infos.push_back({c->m_rect, c->m_bVisible, c->HasAnimation(), c->ClockRunning()});
    return infos;
}

void CDlgBase::Apply(const skin::MouseEffects &fx, QPoint globalPos)
{
    Q_UNUSED(globalPos);
    for (const QRect &r : fx.invalidate)
        update(r);
    // A negative index means "none". The hover delay is set before StartClock, which restarts the
    // timer with it.
    if (fx.startClock >= 0) {
        CControlBase *c = m_controls.at(fx.startClock);
        c->m_nTimerDelay = skin::FrameMouse::kHoverDelayMs;
        c->StartClock();
    }
    if (fx.startMove && windowHandle())
        windowHandle()->startSystemMove();
    if (fx.maximizeButton)
        OnMaximizeButton();
    if (fx.click >= 0)
        DispatchClick(m_controls.at(fx.click));
}

// Outside the sizing zones the cursor is unset, so the default or a child's cursor shows.
void CDlgBase::UpdateCursor(QPoint p)
{
    const skin::HitArea area = NcHitTest(p);
    if (area == skin::HitArea::Client)
        unsetCursor();
    else
        setCursor(CursorFor(area));
}

void CDlgBase::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // While the button is held the cursor keeps its shape, even when the mouse crosses zones.
    if (!m_mouse.Pressed())
        UpdateCursor(p);
    Apply(m_mouse.Move(ElementInfos(), p), event->globalPosition().toPoint());
}

void CDlgBase::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    const skin::HitArea area = NcHitTest(p);
    // Presses in a sizing zone are handed to the window system for resizing and never reach
    // m_mouse.
    if (skin::IsSizingArea(area)) {
        if (windowHandle())
            windowHandle()->startSystemResize(EdgesFor(area));
        return;
    }
    Apply(m_mouse.Press(ElementInfos(), p), event->globalPosition().toPoint());
}

void CDlgBase::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    Apply(m_mouse.Release(ElementInfos(), event->position().toPoint()),
          event->globalPosition().toPoint());
}

void CDlgBase::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    Apply(m_mouse.DoubleClick(ElementInfos(), event->position().toPoint()),
          event->globalPosition().toPoint());
}

void CDlgBase::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    const bool maximized = windowState() & Qt::WindowMaximized;
    // The mouse logic gets the cursor's current place in client coordinates, which can differ from
    // where the leave was recorded.
    Apply(m_mouse.Leave(ElementInfos(), maximized, mapFromGlobal(QCursor::pos())), QCursor::pos());
}

void CDlgBase::DispatchClick(CControlBase *element)
{
    // Null, disabled and hidden elements are ignored, whatever the route: mouse or shortcut.
    if (!element || element->m_bDisabled || !element->m_bVisible)
        return;
    const int id = element->m_nId;
    if (id == IdClose)
        OnCloseClick();
    else if (id == IdMinimize)
        OnMinimizeClick();
    else if (id >= IdNavFirst && id <= IdNavLast)
        OnNavigationClick(id);
}

void CDlgBase::OnNavigationClick(int id)
{
    // An id with no page, or a null page, does nothing.
    if (QWidget *page = m_navPages.value(id))
        ShowPage(page);
}

void CDlgBase::OnCloseButton()
{
    // m_ended makes the next closeEvent accept. hide() itself sends no close event.
    m_ended = true;
    hide();
    Q_EMIT DialogEnded();
}

void CDlgBase::OnMinimizeButton()
{
    showMinimized();
}

bool CDlgBase::OnMaximizeButton()
{
    // When maximized, restores and returns false. Otherwise it only returns true.
    if (windowState() & Qt::WindowMaximized) {
        showNormal();
        return false;
    }
    return true;
}

skin::HitArea CDlgBase::NcHitTest(QPoint clientPoint) const
{
    return skin::FrameHitTest(clientPoint, width(), height(), m_config.borderX, m_config.borderY);
}

bool CDlgBase::FilterKey(QWidget *receiver, QKeyEvent *event)
{
    const int key = event->key();
    // Return and Enter are swallowed unless PassesEnter finds an opt-in widget on the receiver's
    // chain.
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && !PassesEnter(receiver, this);
}

void CDlgBase::closeEvent(QCloseEvent *event)
{
    if (m_ended) {
        event->accept();
        return;
    }
    // A close from outside (system menu, Alt+F4) takes the same path as the close button: the
    // window hides and DialogEnded is emitted, and only a later close is accepted.
    event->ignore();
    OnCloseButton();
}

bool CDlgBase::eventFilter(QObject *watched, QEvent *event)
{
    // The mouse went onto a page: for the frame's own buttons that is a leave.
    if (event->type() == QEvent::Enter && watched != this && watched->isWidgetType() &&
        isAncestorOf(static_cast<QWidget *>(watched)) && m_mouse.Hot() >= 0) {
        const bool maximized = windowState() & Qt::WindowMaximized;
        Apply(m_mouse.Leave(ElementInfos(), maximized, mapFromGlobal(QCursor::pos())),
              QCursor::pos());
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // Returning true drops the key press before it reaches the frame or any of its
        // descendants.
        if ((w == this || isAncestorOf(w)) && FilterKey(w, static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
