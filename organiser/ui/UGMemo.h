// The notes grid: time, title, body; newest first.
#pragma once

#include "organiser/ui/RecordGrid.h"

class CUGMemo : public RecordGrid
{
    Q_OBJECT
public:
    explicit CUGMemo(Database &database, QWidget *parent = nullptr);
    static GridLayoutSpec Layout();

protected:
    bool RunEditDialog(const QString &id) override;
};
