/*
 * An empty widget: it only sets its object name and adds nothing else.
 */
#include "DlgProject.h"

CDlgProject::CDlgProject(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("319"));
}
