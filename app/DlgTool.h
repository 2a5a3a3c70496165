// Container page of the frame with two tabs; see CTabContainer.
#pragma once

#include "skin/ui/TabContainer.h"

class CDlgDesktop;
class CDlgKeyboard;

class CDlgTool : public CTabContainer
{
    Q_OBJECT
public:
    explicit CDlgTool(QWidget *parent = nullptr);

    CDlgDesktop *m_desktop = nullptr;   // control 3010
    CDlgKeyboard *m_keyboard = nullptr; // control 3011
};
