#pragma once
// Shared test fixtures: real Firebird databases in the test's temporary home.
#include "toolkit/connection.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace fixtures {

// A fresh database with every table, index and default row, at a new path
// beneath the test home; returns the path.
QString createDatabase(const QString &name = QStringLiteral("TEST"));

// A connection opened on path (embedded engine, SYSDBA).
std::unique_ptr<tk::Connection> openConnection(const QString &path);

// Reads a text file as lines (CR LF or LF), without the line ends.
QStringList readLines(const QString &path);

// The path of a file checked into tests/data.
QString dataFile(const QString &relative);

// Compares actual lines with an expected file, line by line and the count too;
// returns an empty text when equal, else a description of the first difference.
QString compareWithFile(const QStringList &actual, const QString &expectedPath);

} // namespace fixtures

class TDataModule2;

namespace fixtures {

// The program's data module opened on a fresh live database named name (in the
// database folder, registered as the database in use). Destroying it closes
// the connection (committing) and clears the global.
class AppDatabase {
public:
    explicit AppDatabase(const QString &name = QStringLiteral("LEDGER"));
    ~AppDatabase();
    TDataModule2 *dm() const { return m_dm.get(); }
    QString path() const { return m_path; }

private:
    std::unique_ptr<TDataModule2> m_dm;
    QString m_path;
};

} // namespace fixtures
