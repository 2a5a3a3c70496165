/*
 * A bare QWidget subclass whose only member is a constructor taking an optional parent.
 */
#pragma once

#include <QWidget>

class CDlgDesktop : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgDesktop(QWidget *parent = nullptr);
};
