// Rows of texts kept compact: every text stays in UTF-8 as the database
// hands it over, rows are packed into large blocks, and a row costs only the
// bytes of its texts and one end offset per field. Texts become QStrings
// only when somebody asks for one (a grid asks for the rows on screen).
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
        Block &b = m_blocks.back().ends.size() == kBlockRows * size_t(m_fields) ? NewBlock()
                                                                                : m_blocks.back();
        b.text.append(utf8.data(), size_t(utf8.size()));
        b.ends.push_back(quint32(b.text.size()));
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
        const size_t i = size_t(row % kBlockRows) * size_t(m_fields) + size_t(field);
        const quint32 begin = i == 0 ? 0 : b.ends[i - 1];
        return QByteArrayView(b.text.data() + begin, qsizetype(b.ends[i] - begin));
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
        std::string text;
        std::vector<quint32> ends; // end of each field in `text`
    };
    Block &NewBlock();

    int m_fields;
    int m_pending = 0;
    qsizetype m_rows = 0;
    std::vector<Block> m_blocks;
};
