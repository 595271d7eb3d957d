#pragma once
// Helpers for the backup tests: sample rows in every kind of column, a dump of
// every table for comparing two databases, and the test server's whereabouts.
#include "toolkit/connection.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace dbcompare {

// Every table of the schema: its rows as texts (every column, blobs as hex),
// sorted, so two databases compare equal exactly when they hold the same rows.
QMap<QString, QStringList> dumpTables(tk::Connection &connection);

// Adds payments and job search rows with texts, dates, amounts, nulls and
// memos (non-ASCII text included), one transaction; keys start at firstKey.
void addSampleRows(tk::Connection &connection, int payments, int jobs, double firstKey = 40000.0);

// The host of the Firebird server for the server tests, or empty with the
// reason in *why. QUORVEL_TEST_SERVER (exported by scripts/test) names it;
// without it, a server answering on localhost:3050 is used.
QString testServerHost(QString *why);

// Runs gbak with the arguments; false with its output in *output on failure.
bool runGbak(const QStringList &arguments, QString *output);
QString gbakPath();

} // namespace dbcompare
