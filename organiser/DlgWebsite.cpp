#include "DlgWebsite.h"

CDlgWebsite::CDlgWebsite(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("3145"));
}
