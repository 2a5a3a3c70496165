// A small writer of Excel 97-2003 workbooks (BIFF8 in an OLE2 compound
// document with the single stream "Workbook"). It writes text cells only:
// every cell is a shared-string cell, so what goes in comes out unchanged.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Biff8Worksheet;

// Handle to one cell of a worksheet; invalid outside the format's limits.
class Biff8Cell
{
public:
    bool IsValid() const { return m_sheet != nullptr; }
    // Stores the text as a Unicode string cell; false on an invalid handle.
    bool SetString(const QString &text);

    // A cell keeps at most this many UTF-16 units of its text.
    static constexpr int kMaxChars = 32767;
    // The part of a text a cell keeps: cut at kMaxChars, and before a
    // surrogate pair the cut would split, so no half character is written.
    static QStringView Kept(QStringView text);

private:
    friend class Biff8Worksheet;
    Biff8Cell(Biff8Worksheet *sheet, int row, int column)
        : m_sheet(sheet), m_row(row), m_column(column)
    {
    }
    Biff8Worksheet *m_sheet = nullptr;
    int m_row = 0;
    int m_column = 0;
};

class Biff8Worksheet
{
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;

    const QString &Name() const { return m_name; }
    // The cell at (row, column), both from 0; invalid beyond the limits.
    Biff8Cell Cell(int row, int column);
    int CellCount() const { return int(m_cells.size()); }

private:
    friend class Biff8Cell;
    friend class Biff8Workbook;
    struct Entry
    {
        quint32 position; // row << 8 | column: sorts in the order cells are written
        quint32 string;   // index in the shared string table
    };

    Biff8Worksheet(class Biff8Workbook *book, QString name) : m_book(book), m_name(std::move(name))
    {
    }

    Biff8Workbook *m_book;
    QString m_name;
    std::vector<Entry> m_cells;
};

class Biff8Workbook
{
public:
    // A workbook with `sheets` worksheets named "Sheet1", "Sheet2", ...
    explicit Biff8Workbook(int sheets = 1);
    Biff8Workbook(const Biff8Workbook &) = delete;
    Biff8Workbook &operator=(const Biff8Workbook &) = delete;
    ~Biff8Workbook();

    int SheetCount() const { return int(m_sheets.size()); }
    // Room for about this many cells, when the caller knows.
    void Reserve(qsizetype cells);
    // The worksheet of that name, or nullptr.
    Biff8Worksheet *Sheet(const QString &name);
    Biff8Worksheet *Sheet(int index);

    // Writes the whole file in one piece, replacing any file at `path` only
    // when everything was written. On failure returns false and, when asked,
    // says why.
    [[nodiscard]] bool Save(const QString &path, QString *error = nullptr) const;

    // The compound document as bytes (what Save writes).
    QByteArray ToBytes() const;
    // The BIFF8 "Workbook" stream alone.
    QByteArray WorkbookStream() const;

private:
    friend class Biff8Cell;
    quint32 Intern(const QString &text);

    std::vector<std::unique_ptr<Biff8Worksheet>> m_sheets;
    QStringList m_strings;
    QHash<QString, quint32> m_index;
    qsizetype m_chars = 0; // characters in the string table
};

// The compound document around one stream of a given size: what goes before
// it (the header) and what goes after it (padding, mini FAT, directory, FAT,
// DIFAT).
struct CompoundFrame
{
    QByteArray head;
    QByteArray tail;
};
CompoundFrame MakeCompoundFrame(const QString &streamName, quint32 size);

// Wraps one stream in an OLE2 compound document (version 3, 512-byte
// sectors). Streams under 4096 bytes go to the mini stream as the format asks.
QByteArray CompoundDocument(const QString &streamName, const QByteArray &stream);
