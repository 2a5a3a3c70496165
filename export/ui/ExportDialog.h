// The export as a user action: asks for a file name and type (.xls, .xlsx or
// CSV), starting in the folder of the last export, writes the file, and tells
// the user where it wrote it, or why it could not.
#pragma once

#include "export/logic/GridExport.h"
#include "export/logic/SheetExport.h"
#include "skin/grid/GridTextSource.h"

class QWidget;

// `kinds`: what each worksheet column holds, for the .xlsx (text otherwise).
void ExportGrid(QWidget *parent, const GridTextSource &grid, const QString &defaultName,
                const ExportColumns &columns, const ExportCellKinds &kinds = {});

// Writes the file to `path` in the type its suffix names (.xls when it names
// none); a file that cannot be written is reported in a message box owned by
// `parent`; a written one is not. Returns whether the file was written.
bool ExportGridTo(QWidget *parent, const GridTextSource &grid, const ExportColumns &columns,
                  const QString &path, const ExportCellKinds &kinds = {},
                  ExportFormat fallback = ExportFormat::Xls);
