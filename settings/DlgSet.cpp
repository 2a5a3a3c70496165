/*
 * Settings page widget, named 153 after its dialog number.
 */
#include "DlgSet.h"

CDlgSet::CDlgSet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("153"));
}
