#include "export/logic/Biff8Workbook.h"

#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace {

// ---- little-endian output -------------------------------------------------

void Put8(QByteArray &out, quint8 v)
{
    out.append(char(v));
}
void Put16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}
void Put32(QByteArray &out, quint32 v)
{
    Put16(out, quint16(v & 0xFFFF));
    Put16(out, quint16(v >> 16));
}
void Patch16(QByteArray &out, qsizetype at, quint16 v)
{
    out[at] = char(v & 0xFF);
    out[at + 1] = char(v >> 8);
}
void Patch32(QByteArray &out, qsizetype at, quint32 v)
{
    Patch16(out, at, quint16(v & 0xFFFF));
    Patch16(out, at + 2, quint16(v >> 16));
}

// ---- BIFF8 records ----------------------------------------------------------

enum : quint16 {
    kEof = 0x000A,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kCodePage = 0x0042,
    kFont = 0x0031,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kExtSst = 0x00FF,
    kXf = 0x00E0,
    kDimensions = 0x0200,
    kWindow2 = 0x023E,
    kStyle = 0x0293,
    kBof = 0x0809,
};

// Longest record body the format allows; longer data goes on in CONTINUE.
constexpr int kMaxRecordData = 8224;
// The cell format every text cell uses: the first one after the 15 style formats.
constexpr quint16 kCellXf = 15;

void Record(QByteArray &out, quint16 type, const QByteArray &body)
{
    Put16(out, type);
    Put16(out, quint16(body.size()));
    out.append(body);
}

QByteArray Bof(quint16 kind)
{
    QByteArray b;
    Put16(b, 0x0600); // BIFF8
    Put16(b, kind);   // 0x0005 globals, 0x0010 worksheet
    Put16(b, 0x0DBB); // build
    Put16(b, 0x07CC); // year
    Put32(b, 0);      // file history
    Put32(b, 0x0006); // lowest version that can read it
    return b;
}

