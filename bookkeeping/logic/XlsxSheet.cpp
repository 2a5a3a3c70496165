/*
 * Reads the first worksheet of an .xlsx held in memory. libzip opens the bytes as an archive, and
 * ReadMember pulls a member into memory. SharedStrings collects the shared string table, and
 * FirstSheetPath follows workbook.xml and its relations to the first sheet's member.
 * ReadXlsxFirstSheet then walks that sheet's XML with QXmlStreamReader. The zip handle is held by
 * a unique_ptr with ZipCloser, so every return path discards it. Rows are placed by their r
 * attribute and cells by their reference column, and gaps are filled with empty entries.
 */
#include "bookkeeping/logic/XlsxSheet.h"

#include <QXmlStreamReader>

#include <zip.h>

#include <memory>

namespace {

// A member larger than this is not a bill's sheet (and could be a zip bomb).
constexpr zip_uint64_t kMaxMemberBytes = 512ULL * 1024 * 1024;

struct ZipCloser
{
    // zip_discard closes without writing anything back, which suits an archive opened read-only.
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct ZipFileCloser
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

// The member's bytes; false when it is missing or unreadable.
bool ReadMember(zip_t *zip, const QString &name, QByteArray *out)
{
    const QByteArray n = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    // The size must be known and no more than kMaxMemberBytes before the buffer is sized, so a
    // member claiming a huge size is refused rather than allocated.
    if (zip_stat(zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > kMaxMemberBytes)
        return false;
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen(zip, n.constData(), 0));
    if (!file)
        return false;
    // The buffer is sized once to the stated size; the loop below fills it in as many reads as
    // zip_fread needs.
    out->resize(static_cast<qsizetype>(st.size));
    zip_uint64_t done = 0;
    while (done < st.size) {
        const zip_int64_t got = zip_fread(file.get(), out->data() + done, st.size - done);
        // Zero or an error before the stated size is reached means the member is short or broken;
        // callers treat false as no usable member.
        if (got <= 0)
            return false;
        done += static_cast<zip_uint64_t>(got);
    }
    return true;
}

// Column index of a cell reference ("C7" -> 2); -1 when it has no letters.
int ColumnOf(QStringView ref)
{
    int col = 0;
    int letters = 0;
    for (QChar c : ref) {
        if (c >= u'A' && c <= u'Z') {
            // Letters are base 26 with A as 1: "AB" gives 1*26+2 = 28, returned as column 27, and
            // "C7" gives 3, returned as 2.
            col = col * 26 + (c.unicode() - u'A' + 1);
            ++letters;
        } else {
            break;
        }
    }
    // More than three letters is treated like no letters, which also keeps col from growing
    // without bound.
    return letters == 0 || letters > 3 ? -1 : col - 1;
}

// All text of the <t> elements inside the current element (rich text runs
// included), leaving the reader at its end.
QString ReadTexts(QXmlStreamReader &xml)
{
    QString text;
    const QString end = xml.name().toString();
    // depth counts elements open inside the starting one; it reaches 0 at that element's own end
    // tag, where the reader is left.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // readElementText with IncludeChildElements consumes through the end tag of t, so a t
            // element leaves depth unchanged.
            if (xml.name() == u"t")
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.name() == u"rPh") // phonetic hints are not the text
                xml.skipCurrentElement();
            else
                ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return text;
}

QStringList SharedStrings(const QByteArray &xmlBytes, bool *ok)
{
    QStringList strings;
    QXmlStreamReader xml(xmlBytes);
    while (!xml.atEnd()) {
        // Each si becomes one entry, even an empty one, so list index n is shared string n as
        // cells refer to it.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings.append(ReadTexts(xml));
    }
    *ok = !xml.hasError();
    return strings;
}

// The first sheet's member name from the workbook and its relations.
QString FirstSheetPath(zip_t *zip)
{
    // Used whenever the workbook or its relations cannot be read, or they do not lead to a sheet.
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    QByteArray workbook, rels;
    if (!ReadMember(zip, QStringLiteral("xl/workbook.xml"), &workbook) ||
        !ReadMember(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), &rels))
        return fallback;
    QString rid;
    QXmlStreamReader wb(workbook);
    // Stops at the first sheet element carrying an id attribute; attributes are matched by local
    // name, so the namespace prefix of r:id does not matter.
    while (!wb.atEnd() && rid.isEmpty()) {
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == u"sheet") {
            for (const QXmlStreamAttribute &a : wb.attributes()) {
                if (a.name() == u"id")
                    rid = a.value().toString();
            }
        }
    }
    QXmlStreamReader rel(rels);
    while (!rel.atEnd() && !rid.isEmpty()) {
        if (rel.readNext() == QXmlStreamReader::StartElement && rel.name() == u"Relationship" &&
            rel.attributes().value(QLatin1StringView("Id")) == rid) {
            QString target = rel.attributes().value(QLatin1StringView("Target")).toString();
            // A target starting with / is taken from the archive root; otherwise it is relative to
            // xl/, so worksheets/sheet2.xml becomes xl/worksheets/sheet2.xml.
            if (target.startsWith(u'/'))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    return fallback;
}

} // namespace

