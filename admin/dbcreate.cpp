/*
 * Builds a new database in one of two ways. It either runs every schema and default-row statement
 * against a freshly created file, or, for a local path, copies a template file made once that way.
 * allStatements gives the ordered SQL whose hash keys the template. createDatabase prints the same
 * progress lines as createDatabaseBySql, so the log reads alike on both paths. Failures on local
 * files are thrown as tk::DatabaseError.
 */
#include "admin/dbcreate.h"

#include "admin/schema.h"
#include "toolkit/errors.h"
#include "toolkit/fbapi.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace dbcreate {

const char *const kAdminUser = "SYSDBA";
const char *const kAdminPassword = "tollgates";

namespace {

const QString kRule(48, QLatin1Char('-'));

// Wraps each value in single quotes as given and joins them in column order: insert("TIME10_4",
// {"13:10", "1:10 PM"}) gives INSERT INTO TIME10_4 VALUES ('13:10', '1:10 PM').
QString insert(const char *table, const QStringList &values)
{
    QStringList quoted;
    for (const QString &v : values)
        quoted << QLatin1Char('\'') + v + QLatin1Char('\'');
    return QStringLiteral("INSERT INTO %1 VALUES (%2)")
        .arg(QLatin1String(table), quoted.join(QStringLiteral(", ")));
}

// One statement, as the server wants it: without the closing semicolon.
QString statement(QString text)
{
    // Trailing blanks are trimmed first, so a text ending in a semicolon and a newline also loses
    // its semicolon; only one semicolon is removed.
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text;
}

} // namespace

QList<DefaultRows> defaultRows()
{
    static const char *const carriers[] = {
        "FEDEX - 1DAY FREIGHT",       "FEDEX - 2DAY FREIGHT",  "FEDEX - 2DAY",
        "FEDEX - 3DAY FREIGHT",       "FEDEX - EXPRESS SAVER", "FEDEX - FIRST OVERNIGHT",
        "FEDEX - PRIORITY OVERNIGHT", "FEDEX - SAMEDAY",       "FEDEX - STANDARD OVERNIGHT",
        "UPS   - 2ND DAY AIR A.M.",   "UPS   - 2ND DAY AIR",   "UPS   - 3 DAY SELECT",
        "UPS   - DOCUMENT EXCHANGE",  "UPS   - GROUND",        "UPS   - NEXT DAY AIR EARLY A.M.",
        "UPS   - NEXT DAY AIR SAVER", "UPS   - NEXT DAY AIR",  "UPS   - SONIC AIR BEST FLIGHT",
        "USPS  - CERTIFIED",          "USPS  - FIRST CLASS",   "USPS  - PRIORITY OVERNIGHT",
        "USPS  - PRIORITY",           "USPS  - REGISTERED"};
    static const char *const categories[] = {
        "ATTORNEY FEES",          "CAR INSURANCE", "CHILD SUPPORT",   "CHILD DENTAL PAYMENT",
        "CHILD MEDICAL PAYMENT",  "COURT COSTS",   "JOB SEARCH",      "MEDICAL INSURANCE",
        "MORTGAGE PAYMENT",       "RETIRED PAY",   "SPOUSAL SUPPORT", "BANK STATEMENT",
        "EMPLOYEE PAY STATEMENT", "IT SLUMP",      "LEGAL",           "PAYMENT",
        "CORRESPONDENCE",         "OTHER"};
    static const char *const states[] = {"AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA",
                                         "GU", "HI", "IA", "ID", "IL", "IN", "KS", "KY", "LA", "MA", "MD",
                                         "ME", "MH", "MI", "MN", "MO", "MS", "MT", "NC", "ND", "NE", "NH",
                                         "NJ", "NM", "NV", "NY", "OH", "OK", "OR", "PA", "RI", "SC", "SD",
                                         "TN", "TX", "UT", "VA", "VT", "WA", "WI", "WV", "WY"};

    QList<DefaultRows> groups;
    DefaultRows carrier{QStringLiteral("Adding default values into carrier_4"), {}};
    for (const char *c : carriers)
        carrier.inserts << insert("CARRIER_4", {QLatin1String(c)});
    groups << carrier;

    DefaultRows category{QStringLiteral("Adding default values into category_4"), {}};
    for (const char *c : categories)
        category.inserts << insert("CATEGORY_4", {QLatin1String(c)});
    groups << category;

    DefaultRows times{QStringLiteral("Adding default values into time10_4"), {}};
    // One row every ten minutes over a day, 144 rows from 00:00 to 23:50. For minutes = 790, h =
    // 13 and m = 10, giving 13:10 and 1:10 PM; minute 0 gives 00:00 and 12:00 AM, since h % 12 is
    // 0.
    for (int minutes = 0; minutes < 24 * 60; minutes += 10) {
        const int h = minutes / 60, m = minutes % 60;
        const QString x24 =
            QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
        const int h12 = h % 12 == 0 ? 12 : h % 12;
        const QString x12 = QStringLiteral("%1:%2 %3")
                                .arg(h12)
                                .arg(m, 2, 10, QLatin1Char('0'))
                                .arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
        times.inserts << insert("TIME10_4", {x24, x12});
    }
    groups << times;

    DefaultRows stats{QStringLiteral("Adding default values into stats_st_4 [CURRENTLY NOT ACTIVELY USED]"),
                      {}};
    for (const char *s : states)
        stats.inserts
            << QStringLiteral("INSERT INTO STATS_ST_4 VALUES ('%1', 0, 0, '1/1/1900')").arg(QLatin1String(s));
    groups << stats;
    return groups;
}

