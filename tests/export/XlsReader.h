// Reads a workbook back with freexl, an .xls reader that shares no code with
// our writer.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

struct XlsSheet
{
    QString name;
    unsigned rows = 0;
    unsigned short columns = 0;
    // (row, column) -> text of every non-empty cell; non-text cells are
    // stored as "<type N>" so that a test sees them.
    QMap<std::pair<unsigned, unsigned>, QString> cells;
};

struct XlsBook
{
    int error = 0; // freexl's code; 0 when the file was read
    unsigned biffVersion = 0;
    QList<XlsSheet> sheets;
};

XlsBook ReadXls(const QString &path);
