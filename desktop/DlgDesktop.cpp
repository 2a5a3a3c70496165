/*
 * Builds an empty widget under its parent and sets a fixed object name.
 */
#include "DlgDesktop.h"

CDlgDesktop::CDlgDesktop(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("3142"));
}
