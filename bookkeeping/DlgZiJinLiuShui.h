/*
 * Declares a bare QWidget subclass with just a constructor that takes a parent.
 */
#pragma once

#include <QWidget>

class CDlgZiJinLiuShui : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgZiJinLiuShui(QWidget *parent = nullptr);
};
