/*
 * Declares a bare QWidget subclass with just a constructor that takes a parent.
 */
#pragma once

#include <QWidget>

class CDlgProject : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgProject(QWidget *parent = nullptr);
};
