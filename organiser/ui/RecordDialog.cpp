/*
 * Lays out the shared add/edit record form at fixed pixel positions, fills it from the database
 * when editing, and saves it through the record store. The constructor creates one control per
 * field spec, then the category combo and the two picture buttons, and finally calls Load, which
 * sets m_readState to say whether an edit's record was read. exec checks that state before opening
 * anything, and Save refuses unless CanSave holds. Values reads the controls back in the order
 * they were created, which is the field specs' order, and appends the category last.
 */
#include "organiser/ui/RecordDialog.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/ui/DbErrorBox.h"
#include "data/ui/Notice.h"
#include "organiser/logic/CategoryStore.h"
#include "organiser/logic/RecordStore.h"
#include "organiser/ui/RecordGrid.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/SkinMetrics.h"
#include "skin/ui/XColorStatic.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Turns a stored time text back into a date-time by trying the fixed formats first, then the
// current locale's short and long forms. A text holding only a date matches the last fixed format
// and gives midnight.
QDateTime ParseMemoTime(const QString &text)
{
    // Surrounding spaces would make every format fail, so they are cut first.
    const QString t = text.trimmed();
    for (const QString &format : {u"yyyy-MM-dd HH:mm"_s, u"yyyy-MM-dd HH:mm:ss"_s,
                                  u"yyyy-MM-dd H:mm"_s, u"yyyy/MM/dd HH:mm"_s, u"yyyy-MM-dd"_s}) {
        QDateTime dt = QDateTime::fromString(t, format);
        if (dt.isValid())
            return dt;
    }
    const QLocale locale;
    for (auto f : {QLocale::ShortFormat, QLocale::LongFormat}) {
        QDateTime dt = locale.toDateTime(t, f);
        if (dt.isValid())
            return dt;
    }
    // An invalid result tells Load to leave the control at its current-time default.
    return {};
}

} // namespace

RecordDialog::RecordDialog(const Database &database, RecordKind kind, int dialogId,
                           const QString &caption, QSize size, const QList<RecordFieldSpec> &fields,
                           std::optional<QString> editId, QWidget *parent)
    : QDialog(parent), m_database(database), m_def(GridDef(kind)), m_editId(std::move(editId))
{
    setObjectName(QString::number(dialogId));
    setWindowTitle(caption);
    setFixedSize(size);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, skin::kPageColour);
    setPalette(pal);

    // Labels sit at x 16 and are 84 wide; fields start 4 pixels after them, at 104, and end 20
    // pixels short of the right edge.
    const int labelX = 16, labelW = 84, fieldX = labelX + labelW + 4;
    const int fieldW = size.width() - fieldX - 20;
    int y = 16;
    const int multiCount = int(std::count_if(fields.begin(), fields.end(), [](const auto &f) {
        return f.kind == RecordFieldSpec::Multi;
    }));
    const int fixedRows = int(fields.size()) - multiCount + 1; // + category
    const int buttonsH = 24 + 24;
    // Every fixed row takes 32 pixels (24 high plus an 8-pixel gap), and the multi-line fields
    // share what is left, at least 40 each. Example: a 600 by 402 form with two line fields and
    // one multi field has fixedRows = 3 - 1 + 1 = 3, so multiH = max(40, (402 - 16 - 48 - 96) / 1
    // - 8) = 234.
    const int multiH =
        multiCount ? std::max(40, (size.height() - 16 - buttonsH - fixedRows * 32) / multiCount - 8)
                   : 0;

    const auto addLabel = [&](const QString &text, int top) {
        auto *label = new CXColorStatic(this);
        label->setText(text);
        label->SetBackgroundColor(skin::kPageColour);
        label->SetTextColor(Qt::black);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(labelX, top, labelW, 24);
    };

    // y moves down by each control's height plus 8, so the category row lands below the last
    // field.
    for (const RecordFieldSpec &f : fields) {
        addLabel(f.label, y);
        QWidget *w = nullptr;
        int h = 24;
        switch (f.kind) {
        case RecordFieldSpec::Line:
            w = new QLineEdit(this);
            break;
        case RecordFieldSpec::Multi: {
            auto *edit = new QPlainTextEdit(this);
            edit->setTabChangesFocus(true);
            w = edit;
            h = multiH;
            break;
        }
        case RecordFieldSpec::DateTime: {
            // An add dialog opens showing the current time, in the same format Values writes, so a
            // saved time reads back unchanged.
            auto *edit = new QDateTimeEdit(QDateTime::currentDateTime(), this);
            edit->setDisplayFormat(QString::fromUtf16(kMemoTimeFormat));
            edit->setCalendarPopup(true);
            w = edit;
            break;
        }
        }
        w->setObjectName(QString::number(f.controlId));
        // Date-time controls keep a fixed 180-pixel width; every other control spans the field
        // column.
        w->setGeometry(fieldX, y, f.kind == RecordFieldSpec::DateTime ? 180 : fieldW, h);
        // m_fields keeps the spec order, and both Load and Values pair controls with fields by
        // that index.
        m_fields.append(w);
        y += h + 8;
    }
    addLabel(CategoryDefFor(kind).choiceLabel, y);
    m_category = new QComboBox(this);
    m_category->setObjectName(QString::number(kid::IDC_REC_CATEGORY));
    m_category->setGeometry(fieldX, y, 180, 24);

    auto *save = new CGdipButton(this, kid::IDB_PNG_BAOCUN, kid::IDC_REC_SAVE);
    auto *cancel = new CGdipButton(this, kid::IDB_PNG_QUXIAO, kid::IDC_REC_CANCEL);
    // Save and cancel in the bottom right corner, 8 pixels apart.
    const QSize button = skin::kButtonSize;
    // The buttons' top edge sits one button height plus 14 pixels above the bottom of the form.
    const int buttonsTop = size.height() - button.height() - 14;
    save->setGeometry(skin::ButtonRect(size.width() - 2 * button.width() - 28, buttonsTop));
    cancel->setGeometry(skin::ButtonRect(size.width() - button.width() - 20, buttonsTop));
    connect(save, &QAbstractButton::clicked, this, &RecordDialog::Save);
    m_save = save;
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);

    // Load must run before the button is enabled: an edit whose record was not read ends up with
    // save disabled.
    Load();
    m_save->setEnabled(CanSave());
}

