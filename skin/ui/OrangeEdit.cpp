/*
 * A line edit that passes each single printable character typed without Ctrl, Alt or Meta to a
 * rule, given the selection start (or caret) and the current text, and drops the key when the rule
 * refuses it. Every other key reaches QLineEdit unchanged.
 */
#include "skin/ui/OrangeEdit.h"

#include "skin/logic/SkinGeometry.h"

#include <QKeyEvent>

COrangeEdit::COrangeEdit(QWidget *parent) : QLineEdit(parent), m_rule(&skin::OrangeEditAccepts) {}

void COrangeEdit::SetCharRule(CharRule rule)
{
    // An empty rule falls back to skin::OrangeEditAccepts, so m_rule is always callable.
    m_rule = rule ? std::move(rule) : CharRule(&skin::OrangeEditAccepts);
}

void COrangeEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Only typed characters are filtered; editing keys, shortcuts and paste pass.
    const bool isCharacter =
        typed.size() == 1 && typed.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (isCharacter) {
        // The rule sees where the typed character would land: the selection start when text is
        // selected, else the caret.
        const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
        if (!m_rule(typed.at(0).unicode(), selStart, text())) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
