// Backup and restore of a database with 63,000 job search rows and 10,000
// payment rows: the program's backup window beside the stock gbak tool, in the
// same run, on the same file. Prints the times, the medians and the ratios.
//
// Usage: backup_restore [rounds]   (default 3; needs gbak on the PATH)
// Everything lives in a temporary home that is removed at the end.
#include "admin/Unitbkup.h"
#include "admin/dbcreate.h"
#include "app/ulib.h"
#include "toolkit/connection.h"
#include "toolkit/fbapi.h"
#include "toolkit/prompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// These row counts are written by buildData and checked again in both restored copies.
constexpr int kJobRows = 63000;
constexpr int kPaymentRows = 10000;

// Prints the reason and ends the process with status 1; every failure in this benchmark ends here.
void fail(const QString &text)
{
    std::fprintf(stderr, "backup_restore: %s\n", qPrintable(text));
    std::exit(1);
}

void execOrFail(QSqlQuery &query)
{
    if (!query.exec())
        fail(query.lastError().text());
}

// Creates the database, then loads both tables in one transaction that is committed only after the
// last row; any failed insert ends the program.
void buildData(const QString &path)
{
    dbcreate::createDatabase(path, [](const QString &) {});
    tk::Connection connection(QStringLiteral("bench"));
    connection.setDatabaseName(path);
    connection.setCredentials(QLatin1String(dbcreate::kAdminUser), QLatin1String(dbcreate::kAdminPassword));
    connection.open();
    connection.startTransaction();
    {
        QSqlQuery job(connection.db());
        job.prepare(QStringLiteral(
            "INSERT INTO JSEARCH_4 (PK, ACTIVE_, REFNUM, DATE_, YYYYMMDD, TIME_, CONTACT_NAME, EMAIL, "
            "POS_TYPE, "
            "POS_CITY, POS_STATE, POS_TITLE, POS_TITLE_ORIGINAL, SUBMITTED, REASON_NO_SUBMIT, COMMENT, MEMO) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        // Keys step by 1e-4 from 39000, so the 63,000 job keys span 39000 to about 39006.3 and
        // stay distinct.
        const double base = 39000.0;
        for (int i = 0; i < kJobRows; ++i) {
            // Forty rows share each day, so 63,000 rows cover 1,575 days from 1 January 2008.
            const QDate day = QDate(2008, 1, 1).addDays(i / 40);
            job.addBindValue(base + i * 1e-4);
            // Every ninth row, starting with row 0, is inactive.
            job.addBindValue(i % 9 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            // Rows come in groups of three that share the key of the group's first row; for
            // example, rows 6, 7 and 8 all get 39000.0006.
            job.addBindValue(base + (i - i % 3) * 1e-4);
            job.addBindValue(QDateTime(day, QTime(0, 0)));
            job.addBindValue(day.toString(QStringLiteral("yyyyMMdd")));
            // Hours run from 08 to 17 and minutes from 00 to 59, both zero-padded; row 23 gives
            // "11:23".
            job.addBindValue(QStringLiteral("%1:%2")
                                 .arg(8 + i % 10, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0')));
            job.addBindValue(QStringLiteral("RECRUITER NUMBER %1").arg(i % 700));
            job.addBindValue(QStringLiteral("F"));
            job.addBindValue(QStringLiteral("FT"));
            job.addBindValue(QStringLiteral("CITY %1").arg(i % 400));
            job.addBindValue(QStringLiteral("TX"));
            job.addBindValue(QStringLiteral("SENIOR SOFTWARE ENGINEER %1").arg(i % 2000));
            job.addBindValue(QStringLiteral("Senior Software Engineer %1 (Remote)").arg(i % 2000));
            // Three rows in four are submitted. Only the others, where i is divisible by 4, carry
            // a reason; the rest bind a null.
            job.addBindValue(i % 4 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            job.addBindValue(i % 4 ? QVariant() : QVariant(QStringLiteral("REQUIRES CLEARANCE")));
            job.addBindValue(QStringLiteral("IMPORTED FROM AGENT MAIL"));
            // Every fifth row carries a memo bound as UTF-8 bytes; the other rows bind a null.
            job.addBindValue(i % 5 ? QVariant()
                                   : QVariant(QStringLiteral("Agent mail of %1, job %2: apply by phone.")
                                                  .arg(day.toString(Qt::ISODate))
                                                  .arg(i)
                                                  .toUtf8()));
            execOrFail(job);
        }
        QSqlQuery pay(connection.db());
        pay.prepare(QStringLiteral("INSERT INTO QUORVEL_4 (PK, CATEGORY, ITEM_DATE, YYYYMMDD, DATE_SENT, "
                                   "DATE_DEL, DAYS_SENT_TO_DEL, "
                                   "CHECK_NBR, ITEM, SS_AMT, CS_AMT, CARRIER, CARR_NBR, COMMENT, MEMO) "
                                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        // One payment per day from 1 January 2000, with whole-number keys from 36000, well below
        // the job keys.
        for (int i = 0; i < kPaymentRows; ++i) {
            const QDate day = QDate(2000, 1, 1).addDays(i);
            pay.addBindValue(36000.0 + i);
            pay.addBindValue(QStringLiteral("CHILD SUPPORT"));
            pay.addBindValue(QDateTime(day, QTime(0, 0)));
            pay.addBindValue(day.toString(QStringLiteral("yyyyMMdd")));
            // Each payment is sent one day after the item date and delivered four days after it,
            // which matches the stored three days from sending to delivery.
            pay.addBindValue(QDateTime(day.addDays(1), QTime(0, 0)));
            pay.addBindValue(QDateTime(day.addDays(4), QTime(0, 0)));
            pay.addBindValue(3);
            pay.addBindValue(QString::number(100000 + i));
            pay.addBindValue(QStringLiteral("MONTHLY PAYMENT"));
            pay.addBindValue(250.0 + i % 100);
            pay.addBindValue(400.25);
            pay.addBindValue(QStringLiteral("USPS"));
            // The last group is the row number padded to eight digits; row 42, for example, ends
            // in 00000042.
            pay.addBindValue(QStringLiteral("9400 1000 0000 %1").arg(i, 8, 10, QLatin1Char('0')));
            pay.addBindValue(QStringLiteral("SENT CERTIFIED"));
            // Every third row, starting with row 0, gets a byte-array memo.
            pay.addBindValue(i % 3 ? QVariant() : QVariant(QByteArray("Paid on time; receipt kept.")));
            execOrFail(pay);
        }
    }
    connection.commit();
    connection.close();
}

// Opens a connection of its own and returns the table's row count, or -1 when the query fails or
// yields no row.
int countRows(const QString &path, const char *table)
{
    tk::Connection connection(QStringLiteral("count"));
    connection.setDatabaseName(path);
    connection.setCredentials(QLatin1String(dbcreate::kAdminUser), QLatin1String(dbcreate::kAdminPassword));
    connection.open();
    int count = -1;
    {
        // The query lives in an inner block, so it is destroyed before the connection closes.
        QSqlQuery query(connection.db());
        if (query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)) && query.next())
            count = query.value(0).toInt();
    }
    connection.close();
    return count;
}

// The program's command, as the user runs it: the file dialog answers at once.
double timeWindowCommand(Tbackup_restore_form &form, const char *button, const QString &chosen)
{
    // Each call builds fresh scripted prompts. The queued file name answers the window's file
    // dialog, and any error the window reports ends the run.
    tk::ScriptedPrompts prompts;
    prompts.files << chosen;
    QElapsedTimer timer;
    timer.start();
    // The button is found by its object name and clicked synchronously, so the elapsed time covers
    // the whole command.
    form.findChild<QPushButton *>(QLatin1String(button))->click();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!prompts.errors().isEmpty())
        fail(prompts.errors().join(QLatin1Char('\n')));
    return seconds;
}

// Runs gbak to completion and returns the wall-clock seconds, process start included; an abnormal
// or nonzero exit ends the benchmark.
double timeGbak(const QString &gbak, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(gbak, arguments);
    if (!process.waitForStarted())
        fail(QStringLiteral("cannot start ") + gbak);
    // Waits in 100 ms slices and drains the merged output between them; the final read empties
    // whatever arrived after the last wait.
    while (!process.waitForFinished(100))
        process.readAll(); // verbose output, read as the program reads its own
    process.readAll();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fail(QStringLiteral("gbak failed"));
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // A non-numeric or non-positive argument becomes one round, since atoi yields 0 or less for
    // it.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir home;
    if (!home.isValid())
        fail(QStringLiteral("no temporary folder"));
    // A home of its own, so no real documents or settings are touched.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    // The documents folder is created up front because the personal folder, and every folder
    // beneath it, is taken from it.
    QDir().mkpath(home.path() + QStringLiteral("/Documents"));
    // A platform that is already chosen is kept; offscreen is set only when none is given.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Searches the PATH; without gbak there is nothing to compare against.
    const QString gbak = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (gbak.isEmpty())
        fail(QStringLiteral("gbak not found (package firebird3.0-utils)"));

    QDir().mkpath(ulib::databaseFolder());
    // The source database is built inside the program's database folder under the temporary home.
    const QString source = ulib::databaseFolder() + QStringLiteral("BENCH.gdb");
    QElapsedTimer build;
    build.start();
    buildData(source);
    // Sizes are in decimal megabytes, that is, bytes divided by 1e6.
    std::printf("data: %d job search rows, %d payment rows, %.1f MB, built in %.2f s\n", kJobRows,
                kPaymentRows, QFileInfo(source).size() / 1e6, build.nsecsElapsed() / 1e9);

    const QString scratch = home.path() + QStringLiteral("/gbak");
    QDir().mkpath(scratch);
    const QString password = QLatin1String(dbcreate::kAdminPassword);
    std::vector<double> programBackup, gbakBackup, programRestore, gbakRestore;
    QString programFile;
    for (int round = 0; round < rounds; ++round) {
        // Each round gets a new window, so no state carries over between rounds.
        Tbackup_restore_form form(nullptr);
        // Emptying the backup folder first leaves this round's backup as the only file, which the
        // next line picks up; if no file exists, that line yields an empty path.
        QDir(ulib::backupFolder()).removeRecursively();
        programBackup.push_back(timeWindowCommand(form, "btn_single_db_backup", source));
        programFile = QDir(ulib::backupFolder()).entryInfoList(QDir::Files).value(0).filePath();

        const QString gbakFile = scratch + QStringLiteral("/BENCH.gdk");
        // The old file is removed so that each gbak backup writes a new file instead of meeting
        // the previous round's.
        QFile::remove(gbakFile);
        // The switches are -b for backup, -v for verbose, -l to ignore limbo transactions and -nt
        // for the non-transportable format, with administrator credentials.
        gbakBackup.push_back(
            timeGbak(gbak, {QStringLiteral("-b"), QStringLiteral("-v"), QStringLiteral("-l"),
                            QStringLiteral("-nt"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                            QStringLiteral("-password"), password, source, gbakFile}));

        // The program restores its own backup from this round; the check after the loop finds the
        // result in the restored folder.
        programRestore.push_back(timeWindowCommand(form, "btn_restore", programFile));
        // -rep replaces the target file each round, -use_all_space fills pages without reserving
        // room for record versions, -p sets 4096-byte pages and -bu sets 3000 cache buffers.
        gbakRestore.push_back(timeGbak(
            gbak, {QStringLiteral("-rep"), QStringLiteral("-v"), QStringLiteral("-use_all_space"),
                   QStringLiteral("-p"), QStringLiteral("4096"), QStringLiteral("-bu"),
                   QStringLiteral("3000"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                   QStringLiteral("-password"), password, gbakFile, scratch + QStringLiteral("/BENCH.gdb")}));
        std::printf("round %d: backup program %.3f s, gbak %.3f s; restore program %.3f s, gbak %.3f s\n",
                    round + 1, programBackup.back(), gbakBackup.back(), programRestore.back(),
                    gbakRestore.back());
        // Flushed so that each round's line appears at once, even when output is piped.
        std::fflush(stdout);
    }

    // Both restores hold every row.
    const QString restored = ulib::restoredFolder() + QStringLiteral("BENCH.gdb");
    // Only the last round's restores are counted; a missing or short table fails the run and
    // reports both counts.
    for (const QString &path : {restored, scratch + QStringLiteral("/BENCH.gdb")}) {
        const int jobs = countRows(path, "JSEARCH_4");
        const int payments = countRows(path, "QUORVEL_4");
        if (jobs != kJobRows || payments != kPaymentRows)
            fail(QStringLiteral("%1 holds %2 job search and %3 payment rows")
                     .arg(path)
                     .arg(jobs)
                     .arg(payments));
    }
    std::printf("backup file: program %.1f MB, gbak %.1f MB\n", QFileInfo(programFile).size() / 1e6,
                QFileInfo(scratch + QStringLiteral("/BENCH.gdk")).size() / 1e6);

    // With the default three rounds, each median is the second fastest time.
    const double pb = median(programBackup), gb = median(gbakBackup);
    const double pr = median(programRestore), gr = median(gbakRestore);
    std::printf("median of %d: backup program %.3f s, gbak %.3f s, ratio %.2f\n", rounds, pb, gb, pb / gb);
    std::printf("median of %d: restore program %.3f s, gbak %.3f s, ratio %.2f\n", rounds, pr, gr, pr / gr);
    // A ratio of 1.20 means 20% slower than gbak; for example, 1.8 s against 1.5 s gives exactly
    // 1.20 and still passes.
    std::printf("target: ratio at most 1.20 -> backup %s, restore %s\n", pb / gb <= 1.2 ? "met" : "NOT met",
                pr / gr <= 1.2 ? "met" : "NOT met");
    fb::shutdown();
    return 0;
}
