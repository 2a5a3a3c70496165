// The about page (3139): placed under the navigation, page background.
#pragma once

#include <QWidget>

class CDlgAbout : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgAbout(QWidget *parent = nullptr);
};
