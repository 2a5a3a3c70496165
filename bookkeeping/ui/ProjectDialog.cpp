/*
 * Builds the common body of the item dialogs: a name edit, a two-entry kind list and a note edit,
 * each labelled to its left, plus save and cancel buttons. Save hands over to the subclass's
 * OnSave, which closes through CloseSaved. Cancel and save both close with accept(), so callers
 * learn the outcome from Saved(), not from exec().
 */
#include "bookkeeping/ui/ProjectDialog.h"

#include "bookkeeping/ui/BookkeepingUi.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/ui/DbErrorBox.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/GdipButton.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

using bookui::Dlu;

CProjectDialog::CProjectDialog(const Database &database, QWidget *parent, int dialogId,
                               const QString &caption)
    : QDialog(parent), m_database(database)
{
    // Each widget carries its resource id, as decimal text, as its object name.
    setObjectName(QString::number(dialogId));
    setWindowTitle(caption);
    setFont(QFont(QStringLiteral("MS Shell Dlg"), 8));
    setFixedSize(Dlu(0, 0, 370, 117).size());
    bookui::SetBackground(this);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QString::number(kid::IDC_PROJECT_NAME));
    // adjusted() lifts the top one pixel and drops the bottom one, so the edit is two pixels
    // taller than its dialog-unit box and centred on it.
    m_name->setGeometry(Dlu(89, 20, 91, 12).adjusted(0, -1, 0, 1));

    m_kind = new QComboBox(this); // a pure list: only its two texts can be chosen
    m_kind->setObjectName(QString::number(kid::IDC_PROJECT_KIND));
    m_kind->addItems({QStringLiteral("收入"), QStringLiteral("支出")});
    // Here the box grows by two pixels each way, four in all.
    m_kind->setGeometry(Dlu(234, 20, 91, 12).adjusted(0, -2, 0, 2));

    m_note = new QLineEdit(this);
    m_note->setObjectName(QString::number(kid::IDC_PROJECT_NOTE));
    m_note->setGeometry(Dlu(89, 44, 235, 13).adjusted(0, -1, 0, 1));

    // The label ends 4 pixels left of the control and shares its top and height. For a control
    // whose left edge is at 200 px with width 126, the label spans 70 to 196.
    auto labelFor = [this](QWidget *control, const QString &text, int width) {
        const QRect c = control->geometry();
        bookui::Label(this, text, QRect(c.left() - width - 4, c.top(), width, c.height()), 0, true);
    };
    labelFor(m_name, QStringLiteral("项目名称（必填）："), 126);
    labelFor(m_kind, QStringLiteral("项目类别："), 70);
    labelFor(m_note, QStringLiteral("说明："), 60);

    auto *save = new CGdipButton(this, kid::IDB_PNG_BAOCUN, kid::IDC_BOOK_SAVE);
    save->move(Dlu(116, 80));
    auto *cancel = new CGdipButton(this, kid::IDB_PNG_QUXIAO, kid::IDC_BOOK_CANCEL);
    cancel->move(Dlu(212, 80));
    connect(save, &CGdipButton::clicked, this, [this] { OnSave(); });
    // The flag is cleared here, so a cancel after a failed OnSave still reads as unsaved.
    connect(cancel, &CGdipButton::clicked, this, [this] {
        m_saved = false;
        accept();
    });

    // Filtering the three controls swallows Enter before any of them sees it.
    for (QWidget *w : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_kind),
                       static_cast<QWidget *>(m_note)})
        w->installEventFilter(this);
    m_name->setFocus();
}

ProjectItem CProjectDialog::Item() const
{
    // Reads the controls as they are now; the kind is whichever of the two list texts is current.
    return {m_name->text(), m_kind->currentText(), m_note->text()};
}

void CProjectDialog::CloseSaved()
{
    // The flag is set before accept(), so Saved() is already true when exec() returns.
    m_saved = true;
    accept();
}

// Enter does nothing, so a typed item is never ended by it.
bool CProjectDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the key press for the watched control; every other event takes the
    // normal path.
    if (event->type() == QEvent::KeyPress && bookui::IsEnter(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void CProjectDialog::keyPressEvent(QKeyEvent *event)
{
    // An Enter reaching the dialog itself is accepted and dropped, so QDialog's default-button
    // handling never closes it.
    if (bookui::IsEnter(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::optional<int> CProjectDialog::SameNameCount(const QString &name)
{
    // Only database exceptions are caught; the box is shown before the empty result goes back.
    try {
        return CountProjectName(m_database, name);
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(this, e);
        return std::nullopt;
    }
}
