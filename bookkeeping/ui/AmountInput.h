// The amount field's character rule for every way text enters it. The
// amount edit filters typed keys only; text pasted, dropped or committed by
// an input method would otherwise be stored as it came ("1,000", "12abc")
// and later count as another number.
#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

// The text after an edit that turned `before` into `after` with the caret at
// `caret`, as if the inserted characters had been typed one by one at the
// insertion point: digits pass, a point passes unless it would be the first
// character or the text already holds one, anything else is dropped.
// `caret` is updated to follow what was kept.
QString FilterAmountEdit(const QString &before, const QString &after, int &caret);

// Applies FilterAmountEdit to every user change of a line edit. Texts set
// by the program (a stored amount shown for editing) pass as they are.
class AmountValidator : public QValidator
{
    Q_OBJECT
public:
    explicit AmountValidator(QLineEdit *edit);

    State validate(QString &input, int &pos) const override;
    // Shows `text` unfiltered.
    void SetTextAsIs(const QString &text);

private:
    QLineEdit *m_edit;
    QString m_before;
    bool m_asIs = false;
    mutable bool m_settling = false;
};
