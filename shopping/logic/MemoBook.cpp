#include "shopping/logic/MemoBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cartwyn {

MemoBook::MemoBook(QString folder) : m_folder(std::move(folder))
{
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder.append(QLatin1Char('/'));
}

void MemoBook::Load()
{
    // Only one Cartwyn runs, so no save is under way at start: a temporary
    // file found now was left by a crash.
    RemoveStaleMemoTemps(m_folder);
    m_rows = ListMemos(m_folder);
    m_selected = -1;
    m_open = -1;
    m_unwritten = false;
}

QString MemoBook::SavedTitle(const MemoEntry &row)
{
    return QFileInfo(row.path).fileName().chopped(4);
}

void MemoBook::DropUnsavedTitle()
{
    if (m_open >= 0 && m_open < m_rows.size())
        m_rows[m_open].title = SavedTitle(m_rows[m_open]);
}

bool MemoBook::CanClear() const
{
    return m_open >= 0 && m_open < m_rows.size() && m_encoding == MemoEncoding::Gb18030;
}

QString MemoBook::OpenTitle() const
{
    return m_open >= 0 && m_open < m_rows.size() ? SavedTitle(m_rows[m_open]) : QString();
}

bool MemoBook::HasUnsavedEdits() const
{
    if (!m_buttons)
        return false; // nothing could be saved
    if (m_open < 0)
        return !m_title.isEmpty() || !m_content.isEmpty();
    // A note that is only shown cannot be edited.
    if (m_encoding != MemoEncoding::Gb18030)
        return false;
    return m_title != m_savedTitle || m_content != m_savedContent;
}

bool MemoBook::DropUnwritten()
{
    if (!m_unwritten || m_open < 0 || m_open >= m_rows.size())
        return false;
    m_rows.removeAt(m_open);
    if (m_selected == m_open)
        m_selected = -1;
    else if (m_selected > m_open)
        --m_selected;
    m_open = -1;
    m_unwritten = false;
    return true;
}

void MemoBook::Open(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    if (m_unwritten && m_open >= 0 && row != m_open) {
        const int dropped = m_open;
        DropUnwritten();
        if (row > dropped)
            --row;
    }
    DropUnsavedTitle();
    m_selected = row;
    m_open = row;
    m_title = m_rows[row].title;
    m_content = ReadMemo(m_rows[row].path, &m_encoding);
    m_savedTitle = m_title;
    m_savedContent = m_content;
    m_buttons = true;
}

bool MemoBook::Create(const QDateTime &now)
{
    m_problem.clear();
    const QString title = MemoTitleFor(now);
    const QString path = m_folder + title + QLatin1String(".txt");
    const QFileInfo existing(path);
    const bool unwritten = !existing.exists() && !existing.isSymLink();
    if (unwritten) {
        // The folder must take the file when it is saved: tried now with
        // the note's own name, and nothing is left.
        if (!CreateNewMemoFile(path, &m_problem))
            return false;
        QFile::remove(path);
    }
    DropUnwritten();
    DropUnsavedTitle();
    m_unwritten = unwritten;
    m_rows.insert(0, {title, path});
    m_selected = 0;
    m_open = 0;
    m_encoding = MemoEncoding::Gb18030;
    m_title = title;
    m_content.clear();
    m_savedTitle = m_title;
    m_savedContent = m_content;
    m_buttons = true;
    return true;
}

MemoBook::SaveResult MemoBook::Save()
{
    const SaveResult result = SaveFields();
    if (result == SaveResult::Saved) {
        m_savedTitle = m_title;
        m_savedContent = m_content;
    } else {
        // The list shows each note once, under the name it has on disk; the
        // title field keeps what was typed.
        DropUnsavedTitle();
    }
    return result;
}

