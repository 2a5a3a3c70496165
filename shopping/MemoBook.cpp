/*
 * Keeps the list of note files in one folder, plus the open note's title and text. The page calls
 * Load once, then Open, Create, SetTitle, SetContent, Save and Clear, and reads the state back.
 * Each note's path is the folder plus the title plus ".txt", so a title change moves the file at
 * the next Save.
 */
#include "MemoBook.h"

#include <QDir>
#include <QFile>

namespace cartwyn {

// A trailing slash is added so that folder + title forms a path: "C:/x" becomes "C:/x/".
MemoBook::MemoBook(QString folder) : m_folder(std::move(folder))
{
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder.append(QLatin1Char('/'));
}

void MemoBook::Load()
{
    m_rows = ListMemos(m_folder);
    m_selected = -1;
}

void MemoBook::Open(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_selected = row;
    m_title = m_rows[row].title;
    m_content = ReadMemo(m_rows[row].path);
    m_buttons = true;
}

// The new note goes first and its file is created empty at once, so it is listed even before it is
// saved.
void MemoBook::Create(const QDateTime &now)
{
    const QString title = MemoTitleFor(now);
    const QString path = m_folder + title + QLatin1String(".txt");
    m_rows.insert(0, {title, path});
    m_selected = 0;
    m_title = title;
    m_content.clear();
    m_buttons = true;
    CreateMemoFile(path);
}

// Checks run in order: selection, empty title, duplicate, then bad characters or length. Example:
// with rows "a" and "b" and row 1 retitled "A", saving returns DuplicateTitle on Windows or macOS
// and proceeds elsewhere.
MemoBook::SaveResult MemoBook::Save()
{
    m_problem.clear();
    if (m_rows.isEmpty() || m_selected < 0 || m_selected >= m_rows.size())
        return SaveResult::Nothing;
    if (m_title.isEmpty())
        return SaveResult::EmptyTitle;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (i != m_selected && SameMemoTitle(m_rows[i].title, m_title))
            return SaveResult::DuplicateTitle;
    }
    // m_problem carries the message for BadTitle, and the error text for WriteFailed.
    m_problem = MemoTitleProblem(m_title);
    if (!m_problem.isEmpty())
        return SaveResult::BadTitle;

    MemoEntry &row = m_rows[m_selected];
    const QString newPath = m_folder + m_title + QLatin1String(".txt");
    if (!row.path.isEmpty() && row.path != newPath) {
        // A failed rename leaves the old file; the note still goes to the new name.
        QFile::rename(row.path, newPath);
        row.path = newPath;
    }
    row.path = newPath;
    row.title = m_title;
    if (!WriteMemo(newPath, m_content, &m_problem))
        return SaveResult::WriteFailed;
    return SaveResult::Saved;
}

// Deletes the selected note's file and row. The selection stays on the row that moved into its
// place, or on the last row: clearing row 2 of 3 selects row 1. An empty list disables the
// buttons.
void MemoBook::Clear()
{
    if (m_selected >= 0 && m_selected < m_rows.size()) {
        QFile::remove(m_rows[m_selected].path);
        m_rows.removeAt(m_selected);
        if (m_selected >= m_rows.size())
            m_selected = int(m_rows.size()) - 1;
    }
    m_title.clear();
    m_content.clear();
    if (m_rows.isEmpty()) {
        m_selected = -1;
        m_buttons = false;
    }
}

void MemoBook::SetTitle(const QString &title)
{
    m_title = title;
    if (m_selected >= 0 && m_selected < m_rows.size())
        m_rows[m_selected].title = title;
}

// Nothing gives empty text.
QString MemoBook::MessageFor(SaveResult result, const QString &problem)
{
    switch (result) {
    case SaveResult::EmptyTitle:
        return QStringLiteral("备忘标题不能为空！");
    case SaveResult::DuplicateTitle:
        return QStringLiteral("备忘标题不能重复！");
    case SaveResult::BadTitle:
        return problem;
    case SaveResult::WriteFailed:
        return QStringLiteral("备忘保存失败！") + (problem.isEmpty() ? QString() : u'\n' + problem);
    case SaveResult::Saved:
        return QStringLiteral("保存成功！");
    case SaveResult::Nothing:
        break;
    }
    return {};
}

} // namespace cartwyn
