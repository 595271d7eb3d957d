/*
 * Test helpers for comparing databases and reaching the backup tools. dumpTables turns every
 * schema table into a sorted list of row texts built by valueText, so two dumps compare equal when
 * the rows match, whatever order the server returns them in. addSampleRows fills the payment and
 * job search tables with rows that exercise nulls, fractional keys, dates, UTF-8 blobs and
 * non-ASCII text, all in one transaction. testServerHost and gbakPath find the server and the gbak
 * tool, and runGbak runs that tool and reports its output.
 */
#include "dbcompare.h"

#include "admin/schema.h"
#include "toolkit/errors.h"

#include <QDateTime>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dbcompare {

namespace {

// Turns one column value into text that keeps every difference between databases: nulls become
// "<null>" so they never equal an empty string, blobs become "0x" plus hex so any byte change
// shows, and dates keep milliseconds.
QString valueText(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("<null>");
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::Double:
        // Seventeen significant digits keep the fractional keys apart: 40001.0000000001 prints in
        // full, where the default six digits would give "40001" for it and for 40001.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return value.toString();
    }
}

} // namespace

QMap<QString, QStringList> dumpTables(tk::Connection &connection)
{
    QMap<QString, QStringList> all;
    // One snapshot for every table (and one transaction start, not seventeen).
    connection.startTransaction();
    try {
        for (const schema::Table &table : schema::tables()) {
            QStringList rows;
            {
                // The query lives in its own block so it is gone before the commit below.
                QSqlQuery query(connection.db());
                query.setForwardOnly(true);
                if (!query.exec(QStringLiteral("SELECT * FROM ") + QLatin1String(table.name)))
                    throw tk::DatabaseError(tk::sqlErrorText(query.lastError()));
                const int columns = query.record().count();
                while (query.next()) {
                    QStringList values;
                    for (int i = 0; i < columns; ++i)
                        values << valueText(query.value(i));
                    rows << values.join(QLatin1Char('|'));
                }
            }
            // Sorting makes the comparison independent of row order; each row is its column texts
            // joined with "|".
            rows.sort();
            all.insert(QLatin1String(table.name), rows);
        }
    } catch (...) {
        connection.rollback();
        throw;
    }
    connection.commit();
    return all;
}

