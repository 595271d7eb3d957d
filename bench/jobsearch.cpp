// The job search window on 63,000 rows: opening it, a Save (which re-opens the
// table newest first) and a Save that updates a chain of 50 related rows.
// Prints the best of N runs of each (N from the first argument, 5 by default)
// beside its target.
#include "admin/dbcreate.h"
#include "app/Unit2.h"
#include "app/ulib.h"
#include "jobsearch/Unit6.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kRows = 63000;
constexpr int kChain = 50;
constexpr double kChainRef = 44000.5;

// One prepared INSERT in one transaction; the first kChain rows share a REFNUM.
void fill(tk::Connection &conn)
{
    static const char *const cities[] = {"DAYTON", "AUSTIN", "TACOMA", "ST LOUIS", "NEWARK"};
    static const char *const titles[] = {"JAVA DEVELOPER", "ORACLE DBA", "NETWORK ENGINEER", "QA ANALYST"};
    conn.startTransaction();
    {
        // The statement is prepared once and bound again for each row; the braces close the query
        // before the commit.
        QSqlQuery q(conn.db());
        q.prepare(QStringLiteral(
            "INSERT INTO JSEARCH_4 (PK, REFNUM, ACTIVE_, DATE_, YYYYMMDD, TIME_, CONTACT_NAME, "
            "EMAIL, POS_TYPE, POS_CITY, POS_STATE, POS_TITLE, SUBMITTED, MEMO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QDate start(2003, 1, 1);
        for (int i = 0; i < kRows; ++i) {
            // The date moves on one day every 20 rows: rows 0 to 19 fall on 2003-01-01 and row 20
            // on 2003-01-02, so 63,000 rows span 3,150 days.
            const QDate day = start.addDays(i / 20);
            // Keys step by 0.001, from 40000.000 to 40062.999; row 10 gets 40000.010, the key that
            // main locates as a chain row.
            const double pk = 40000.0 + i * 0.001;
            q.addBindValue(pk);
            // Rows 0 to 49 share kChainRef, which lies above every key, so no other row's REFNUM,
            // its own key, can join the chain.
            q.addBindValue(i < kChain ? kChainRef : pk);
            q.addBindValue(QStringLiteral("TRUE"));
            q.addBindValue(QDateTime(day, QTime(0, 0)));
            q.addBindValue(ulib::_ulib_Date_To_YYYYMMDD(day));
            // TIME_ runs through hours 08 to 17 and minutes 00 to 50; row 13 gives 8 + 3 and 1 *
            // 10, so "11:10".
            q.addBindValue(QStringLiteral("%1:%2")
                               .arg(8 + i % 10, 2, 10, QLatin1Char('0'))
                               .arg((i % 6) * 10, 2, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("AGENCY %1").arg(i % 700));
            q.addBindValue(QStringLiteral("TRUE"));
            q.addBindValue(QStringLiteral("CT"));
            q.addBindValue(QLatin1String(cities[i % 5]));
            q.addBindValue(QStringLiteral("OH"));
            q.addBindValue(QLatin1String(titles[i % 4]));
            q.addBindValue(QStringLiteral("FALSE"));
            // MEMO is bound as UTF-8 bytes, not as text.
            q.addBindValue(QStringLiteral("notes of contact %1").arg(i).toUtf8());
            // A failed insert ends the process at once; the open transaction is never committed.
            if (!q.exec()) {
                std::fprintf(stderr, "insert failed at row %d\n", i);
                std::exit(1);
            }
        }
    }
    conn.commit();
}

// Elapsed nanoseconds become fractional milliseconds, which keeps sub-millisecond precision.
double ms(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built so that the windows need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and qMax lifts it to 1, so "abc" or "-3" mean
    // one run.
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    // The database lives in this directory, which is removed with its contents when dir goes out
    // of scope.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    physical_file = dir.filePath(QStringLiteral("BENCH.gdb"));
    dbcreate::createDatabase(physical_file, [](const QString &) {});

    TDataModule2 dm;
    // The global points at the module on the stack and is cleared before the module is destroyed
    // at the end of main.
    DataModule2 = &dm;
    dm.open_production_connection();
    QElapsedTimer fillClock;
    fillClock.start();
    // The filling goes through the module's own connection; only this step is timed by fillClock.
    fill(dm.IBDatabase_quorvel_4);
    std::printf("filled %d rows in %.0f ms\n", kRows, ms(fillClock));
    tk::Table *t = dm.IBTable_job_search;

    // The Ok answer queued before the related Save and the error check after each run both go
    // through this object.
    tk::ScriptedPrompts prompts;
    // Each best time starts far above any real time, so the first run always replaces it.
    double bestOpen = 1e9, bestSave = 1e9, bestRelated = 1e9, bestAdd = 1e9;
    for (int run = 0; run < runs; ++run) {
        // As the menu finds it: the table freshly opened in key order.
        dm.open_production_connection();
        QElapsedTimer clock;
        clock.start();
        {
            // The open time covers building the window, showing it and handling the events that
            // follow.
            TJob_Search w(nullptr);
            w.show();
            QApplication::processEvents();
            bestOpen = std::min(bestOpen, ms(clock));

            // A plain Save of the first row shown.
            w.findChild<QPushButton *>(QStringLiteral("btn_edit"))->click();
            clock.start();
            w.findChild<QPushButton *>(QStringLiteral("btn_save"))->click();
            QApplication::processEvents();
            bestSave = std::min(bestSave, ms(clock));

            // A Save that carries the active flag to the whole chain.
            if (!t->locate(QStringLiteral("PK"), 40000.0 + 10 * 0.001)) {
                std::fprintf(stderr, "chain row not found\n");
                return 1;
            }
            w.findChild<QPushButton *>(QStringLiteral("btn_edit"))->click();
            // Run 0 sets FALSE, run 1 TRUE, and so on, so each run changes the value left by the
            // previous one.
            w.findChild<QComboBox *>(QStringLiteral("fld_active"))
                ->setCurrentText(run % 2 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            w.findChild<QCheckBox *>(QStringLiteral("fld_related"))->setChecked(true);
            prompts.answers << tk::Answer::Ok;
            clock.start();
            w.findChild<QPushButton *>(QStringLiteral("btn_save"))->click();
            QApplication::processEvents();
            bestRelated = std::min(bestRelated, ms(clock));
            // Add on a freshly opened table: the grid shows the new row after every row.
            t->close();
            t->open();
            clock.start();
            w.findChild<QPushButton *>(QStringLiteral("btn_add"))->click();
            QApplication::processEvents();
            bestAdd = std::min(bestAdd, ms(clock));
            // Cancel drops the added row, so later runs see the same data.
            w.findChild<QPushButton *>(QStringLiteral("btn_cancel"))->click();
            w.close();
        }
        // Any error reported through the prompts ends the benchmark with exit code 1.
        if (!prompts.errors().isEmpty()) {
            std::printf("error: %s\n", qPrintable(prompts.errors().join(QLatin1Char('\n'))));
            return 1;
        }
    }
    // Check that the chain really changed.
    t->close();
    // The table is filtered on the shared REFNUM, so only the chain rows are read back.
    t->setFilter(QStringLiteral("REFNUM = ?"), {kChainRef});
    t->setFiltered(true);
    t->open();
    int changed = 0;
    // The last run has index runs - 1, and its parity picks the value; with 5 runs the last index
    // is 4, so the expected value is "F".
    const QString expected = (runs - 1) % 2 ? QStringLiteral("T") : QStringLiteral("F");
    for (t->first(); !t->eof(); t->next())
        changed += t->asString(QStringLiteral("ACTIVE_")) == expected;
    // The count is only printed; a shortfall does not change the exit code.
    std::printf("chain rows holding \"%s\": %d of %d\n", qPrintable(expected), changed, kChain);

    std::printf("best of %d runs on %d rows:\n", runs, kRows);
    std::printf("  open window           %8.1f ms  (target 100 ms)\n", bestOpen);
    std::printf("  save, re-open newest  %8.1f ms  (target 100 ms)\n", bestSave);
    std::printf("  save + related (50)   %8.1f ms  (target 200 ms)\n", bestRelated);
    std::printf("  add (no target)       %8.1f ms\n", bestAdd);
    DataModule2 = nullptr;
    return 0;
}