namespace {

// Every statement a new database receives, in order.
QStringList allStatements()
{
    // Tables come before indexes and indexes before rows, the same order createDatabaseBySql runs
    // them in.
    QStringList out;
    for (const schema::Table &table : schema::tables())
        out << statement(schema::createTableLines(table).join(QLatin1Char('\n')));
    for (const schema::Index &index : schema::indexes())
        out << statement(schema::createIndexStatement(index));
    for (const DefaultRows &group : defaultRows())
        out << group.inserts;
    return out;
}

// A fresh database file's bytes. Running ~270 statements each committed on its
// own costs over half a second, felt after every window the user closes; the
// result is always the same file, so it is made once and then copied. The copy
// is kept in memory and in the user's cache folder, keyed by the statements.
QByteArray templateBytes()
{
    // The bytes are kept for the life of the process; an empty array means they are not made yet.
    static QByteArray bytes;
    if (!bytes.isEmpty())
        return bytes;
    // Any change to a table, index or default row changes the hash, so a cached file made from
    // older statements is not picked up.
    const QByteArray key =
        QCryptographicHash::hash(allStatements().join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1)
            .toHex();
    const QString cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Only the first 16 hex digits of the hash name the file.
    const QString cached = cacheDir + QStringLiteral("/new-database-") + QString::fromLatin1(key.left(16)) +
                           QStringLiteral(".gdb");
    QFile file(cached);
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        // An empty or unreadable cache file is ignored, and the template is rebuilt.
        if (bytes.size() > 0)
            return bytes;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw tk::DatabaseError(
            QStringLiteral("Cannot create a temporary folder: %1").arg(scratch.errorString()));
    const QString path = scratch.filePath(QStringLiteral("template.gdb"));
    // Progress lines are dropped here; the template is built from the same statements a server
    // would get.
    createDatabaseBySql(path, [](const QString &) {});
    QFile made(path);
    if (!made.open(QIODevice::ReadOnly))
        throw tk::DatabaseError(QStringLiteral("Cannot read %1: %2").arg(path, made.errorString()));
    bytes = made.readAll();
    // A failure to write the cache is silent: the bytes are still returned, and the next process
    // rebuilds them. QSaveFile replaces the cached file only when every byte was written.
    if (QDir().mkpath(cacheDir)) {
        QSaveFile out(cached);
        if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
            out.commit();
    }
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // partial database at path.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw tk::DatabaseError(
            QStringLiteral("I/O error creating database %1\n%2").arg(path, out.errorString()));
}

} // namespace

void createDatabase(const QString &dbString, const LineSink &line)
{
    QString host, path;
    // A string naming a host sets host, and the file lives on that server; a plain path leaves
    // host empty.
    fb::splitDatabaseString(dbString, &host, &path);
    if (!host.isEmpty()) { // a server's file: only the server can write it
        createDatabaseBySql(dbString, line);
        return;
    }
    // The file is written before any progress line, so a write failure throws with nothing
    // printed; the lines that follow only report what the template already holds.
    writeFile(path, templateBytes());
    line(kRule);
    line(QStringLiteral("Creating tables"));
    line(kRule);
    for (const schema::Table &table : schema::tables())
        line(QStringLiteral("Attempting to create table ") + QLatin1String(table.name));
    line(kRule);
    line(QStringLiteral("Creating indexes"));
    line(kRule);
    for (const schema::Index &index : schema::indexes())
        line(QLatin1String(index.progressLine));
    for (const DefaultRows &group : defaultRows())
        line(group.announce);
}

void createDatabaseBySql(const QString &dbString, const LineSink &line)
{
    fb::Attachment db;
    // The administrator name and password come from this file's constants; PAGE_SIZE 4096 fixes
    // the page size of the new file.
    db.create(dbString, {QStringLiteral("USER '%1'").arg(QLatin1String(kAdminUser)),
                         QStringLiteral("PASSWORD '%1'").arg(QLatin1String(kAdminPassword)),
                         QStringLiteral("PAGE_SIZE 4096")});
    line(kRule);
    line(QStringLiteral("Creating tables"));
    line(kRule);
    for (const schema::Table &table : schema::tables()) {
        line(QStringLiteral("Attempting to create table ") + QLatin1String(table.name));
        // Each statement is committed on its own, so a failure leaves the earlier tables in the
        // file.
        db.executeCommitted(statement(schema::createTableLines(table).join(QLatin1Char('\n'))));
    }
    line(kRule);
    line(QStringLiteral("Creating indexes"));
    line(kRule);
    for (const schema::Index &index : schema::indexes()) {
        line(QLatin1String(index.progressLine));
        db.executeCommitted(statement(schema::createIndexStatement(index)));
    }
    for (const DefaultRows &group : defaultRows()) {
        line(group.announce);
        for (const QString &sql : group.inserts)
            db.executeCommitted(sql);
    }
    db.detach();
}

} // namespace dbcreate
