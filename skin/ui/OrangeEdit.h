// COrangeEdit: a one-line edit for amounts. Typed characters: digits and
// backspace pass; a decimal point passes only when the cursor/selection does
// not start at 0 and the text has no decimal point yet (12.5 can be typed,
// .5 cannot). Pasted text is not filtered.
//
//   auto *amount = new COrangeEdit(this);
//   amount->setObjectName(u"1023"_s);
#pragma once

#include <QLineEdit>

class COrangeEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit COrangeEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
