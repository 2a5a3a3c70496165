#include "DlgMemo.h"

CDlgMemo::CDlgMemo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("136"));
}