MemoBook::SaveResult MemoBook::SaveFields()
{
    m_problem.clear();
    if (m_rows.isEmpty() || m_selected < 0 || m_selected >= m_rows.size())
        return SaveResult::Nothing;
    // Writing the shown text back would change what the file held.
    if (m_open >= 0 && m_encoding != MemoEncoding::Gb18030)
        return SaveResult::NotGb18030;
    if (m_title.isEmpty())
        return SaveResult::EmptyTitle;
    // Against the names the other notes have on disk, not titles typed and
    // never saved.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (i != m_open && SameMemoTitle(SavedTitle(m_rows[i]), m_title))
            return SaveResult::DuplicateTitle;
    }
    m_problem = MemoTitleProblem(m_title);
    if (!m_problem.isEmpty())
        return SaveResult::BadTitle;

    const QString newPath = m_folder + m_title + QLatin1String(".txt");
    if (m_open < 0)
        return SaveNew(newPath);

    MemoEntry &row = m_rows[m_open];
    // Written as it was read, the file would only gain a line break.
    if (!m_unwritten && row.path == newPath && m_title == m_savedTitle &&
        m_content == m_savedContent && QFileInfo::exists(newPath))
        return SaveResult::Saved;
    if (m_unwritten) {
        // Its file is made now; one that appeared meanwhile is not its own.
        const QFileInfo target(newPath);
        if (target.exists() || target.isSymLink()) {
            m_problem = target.fileName();
            return SaveResult::FileExists;
        }
        if (!CreateNewMemoFile(newPath, &m_problem))
            return SaveResult::WriteFailed;
        row.path = newPath;
        row.title = m_title;
        if (!WriteMemo(newPath, m_content, &m_problem)) {
            QFile::remove(newPath);
            return SaveResult::WriteFailed;
        }
        m_unwritten = false;
        return SaveResult::Saved;
    }
    if (row.path != newPath) {
        // A file the list does not show (made after start, or one that could
        // not be deleted) is not this note's to replace.
        const QFileInfo target(newPath);
        if ((target.exists() || target.isSymLink()) && !SameMemoTitle(SavedTitle(row), m_title)) {
            m_problem = target.fileName();
            return SaveResult::FileExists;
        }
        QFile file(row.path);
        if (file.exists() && !file.rename(newPath)) {
            m_problem = file.errorString();
            return SaveResult::RenameFailed;
        }
        row.path = newPath;
    }
    row.title = m_title;
    if (!WriteMemo(newPath, m_content, &m_problem))
        return SaveResult::WriteFailed;
    return SaveResult::Saved;
}

MemoBook::SaveResult MemoBook::SaveNew(const QString &path)
{
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink()) {
        m_problem = target.fileName();
        return SaveResult::FileExists;
    }
    // The empty file holds the name until the text replaces it.
    if (!CreateNewMemoFile(path, &m_problem))
        return SaveResult::WriteFailed;
    if (!WriteMemo(path, m_content, &m_problem)) {
        QFile::remove(path);
        return SaveResult::WriteFailed;
    }
    m_rows.insert(0, {m_title, path});
    m_selected = 0;
    m_open = 0;
    m_encoding = MemoEncoding::Gb18030;
    return SaveResult::Saved;
}

MemoBook::ClearResult MemoBook::Clear()
{
    m_problem.clear();
    if (!CanClear())
        return ClearResult::Nothing;
    const QString path = m_rows[m_open].path;
    QFile file(path);
    m_unwritten = false;
    // A file already gone (removed by hand) is no reason to keep its row.
    if (!file.remove() && (QFileInfo::exists(path) || QFileInfo(path).isSymLink())) {
        m_problem = file.errorString();
        return ClearResult::Failed;
    }
    m_rows.removeAt(m_open);
    m_selected = m_open;
    if (m_selected >= m_rows.size())
        m_selected = int(m_rows.size()) - 1;
    // The neighbour stays selected, but the empty fields are no note's.
    m_open = -1;
    m_encoding = MemoEncoding::Gb18030;
    m_title.clear();
    m_content.clear();
    m_savedTitle.clear();
    m_savedContent.clear();
    if (m_rows.isEmpty()) {
        m_selected = -1;
        m_buttons = false;
    }
    return ClearResult::Deleted;
}

void MemoBook::SetTitle(const QString &title)
{
    m_title = title;
    if (m_open >= 0 && m_open < m_rows.size())
        m_rows[m_open].title = title;
}

QString MemoBook::MessageFor(SaveResult result, const QString &problem)
{
    switch (result) {
    case SaveResult::EmptyTitle:
        return QStringLiteral("备忘标题不能为空！");
    case SaveResult::DuplicateTitle:
        return QStringLiteral("备忘标题不能重复！");
    case SaveResult::BadTitle:
        return problem;
    case SaveResult::FileExists:
        return QStringLiteral("已有名为“%1”的文件，备忘不能保存在这个标题下！").arg(problem);
    case SaveResult::NotGb18030:
        return NotGb18030Notice();
    case SaveResult::RenameFailed:
        return QStringLiteral("备忘改名失败，没有保存！") +
               (problem.isEmpty() ? QString() : u'\n' + problem);
    case SaveResult::WriteFailed:
        return QStringLiteral("备忘保存失败！") + (problem.isEmpty() ? QString() : u'\n' + problem);
    case SaveResult::Saved:
        return QStringLiteral("保存成功！");
    case SaveResult::Nothing:
        break;
    }
    return {};
}

QString MemoBook::NotGb18030Notice()
{
    return QStringLiteral("这条备忘不是 GB18030 编码的文件，只能查看，不能保存！");
}

} // namespace cartwyn
