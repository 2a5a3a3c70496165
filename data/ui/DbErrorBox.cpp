/*
 * Turns SQLite failures and schema-upgrade outcomes into message boxes, and while a DbErrorBatch
 * is registered in g_batch, ShowDbError hands every failure to it instead. The batch keeps each
 * distinct message once, in arrival order, and remembers whether any failure was busy or
 * read-only, so the plain words come once ahead of all messages. DbErrorBatchWait objects count
 * reads still running: a Show made while any are alive only records its parent, and the last
 * EndWait shows the box.
 */
#include "data/ui/DbErrorBox.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

// Only the first batch made registers here; another made while it lives does not collect from
// ShowDbError.
DbErrorBatch *g_batch = nullptr;

const char16_t kBusyText[] = u"数据库正被其他程序使用，暂时无法读写。请关闭该程序后重试。";
const char16_t kReadOnlyText[] = u"数据库只能读取，不能写入，本次修改没有保存。";
const char16_t kNewerSchemaText[] = u"数据库文件由较新版本的程序创建，本程序只能读取，不能修改。";
const char16_t kUpgradeUnchangedText[] = u"数据库升级失败，数据库文件没有改动：";
const char16_t kUpgradePartlyText[] = u"数据库升级到第%1版后失败，之后的改动没有保存：";

// The plain words said before SQLite's own text, if the failure has any.
const char16_t *PlainWords(bool busy, bool readOnly)
{
    // Busy is checked first, so when both hold the user reads only the busy sentence.
    if (busy)
        return kBusyText;
    if (readOnly)
        return kReadOnlyText;
    return nullptr;
}

void ShowBox(QWidget *parent, const QString &message)
{
    // Captioned with the program's name as users know it, as its window is.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tallymoor"), message, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("DbErrorBox"));
    box.exec();
}

} // namespace

QString DbErrorText(const CppSQLite3Exception &e)
{
    const char16_t *words = PlainWords(e.IsBusy(), e.IsReadOnly());
    if (!words)
        return e.Message();
    return QString::fromUtf16(words) + QStringLiteral("\n\n") + e.Message();
}

QString SchemaUpgradeText(const SchemaUpgradeResult &result)
{
    switch (result.state) {
    case SchemaState::Current:
        return {};
    case SchemaState::Newer:
        return QString::fromUtf16(kNewerSchemaText);
    case SchemaState::Failed:
        break;
    }
    // A version above fileVersion means some steps were kept: from file version 3, a failure after
    // reaching 5 reads as an upgrade to version 5 that failed; otherwise the file is said to be
    // unchanged.
    const QString what = result.version > result.fileVersion
                             ? QString::fromUtf16(kUpgradePartlyText).arg(result.version)
                             : QString::fromUtf16(kUpgradeUnchangedText);
    return what + u'\n' + (result.failure ? result.failure->Message() : QString());
}

void ShowDbError(QWidget *parent, const QString &message)
{
    if (g_batch) {
        g_batch->Add(message);
        return;
    }
    ShowBox(parent, message);
}

void ShowDbError(QWidget *parent, const CppSQLite3Exception &e)
{
    if (g_batch) {
        g_batch->Add(e);
        return;
    }
    ShowBox(parent, DbErrorText(e));
}

DbErrorBatch::DbErrorBatch()
{
    if (!g_batch)
        g_batch = this;
}

DbErrorBatch::~DbErrorBatch()
{
    if (g_batch == this)
        g_batch = nullptr;
}

void DbErrorBatch::Add(const CppSQLite3Exception &e)
{
    m_busy = m_busy || e.IsBusy();
    m_readOnly = m_readOnly || e.IsReadOnly();
    Add(e.Message());
}

void DbErrorBatch::Add(const QString &message)
{
    if (!m_messages.contains(message))
        m_messages.append(message);
}

void DbErrorBatch::Add(const SchemaUpgradeResult &schema)
{
    if (schema.failure) {
        m_busy = m_busy || schema.failure->IsBusy();
        m_readOnly = m_readOnly || schema.failure->IsReadOnly();
    }
    if (!schema.ok())
        Add(SchemaUpgradeText(schema));
}

QString DbErrorBatch::Text() const
{
    QString all = m_messages.join(u'\n');
    const char16_t *words = PlainWords(m_busy, m_readOnly);
    if (!words)
        return all;
    return QString::fromUtf16(words) + QStringLiteral("\n\n") + all;
}

void DbErrorBatch::Show(QWidget *parent)
{
    // Defers while registered reads are pending; m_parent is a QPointer, so a window destroyed
    // meanwhile becomes null rather than dangling.
    if (m_waits > 0 && g_batch == this) {
        m_showAsked = true;
        m_parent = parent;
        return;
    }
    // Unregisters before the box runs its own event loop, so failures reported during it show on
    // their own.
    if (g_batch == this)
        g_batch = nullptr;
    // A second Show does nothing.
    if (!m_collecting)
        return;
    m_collecting = false;
    if (!IsEmpty())
        ShowBox(parent, Text());
}

void DbErrorBatch::EndWait()
{
    // When the count reaches zero, a Show that was asked for earlier runs now with the parent it
    // was given.
    if (--m_waits == 0 && m_showAsked)
        Show(m_parent);
}

DbErrorBatchWait::DbErrorBatchWait() : m_batch(g_batch)
{
    if (m_batch)
        ++m_batch->m_waits;
}

DbErrorBatchWait::~DbErrorBatchWait()
{
    // A batch that already showed (or is gone) waits for nobody.
    if (m_batch && g_batch == m_batch)
        m_batch->EndWait();
}
