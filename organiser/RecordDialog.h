// The add and edit dialogs of notes, contacts and web sites share one form:
// labelled fields, the category choice, save and cancel. An edit dialog is
// given the record's ID; an add dialog none. Both report whether save ran.
#pragma once

#include "RecordGridQuery.h"

#include <QDialog>
#include <QList>

#include <optional>

class QComboBox;
class QDateTimeEdit;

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
    RecordDialog(RecordKind kind, int dialogId, const QString &caption, QSize size,
                 const QList<RecordFieldSpec> &fields, std::optional<QString> editId,
                 QWidget *parent);

    bool Saved() const { return m_saved; }
    bool IsEdit() const { return m_editId.has_value(); }
    // The field controls' values in save order, category last.
    QStringList Values() const;
    void Save();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Load();

    const RecordGridDef &m_def;
    std::optional<QString> m_editId;
    QList<QWidget *> m_fields;
    QComboBox *m_category = nullptr;
    bool m_saved = false;
};

inline constexpr char16_t kMemoTimeFormat[] = u"yyyy-MM-dd HH:mm";
