/*
 * A bare QWidget subclass whose only member is a constructor taking an optional parent.
 */
#pragma once

#include <QWidget>

class CDlgKeyboard : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgKeyboard(QWidget *parent = nullptr);
};
