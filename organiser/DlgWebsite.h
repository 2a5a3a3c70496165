#pragma once

#include <QWidget>

class CDlgWebsite : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgWebsite(QWidget *parent = nullptr);
};
