#include "GridExport.h"

ExportColumns JournalExportColumns(int columnCount)
{
    ExportColumns out;
    for (int c = 1; c < columnCount - 2; ++c) {
        if (c == 2)
            continue;
        out.append({c, c == 1 ? 0 : c - 2});
    }
    return out;
}

ExportColumns ContactsExportColumns(int columnCount)
{
    ExportColumns out;
    for (int c = 1; c < columnCount - 3; ++c)
        out.append({c, c - 1});
    return out;
}
