#pragma once

#include <QWidget>

class CDlgMemo : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgMemo(QWidget *parent = nullptr);
};