void addSampleRows(tk::Connection &connection, int payments, int jobs, double firstKey)
{
    connection.startTransaction();
    try {
        QSqlQuery pay(connection.db());
        pay.prepare(QStringLiteral(
            "INSERT INTO QUORVEL_4 (PK, CATEGORY, ITEM_DATE, YYYYMMDD, DATE_SENT, DAYS_SENT_TO_DEL, "
            "CHECK_NBR, ITEM, SS_AMT, CS_AMT, CARRIER, COMMENT, MEMO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        // Every payment key has a whole part of firstKey + i and a fraction of i * 1e-10, e.g. i =
        // 2 with the default firstKey gives 40002.0000000002, so keys test full double precision.
        for (int i = 0; i < payments; ++i) {
            // Dates repeat every 3000 rows.
            const QDate day = QDate(2003, 1, 1).addDays(i % 3000);
            pay.addBindValue(firstKey + i * 1e-10 + i);
            // Nulls come at different rates per column: every 7th category, every 5th CS_AMT and
            // every 3rd memo are null, so nulls fall on different rows in each column.
            pay.addBindValue(i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("CHILD SUPPORT")));
            pay.addBindValue(QDateTime(day, QTime(0, 0)));
            pay.addBindValue(day.toString(QStringLiteral("yyyyMMdd")));
            pay.addBindValue(QDateTime(day.addDays(2), QTime(0, 0)));
            pay.addBindValue(i % 11);
            pay.addBindValue(QString::number(100000 + i));
            pay.addBindValue(QStringLiteral("PAYMENT %1").arg(i));
            pay.addBindValue(125.5 + i);
            pay.addBindValue(i % 5 == 0 ? QVariant() : QVariant(0.01 * i));
            pay.addBindValue(QStringLiteral("USPS"));
            pay.addBindValue(QStringLiteral("SENT CERTIFIED"));
            // The memo is bound as UTF-8 bytes, so it goes in as a blob with multi-byte characters
            // and an embedded newline.
            pay.addBindValue(
                i % 3 == 0
                    ? QVariant()
                    : QVariant(QStringLiteral("Memo %1: Müller paid ½ — line\nsecond line").arg(i).toUtf8()));
            if (!pay.exec())
                throw tk::DatabaseError(tk::sqlErrorText(pay.lastError()));
        }
        QSqlQuery job(connection.db());
        job.prepare(QStringLiteral(
            "INSERT INTO JSEARCH_4 (PK, ACTIVE_, REFNUM, DATE_, YYYYMMDD, TIME_, CONTACT_NAME, EMAIL, "
            "POS_TYPE, POS_CITY, POS_STATE, POS_TITLE, POS_TITLE_ORIGINAL, SUBMITTED, REASON_NO_SUBMIT, "
            "COMMENT, MEMO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 0; i < jobs; ++i) {
            const QDate day = QDate(2008, 3, 1).addDays(i % 2000);
            // Job keys sit half a unit above the payment keys, e.g. i = 5 gives 40005.5? No:
            // 40000.5000000005, since only the 1e-10 step grows with i here.
            const double key = firstKey + 0.5 + i * 1e-10;
            job.addBindValue(key);
            job.addBindValue(i % 2 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            // REFNUM steps back by 0 to 3 tenths of a nanounit, e.g. i = 5: 40000.5000000005 minus
            // 1e-10 gives 40000.5000000004.
            job.addBindValue(key - (i % 4) * 1e-10);
            job.addBindValue(QDateTime(day, QTime(0, 0)));
            job.addBindValue(day.toString(QStringLiteral("yyyyMMdd")));
            // Hours run 08 to 17 and minutes 00 to 59, zero-padded, e.g. i = 13 gives "11:13".
            job.addBindValue(QStringLiteral("%1:%2")
                                 .arg(8 + i % 10, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0')));
            job.addBindValue(QStringLiteral("RECRUITER %1").arg(i % 97));
            job.addBindValue(QStringLiteral("T"));
            job.addBindValue(QStringLiteral("FT"));
            job.addBindValue(QStringLiteral("CITY %1").arg(i % 50));
            job.addBindValue(QStringLiteral("TX"));
            job.addBindValue(QStringLiteral("SOFTWARE ENGINEER %1").arg(i % 300));
            job.addBindValue(QStringLiteral("Software Engineer %1").arg(i % 300));
            job.addBindValue(i % 3 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            job.addBindValue(i % 3 ? QVariant() : QVariant(QStringLiteral("NO CLEARANCE")));
            job.addBindValue(QStringLiteral("IMPORTED"));
            job.addBindValue(i % 4 ? QVariant()
                                   : QVariant(QStringLiteral("agent mail %1 – café").arg(i).toUtf8()));
            if (!job.exec())
                throw tk::DatabaseError(tk::sqlErrorText(job.lastError()));
        }
    } catch (...) {
        connection.rollback();
        throw;
    }
    connection.commit();
}

QString testServerHost(QString *why)
{
    // A named host is returned without any probe, so the tests then use it and fail if it cannot
    // be reached.
    const QString host = qEnvironmentVariable("QUORVEL_TEST_SERVER");
    if (!host.isEmpty())
        return host; // must be there: a failure to reach it is a test failure
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(3050);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool answers =
        fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    if (answers)
        return QStringLiteral("localhost");
    *why = QStringLiteral("no Firebird server answers on localhost:3050 and QUORVEL_TEST_SERVER is not set "
                          "(scripts/test starts one with scripts/firebird-server start)");
    return QString();
}

QString gbakPath()
{
    // Falls back to /usr/bin when PATH does not list it; an empty result means no gbak was found.
    QString path = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("gbak"), {QStringLiteral("/usr/bin")});
    return path;
}

bool runGbak(const QStringList &arguments, QString *output)
{
    QProcess gbak;
    // Merged channels put gbak's error text into the same output the caller reports.
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    gbak.start(gbakPath(), arguments);
    // Waits up to 300000 ms, five minutes; a process that never started or timed out returns false
    // here.
    const bool finished = gbak.waitForFinished(300000);
    *output = QString::fromLocal8Bit(gbak.readAll());
    return finished && gbak.exitStatus() == QProcess::NormalExit && gbak.exitCode() == 0;
}

} // namespace dbcompare
