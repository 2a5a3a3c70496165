// Income/expense items (table `Project`): listing by kind, the name rules of
// the two item dialogs and their statements.
#pragma once

#include "data/logic/Database.h"
#include "data/logic/TextRows.h"
#include <QDateTime>

#include <QList>
#include <QString>

#include <functional>

struct ProjectItem
{
    QString name;        // ProjectName, the key
    QString accountType; // "收入" or "支出"
    QString shuoMing;    // description
};

// Kind filter of the page: 0 "全部", 1 "收入", 2 "支出".
QString ProjectFilterText(int filter);
// A filter selects a kind unless it is "全部" or empty.
bool FilterSelectsKind(const QString &filter);

// Items of the filter in stored order. Throws; items read before a failure
// stay in `out`. `cancelled` returning true stops the read (it throws then).
void ReadProjects(const Database &database, const QString &filter, QList<ProjectItem> &out,
                  const std::function<bool()> &cancelled = {});

// The same items as compact rows of three fields (name, kind, note), read
// straight from SQLite's text: no QString per field on the way.
void ReadProjectRows(const Database &database, const QString &filter, TextRows &out,
                     const std::function<bool()> &cancelled = {});

// Items named exactly `name` (read by the result name COUNTProjectName).
int CountProjectName(const Database &database, const QString &name);

inline constexpr char16_t kNameEmpty[] = u"项目名称不能为空。";
inline constexpr char16_t kNameTaken[] = u"项目名称已存在，请重新输入。";
// Told when 修改 finds no item of that name.
inline constexpr char16_t kItemMissing[] = u"该项目不存在！";

// "" when the item may be saved, else the notice. `sameName` is the count of
// items already carrying the new name; `previous` is the edited item's old
// name (empty for a new item).
QString ValidateNewProject(const QString &name, int sameName);
QString ValidateChangedProject(const QString &name, const QString &previous, int sameName);

// Statements (throw on failure). Insert and update run without a transaction;
// delete runs in one. `Account` is never touched: journal records keep the
// item name they were booked with.
void InsertProject(const Database &database, const ProjectItem &item);
// Returns the number of items changed, 0 when none has the previous name.
int UpdateProject(const Database &database, const QString &previous, const ProjectItem &item);
// Delete moves the item into the bin and returns the bin's entries.
QList<qint64> DeleteProject(const Database &database, const QString &name,
                            const QDateTime &now = QDateTime::currentDateTime());

// Reads the item's kind and description; false when no item has the name.
[[nodiscard]] bool ReadProject(const Database &database, const QString &name, ProjectItem &out);
