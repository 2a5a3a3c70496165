#include "DlgAddressBook.h"

CDlgAddressBook::CDlgAddressBook(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("137"));
}
