// State and rules of the notes page, without widgets: the rows of the list,
// the selected row, the two fields and whether save and clear are enabled.
#pragma once

#include "shopping/logic/MemoStore.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace cartwyn {

class MemoBook
{
public:
    enum class SaveResult {
        Nothing,        // empty list or no selected row
        EmptyTitle,     // "备忘标题不能为空！"
        DuplicateTitle, // "备忘标题不能重复！"
        BadTitle,       // the title cannot be a file name; see TitleProblem()
        FileExists,     // another file already has the note's new name
        NotGb18030,     // the open note's file is in another encoding
        RenameFailed,   // the file could not be renamed; nothing was written
        WriteFailed,    // the file could not be written
        Saved           // "保存成功！"
    };
    enum class ClearResult {
        Nothing, // no note is open, or it is only shown (see CanClear)
        Deleted, // the file and its row are gone
        Failed   // the file stays, and so do its row and the fields; see Problem()
    };

    explicit MemoBook(QString folder);

    // Fills the rows from the folder (once, when the page is made).
    void Load();

    const QString &Folder() const { return m_folder; }
    const QList<MemoEntry> &Rows() const { return m_rows; }
    // The row selected in the list.
    int Selected() const { return m_selected; }
    // The row whose file the fields show, or -1 when they show no note (after
    // a clear, the neighbour is selected but not open).
    int OpenRow() const { return m_open; }
    // How the open note's file was read; only a GB18030 note is saved.
    MemoEncoding Encoding() const { return m_encoding; }
    const QString &Title() const { return m_title; }
    const QString &Content() const { return m_content; }
    // Whether saving is offered (a note was opened or made; the list is not
    // empty).
    bool ButtonsEnabled() const { return m_buttons; }
    // Whether clearing is offered: only for the note the fields show, and
    // never for one that is only shown.
    bool CanClear() const;
    const QString &TitleProblem() const { return m_problem; }
    // Why the last Create or Clear failed.
    const QString &Problem() const { return m_problem; }
    // The open note's title as its file is named, or an empty string when
    // the fields show no note.
    QString OpenTitle() const;
    // Whether the fields hold something a save would write: they differ
    // from the open note as it was read or last saved, or, with no note
    // open, they hold text that would become a new note.
    bool HasUnsavedEdits() const;

    // Opening row i: its title and file text fill the fields. A title typed
    // for the note open before and not saved is dropped.
    void Open(int row);
    // A new empty note at the top, titled from the given local time. Its
    // file is made by its first save: a new note left unsaved (another note
    // opened, 新建 again, the program closed) leaves nothing behind and its
    // row goes. When the folder cannot take the file nothing changes and
    // false is returned.
    [[nodiscard]] bool Create(const QDateTime &now = QDateTime::currentDateTime());
    // Whether the open note is a new one not saved yet (it has no file).
    bool OpenIsUnwritten() const { return m_open >= 0 && m_unwritten; }
    // Saves the open note under the title field; with no open note the
    // fields become a new note at the top. Never writes over another file.
    // A refused save leaves the note's row with its saved title. A note
    // saved unchanged is not written again.
    SaveResult Save();
    // Deletes the open note's file and row; the neighbour is selected with
    // empty fields. A note that is only shown, or the neighbour selected
    // after a delete, is never deleted.
    ClearResult Clear();

    // The fields as the user edits them; a title change shows at once in
    // the open row.
    void SetTitle(const QString &title);
    void SetContent(const QString &content) { m_content = content; }

    static QString MessageFor(SaveResult result, const QString &problem = {});
    // Said when such a note is opened and when saving it is refused.
    static QString NotGb18030Notice();

private:
    // The title a row's file has on disk.
    static QString SavedTitle(const MemoEntry &row);
    void DropUnsavedTitle();
    // Takes away the row of a new note that was never saved, when it is
    // open; returns whether it did.
    bool DropUnwritten();
    SaveResult SaveFields();
    SaveResult SaveNew(const QString &path);

    QString m_folder;
    QList<MemoEntry> m_rows;
    int m_selected = -1;
    int m_open = -1;
    MemoEncoding m_encoding = MemoEncoding::Gb18030;
    QString m_title;
    QString m_content;
    // The open note's fields as read or last saved.
    QString m_savedTitle;
    QString m_savedContent;
    bool m_buttons = false;
    bool m_unwritten = false; // the open note is new and has no file yet
    QString m_problem;
};

} // namespace cartwyn
