// The export as a user action: asks for a file name, writes the workbook,
// and tells the user when it could not be written.
#pragma once

#include "GridExport.h"

class QWidget;

void ExportGrid(QWidget *parent, const GridTextSource &grid, const QString &defaultName,
                const ExportColumns &columns);
