/*
 * Opens a workbook with freexl and copies it into an XlsBook. If the open fails, only the error
 * code is kept, and any handle that was returned is closed. Otherwise the BIFF version is read,
 * then each sheet in turn: its name, its dimensions and every non-null cell. The handle is closed
 * before the book is returned.
 */
#include "XlsReader.h"

#include <QFile>

#include <freexl.h>

XlsBook ReadXls(const QString &path)
{
    XlsBook book;
    const void *handle = nullptr;
    // The path is converted with the local file name encoding, so a Chinese name such as 记账.xls
    // opens.
    book.error = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (book.error != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        return book;
    }
    unsigned count = 0;
    freexl_get_info(handle, FREEXL_BIFF_VERSION, &book.biffVersion);
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned s = 0; s < count; ++s) {
        XlsSheet sheet;
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(s), &name) == FREEXL_OK)
            sheet.name = QString::fromUtf8(name);
        // Dimensions and cell values refer to the active worksheet, so each sheet is selected
        // before it is read.
        freexl_select_active_worksheet(handle, static_cast<unsigned short>(s));
        freexl_worksheet_dimensions(handle, &sheet.rows, &sheet.columns);
        for (unsigned r = 0; r < sheet.rows; ++r) {
            for (unsigned short c = 0; c < sheet.columns; ++c) {
                FreeXL_CellValue v;
                // A cell that freexl cannot read is skipped, so it is absent from the map, just
                // like an empty cell.
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                    continue;
                if (v.type == FREEXL_CELL_NULL)
                    continue;
                if (v.type == FREEXL_CELL_SST_TEXT || v.type == FREEXL_CELL_TEXT)
                    sheet.cells.insert({r, c}, QString::fromUtf8(v.value.text_value));
                else
                    sheet.cells.insert({r, c}, QStringLiteral("<type %1>").arg(v.type));
            }
        }
        book.sheets.append(sheet);
    }
    freexl_close(handle);
    return book;
}
