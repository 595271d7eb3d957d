// What the main window's activation check costs after every dialog: re-creating
// the scratch database and reopening the production connection with all its
// tables, on a database of 63,000 job search and 10,000 payment rows, beside a
// bare CREATE DATABASE on the same engine.
#include "admin/Unit3.h"
#include "admin/dbcreate.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/ulib.h"
#include "toolkit/fbapi.h"
#include "toolkit/prompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sorts the copy and returns its middle element, which with the 15 runs used here is the eighth
// smallest; an empty vector must not be passed.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Loads the test rows in one transaction that is committed only at the end, so the timed opens
// below run against a database of realistic size.
void fill(tk::Connection &conn)
{
    conn.startTransaction();
    // Both tables share one base key. Job keys step by 1e-10, the rounding unit of record keys,
    // and payment keys start one whole day higher, so the two ranges never meet.
    const double base = ulib::_ulib_refnum_from_tdatetime();
    QSqlQuery js(conn.db());
    js.prepare(
        QStringLiteral("INSERT INTO JSEARCH_4 (PK, ACTIVE_, REFNUM, DATE_, YYYYMMDD, TIME_, CONTACT_NAME, "
                       "POS_CITY, POS_STATE, POS_TITLE, SUBMITTED) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < 63000; ++i) {
        // Dates cycle through 700 days from 1 January 2003, so many rows share a day.
        const QDate d = QDate(2003, 1, 1).addDays(i % 700);
        js.addBindValue(base + i * 1e-10);
        js.addBindValue(QStringLiteral("TRUE"));
        // Integer division gives each run of three consecutive rows the same REFNUM; for example,
        // rows 3, 4 and 5 all get base + 3e-10.
        js.addBindValue(base + (i / 3) * 3e-10);
        js.addBindValue(QDateTime(d, QTime(0, 0)));
        js.addBindValue(ulib::_ulib_Date_To_YYYYMMDD(d));
        js.addBindValue(QStringLiteral("10:30"));
        js.addBindValue(QStringLiteral("RECRUITER %1").arg(i % 500));
        js.addBindValue(QStringLiteral("CITY %1").arg(i % 300));
        js.addBindValue(QStringLiteral("TX"));
        js.addBindValue(QStringLiteral("SOFTWARE ENGINEER %1").arg(i % 900));
        js.addBindValue(QStringLiteral("FALSE"));
        js.exec();
    }
    QSqlQuery pay(conn.db());
    pay.prepare(QStringLiteral(
        "INSERT INTO QUORVEL_4 (PK, CATEGORY, ITEM_DATE, YYYYMMDD, SS_AMT) VALUES (?,?,?,?,?)"));
    for (int i = 0; i < 10000; ++i) {
        const QDate d = QDate(2000, 1, 1).addDays(i);
        pay.addBindValue(base + 1 + i * 1e-10);
        pay.addBindValue(QStringLiteral("CHILD SUPPORT"));
        pay.addBindValue(QDateTime(d, QTime(0, 0)));
        pay.addBindValue(ulib::_ulib_Date_To_YYYYMMDD(d));
        pay.addBindValue(250.0 + i);
        pay.exec();
    }
    conn.commit();
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform and a temporary HOME let windows be built without a display and keep
    // the per-user folders and settings inside the temporary folder.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    QApplication app(argc, argv);
    // An odd count, so the median is a real run rather than the upper of two middle values.
    const int runs = 15;

    QDir().mkpath(ulib::databaseFolder());
    const QString live = TDataModule2::database_file(QStringLiteral("LEDGER"));
    // The empty callback discards the progress texts.
    dbcreate::createDatabase(live, [](const QString &) {});
    {
        // The block closes the fill connection before the file is registered and before the data
        // module opens it.
        tk::Connection conn(QStringLiteral("fill"));
        conn.setDatabaseName(live);
        conn.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("tollgates"));
        conn.open();
        fill(conn);
    }
    register_database_file(live);

    // Window code reaches the data module and the table-creation window through these globals, so
    // both are set before any of that code runs.
    TDataModule2 dm;
    DataModule2 = &dm;
    TCreate_Tables create(nullptr);
    Create_Tables = &create;

    std::vector<double> bare, recreate, reopen, both;
    for (int i = 0; i < runs; ++i) {
        // Each run uses a new file, because CREATE DATABASE does not overwrite an existing file.
        const QString path = home.path() + QStringLiteral("/bare%1.gdb").arg(i);
        QElapsedTimer t;
        t.start();
        {
            // The attachment is closed at the end of the block, still inside the timed span, so
            // the bare figure includes detaching.
            fb::Attachment a;
            a.create(path, {QStringLiteral("USER 'SYSDBA'"), QStringLiteral("PASSWORD 'tollgates'"),
                            QStringLiteral("PAGE_SIZE 4096")});
        }
        // Nanoseconds divided by 1e6 give milliseconds.
        bare.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        create.setDatabaseName(QStringLiteral("firstdb"));
        create.btn_create_tablesClick();
        const double r = t.nsecsElapsed() / 1e6;
        t.restart();
        dm.open_production_connection();
        const double o = t.nsecsElapsed() / 1e6;
        recreate.push_back(r);
        reopen.push_back(o);
        // The sum is kept for each run, so the printed figure for both is the median of these
        // sums, not the sum of two medians.
        both.push_back(r + o);
    }
    // The real activation check of the main window, as after every dialog.
    std::vector<double> activate;
    {
        // Any message the check still shows is recorded and printed after the loop.
        tk::ScriptedPrompts quiet; // a live database: the check asks nothing
        TMain_Screen2 mainScreen;
        Main_Screen2 = &mainScreen;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            mainScreen.FormActivate();
            activate.push_back(t.nsecsElapsed() / 1e6);
        }
        if (!quiet.shown.isEmpty())
            std::printf("unexpected message: %s\n", qPrintable(quiet.shown.first().text));
        // The global is cleared before mainScreen goes out of scope.
        Main_Screen2 = nullptr;
    }
    std::printf("activation check, median of %d runs (63,000 job search rows, 10,000 payments)\n", runs);
    std::printf("  bare CREATE DATABASE          %8.1f ms\n", median(bare));
    std::printf("  re-create firstdb             %8.1f ms  (%.2fx bare create)\n", median(recreate),
                median(recreate) / median(bare));
    std::printf("  reopen connection, 17 tables  %8.1f ms\n", median(reopen));
    std::printf("  both together                 %8.1f ms  (target 150 ms: %s)\n", median(both),
                median(both) <= 150 ? "met" : "missed");
    std::printf("  FormActivate of the main window %6.1f ms  (target 150 ms: %s)\n", median(activate),
                median(activate) <= 150 ? "met" : "missed");
    // The first run is shown apart from the median, which would hide a slower first creation.
    std::printf("  first re-creation in process  %8.1f ms\n", recreate.front());
    // The globals are cleared before dm and create are destroyed at the end of main, and the
    // client library is shut down last.
    DataModule2 = nullptr;
    Create_Tables = nullptr;
    fb::shutdown();
    return 0;
}
