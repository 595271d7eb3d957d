/*
 * Builds real databases for tests and compares output with expected files. createDatabase puts
 * each database in its own random folder below the home directory, and openConnection opens it as
 * the administrator. AppDatabase instead creates the database at the program's own database file
 * path and registers it as the database in use. It then points the global DataModule2 at its own
 * data module, and its destructor clears that global again. Because there is only one global, a
 * second AppDatabase alive at the same time would take it over.
 */
#include "common/fixtures.h"

#include "admin/dbcreate.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

namespace fixtures {

QString createDatabase(const QString &name)
{
    // Eight hex digits of a new UUID (Id128 gives 32 without braces) make a fresh folder per call,
    // so two tests using the same name never share a file.
    const QString dir = QDir::homePath() + QStringLiteral("/testdb/") +
                        QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".gdb");
    // Progress messages from the creation are ignored.
    dbcreate::createDatabase(path, [](const QString &) {});
    return path;
}

std::unique_ptr<tk::Connection> openConnection(const QString &path)
{
    // The counter is shared by every call, so connection names run test_1, test_2 and so on and
    // never repeat within a process.
    static int counter = 0;
    auto c = std::make_unique<tk::Connection>(QStringLiteral("test_%1").arg(++counter));
    c->setDatabaseName(path);
    c->setCredentials(QLatin1String(dbcreate::kAdminUser), QLatin1String(dbcreate::kAdminPassword));
    c->open();
    return c;
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    // An unreadable file yields a single descriptive line, so compareWithFile reports it as the
    // first differing line.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<cannot open %1>").arg(path)};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end would leave an empty last element; dropping it makes "a\nb\n" read as two
    // lines, the same as "a\nb".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString dataFile(const QString &relative)
{
    return QStringLiteral(QUORVEL_TEST_DATA) + QLatin1Char('/') + relative;
}

QString compareWithFile(const QStringList &actual, const QString &expectedPath)
{
    const QStringList expected = readLines(expectedPath);
    // Lines are compared over the common length first, so a differing line is reported in
    // preference to a different count; line numbers are 1-based.
    const int n = std::min(actual.size(), expected.size());
    for (int i = 0; i < n; ++i)
        if (actual[i] != expected[i])
            return QStringLiteral("line %1 differs:\n actual:   [%2]\n expected: [%3]")
                .arg(i + 1)
                .arg(actual[i], expected[i]);
    if (actual.size() != expected.size())
        return QStringLiteral("line count %1, expected %2").arg(actual.size()).arg(expected.size());
    return QString();
}

} // namespace fixtures

#include "app/Unit2.h"
#include "app/ulib.h"

namespace fixtures {

AppDatabase::AppDatabase(const QString &name)
{
    // The file is removed before creation so a database left by an earlier run is not reused;
    // registering then sets physical_file, which the tests open separately to read committed rows.
    QDir().mkpath(ulib::databaseFolder());
    m_path = TDataModule2::database_file(name);
    QFile::remove(m_path);
    dbcreate::createDatabase(m_path, [](const QString &) {});
    register_database_file(m_path);
    m_dm = std::make_unique<TDataModule2>();
    DataModule2 = m_dm.get();
    m_dm->open_production_connection();
}

AppDatabase::~AppDatabase()
{
    // The module is destroyed before the global is reset to null.
    m_dm.reset();
    DataModule2 = nullptr;
}

} // namespace fixtures
