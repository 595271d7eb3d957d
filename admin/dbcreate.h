#pragma once
// Creates a complete database file: tables, indexes and default rows, each
// statement committed on its own, reporting one progress line per step.
#include <QString>
#include <QStringList>
#include <functional>

namespace dbcreate {

extern const char *const kAdminUser;
extern const char *const kAdminPassword;

using LineSink = std::function<void(const QString &)>;

// The default rows, one INSERT statement each, in creation order, grouped by
// the progress line announcing them.
struct DefaultRows {
    QString announce;
    QStringList inserts;
};
QList<DefaultRows> defaultRows();

// The creation steps after the target is known to be free: create the file,
// then tables, indexes and default rows. Throws tk::DatabaseError. A local file
// is written from a template made once by createDatabaseBySql.
void createDatabase(const QString &dbString, const LineSink &line);
// The same by CREATE DATABASE and one committed statement per table, index and row.
void createDatabaseBySql(const QString &dbString, const LineSink &line);

} // namespace dbcreate