void RecordDialog::Load()
{
    QString category;
    if (IsEdit()) {
        // Empty fields must never be saved over a record that was not read.
        m_readState = ReadState::Missing;
        try {
            // An empty result means no such record, and the state stays Missing.
            if (const auto record = ReadRecord(m_def, *m_editId, m_database)) {
                // The loop stops one short of the last edit field; the category comes from the
                // CategoryName column below instead.
                for (int i = 0; i < m_fields.size() && i < m_def.editFields.size() - 1; ++i) {
                    const QString value = record->value(m_def.editFields.at(i));
                    if (auto *line = qobject_cast<QLineEdit *>(m_fields[i]))
                        line->setText(value);
                    else if (auto *multi = qobject_cast<QPlainTextEdit *>(m_fields[i]))
                        multi->setPlainText(value);
                    else if (auto *time = qobject_cast<QDateTimeEdit *>(m_fields[i])) {
                        // A stored time that matches no format leaves the control at the current
                        // time.
                        const QDateTime dt = ParseMemoTime(value);
                        if (dt.isValid())
                            time->setDateTime(dt);
                    }
                }
                category = record->value(u"CategoryName"_s);
                m_readState = ReadState::Read;
            }
        } catch (const CppSQLite3Exception &e) {
            // The message is kept so that exec can show it; the form itself is never opened.
            m_readState = ReadState::Failed;
            m_readError = e.Message();
        }
    }
    const QStringList choices = CategoryChoices(m_def.kind, m_database);
    m_category->addItems(choices);
    // A record whose category is gone (deleted: "+", or never one of the
    // list) is offered the first category: saving it never leaves it
    // outside every list.
    const int index = IsEdit() ? CategoryChoiceIndex(choices, category) : -1;
    // With no categories at all the combo stays at -1, shown empty.
    m_category->setCurrentIndex(index >= 0 ? index : (choices.isEmpty() ? -1 : 0));
}

int RecordDialog::exec()
{
    // Add dialogs keep the default Read state, so only an edit that failed to read its record
    // skips opening.
    switch (m_readState) {
    case ReadState::Read:
        return QDialog::exec();
    case ReadState::Failed:
        // The dialog is never shown, so the notice is placed over its parent.
        ShowDbError(parentWidget(), m_readError);
        break;
    case ReadState::Missing:
        ShowRecordMissing(parentWidget());
        break;
    }
    // Rejected tells callers that nothing was saved.
    return QDialog::Rejected;
}

QStringList RecordDialog::Values() const
{
    QStringList values;
    for (QWidget *w : m_fields) {
        if (auto *line = qobject_cast<QLineEdit *>(w))
            values.append(line->text());
        else if (auto *multi = qobject_cast<QPlainTextEdit *>(w))
            values.append(multi->toPlainText());
        else if (auto *time = qobject_cast<QDateTimeEdit *>(w))
            values.append(time->dateTime().toString(QString::fromUtf16(kMemoTimeFormat)));
    }
    values.append(
        CategoryToSave(m_category->currentIndex() < 0 ? QString() : m_category->currentText()));
    return values;
}

void RecordDialog::Save()
{
    // Guards direct calls too, not only the disabled button.
    if (!CanSave())
        return;
    try {
        if (IsEdit()) {
            // False means no row matched the ID.
            if (!UpdateRecord(m_def, Values(), *m_editId, m_database)) {
                // Deleted while the dialog was open: nothing was saved.
                ShowRecordMissing(this);
                reject();
                return;
            }
        } else {
            InsertRecord(m_def, Values(), m_database);
        }
    } catch (const CppSQLite3Exception &e) {
        // Stay open with the typed input: the user may try again.
        ShowDbError(this, e);
        return;
    }
    // The flag is set before accept, so Saved() is already true when exec returns.
    m_saved = true;
    accept();
}

void RecordDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter never closes the dialog; Esc cancels as the close box does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
