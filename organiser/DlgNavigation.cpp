#include "DlgNavigation.h"

CDlgNavigation::CDlgNavigation(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("3160"));
}