bool LooksLikeZip(const QByteArray &data)
{
    // Only the local file header signature at the start is checked; the archive may still fail to
    // open.
    return data.startsWith("PK\x03\x04");
}

bool ReadXlsxFirstSheet(const QByteArray &data, QList<QStringList> *rows, QString *error)
{
    // Cleared first, and cleared again on every later failure, so a false return always leaves
    // rows empty.
    rows->clear();
    const QString bad =
        QStringLiteral("文件不是可以读取的 Excel 工作簿（.xlsx），可能已损坏或不完整。");
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The source reads the bytes of data in place (freep 0), so data must outlive the archive; it
    // does, since the handle is discarded before this function returns.
    zip_source_t *source = zip_source_buffer_create(
        data.constData(), static_cast<zip_uint64_t>(data.size()), 0, &zerr);
    if (!source) {
        zip_error_fini(&zerr);
        *error = bad;
        return false;
    }
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &zerr));
    zip_error_fini(&zerr);
    if (!zip) {
        // When opening fails, the source is still owned here and is freed; once opened, the
        // archive owns it, and zip_discard frees both.
        zip_source_free(source);
        *error = bad;
        return false;
    }
    QStringList shared;
    QByteArray bytes;
    // A workbook without sharedStrings.xml is allowed; shared then stays empty, and any s cell
    // fails the index check below.
    if (ReadMember(zip.get(), QStringLiteral("xl/sharedStrings.xml"), &bytes)) {
        bool ok = false;
        shared = SharedStrings(bytes, &ok);
        if (!ok) {
            *error = bad;
            return false;
        }
    }
    // bytes is reused for the sheet, replacing the shared strings XML, which is no longer needed.
    if (!ReadMember(zip.get(), FirstSheetPath(zip.get()), &bytes)) {
        *error = bad;
        return false;
    }
    QXmlStreamReader xml(bytes);
    QStringList row;
    int rowNumber = 0;
    bool inRow = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == u"row") {
            const int r = xml.attributes().value(QLatin1StringView("r")).toInt();
            // r is 1-based, and a row without a positive r goes right after the last one. For
            // example, rows r=1 then r=4 add two empty rows for 2 and 3 before row 4.
            const int target = r > 0 ? r : rowNumber + 1;
            while (rowNumber + 1 < target) { // rows the sheet leaves out are empty
                rows->append(QStringList());
                ++rowNumber;
            }
            // A row whose r is not past the current one is still appended at the end, since rows
            // are only ever appended, never placed.
            rowNumber = target;
            row.clear();
            inRow = true;
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"row") {
            // A row is added to rows only at its end tag.
            rows->append(row);
            inRow = false;
        } else if (token == QXmlStreamReader::StartElement && xml.name() == u"c" && inRow) {
            const auto attrs = xml.attributes();
            const QString type = attrs.value(QLatin1StringView("t")).toString();
            int col = ColumnOf(attrs.value(QLatin1StringView("r")));
            // A cell without a usable reference goes right after the last cell of the row.
            if (col < 0)
                col = static_cast<int>(row.size());
            QString value;
            QString inlineText;
            int depth = 1;
            // Reads to the end tag of the cell, taking v as the stored value and is as inline
            // text; other child elements only move depth.
            while (depth > 0 && !xml.atEnd()) {
                const auto t = xml.readNext();
                if (t == QXmlStreamReader::StartElement) {
                    if (xml.name() == u"v") {
                        value = xml.readElementText();
                    } else if (xml.name() == u"is") {
                        inlineText = ReadTexts(xml);
                    } else {
                        ++depth;
                    }
                } else if (t == QXmlStreamReader::EndElement) {
                    --depth;
                }
            }
            QString text;
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                // An s cell must hold a valid index into the shared strings; otherwise the whole
                // workbook is refused.
                if (!ok || index < 0 || index >= shared.size()) {
                    *error = bad;
                    rows->clear();
                    return false;
                }
                text = shared.at(index);
            } else if (type == u"inlineStr") {
                text = inlineText;
            } else {
                // Any other type, such as numbers, booleans, formula results and dates, keeps the
                // text stored in v.
                text = value;
            }
            // Missing cells before col are padded with empty texts, so a row holding only C5
            // becomes "", "", text; a cell whose column is already filled replaces that entry.
            while (row.size() < col)
                row.append(QString());
            if (row.size() == col)
                row.append(text);
            else
                row[col] = text;
        }
    }
    if (xml.hasError()) {
        *error = bad;
        rows->clear();
        return false;
    }
    return true;
}
