// Every cell of a grid, for "is this record listed".
#pragma once

#include "skin/grid/RecordGridView.h"

#include <QStringList>

inline QStringList GridTexts(const RecordGridView *grid)
{
    QStringList texts;
    for (int row = 0; row < grid->RowCount(); ++row)
        for (int column = 0; column < grid->ColumnCount(); ++column)
            texts << grid->Text(row, column);
    return texts;
}
