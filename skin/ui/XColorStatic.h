// CXColorStatic: a static text with its own text and background colours.
//
//   auto *label = new CXColorStatic(this);
//   label->setText(u"…"_s);
//   label->SetBackgroundColor(FromColorRef(0xE6E1DA));  // redraws at once
//   label->SetTextColor(Qt::black);
//   label->setAlignment(Qt::AlignCenter);   // AlignVCenter: one vertically
//                                           // centred line, else word wrap
#pragma once

#include <QLabel>

class CXColorStatic : public QLabel
{
    Q_OBJECT
public:
    explicit CXColorStatic(QWidget *parent = nullptr);
    void SetTextColor(const QColor &c);
    void SetBackgroundColor(const QColor &c);
    QColor TextColor() const { return m_text; }
    QColor BackgroundColor() const { return m_back; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_text;
    QColor m_back;
};
