// Elements of the skinned frame. They are not widgets: the frame (CDlgBase)
// keeps them in two lists, hit-tests them and asks each to paint itself.
//   CArea          a translucent band (colour, top/bottom transparency %)
//   CImageButton   a caption button with normal/hover/pressed/disabled pictures
//   CSolelyButton  a navigation button: 71x71 icon, glass hover, 3 px bounce
// Rectangles use left/top inclusive, right/bottom exclusive edges
// (skin::RectLTRB).
#pragma once

#include "skin/logic/SkinGeometry.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <memory>

class QPainter;
class QTimer;
class QWidget;

class CControlBase
{
public:
    CControlBase(QWidget *owner, int id, const QRect &rect, const QString &text, bool visible,
                 bool disabled, int topPercent, int bottomPercent);
    virtual ~CControlBase();
    CControlBase(const CControlBase &) = delete;
    CControlBase &operator=(const CControlBase &) = delete;

    // Paints into the frame's surface. mouse is the frame's last mouse point
    // ((-1,-1) when none), update the rectangle being painted, pressed tells
    // that the left button is down on an element.
    virtual void Draw(QPainter &p, QPoint mouse, const QRect &update, bool pressed) = 0;
    virtual void OnAnimationTick() = 0;

    // Makes the hover animation available (value non-zero).
    bool StartAnimationClock(int value);
    // Starts the periodic clock with m_nTimerDelay, replacing a running one.
    void StartClock();
    void StopClock();
    bool ClockRunning() const;
    bool HasAnimation() const { return m_nAnimation != 0; }

    // What screen readers call the element: its picture's label (记事,
    // 关闭...), else its text.
    QString AccessibleName() const { return m_strName.isEmpty() ? m_strText : m_strName; }

    int m_nId;
    QRect m_rect;
    bool m_bVisible;
    bool m_bDisabled;
    int m_nTopPercent;
    int m_nBottomPercent;
    QString m_strText;
    QString m_strName;
    QWidget *m_hOwner;
    QFont m_font;
    unsigned m_nTimerDelay = 0;
    int m_nAnimation = 0;

protected:
    void DrawText(QPainter &p, const QRect &r) const;

private:
    std::unique_ptr<QTimer> m_timer;
};

class CArea : public CControlBase
{
public:
    CArea(QWidget *owner, int id, const QRect &rect, const QColor &fill, int topPercent,
          int bottomPercent);
    void Draw(QPainter &p, QPoint mouse, const QRect &update, bool pressed) override;
    void OnAnimationTick() override {}

    QColor m_crFill;
};

class CImageButton : public CControlBase
{
public:
    CImageButton(QWidget *owner, int id, const QRect &rect, const QString &text = {});
    // Picture numbers; 0 leaves that picture empty.
    void SetImages(int normal, int hover, int pressed, int disabled = 0);
    void Draw(QPainter &p, QPoint mouse, const QRect &update, bool pressed) override;
    void OnAnimationTick() override {}

    QPixmap m_pImageNormal;
    QPixmap m_pImageHover;
    QPixmap m_pImagePressed;
    QPixmap m_pImageDisabled;
};

class CSolelyButton : public CControlBase
{
public:
    CSolelyButton(QWidget *owner, int id, const QRect &rect, int iconNumber,
                  const QString &text = {});
    void Draw(QPainter &p, QPoint mouse, const QRect &update, bool pressed) override;
    // First tick raises the icon, the second drops it and stops the clock.
    void OnAnimationTick() override;
    bool Bounce() const { return m_bounce.Bounce(); }

    QPixmap m_pIcon;
    bool m_bCurrent = false; // its page is the one shown

private:
    skin::BounceState m_bounce;
};
