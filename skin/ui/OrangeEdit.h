// COrangeEdit: a one-line edit for amounts. Typed characters: digits and
// backspace pass; a decimal point passes only when the cursor/selection does
// not start at 0 and the text has no decimal point yet (12.5 can be typed,
// .5 cannot). Pasted text is not filtered. A field that takes more (the
// entry dialogs' sums) gives its own rule with SetCharRule.
//
//   auto *amount = new COrangeEdit(this);
//   amount->setObjectName(u"1023"_s);
#pragma once

#include <QLineEdit>

#include <functional>

class COrangeEdit : public QLineEdit
{
    Q_OBJECT
public:
    // Whether `ch` typed with the selection (or caret) at `selectionStart`
    // of `text` goes in.
    using CharRule = std::function<bool(char16_t ch, int selectionStart, const QString &text)>;

    explicit COrangeEdit(QWidget *parent = nullptr);
    void SetCharRule(CharRule rule);
    const CharRule &Rule() const { return m_rule; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    CharRule m_rule;
};
