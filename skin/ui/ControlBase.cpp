/*
 * Implements the frame's painted elements. CControlBase holds the shared state: geometry, text,
 * font, flags, and a QTimer that is created on first use and calls the subclass's OnAnimationTick.
 * The frame sets m_nTimerDelay before calling StartClock. CArea paints a gradient band.
 * CImageButton lets skin::CaptionButtonImage pick one of its four pictures. CSolelyButton gets its
 * highlight and icon offset from skin::NavButtonPlan and runs its bounce on the clock.
 */
#include "skin/ui/ControlBase.h"

#include "skin/ui/SkinMetrics.h"
#include "skin/ui/SkinPaint.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

CControlBase::CControlBase(QWidget *owner, int id, const QRect &rect, const QString &text,
                           bool visible, bool disabled, int topPercent, int bottomPercent)
    : m_nId(id), m_rect(rect), m_bVisible(visible), m_bDisabled(disabled),
      m_nTopPercent(topPercent), m_nBottomPercent(bottomPercent), m_strText(text), m_hOwner(owner),
      m_font(SkinFont(skin::kFontPixels))
{
}

CControlBase::~CControlBase() = default; // the unique_ptr stops a running clock

// Only records the value that HasAnimation tests for non-zero, and returns true every time. The
// clock is not started here; StartClock does that.
bool CControlBase::StartAnimationClock(int value)
{
    // A QTimer on the UI thread is always available.
    m_nAnimation = value;
    return true;
}

void CControlBase::StartClock()
{
    // The timer is made and connected only once. Later StartClock calls restart the same timer, so
    // each tick calls OnAnimationTick exactly once. With a delay of 0, QTimer fires every time the
    // event loop has no pending events.
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { OnAnimationTick(); });
    }
    m_timer->start(int(m_nTimerDelay));
}

void CControlBase::StopClock()
{
    // StopClock before any StartClock does nothing, because no timer exists yet.
    if (m_timer)
        m_timer->stop();
}

bool CControlBase::ClockRunning() const
{
    return m_timer && m_timer->isActive();
}

void CControlBase::DrawText(QPainter &p, const QRect &r) const
{
    // Empty text draws nothing. Otherwise the text is cut with an ellipsis to the rectangle's
    // width and centred on one line. save/restore keeps the font and pen from leaking into later
    // painting.
    if (m_strText.isEmpty())
        return;
    p.save();
    p.setFont(m_font);
    p.setPen(Qt::black);
    const QString shown = p.fontMetrics().elidedText(m_strText, Qt::ElideRight, r.width());
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, shown);
    p.restore();
}

CArea::CArea(QWidget *owner, int id, const QRect &rect, const QColor &fill, int topPercent,
             int bottomPercent)
    : CControlBase(owner, id, rect, {}, true, false, topPercent, bottomPercent), m_crFill(fill)
{
}

void CArea::Draw(QPainter &p, QPoint, const QRect &, bool)
{
    // Ignores the mouse and the update rectangle: the band always paints its whole gradient.
    DrawAlphaGradient(p, m_crFill, m_rect, m_nTopPercent, m_nBottomPercent);
}

CImageButton::CImageButton(QWidget *owner, int id, const QRect &rect, const QString &text)
    : CControlBase(owner, id, rect, text, true, false, 0, 0)
{
}

void CImageButton::SetImages(int normal, int hover, int pressed, int disabled)
{
    // Picture number 0 gives a null pixmap. Draw skips a null pixmap and still draws the text.
    m_pImageNormal = normal ? LoadPngImage(normal) : QPixmap();
    m_pImageHover = hover ? LoadPngImage(hover) : QPixmap();
    m_pImagePressed = pressed ? LoadPngImage(pressed) : QPixmap();
    m_pImageDisabled = disabled ? LoadPngImage(disabled) : QPixmap();
    // The accessible name comes only from the normal picture's label.
    m_strName = normal ? PngLabel(normal) : QString();
}

void CImageButton::Draw(QPainter &p, QPoint mouse, const QRect &, bool pressed)
{
    const bool inside = skin::Inside(m_rect, mouse);
    const QPixmap *img = nullptr;
    switch (skin::CaptionButtonImage(m_bDisabled, inside, pressed)) {
    case skin::ImageState::Disabled:
        img = &m_pImageDisabled;
        break;
    case skin::ImageState::Pressed:
        img = &m_pImagePressed;
        break;
    case skin::ImageState::Hover:
        img = &m_pImageHover;
        break;
    case skin::ImageState::Normal:
        img = &m_pImageNormal;
        break;
    }
    if (!img->isNull())
        p.drawPixmap(m_rect, *img); // always stretched to the button
    QRect text = m_rect;
    if (pressed && inside)
        text.setTopLeft(text.topLeft() + QPoint(2, 2));
    DrawText(p, text);
}

CSolelyButton::CSolelyButton(QWidget *owner, int id, const QRect &rect, int iconNumber,
                             const QString &text)
    : CControlBase(owner, id, rect, text, true, false, 40, 90), m_pIcon(LoadPngImage(iconNumber))
{
    m_strName = PngLabel(iconNumber);
}

void CSolelyButton::Draw(QPainter &p, QPoint mouse, const QRect &, bool pressed)
{
    const skin::NavPlan plan = skin::NavButtonPlan(m_bDisabled, skin::Inside(m_rect, mouse),
                                                   m_bounce.Bounce(), pressed, m_bCurrent);
    // The highlight is painted first, so the icon sits on top of it.
    if (plan.highlight)
        DrawGlassHighlight(p, m_rect, plan.a, plan.b);
    if (!m_pIcon.isNull())
        p.drawPixmap(m_rect.topLeft() + QPoint(0, plan.iconDy), m_pIcon); // never scaled
}

void CSolelyButton::OnAnimationTick()
{
    // update only schedules a repaint, so that paint sees the rise or drop that Tick applies next.
    if (m_hOwner)
        m_hOwner->update(m_rect);
    if (m_bounce.Tick())
        StopClock();
}
