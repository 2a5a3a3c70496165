// The export as a user action: asks for a file name (starting in the folder
// of the last export), writes the workbook, and tells the user where it
// wrote it, or why it could not.
#pragma once

#include "export/logic/GridExport.h"
#include "skin/grid/GridTextSource.h"

class QWidget;

void ExportGrid(QWidget *parent, const GridTextSource &grid, const QString &defaultName,
                const ExportColumns &columns);

// Writes the workbook to `path`; a file that cannot be written is reported in
// a message box owned by `parent`; a written one is not. Returns whether the
// file was written.
bool ExportGridTo(QWidget *parent, const GridTextSource &grid, const ExportColumns &columns,
                  const QString &path);
