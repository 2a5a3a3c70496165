// CGdipButton: an image push button drawn from a PNG picture.
//
//   auto *b = new CGdipButton(this, kid::IDB_PNG_BAOCUN, kid::IDC_...); // picture, control id
//   b->setGeometry(skin::ButtonRect(722, 1));            // skin::kButtonSize, 63 x 24
//   connect(b, &CGdipButton::clicked, this, &CDlgX::OnSave);
//   b->SetDisabled(true);   // grey picture, no hover, no clicks
//   b->SetToggle(true);     // each press switches between standard and
//   b->SetAltImage(n);      //   alternate picture sets
//
// The pictures (standard, pressed = shifted by 1,1, hover = colours x1.05
// +0.05, grey = luminance) are prepared once when the image is set; a paint
// only copies one of them. The parent shows through transparent pixels.
// A quick second click (double click) is a second click.
// Keys: Tab reaches the button (a dotted frame shows the focus), Space
// presses it; a click does not take the focus. The text of the picture
// (its PNG "Label") is the button's text, which names it to screen readers.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

class CGdipButton : public QAbstractButton
{
    Q_OBJECT
public:
    // pngNumber 0: no picture yet (SetImage later). controlId 0: no object name.
    explicit CGdipButton(QWidget *parent = nullptr, int pngNumber = 0, int controlId = 0);

    // Standard picture from PNG <number>; false when it cannot be loaded
    // (the button then draws nothing). The button takes the picture's size
    // plus one pixel (a 62x23 picture makes a 63x24 button).
    bool SetImage(int pngNumber);
    bool SetImage(const QPixmap &picture);
    bool SetAltImage(int pngNumber);
    void SetDisabled(bool disabled);
    bool IsDisabled() const { return m_bIsDisabled || !isEnabled(); }
    void SetToggle(bool toggle) { m_bIsToggle = toggle; }
    bool IsAlt() const { return m_bIsAlt; }

    enum class Picture {
        None,
        Standard,
        StandardPressed,
        StandardHover,
        Alt,
        AltPressed,
        AltHover,
        Grey
    };
    // The picture the next paint draws.
    Picture CurrentPicture() const;
    // A prepared picture (null when not built).
    QPixmap Prepared(Picture which) const;

    // Colour transforms used to prepare the pictures (exposed for tests).
    static QImage HoverImage(const QImage &src);
    static QImage GreyImage(const QImage &src);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Prepare();

    bool m_bHaveAltImage = false;
    bool m_bHaveBitmaps = false;
    bool m_bIsDisabled = false;
    bool m_bIsToggle = false;
    bool m_bIsHovering = false;
    bool m_bIsAlt = false;
    QPixmap m_std;
    QPixmap m_alt;
    QPixmap m_pictures[8];
};
