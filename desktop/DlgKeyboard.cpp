/*
 * Builds an empty widget under its parent and sets a fixed object name.
 */
#include "DlgKeyboard.h"

CDlgKeyboard::CDlgKeyboard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("3159"));
}
