// The statistics recount (10) on 62,899 job search rows and 721 categories,
// and the title edits (3) and reasons (11) on the same data, through the
// import window's buttons. Prints the time of each.
#include "admin/dbcreate.h"
#include "app/Unit2.h"
#include "app/ulib.h"
#include "imports/Unitjimp.h"
#include "toolkit/fbapi.h"
#include "toolkit/prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kJobs = 62899;
constexpr int kCategories = 721;
constexpr int kRawTitles = 2500;

// Titles are built from 8 levels, 30 skills and 24 roles.
const char *const kLevels[] = {"SENIOR", "JUNIOR", "LEAD", "PRINCIPAL", "STAFF", "SR.", "JR.", "ASSOCIATE"};
const char *const kSkills[] = {
    "ORACLE", "JAVA",   "C++",     "SQL",   "NETWORK",  "UNIX",  "WINDOWS",   "WEB",    "QA",       "SAP",
    "COBOL",  "PERL",   "PYTHON",  "LINUX", "SECURITY", "DATA",  "CLOUD",     "MOBILE", "EMBEDDED", "CITRIX",
    "CISCO",  "VMWARE", "STORAGE", "BI",    "ETL",      "SALES", "MARKETING", "HR",     "PAYROLL",  "CAD"};
const char *const kRoles[] = {"DBA",           "DEVELOPER",  "ENGINEER",   "ANALYST",     "ARCHITECT",
                              "ADMINISTRATOR", "MANAGER",    "CONSULTANT", "TECHNICIAN",  "TESTER",
                              "PROGRAMMER",    "SPECIALIST", "DIRECTOR",   "COORDINATOR", "SUPERVISOR",
                              "OPERATOR",      "TRAINER",    "SCIENTIST",  "DESIGNER",    "PLANNER",
                              "AUDITOR",       "WRITER",     "CLERK",      "INSTALLER"};

// Row 250 gives level 250 % 8 = 2, skill 31 % 30 = 1 and role 250 / 240 = 1, so "LEAD JAVA
// DEVELOPER 250"; below 2,500 only the first 11 roles occur.
QString rawTitle(int i)
{
    // Raw titles as imported: level, skill, role and a requisition number.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QLatin1String(kLevels[i % 8]), QLatin1String(kSkills[(i / 8) % 30]),
             QLatin1String(kRoles[(i / 240) % 24]))
        .arg(i);
}

// The same title as rawTitle, without the trailing number; JS_EDIT_4 maps each raw title to this
// one.
QString cleanTitle(int i)
{
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(kLevels[i % 8]), QLatin1String(kSkills[(i / 8) % 30]),
             QLatin1String(kRoles[(i / 240) % 24]));
}

// A failed statement is printed and the setup goes on with the next row.
void exec(QSqlQuery &q)
{
    if (!q.exec())
        std::printf("setup failed: %s\n", qPrintable(q.lastError().text()));
}

