#include "data/logic/TextRows.h"

#include <QThreadPool>

#include <algorithm>

TextRows::TextRows(int fields) : m_fields(std::max(fields, 1))
{
    m_blocks.emplace_back();
}

TextRows::Block &TextRows::NewBlock()
{
    // The next block starts with room for as many bytes as the last one took,
    // so it rarely grows (and copies) while it is filled.
    const size_t lastBytes = m_blocks.back().text.size();
    Block &b = m_blocks.emplace_back();
    b.text.reserve(lastBytes + lastBytes / 8);
    b.starts.reserve(kBlockRows);
    return b;
}

void TextRows::AddRow(const QStringList &texts)
{
    for (int f = 0; f < m_fields; ++f)
        Add(f < texts.size() ? texts.at(f) : QString());
}

qsizetype TextRows::HeldBytes() const
{
    qsizetype bytes = sizeof(*this);
    for (const Block &b : m_blocks)
        bytes +=
            qsizetype(sizeof(Block) + b.text.capacity() + b.starts.capacity() * sizeof(quint32));
    return bytes;
}

void TextRows::Release(std::shared_ptr<const TextRows> rows)
{
    constexpr qsizetype kManyRows = 20000;
    if (!rows || rows.use_count() > 1 || rows->Size() < kManyRows)
        return; // freed here, now (or by its other holder)
    // Qt's shared pool: the application waits for it as it goes, so no
    // free is still running when the program ends.
    QThreadPool::globalInstance()->start([rows = std::move(rows)]() mutable { rows.reset(); });
}
