// The amount field's character rule for every way text enters it. The
// amount edit filters typed keys only; text pasted, dropped or committed by
// an input method would otherwise be stored as it came ("1,000", "12abc")
// and later count as another number.
#pragma once

#include "skin/ui/OrangeEdit.h"

#include <QString>
#include <QValidator>

// The text after an edit that turned `before` into `after` with the caret at
// `caret`, as if the inserted characters had been typed one by one at the
// insertion point, each passing `rule` or dropped. `caret` is updated to
// follow what was kept.
QString FilterAmountEdit(const QString &before, const QString &after, int &caret,
                         const COrangeEdit::CharRule &rule);

// Applies the edit's own character rule to every user change of it: typed
// keys, paste, drops and input-method text alike. Texts set by the program
// (a stored amount shown for editing) pass as they are.
class AmountValidator : public QValidator
{
    Q_OBJECT
public:
    explicit AmountValidator(COrangeEdit *edit);

    State validate(QString &input, int &pos) const override;
    // Shows `text` unfiltered.
    void SetTextAsIs(const QString &text);

private:
    COrangeEdit *m_edit;
    QString m_before;
    bool m_asIs = false;
    mutable bool m_settling = false;
};