bool FitsLatin1(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Short string with a one-byte length (sheet and font names).
void PutShortString(QByteArray &out, const QString &s)
{
    const bool wide = !FitsLatin1(s);
    Put8(out, quint8(s.size()));
    Put8(out, wide ? 1 : 0);
    for (QChar c : s) {
        if (wide)
            Put16(out, c.unicode());
        else
            Put8(out, quint8(c.unicode()));
    }
}

QByteArray Font()
{
    QByteArray b;
    Put16(b, 200);    // 10 pt in twips
    Put16(b, 0);      // no attributes
    Put16(b, 0x7FFF); // automatic colour
    Put16(b, 400);    // normal weight
    Put16(b, 0);      // no super/subscript
    Put8(b, 0);       // no underline
    Put8(b, 0);       // family
    Put8(b, 0);       // character set
    Put8(b, 0);       // reserved
    PutShortString(b, QStringLiteral("Arial"));
    return b;
}

QByteArray Xf(bool style)
{
    QByteArray b;
    Put16(b, 0);                       // font 0
    Put16(b, 0);                       // format "General"
    Put16(b, style ? 0xFFF5 : 0x0001); // locked; style XF with no parent, or cell XF of style 0
    Put8(b, 0x20);                     // general, bottom-aligned
    Put8(b, 0);                        // no rotation
    Put8(b, 0);                        // no indent
    Put8(b, style ? 0xF4 : 0x00);      // attribute groups
    Put32(b, 0);                       // no borders
    Put32(b, 0);                       // border colours
    Put16(b, 0x20C0);                  // pattern colours: automatic
    return b;
}

QByteArray Window1()
{
    QByteArray b;
    Put16(b, 0);      // left
    Put16(b, 0);      // top
    Put16(b, 0x4000); // width
    Put16(b, 0x2000); // height
    Put16(b, 0x0038); // scroll bars and sheet tabs shown
    Put16(b, 0);      // active sheet
    Put16(b, 0);      // first visible tab
    Put16(b, 1);      // selected sheets
    Put16(b, 0x0258); // tab bar ratio
    return b;
}

QByteArray Window2(bool first)
{
    QByteArray b;
    // grid lines, headings, zeros, automatic grid colour, outline symbols;
    // the first sheet is also selected and shown.
    Put16(b, first ? 0x06B6 : 0x00B6);
    Put16(b, 0);    // top row
    Put16(b, 0);    // left column
    Put32(b, 0x40); // grid-line colour index
    Put16(b, 0);    // zoom in page-break preview (default)
    Put16(b, 0);    // zoom in normal view (default)
    Put32(b, 0);    // reserved
    return b;
}

// The shared string table, continued in CONTINUE records as needed. A string
// whose characters run past a record boundary goes on in the next record
// behind a repeated option-flags byte.
class SstWriter
{
public:
    SstWriter(QByteArray &out, quint32 stringCount) : m_out(out)
    {
        // Buckets of the EXTSST index: at most 128 of them, at least 8 strings each.
        m_perBucket = std::max<quint32>(8, stringCount / 128 + 1);
        Begin(kSst);
    }

    void Header(quint32 total, quint32 unique)
    {
        Put32(m_out, total);
        Put32(m_out, unique);
    }

    void Add(const QString &text, quint32 index)
    {
        const QStringView s = Biff8Cell::Kept(text);
        const bool wide = !FitsLatin1(s);
        const int charSize = wide ? 2 : 1;
        // The length and flags never split, and at least one character goes with them.
        if (Space() < 3 + (s.isEmpty() ? 0 : charSize))
            Begin(kContinue);
        if (index % m_perBucket == 0) {
            m_buckets.push_back({quint32(m_out.size()), quint16(m_out.size() - m_recordStart)});
        }
        Put16(m_out, quint16(s.size()));
        Put8(m_out, wide ? 1 : 0);
        qsizetype at = 0;
        while (at < s.size()) {
            qsizetype n = std::min<qsizetype>(s.size() - at, Space() / charSize);
            // Keep a surrogate pair in one record.
            if (wide && n > 0 && at + n < s.size() && s[at + n - 1].isHighSurrogate())
                --n;
            AppendChars(s.mid(at, n), wide);
            at += n;
            if (at < s.size()) {
                Begin(kContinue);
                Put8(m_out, wide ? 1 : 0);
            }
        }
    }

    void Finish() { End(); }

    QByteArray ExtSst() const
    {
        QByteArray b;
        Put16(b, quint16(m_perBucket));
        for (const auto &[position, offset] : m_buckets) {
            Put32(b, position);
            Put16(b, offset);
            Put16(b, 0);
        }
        return b;
    }

private:
    int Space() const { return kMaxRecordData - int(m_out.size() - m_recordStart - 4); }

    // Characters in one go: UTF-16LE, or one byte each when all fit in Latin-1.
    void AppendChars(QStringView chars, bool wide)
    {
        const qsizetype at = m_out.size();
        m_out.resize(at + chars.size() * (wide ? 2 : 1));
        char *p = m_out.data() + at;
        if (wide) {
            qToLittleEndian<quint16>(chars.utf16(), chars.size(), p);
        } else {
            for (QChar c : chars)
                *p++ = char(c.unicode());
        }
    }

    void Begin(quint16 type)
    {
        if (m_recordStart >= 0)
            End();
        m_recordStart = m_out.size();
        Put16(m_out, type);
        Put16(m_out, 0);
    }

    void End() { Patch16(m_out, m_recordStart + 2, quint16(m_out.size() - m_recordStart - 4)); }

    QByteArray &m_out;
    qsizetype m_recordStart = -1;
    quint32 m_perBucket = 8;
    std::vector<std::pair<quint32, quint16>> m_buckets;
};

// ---- compound document ----------------------------------------------------

constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kSector = 512;
constexpr int kMiniSector = 64;
constexpr int kMiniCutoff = 4096;
constexpr int kHeaderFatSlots = 109;
constexpr int kPerSector = kSector / 4;

quint32 Ceil(quint64 n, quint64 d)
{
    return quint32((n + d - 1) / d);
}

QByteArray DirEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e;
    e.reserve(128);
    for (QChar c : name)
        Put16(e, c.unicode());
    e.append(QByteArray(64 - e.size(), '\0'));
    Put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
    Put8(e, type);
    Put8(e, 1); // black
    Put32(e, kNoStream);
    Put32(e, kNoStream);
    Put32(e, child);
    e.append(QByteArray(16, '\0')); // class id
    Put32(e, 0);                    // state bits
    e.append(QByteArray(16, '\0')); // times
    Put32(e, start);
    Put32(e, size);
    Put32(e, 0);
    return e;
}

} // namespace

