// The contacts page (dialog 137): categories, search, export and the grid.
#pragma once

#include "organiser/ui/RecordPage.h"

class CDlgAddressBook : public RecordPage
{
    Q_OBJECT
public:
    explicit CDlgAddressBook(Database &database, QWidget *parent = nullptr);
    // Button 1097: the grid as it is now to a workbook, proposed name "人脉".
    void OnExport();

protected:
    bool RunAddDialog() override;
};
