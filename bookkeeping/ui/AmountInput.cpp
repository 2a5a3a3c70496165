#include "bookkeeping/ui/AmountInput.h"

#include <QLineEdit>

#include <algorithm>

QString FilterAmountEdit(const QString &before, const QString &after, int &caret,
                         const COrangeEdit::CharRule &rule)
{
    if (after == before)
        return after;
    const qsizetype b = before.size();
    const qsizetype a = after.size();
    caret = int(std::clamp<qsizetype>(caret, 0, a));
    // An insertion ends at the caret; what follows it is text that was there.
    qsizetype tail = a - caret;
    if (tail > b || !QStringView(before).endsWith(QStringView(after).right(tail))) {
        tail = 0;
        while (tail < a && tail < b && after[a - 1 - tail] == before[b - 1 - tail])
            ++tail;
    }
    qsizetype head = 0;
    while (head < a - tail && head < b - tail && after[head] == before[head])
        ++head;
    const QStringView inserted = QStringView(after).mid(head, a - tail - head);
    if (inserted.isEmpty())
        return after; // only deleted: the keys allow that too

    // Type the characters one by one. The replaced part stays selected until
    // the first character that passes, as it would under the keys.
    QString text = before;
    qsizetype selectionEnd = b - tail;
    qsizetype pos = head;
    for (const QChar ch : inserted) {
        const char16_t c = ch.unicode();
        if (c == u'\b' || !rule(c, int(pos), text))
            continue;
        if (selectionEnd > head) {
            text.remove(head, selectionEnd - head);
            selectionEnd = head;
        }
        text.insert(pos++, ch);
    }
    caret = int(pos == head ? b - tail : pos);
    return text;
}

AmountValidator::AmountValidator(COrangeEdit *edit)
    : QValidator(edit), m_edit(edit), m_before(edit->text())
{
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_before = text; });
    edit->setValidator(this);
}

QValidator::State AmountValidator::validate(QString &input, int &pos) const
{
    // A filtered text comes back once more before it is shown; it is final.
    if (m_settling) {
        m_settling = false;
        return Acceptable;
    }
    if (m_asIs)
        return Acceptable;
    const QString filtered = FilterAmountEdit(m_before, input, pos, m_edit->Rule());
    if (filtered != input) {
        input = filtered;
        m_settling = true;
    }
    return Acceptable;
}

void AmountValidator::SetTextAsIs(const QString &text)
{
    m_asIs = true;
    m_edit->setText(text);
    m_asIs = false;
}
