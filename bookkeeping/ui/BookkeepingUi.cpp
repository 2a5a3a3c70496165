/*
 * Helpers the bookkeeping dialogs share: dialog units to pixels, page-colour backgrounds, labels
 * and an Enter check, none of which keeps state.
 */
#include "bookkeeping/ui/BookkeepingUi.h"

#include "skin/ui/SkinMetrics.h"
#include "skin/ui/XColorStatic.h"

#include <QKeyEvent>
#include <QWidget>

#include <cmath>

QRect bookui::Dlu(int x, int y, int w, int h)
{
    const QPoint tl = Dlu(x, y);
    // Size is scaled by the same factors as position, so a box of 100 by 14 units is 150 by 23
    // pixels (14*13/8 = 22.75, rounded).
    return {tl, QSize(int(std::lround(w * 1.5)), int(std::lround(h * 13 / 8.0)))};
}

QPoint bookui::Dlu(int x, int y)
{
    return {int(std::lround(x * 1.5)), int(std::lround(y * 13 / 8.0))};
}

void bookui::SetBackground(QWidget *w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, skin::kPageColour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

QLabel *bookui::Label(QWidget *parent, const QString &text, const QRect &place, int id,
                      bool alignRight)
{
    auto *label = new CXColorStatic(parent);
    label->setText(text);
    label->SetBackgroundColor(skin::kPageColour);
    label->SetTextColor(Qt::black);
    label->setAlignment((alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    label->setGeometry(place);
    // Id 0 leaves the object name unset; any other id becomes the name as its decimal digits.
    if (id)
        label->setObjectName(QString::number(id));
    return label;
}

bool bookui::IsEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}
