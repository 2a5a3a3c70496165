// The first worksheet of an .xlsx workbook as rows of cell texts, read
// straight from the workbook's zip (libzip) and its sheet XML.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// True when the bytes begin as a zip archive does.
bool LooksLikeZip(const QByteArray &data);

// Rows of the workbook's first sheet; cells keep their texts (shared and
// inline strings) or the number as stored (dates stay day numbers). Empty
// rows and cells between stay empty. False with `error` set when the bytes
// are not a readable workbook.
[[nodiscard]] bool ReadXlsxFirstSheet(const QByteArray &data, QList<QStringList> *rows,
                                      QString *error);
