/*
 * An empty widget: it only sets its object name and adds nothing else.
 */
#include "DlgZiJinLiuShui.h"

CDlgZiJinLiuShui::CDlgZiJinLiuShui(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("317"));
}
