// Small pieces the bookkeeping pages and dialogs share: dialog-unit
// placement, painting in the page colour, the "提示" boxes.
#pragma once

#include "skin/ui/SkinMetrics.h"

#include <QColor>
#include <QRect>
#include <QString>

class QWidget;
class QLabel;
class QKeyEvent;

namespace bookui {
// The grid of the journal and items pages: under their row of controls,
// as wide as the page.
inline constexpr int kToolRowHeight = 44;
inline constexpr QRect kGridRect{0, kToolRowHeight, skin::kPageRect.width(), 475};

// Dialog units of the 8-point dialog font to pixels (x * 6 / 4, y * 13 / 8).
QRect Dlu(int x, int y, int w, int h);
QPoint Dlu(int x, int y);

// Paints `w` in the page colour.
void SetBackground(QWidget *w);

// A label in the page colour, right-aligned when it stands left of a control.
QLabel *Label(QWidget *parent, const QString &text, const QRect &place, int id = 0,
              bool alignRight = false);

// Return or keypad Enter: the entry and item dialogs ignore it, so a typed
// entry is never ended by it.
bool IsEnter(const QKeyEvent *event);
} // namespace bookui
