// Rows of texts kept compact: every text stays in UTF-8 as the database
// hands it over, rows are packed into large blocks, and a row costs only the
// bytes of its texts, one length in front of each (a byte below 128 bytes of
// text, more for longer ones) and one offset where the row starts. Texts
// become QStrings only when somebody asks for one (a grid asks for the rows
// on screen); finding a field skips the fields before it in its row.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class TextRows
{
public:
    explicit TextRows(int fields);

    int Fields() const { return m_fields; }
    qsizetype Size() const { return m_rows; }

    // Appends one row's field; a row is complete after Fields() calls.
    void Add(QByteArrayView utf8)
    {
        if (m_pending == 0) {
            Block &b = m_blocks.back().starts.size() == kBlockRows ? NewBlock() : m_blocks.back();
            b.starts.push_back(quint32(b.text.size()));
        }
        Block &b = m_blocks.back();
        // The length, seven bits a byte, the lowest first; the top bit says
        // another byte follows.
        size_t n = size_t(utf8.size());
        while (n >= 0x80) {
            b.text.push_back(char(0x80 | (n & 0x7f)));
            n >>= 7;
        }
        b.text.push_back(char(n));
        b.text.append(utf8.data(), size_t(utf8.size()));
        if (++m_pending == m_fields) {
            m_pending = 0;
            ++m_rows;
        }
    }
    void Add(const QString &text) { Add(QByteArrayView(text.toUtf8())); }
    void AddRow(const QStringList &texts);

    QByteArrayView Utf8(qsizetype row, int field) const
    {
        if (row < 0 || row >= m_rows || field < 0 || field >= m_fields)
            return {};
        const Block &b = m_blocks[size_t(row / kBlockRows)];
        const char *p = b.text.data() + b.starts[size_t(row % kBlockRows)];
        for (int f = 0;; ++f) {
            size_t n = 0;
            for (int shift = 0;; shift += 7) {
                const auto byte = static_cast<unsigned char>(*p++);
                n |= size_t(byte & 0x7f) << shift;
                if (!(byte & 0x80))
                    break;
            }
            if (f == field)
                return QByteArrayView(p, qsizetype(n));
            p += n;
        }
    }
    QString Text(qsizetype row, int field) const { return QString::fromUtf8(Utf8(row, field)); }

    // Bytes held, blocks' spare room included.
    qsizetype HeldBytes() const;

    // Drops the rows somewhere other than the calling thread when they are
    // many, so a window does not wait for a large free: on Qt's global thread
    // pool, which QCoreApplication waits for as it is destroyed (and the
    // pool itself at exit when there is none).
    static void Release(std::shared_ptr<const TextRows> rows);

private:
    static constexpr size_t kBlockRows = 4096;
    struct Block
    {
        std::string text;            // each field: its length, then its bytes
        std::vector<quint32> starts; // where each row starts in `text`
    };
    Block &NewBlock();

    int m_fields;
    int m_pending = 0;
    qsizetype m_rows = 0;
    std::vector<Block> m_blocks;
};
