// Container page of the frame with three tabs; see CTabContainer.
#pragma once

#include "skin/ui/TabContainer.h"

class CDlgDesktop;
class Database;
class CDlgKeyboard;
class CDlgRecycleBin;

class CDlgTool : public CTabContainer
{
    Q_OBJECT
public:
    explicit CDlgTool(Database &database, QWidget *parent = nullptr);

    CDlgDesktop *Desktop() const { return m_desktop; }          // control 3010
    CDlgKeyboard *Keyboard() const { return m_keyboard; }       // control 3011
    CDlgRecycleBin *RecycleBin() const { return m_recycleBin; } // control 3012

private:
    CDlgDesktop *m_desktop = nullptr;
    CDlgKeyboard *m_keyboard = nullptr;
    CDlgRecycleBin *m_recycleBin = nullptr;
};
