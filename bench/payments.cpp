// The payment window opened on 100,000 payment rows and the payments report
// generated and saved over them. Prints each time against its target.
#include "admin/dbcreate.h"
#include "app/Unit2.h"
#include "app/ulib.h"
#include "payments/Unit4.h"
#include "payments/Unitprpt.h"
#include "toolkit/fbapi.h"
#include "toolkit/prompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kRows = 100000;

// The rows go in through a separate connection named "fill", made with the admin credentials, and
// it is closed before the window tests.
void fill(const QString &path)
{
    tk::Connection connection(QStringLiteral("fill"));
    connection.setDatabaseName(path);
    connection.setCredentials(QLatin1String(dbcreate::kAdminUser), QLatin1String(dbcreate::kAdminPassword));
    connection.open();
    QElapsedTimer clock;
    // The time covers the inserts and the commit, not the connect.
    clock.start();
    connection.startTransaction();
    {
        QSqlQuery insert(connection.db());
        insert.prepare(QStringLiteral(
            "INSERT INTO QUORVEL_4 (PK, CATEGORY, ITEM_DATE, YYYYMMDD, DATE_SENT, DATE_AVAIL, DATE_DEL, "
            "DATE_CLEAR, DAYS_SENT_TO_AVAIL, DAYS_SENT_TO_DEL, DAYS_AVAIL_TO_DEL, DAYS_DEL_TO_CLEAR, "
            "DAYS_SENT_TO_CLEAR, CHECK_NBR, ITEM, SS_AMT, RP_AMT, CARRIER, CARR_NBR, ITEM_FILE, COMMENT, "
            "MEMO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QDate start(1990, 1, 1);
        for (int i = 0; i < kRows; ++i) {
            // The item date moves on one day every 10 rows, so 100,000 rows span 10,000 days from
            // 1990-01-01.
            const QDate item = start.addDays(i / 10);
            const QDateTime at(item, QTime(0, 0));
            int c = 0;
            // Keys run from 32874.000 to 32973.999 in steps of 0.001.
            insert.bindValue(c++, 32874.0 + i * 0.001);
            // Rows with i % 3 == 0 (0, 3, 6, ...) are RETIRED PAY; the other two in three are
            // SPOUSAL SUPPORT.
            insert.bindValue(c++, i % 3 ? QStringLiteral("SPOUSAL SUPPORT") : QStringLiteral("RETIRED PAY"));
            insert.bindValue(c++, at);
            insert.bindValue(c++, ulib::_ulib_Date_To_YYYYMMDD(item));
            // Sent, available, delivered and cleared fall 1, 3, 4 and 10 days after the item date.
            insert.bindValue(c++, at.addDays(1));
            insert.bindValue(c++, at.addDays(3));
            insert.bindValue(c++, at.addDays(4));
            insert.bindValue(c++, at.addDays(10));
            // The five day counts match those dates: 3 - 1 = 2, 4 - 1 = 3, 4 - 3 = 1, 10 - 4 = 6
            // and 10 - 1 = 9.
            for (int days : {2, 3, 1, 6, 9})
                insert.bindValue(c++, days);
            // With i below 100,000 this is 100000 + i; its last six digits give row 42 the number
            // "100042".
            insert.bindValue(c++, QString::number(100000 + i % 900000).right(6));
            insert.bindValue(c++, QStringLiteral("CHECK"));
            insert.bindValue(c++, 1234.5 + (i % 100) * 0.01);
            insert.bindValue(c++, 250.25);
            insert.bindValue(c++, QStringLiteral("USPS CERTIFIED MAIL"));
            // The row number, padded to six digits, ends the carrier number.
            insert.bindValue(c++, QStringLiteral("7001 2510 0003 %1").arg(i, 6, 10, QLatin1Char('0')));
            insert.bindValue(c++, QStringLiteral("/scans/pay %1.jpg").arg(i));
            insert.bindValue(c++, QStringLiteral("ON TIME"));
            // Only every tenth row (i % 10 == 0) has a memo; the rest bind a null value.
            insert.bindValue(c++, i % 10 ? QVariant() : QVariant(QStringLiteral("Signed by the clerk.")));
            if (!insert.exec()) {
                // A failed insert stops the loop, but the commit below still keeps the rows
                // inserted so far.
                std::printf("insert failed at row %d\n", i);
                break;
            }
        }
    }
    connection.commit();
    connection.close();
    std::printf("filled %d payment rows in %.2f s\n", kRows, clock.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char **argv)
{
    // A platform set by the caller is kept; offscreen is only the default.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private home: the benchmark writes its database and report there.
    QTemporaryDir home;
    // HOME and XDG_CONFIG_HOME are set before QApplication is built, so the database and report
    // land in the temporary directory.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    if (qEnvironmentVariableIsEmpty("TZ")) // as the program does
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    fb::prepareEnvironment();
    // The database folder is created before the database file is made inside it.
    QDir().mkpath(ulib::databaseFolder());
    const QString path = TDataModule2::database_file(QStringLiteral("BENCH"));
    dbcreate::createDatabase(path, [](const QString &) {});
    fill(path);
    // The file is registered only after the fill, once all rows are in.
    register_database_file(path);

    // The prompts outlive the data module, so errors raised inside the block are still there at
    // the check after it.
    tk::ScriptedPrompts prompts;
    {
        TDataModule2 dm;
        DataModule2 = &dm;
        for (int run = 1; run <= 3; ++run) {
            dm.open_production_connection(); // as the activation check does before every window
            QElapsedTimer clock;
            clock.start();
            Tpayment_records_form w(nullptr);
            w.show();
            QApplication::processEvents();
            // The share of the target is ms / 100, so 50 ms prints 0.50.
            const double ms = clock.nsecsElapsed() / 1e6;
            std::printf("run %d: payment window shown in %.1f ms (target 100 ms, %.2f of it)\n", run, ms,
                        ms / 100);
            w.hide();
        }
        for (int run = 1; run <= 3; ++run) {
            dm.open_production_connection();
            TPayments_Report r(nullptr);
            // The report is never shown, so its activation handler is called directly before
            // Generate.
            r.FormActivate();
            QElapsedTimer clock;
            clock.start();
            r.btn_generateClick();
            const double generate = clock.nsecsElapsed() / 1e6;
            // The restart starts the Save time from zero, apart from the Generate time.
            clock.restart();
            r.btn_saveClick();
            const double save = clock.nsecsElapsed() / 1e6;
            std::printf("run %d: report of %lld lines generated in %.0f ms (target 1000 ms, %.2f of it), "
                        "saved in %.0f ms\n",
                        run, (long long)r.lines().size(), generate, generate / 1000, save);
        }
        // Where the time goes: reading the ticked columns of every row, then
        // the whole report with every column ticked (not part of the target).
        dm.open_production_connection();
        // These ten columns are read straight from the table, with no report, as a floor for the
        // report's time.
        const QStringList defaultColumns = {"ITEM_DATE", "CATEGORY", "CHECK_NBR",  "SS_AMT",  "RP_AMT",
                                            "DATE_SENT", "DATE_DEL", "DATE_CLEAR", "CARRIER", "ITEM"};
        QElapsedTimer clock;
        clock.start();
        long long rows = 0;
        // The callback ignores the values and only counts the rows it is given.
        dm.IBTable_payment_records->scan(defaultColumns, [&rows](const QVariant *) { ++rows; });
        const double read = clock.nsecsElapsed() / 1e6;
        TPayments_Report r(nullptr);
        r.FormActivate();
        // Every item from 0 to ItemCount - 1 is ticked before this Generate.
        for (int item = 0; item < TPayments_Report::ItemCount; ++item)
            r.setTicked(item, true);
        clock.restart();
        r.btn_generateClick();
        std::printf("reading the default columns of %lld rows alone: %.0f ms; report with every column "
                    "ticked: %.0f ms (%lld lines)\n",
                    rows, read, clock.nsecsElapsed() / 1e6, (long long)r.lines().size());
        // The global is cleared before dm leaves the block and is destroyed.
        DataModule2 = nullptr;
    }
    // Errors are printed but leave the exit code at 0.
    if (!prompts.errors().isEmpty())
        std::printf("errors: %s\n", qPrintable(prompts.errors().join(QLatin1Char('\n'))));
    fb::shutdown();
    return 0;
}
