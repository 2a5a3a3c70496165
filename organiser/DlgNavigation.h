#pragma once

#include <QWidget>

class CDlgNavigation : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgNavigation(QWidget *parent = nullptr);
};
