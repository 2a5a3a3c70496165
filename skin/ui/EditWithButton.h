// CEditWithButton: the search box. Its background is one of two pictures:
// empty (a light field with a magnifier at the right end) and with text (the
// same field with a clear mark). A click on the clear mark while the box holds
// text emits ButtonClicked() (the page's "clear" message 4024); a click on the
// magnifier of an empty box does nothing.
//
//   m_search = new CEditWithButton(this);
//   m_search->setObjectName(u"1003"_s);
//   m_search->SetupSearchBox();          // pictures, text and button rectangles
//   m_search->move(x, y);                // the box takes the picture's size
//   connect(m_search, &CEditWithButton::ButtonClicked, this, &CDlgMemo::OnSearchClear);
//   connect(m_search, &QLineEdit::textChanged, ...);   // the page's search
#pragma once

#include <QLineEdit>
#include <QPixmap>
#include <QRect>

class CEditWithButton : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr unsigned kDefaultMessage = 4024;

    explicit CEditWithButton(QWidget *parent = nullptr);

    // Loads the two background pictures (:/bmp/137.png empty, :/bmp/138.png with text).
    bool LoadBitmaps();
    // The pages' standard set-up: LoadBitmaps, text rectangle (4, 4, W - 15, 17),
    // button rectangle (W - 15, 3, W + 15, 18) with W the picture width, the
    // box sized to its picture, button only with text.
    void SetupSearchBox();

    void SetTextRect(const QRect &r);   // left/top inclusive rectangle of the text
    void SetButtonRect(const QRect &r); // where a click counts as the button
    unsigned m_nButtonMessage = kDefaultMessage;

    // The picture shown now (with-text picture when the box holds text).
    const QPixmap &CurrentBitmap() const;

Q_SIGNALS:
    // The clear mark was clicked (message m_nButtonMessage, 4024 by default).
    void ButtonClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Layout();

    QPixmap m_empty;
    QPixmap m_withText;
    QRect m_rcText;
    QRect m_rcButton;
};
