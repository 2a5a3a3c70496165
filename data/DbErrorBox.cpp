/*
 * Shows a database failure in a modal box with no icon and only OK, captioned with the application
 * name. The exception overload passes on its message.
 */
#include "DbErrorBox.h"

#include "CppSQLite3.h"

#include <QCoreApplication>
#include <QMessageBox>

void ShowDbError(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), message,
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("DbErrorBox"));
    box.exec();
}

void ShowDbError(QWidget *parent, const CppSQLite3Exception &e)
{
    ShowDbError(parent, e.Message());
}
