// What a grid shows, written as an .xlsx workbook (libxlsxwriter) or as a
// CSV file, beside the .xls of GridExport.h.
#pragma once

#include "export/logic/GridExport.h"

#include <QList>
#include <QString>

// What a worksheet column holds. In an .xlsx an amount that is a plain
// decimal number is written as a number shown with two decimals, and a
// "yyyy-MM-dd" date as a date, so a spreadsheet sums and sorts them; every
// other text stays text, exactly as shown.
enum class ExportCell { Text, Amount, Date };
// By worksheet column; columns not listed are text.
using ExportCellKinds = QList<ExportCell>;

enum class ExportFormat { Xls, Xlsx, Csv };

// The format a file name asks for by its suffix (case ignored); `fallback`
// when it names none of them.
ExportFormat ExportFormatOfPath(const QString &path, ExportFormat fallback);

// Builds the .xlsx for the table (one sheet, "Sheet1"; the heading row and
// each row with an exported text) and puts it at `path` in one piece.
[[nodiscard]] bool WriteGridXlsx(const ExportTable &grid, const ExportColumns &columns,
                                 const ExportCellKinds &kinds, const QString &path,
                                 QString *error = nullptr);

// The same rows as CSV: UTF-8 with a byte order mark (Excel and WPS need it
// to show Chinese), fields quoted where they hold a comma, a quote, a line
// break or edge spaces, lines ended by CR LF. Texts are written as shown.
[[nodiscard]] bool WriteGridCsv(const ExportTable &grid, const ExportColumns &columns,
                                const QString &path, QString *error = nullptr);

// The rows both write: heading row first, then every row with a text in an
// exported column, each as wide as the widest worksheet column.
QList<QStringList> ExportedRows(const ExportTable &grid, const ExportColumns &columns);
