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

    CDlgDesktop *Desktop() const { return m_desktop; }    // control 3010
    CDlgKeyboard *Keyboard() const { return m_keyboard; } // control 3011

private:
    CDlgDesktop *m_desktop = nullptr;
    CDlgKeyboard *m_keyboard = nullptr;
};
