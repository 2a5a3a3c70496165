/*
 * Declares a QWidget subclass with only a constructor taking an optional parent.
 */
#pragma once

#include <QWidget>

class CDlgSet : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgSet(QWidget *parent = nullptr);
};
