// Container page of the frame with three tabs; see CTabContainer.
#pragma once

#include "skin/ui/TabContainer.h"

class CDlgDesktop;
class CDlgKeyboard;
class CDlgRecycleBin;

class CDlgTool : public CTabContainer
{
    Q_OBJECT
public:
    explicit CDlgTool(QWidget *parent = nullptr);

    CDlgDesktop *m_desktop = nullptr;       // control 3010
    CDlgKeyboard *m_keyboard = nullptr;     // control 3011
    CDlgRecycleBin *m_recycleBin = nullptr; // control 3012
};
