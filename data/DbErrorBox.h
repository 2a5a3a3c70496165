// Shows a database failure the one way every page does: a message box with
// only OK, no icon, captioned with the application's title.
#pragma once

class QWidget;
class CppSQLite3Exception;
class QString;

void ShowDbError(QWidget *parent, const CppSQLite3Exception &e);
void ShowDbError(QWidget *parent, const QString &message);