void fill(const QString &path)
{
    // A separate connection named "setup" fills all three tables in one transaction, committed at
    // the end.
    tk::Connection c(QStringLiteral("setup"));
    c.setDatabaseName(path);
    c.setCredentials(QLatin1String(dbcreate::kAdminUser), QLatin1String(dbcreate::kAdminPassword));
    c.open();
    c.startTransaction();
    {
        QSqlQuery q(c.db());
        q.prepare(
            QStringLiteral("INSERT INTO JSEARCH_4 (PK, REFNUM, DATE_, YYYYMMDD, TIME_, POS_TITLE, SUBMITTED, "
                           "REASON_NO_SUBMIT) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < kJobs; ++i) {
            // Keys step by 1e-6, from 45000.0 to 45000.062898; REFNUM gets the same value.
            const double key = 45000.0 + i * 1e-6;
            // The dates cycle through 700 days from 2003-12-01.
            const QDate date = QDate(2003, 12, 1).addDays(i % 700);
            q.bindValue(0, key);
            q.bindValue(1, key);
            q.bindValue(2, QDateTime(date, QTime(0, 0)));
            q.bindValue(3, ulib::_ulib_Date_To_YYYYMMDD(date));
            q.bindValue(4, QStringLiteral("00:00"));
            // Some titles in lower case with blanks around, as typed.
            const QString title = rawTitle((i * 7919) % kRawTitles);
            // Every tenth row gets the title in lower case with two blanks before and one after,
            // such as "  lead java developer 250 ".
            q.bindValue(5,
                        i % 10 == 0 ? QStringLiteral("  ") + title.toLower() + QStringLiteral(" ") : title);
            q.bindValue(6, QStringLiteral("FALSE"));
            q.bindValue(7, QStringLiteral("AUTOMATED E-MAIL"));
            exec(q);
        }
        // The same query object is prepared again for the edits table: one row for each raw title,
        // with its clean title and "REASON 0" to "REASON 19".
        q.prepare(QStringLiteral(
            "INSERT INTO JS_EDIT_4 (CHANGE_FROM, CHANGE_TO, REASON_NO_SUBMIT) VALUES (?, ?, ?)"));
        for (int i = 0; i < kRawTitles; ++i) {
            q.bindValue(0, rawTitle(i));
            q.bindValue(1, cleanTitle(i));
            q.bindValue(2, QStringLiteral("REASON %1").arg(i % 20));
            exec(q);
        }
        // Categories: skill + role pairs, then single skills and roles.
        q.prepare(QStringLiteral(
            "INSERT INTO STATS_JT_4 (ORDER_, CATEGORY, COUNT_, PERCENTAGE, REASON_NOT_SUBMITTED) "
            "VALUES (?, ?, 0, 0, ?)"));
        int made = 0;
        // The pairs stop at 30 * 24 = 720, one short of kCategories.
        for (int s = 0; s < 30 && made < kCategories; ++s)
            for (int r = 0; r < 24 && made < kCategories; ++r, ++made) {
                // ORDER_ cycles through 1, 2 and 3 over the pairs.
                q.bindValue(0, 1 + made % 3);
                q.bindValue(1,
                            QStringLiteral("%1 %2").arg(QLatin1String(kSkills[s]), QLatin1String(kRoles[r])));
                q.bindValue(2, QStringLiteral("REASON %1").arg(made % 20));
                exec(q);
            }
        // With 721 categories this loop runs once, for w = 0, and adds the single skill "ORACLE"
        // with ORDER_ 4.
        for (int w = 0; made < kCategories; ++w, ++made) {
            q.bindValue(0, 4);
            q.bindValue(1, w < 30 ? QLatin1String(kSkills[w]) : QStringLiteral("UNUSED %1").arg(w));
            q.bindValue(2, QStringLiteral("REASON"));
            exec(q);
        }
    }
    c.commit();
    c.close();
}

// The given work is timed and the elapsed time returned in seconds.
double timed(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    physical_file = dir.filePath(QStringLiteral("STATS.gdb"));
    dbcreate::createDatabase(physical_file, [](const QString &) {});
    fill(physical_file);
    // For comparison only: the same work without synchronous page writes shows
    // how much of the time is the engine's forced writes.
    const bool async = app.arguments().contains(QStringLiteral("--async-writes"));
    if (async) {
        // The exit code of gfix is only printed; QProcess::execute returns -2 if the program
        // cannot be started.
        const int rc = QProcess::execute(QStringLiteral("gfix"),
                                         {QStringLiteral("-w"), QStringLiteral("async"),
                                          QStringLiteral("-user"), QStringLiteral("SYSDBA"), physical_file});
        std::printf("gfix -w async: exit code %d\n", rc);
    }
    std::printf("page writes: %s\n",
                async ? "asynchronous (gfix -w async)" : "forced (as the database was created)");
    {
        TDataModule2 dm;
        DataModule2 = &dm;
        dm.open_production_connection();
        tk::ScriptedPrompts prompts;
        // The window is never shown; its activation handler is called directly, as in use.
        Tjob_search_import_edits_form w(nullptr);
        w.FormActivate();
        // Each click queues a Yes first, to answer the confirmation a button may ask for, and
        // prints any errors afterwards.
        auto click = [&](const char *button) {
            prompts.answers << tk::Answer::Yes;
            w.findChild<QPushButton *>(QLatin1String(button))->click();
            if (!prompts.errors().isEmpty())
                std::printf("error: %s\n", qPrintable(prompts.errors().join(QLatin1Char('\n'))));
        };
        std::printf("%d job search rows, %d categories, %d title edits\n", kJobs, kCategories, kRawTitles);
        std::printf("reading the job search rows into the table object: %.3f s\n",
                    timed([&] { dm.IBTable_job_search->recordCount(); }));
        std::printf("(10) recount: %.3f s (target 1 s)\n",
                    timed([&] { click("btn_update_job_title_stats_table"); }));
        std::printf("(3) title edits, every row renamed: %.3f s (target 2 s)\n",
                    timed([&] { click("btn_update_job_title"); }));
        std::printf("(11) reasons, every row changed: %.3f s (target 2 s)\n",
                    timed([&] { click("btn_update_job_search_reason_not_submitted"); }));
        // The order matters: the second recount runs on titles that (3) has already renamed, and
        // the repeats of (3) and (11) find nothing left to change.
        std::printf("(10) recount on the renamed titles: %.3f s\n",
                    timed([&] { click("btn_update_job_title_stats_table"); }));
        std::printf("(3) again, nothing left to rename: %.3f s\n",
                    timed([&] { click("btn_update_job_title"); }));
        std::printf("(11) again, nothing left to change: %.3f s\n",
                    timed([&] { click("btn_update_job_search_reason_not_submitted"); }));
        double counted = 0;
        tk::Table *stats = dm.IBTable_stats_jt;
        // The stats table is refreshed first, so the sum reads the counts the last recount wrote.
        stats->refresh();
        for (stats->first(); !stats->eof(); stats->next())
            counted += stats->asFloat(QStringLiteral("COUNT_"));
        std::printf("rows counted under a category: %.0f of %d\n", counted, kJobs);
        // The floor for (3) and (11): the same number of single-row updates by
        // key through one prepared statement in one transaction.
        std::printf("plain UPDATE loop of %d rows by key, one transaction: %.3f s\n", kJobs, timed([&] {
                        // The plain loop uses its own connection named "plain"; it runs after the
                        // window's work and leaves every title as "PLAIN n".
                        tk::Connection c(QStringLiteral("plain"));
                        c.setDatabaseName(physical_file);
                        c.setCredentials(QLatin1String(dbcreate::kAdminUser),
                                         QLatin1String(dbcreate::kAdminPassword));
                        c.open();
                        c.startTransaction();
                        {
                            QSqlQuery q(c.db());
                            q.prepare(QStringLiteral("UPDATE JSEARCH_4 SET POS_TITLE = ? WHERE PK = ?"));
                            for (int i = 0; i < kJobs; ++i) {
                                q.bindValue(0, QStringLiteral("PLAIN %1").arg(i % kRawTitles));
                                // The key is rebuilt with the formula fill used, so each update
                                // matches one row.
                                q.bindValue(1, 45000.0 + i * 1e-6);
                                exec(q);
                            }
                        }
                        c.commit();
                        c.close();
                    }));
        // The global is cleared before dm leaves the block and is destroyed.
        DataModule2 = nullptr;
    }
    fb::shutdown();
    return 0;
}
