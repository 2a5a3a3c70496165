/*
 * Writes the rows chosen by ExportedRows as a CSV file through QSaveFile or as an .xlsx through
 * libxlsxwriter. The .xlsx is written under a reserved name beside the target, then renamed over
 * it. PlainNumber and PlainDate decide which .xlsx cells become numbers or dates.
 */
#include "export/logic/SheetExport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

QString CsvField(const QString &text)
{
    // A field is quoted when it holds a comma, a quote or a line break, or starts or ends with
    // white space.
    const bool quote = text.contains(u',') || text.contains(u'"') || text.contains(u'\n') ||
                       text.contains(u'\r') ||
                       (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    QString out = text;
    // Inner quotes are doubled: say "hi" becomes "say ""hi""" once wrapped.
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

// A plain decimal number, as amounts are stored: "12", "-3.5", "1234.50".
bool PlainNumber(const QString &text, double *value)
{
    // At most 15 integer digits and 6 decimals, so "1,234", "1e3", "+5" and ".5" do not match and
    // stay text.
    static const QRegularExpression re(QStringLiteral("^-?\\d{1,15}(\\.\\d{1,6})?$"));
    if (!re.match(text).hasMatch())
        return false;
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
}

bool PlainDate(const QString &text, QDate *date)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!re.match(text).hasMatch())
        return false;
    *date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // The pattern lets through texts such as one with month 13, which fromString turns into an
    // invalid date; years before 1900 are refused too.
    return date->isValid() && date->year() >= 1900;
}

QString XlsxErrorText(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

} // namespace

ExportFormat ExportFormatOfPath(const QString &path, ExportFormat fallback)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xlsx")
        return ExportFormat::Xlsx;
    if (suffix == u"csv")
        return ExportFormat::Csv;
    if (suffix == u"xls")
        return ExportFormat::Xls;
    return fallback;
}

QList<QStringList> ExportedRows(const ExportTable &grid, const ExportColumns &columns)
{
    // Width is the largest worksheet column plus one: pairs (0,2) and (3,0) give rows of 3 fields,
    // with unmapped columns left empty.
    int width = 0;
    for (const auto &[from, to] : columns)
        width = std::max(width, to + 1);
    QList<QStringList> rows;
    for (int r = 0; r < grid.rows; ++r) {
        QStringList row(width);
        bool any = false;
        for (const auto &[from, to] : columns) {
            row[to] = grid.text(r, from);
            any = any || !row[to].isEmpty();
        }
        // The heading row is kept even when empty; any other row is kept only if one of its
        // exported texts is non-empty.
        if (any || r == 0)
            rows.append(row);
    }
    return rows;
}

bool WriteGridXlsx(const ExportTable &grid, const ExportColumns &columns,
                   const ExportCellKinds &kinds, const QString &path, QString *error)
{
    // libxlsxwriter writes to a name: a new name beside the target, renamed
    // over it once complete, so a failure leaves the old file as it was.
    const QFileInfo target(path);
    QString partial;
    {
        // Reserved in the target's folder so the final rename stays on one file system.
        QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.export-XXXXXX.xlsx"));
        // The name must outlive this scope: the file is closed when reserve is destroyed, and
        // libxlsxwriter then writes to that name.
        reserve.setAutoRemove(false);
        if (!reserve.open()) {
            if (error)
                *error = reserve.errorString();
            return false;
        }
        partial = reserve.fileName();
    }
    const QByteArray name = QFile::encodeName(partial);
    lxw_workbook *book = workbook_new(name.constData());
    if (!book) {
        QFile::remove(partial);
        if (error)
            *error = QStringLiteral("无法创建工作簿");
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format *amount = workbook_add_format(book);
    format_set_num_format(amount, "0.00;-0.00");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    const QList<QStringList> rows = ExportedRows(grid, columns);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const QString &text = row.at(c);
            if (text.isEmpty())
                continue;
            // Row 0 is the heading and always text; columns past the end of kinds count as text.
            const ExportCell kind = r == 0 ? ExportCell::Text : kinds.value(c, ExportCell::Text);
            double value = 0;
            QDate day;
            if (kind == ExportCell::Amount && PlainNumber(text, &value)) {
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), value, amount);
            } else if (kind == ExportCell::Date && PlainDate(text, &day)) {
                // Midnight of that day.
                lxw_datetime dt{day.year(), day.month(), day.day(), 0, 0, 0.0};
                worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(c), &dt, date);
            } else {
                const QByteArray utf8 = text.toUtf8();
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), utf8.constData(),
                                       nullptr);
            }
        }
    }
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(partial);
        if (error)
            *error = XlsxErrorText(closed);
        return false;
    }
    // rename(2) puts the new file in place of an old one in one step.
    if (std::rename(name.constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partial);
        if (error)
            *error = QStringLiteral("无法写入文件");
        return false;
    }
    return true;
}

bool WriteGridCsv(const ExportTable &grid, const ExportColumns &columns, const QString &path,
                  QString *error)
{
    // QSaveFile writes beside path and replaces it only on commit, so a failure leaves any old
    // file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray out("\xEF\xBB\xBF");
    for (const QStringList &row : ExportedRows(grid, columns)) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString &t : row)
            fields.append(CsvField(t));
        out += fields.join(u',').toUtf8();
        out += "\r\n";
    }
    // A short write or a failed commit both count as failure; without a commit QSaveFile discards
    // what it wrote.
    if (file.write(out) != out.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
