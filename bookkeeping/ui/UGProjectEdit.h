// The items grid: income/expense items of one kind or all, with edit and
// delete of the highlighted row.
#pragma once

#include "skin/grid/RecordGridView.h"

class CUGProjectEdit : public RecordGridView
{
    Q_OBJECT
public:
    static constexpr int kMinimumRows = 19;

    explicit CUGProjectEdit(QWidget *parent = nullptr);

    // Reloads for "全部", "收入" or "支出"; false when the items could not
    // be read (the failure is told, the grid keeps what was read).
    bool LoadItems(const QString &filter);

    // The item name of the highlighted row (empty on an empty row).
    QString CurrentName() const;
    // Run the change dialog / ask and delete, for the highlighted row; both
    // then load all items. Return whether anything was saved or deleted.
    bool EditCurrent();
    bool DeleteCurrent();
};
