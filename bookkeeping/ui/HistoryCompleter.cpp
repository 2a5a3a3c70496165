#include "bookkeeping/ui/HistoryCompleter.h"

#include "data/logic/CppSQLite3.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>

HistoryCompleter::HistoryCompleter(QLineEdit *edit, HistoryField field, QString databasePath)
    : QObject(edit), m_edit(edit), m_field(field), m_path(std::move(databasePath)),
      m_model(new QStringListModel(this)), m_completer(new QCompleter(m_model, this))
{
    // The list comes in the order to show; the completer only shows it.
    m_completer->setModelSorting(QCompleter::UnsortedModel);
    m_completer->setCaseSensitivity(Qt::CaseSensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setWidget(edit);
    connect(edit, &QLineEdit::textEdited, this, &HistoryCompleter::Offer);
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this,
            [this](const QString &text) {
                m_edit->setText(text);
                Q_EMIT chosen(text);
            });
}

void HistoryCompleter::Offer(const QString &typed)
{
    QStringList offered;
    try {
        offered = HistoryCompletions(m_path, m_field, typed);
    } catch (const CppSQLite3Exception &) {
        // No history to offer (the file is held, say): typing goes on.
    }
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