CompoundFrame MakeCompoundFrame(const QString &streamName, quint32 size)
{
    const bool mini = size < kMiniCutoff;

    const quint32 streamSectors = mini ? 0 : Ceil(size, kSector);
    const quint32 miniSectors = mini ? Ceil(size, kMiniSector) : 0;
    const quint32 containerSectors = Ceil(quint64(miniSectors) * kMiniSector, kSector);
    const quint32 miniFatSectors = Ceil(quint64(miniSectors) * 4, kSector);
    const quint32 dirSectors = 1;
    const quint32 dataSectors = streamSectors + containerSectors + miniFatSectors + dirSectors;

    // The FAT covers itself and the DIFAT that lists it.
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    for (;;) {
        const quint32 total = dataSectors + fatSectors + difatSectors;
        const quint32 needFat = Ceil(total, kPerSector);
        const quint32 needDifat =
            needFat > kHeaderFatSlots ? Ceil(needFat - kHeaderFatSlots, kPerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = std::max(fatSectors, needFat);
        difatSectors = std::max(difatSectors, needDifat);
    }

    // Sector layout: stream or mini-stream container, mini FAT, directory, FAT, DIFAT.
    const quint32 firstContainer = streamSectors;
    const quint32 firstMiniFat = firstContainer + containerSectors;
    const quint32 firstDir = firstMiniFat + miniFatSectors;
    const quint32 firstFat = firstDir + dirSectors;
    const quint32 firstDifat = firstFat + fatSectors;
    const quint32 totalSectors = firstDifat + difatSectors;

    std::vector<quint32> fat(size_t(fatSectors) * kPerSector, kFreeSect);
    auto chain = [&fat](quint32 first, quint32 count) {
        for (quint32 i = 0; i < count; ++i)
            fat[first + i] = i + 1 < count ? first + i + 1 : kEndOfChain;
    };
    chain(0, streamSectors);
    chain(firstContainer, containerSectors);
    chain(firstMiniFat, miniFatSectors);
    chain(firstDir, dirSectors);
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[firstFat + i] = kFatSect;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = kDifSect;

    CompoundFrame frame;
    QByteArray &out = frame.head;
    out.reserve(kSector);

    // Header
    out.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(QByteArray(16, '\0'));
    Put16(out, 0x003E);
    Put16(out, 0x0003);
    Put16(out, 0xFFFE);
    Put16(out, 9); // 512-byte sectors
    Put16(out, 6); // 64-byte mini sectors
    out.append(QByteArray(6, '\0'));
    Put32(out, 0); // directory sector count (version 3)
    Put32(out, fatSectors);
    Put32(out, firstDir);
    Put32(out, 0);
    Put32(out, kMiniCutoff);
    Put32(out, miniFatSectors ? firstMiniFat : kEndOfChain);
    Put32(out, miniFatSectors);
    Put32(out, difatSectors ? firstDifat : kEndOfChain);
    Put32(out, difatSectors);
    for (int i = 0; i < kHeaderFatSlots; ++i)
        Put32(out, quint32(i) < fatSectors ? firstFat + quint32(i) : kFreeSect);

    // What follows the stream: everything from here on is placed after it.
    QByteArray &tail = frame.tail;
    tail.reserve(qsizetype(totalSectors + 1) * kSector - kSector - qsizetype(size));
    const qsizetype streamEnd = kSector + qsizetype(size);
    auto offset = [&tail, streamEnd] { return (streamEnd + tail.size() - kSector) % kSector; };
    auto padSector = [&tail, &offset] {
        if (const qsizetype rest = offset())
            tail.append(QByteArray(kSector - rest, '\0'));
    };

    // Stream sectors, or the mini-stream container.
    if (mini)
        tail.append(QByteArray(qsizetype(miniSectors) * kMiniSector - size, '\0'));
    padSector();

    // Mini FAT
    for (quint32 i = 0; i < miniSectors; ++i)
        Put32(tail, i + 1 < miniSectors ? i + 1 : kEndOfChain);
    while (miniFatSectors && offset())
        Put32(tail, kFreeSect);

    // Directory: the root and the one stream.
    tail.append(DirEntry(QStringLiteral("Root Entry"), 5, 1,
                         containerSectors ? firstContainer : kEndOfChain,
                         miniSectors * kMiniSector));
    tail.append(DirEntry(streamName, 2, kNoStream, size == 0 ? kEndOfChain : 0, size));
    for (int i = 2; i < kSector / 128; ++i) {
        QByteArray empty = DirEntry(QString(), 0, kNoStream, 0, 0);
        empty[0x43] = 0;
        tail.append(empty);
    }

    for (quint32 v : fat)
        Put32(tail, v);

    // DIFAT sectors: 127 FAT sector numbers and the next DIFAT sector.
    quint32 listed = kHeaderFatSlots;
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (int i = 0; i < kPerSector - 1; ++i, ++listed)
            Put32(tail, listed < fatSectors ? firstFat + listed : kFreeSect);
        Put32(tail, d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
    }
    return frame;
}

QByteArray CompoundDocument(const QString &streamName, const QByteArray &stream)
{
    const CompoundFrame frame = MakeCompoundFrame(streamName, quint32(stream.size()));
    return frame.head + stream + frame.tail;
}

// ---- workbook -------------------------------------------------------------

QStringView Biff8Cell::Kept(QStringView text)
{
    if (text.size() <= kMaxChars)
        return text;
    qsizetype n = kMaxChars;
    if (text[n - 1].isHighSurrogate() && text[n].isLowSurrogate())
        --n;
    return text.left(n);
}

bool Biff8Cell::SetString(const QString &text)
{
    if (!m_sheet)
        return false;
    const quint32 index = m_sheet->m_book->Intern(text);
    m_sheet->m_cells.push_back({quint32(m_row) << 8 | quint32(m_column), index});
    return true;
}

Biff8Cell Biff8Worksheet::Cell(int row, int column)
{
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        return Biff8Cell(nullptr, 0, 0);
    return Biff8Cell(this, row, column);
}

Biff8Workbook::Biff8Workbook(int sheets)
{
    for (int i = 0; i < std::max(sheets, 0); ++i)
        m_sheets.emplace_back(new Biff8Worksheet(this, QStringLiteral("Sheet%1").arg(i + 1)));
}

Biff8Workbook::~Biff8Workbook() = default;

Biff8Worksheet *Biff8Workbook::Sheet(const QString &name)
{
    for (const auto &s : m_sheets)
        if (s->Name() == name)
            return s.get();
    return nullptr;
}

Biff8Worksheet *Biff8Workbook::Sheet(int index)
{
    return index >= 0 && index < SheetCount() ? m_sheets[size_t(index)].get() : nullptr;
}

void Biff8Workbook::Reserve(qsizetype cells)
{
    m_strings.reserve(cells);
    m_index.reserve(cells / 2);
    for (const auto &sheet : m_sheets)
        sheet->m_cells.reserve(size_t(cells / std::max(SheetCount(), 1)) + 1);
}

quint32 Biff8Workbook::Intern(const QString &text)
{
    const auto it = m_index.constFind(text);
    if (it != m_index.constEnd())
        return *it;
    const quint32 index = quint32(m_strings.size());
    m_strings.append(text);
    m_index.insert(text, index);
    m_chars += text.size();
    return index;
}

QByteArray Biff8Workbook::WorkbookStream() const
{
    // Cells in row order, the last write of a cell winning. A grid copied row
    // by row is in order already and needs no sort.
    std::vector<std::vector<Biff8Worksheet::Entry>> cells;
    quint32 total = 0;
    for (const auto &sheet : m_sheets) {
        std::vector<Biff8Worksheet::Entry> list = sheet->m_cells;
        const auto notBefore = [](const auto &a, const auto &b) {
            return a.position >= b.position;
        };
        if (std::adjacent_find(list.begin(), list.end(), notBefore) != list.end()) {
            std::stable_sort(list.begin(), list.end(),
                             [](const auto &a, const auto &b) { return a.position < b.position; });
            std::vector<Biff8Worksheet::Entry> unique;
            unique.reserve(list.size());
            for (const auto &e : list) {
                if (!unique.empty() && unique.back().position == e.position)
                    unique.back() = e;
                else
                    unique.push_back(e);
            }
            list.swap(unique);
        }
        total += quint32(list.size());
        cells.push_back(std::move(list));
    }

    QByteArray out;
    out.reserve(qsizetype(total) * 14 + m_strings.size() * 3 + m_chars * 2 +
                m_chars / kMaxRecordData * 5 + 8192);

    Record(out, kBof, Bof(0x0005));
    {
        QByteArray b;
        Put16(b, 1200); // UTF-16
        Record(out, kCodePage, b);
    }
    Record(out, kWindow1, Window1());
    for (int i = 0; i < 5; ++i)
        Record(out, kFont, Font());
    for (int i = 0; i < 15; ++i)
        Record(out, kXf, Xf(true));
    Record(out, kXf, Xf(false));
    {
        QByteArray b;
        Put16(b, 0x8000); // built-in style on XF 0
        Put8(b, 0);       // "Normal"
        Put8(b, 0xFF);
        Record(out, kStyle, b);
    }
    std::vector<qsizetype> sheetOffsetAt;
    for (const auto &sheet : m_sheets) {
        QByteArray b;
        Put32(b, 0); // patched below
        Put16(b, 0); // visible worksheet
        PutShortString(b, sheet->Name());
        sheetOffsetAt.push_back(out.size() + 4);
        Record(out, kBoundSheet, b);
    }

    SstWriter sst(out, quint32(m_strings.size()));
    sst.Header(total, quint32(m_strings.size()));
    for (qsizetype i = 0; i < m_strings.size(); ++i)
        sst.Add(m_strings[i], quint32(i));
    sst.Finish();
    Record(out, kExtSst, sst.ExtSst());
    Record(out, kEof, {});

    for (size_t s = 0; s < m_sheets.size(); ++s) {
        Patch32(out, sheetOffsetAt[s], quint32(out.size()));
        const auto &list = cells[s];
        Record(out, kBof, Bof(0x0010));
        {
            quint32 lastRow = 0;
            quint16 firstCol = 0xFF, lastCol = 0;
            for (const auto &e : list) {
                lastRow = std::max(lastRow, e.position >> 8);
                firstCol = std::min<quint16>(firstCol, quint16(e.position & 0xFF));
                lastCol = std::max<quint16>(lastCol, quint16(e.position & 0xFF));
            }
            QByteArray b;
            Put32(b, list.empty() ? 0 : list.front().position >> 8);
            Put32(b, list.empty() ? 0 : lastRow + 1);
            Put16(b, list.empty() ? 0 : firstCol);
            Put16(b, list.empty() ? 0 : lastCol + 1);
            Put16(b, 0);
            Record(out, kDimensions, b);
        }
        for (const auto &e : list) {
            uchar cell[14];
            qToLittleEndian<quint16>(kLabelSst, cell);
            qToLittleEndian<quint16>(10, cell + 2);
            qToLittleEndian<quint16>(quint16(e.position >> 8), cell + 4);
            qToLittleEndian<quint16>(quint16(e.position & 0xFF), cell + 6);
            qToLittleEndian<quint16>(kCellXf, cell + 8);
            qToLittleEndian<quint32>(e.string, cell + 10);
            out.append(reinterpret_cast<const char *>(cell), sizeof cell);
        }
        Record(out, kWindow2, Window2(s == 0));
        Record(out, kEof, {});
    }
    return out;
}

QByteArray Biff8Workbook::ToBytes() const
{
    return CompoundDocument(QStringLiteral("Workbook"), WorkbookStream());
}

bool Biff8Workbook::Save(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Header, stream and the rest written in turn: the stream is not copied.
    const QByteArray stream = WorkbookStream();
    const CompoundFrame frame =
        MakeCompoundFrame(QStringLiteral("Workbook"), quint32(stream.size()));
    const bool written = file.write(frame.head) == frame.head.size() &&
                         file.write(stream) == stream.size() &&
                         file.write(frame.tail) == frame.tail.size();
    if (!written || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
