#include "bookkeeping/ui/HistoryCompleter.h"

#include "data/logic/CppSQLite3.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>

HistoryCompleter::HistoryCompleter(QLineEdit *edit, HistoryField field, const Database &database)
    : QObject(edit), m_edit(edit), m_field(field), m_database(database),
      m_model(new QStringListModel(this)), m_completer(new QCompleter(m_model, this))
{
    // The list comes in the order to show; the completer only shows it.
    m_completer->setModelSorting(QCompleter::UnsortedModel);
    m_completer->setCaseSensitivity(Qt::CaseSensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setWidget(edit);
    connect(edit, &QLineEdit::textEdited, this, &HistoryCompleter::LookUp);
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this,
            [this](const QString &text) {
                m_edit->setText(text);
                Q_EMIT chosen(text);
            });
}

void HistoryCompleter::LookUp(const QString &typed)
{
    if (typed.isEmpty()) {
        m_model->setStringList({});
        m_completer->popup()->hide();
    }
    // One connection on the reader thread serves every key of this field.
    if (!m_lookUp)
        m_lookUp = std::make_shared<HistoryLookUp>(Database(m_database));
    m_reads.Start<QStringList>(
        [lookUp = m_lookUp, field = m_field, typed](const BackgroundReads::Request &) {
            try {
                return lookUp->Completions(field, typed);
            } catch (const CppSQLite3Exception &) {
                return QStringList(); // no history to offer (the file is held, say)
            }
        },
        [this, typed](QStringList &offered) { Offer(typed, std::move(offered)); });
}

void HistoryCompleter::Offer(const QString &typed, QStringList offered)
{
    // Typed on since, or gone to another field: nothing drops down.
    if (m_edit->text() != typed || !m_edit->hasFocus())
        return;
    // The one text already typed in full is nothing to offer.
    if (offered.size() == 1 && offered.front() == typed)
        offered.clear();
    m_model->setStringList(offered);
    if (offered.isEmpty()) {
        m_completer->popup()->hide();
        return;
    }
    m_completer->setCompletionPrefix(typed);
    m_completer->complete();
}
