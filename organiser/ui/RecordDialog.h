// The add and edit dialogs of notes, contacts and web sites share one form:
// labelled fields, the category choice, save and cancel. An edit dialog is
// given the record's ID; an add dialog none. Both report whether save ran.
// An edit dialog that could not read its record never saves: exec() then
// shows why (the database error, or that the record does not exist) and
// returns without opening. A failed save keeps the dialog open with what
// the user typed, so that it can be tried again. A record is never saved
// without a category: an edit of one whose category is gone offers the
// first category, and with no category to choose from it is saved under the
// add entry "+", which lists it.
#pragma once

#include "organiser/logic/RecordGridQuery.h"

#include <QDialog>
#include <QList>
#include <QSize>

#include <optional>

class QComboBox;
class QDateTimeEdit;

// The dialogs' sizes: the notes' (time, title and a large content field)
// and the contacts' and web sites' (three or four shorter fields).
inline constexpr QSize kMemoDialogSize{600, 402};
inline constexpr QSize kRecordDialogSize{501, 245};

struct RecordFieldSpec
{
    enum Kind { Line, Multi, DateTime };
    QString label; // "标题："
    int controlId; // 1014
    Kind kind;
};

class RecordDialog : public QDialog
{
    Q_OBJECT
public:
    // editId: the record to change (may be empty: a row without a record);
    // none makes an add dialog.
    RecordDialog(const Database &database, RecordKind kind, int dialogId, const QString &caption,
                 QSize size, const QList<RecordFieldSpec> &fields, std::optional<QString> editId,
                 QWidget *parent);

    bool Saved() const { return m_saved; }
    bool IsEdit() const { return m_editId.has_value(); }
    // An add dialog, or an edit dialog whose record was read.
    bool CanSave() const { return m_readState == ReadState::Read; }
    int exec() override;
    // The field controls' values in save order, category last.
    QStringList Values() const;
    void Save();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class ReadState { Read, Failed, Missing };
    void Load();

    const Database m_database;
    const RecordGridDef &m_def;
    std::optional<QString> m_editId;
    QList<QWidget *> m_fields;
    QComboBox *m_category = nullptr;
    QWidget *m_save = nullptr;
    ReadState m_readState = ReadState::Read;
    QString m_readError;
    bool m_saved = false;
};

inline constexpr char16_t kMemoTimeFormat[] = u"yyyy-MM-dd HH:mm";
