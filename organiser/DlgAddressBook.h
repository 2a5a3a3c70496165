#pragma once

#include <QWidget>

class CDlgAddressBook : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgAddressBook(QWidget *parent = nullptr);
};
