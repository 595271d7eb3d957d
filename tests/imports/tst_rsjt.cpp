// The statistics reports by job title and by state.
#include "app/Unit2.h"
#include "app/ulib.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "imports/Unitrsjt.h"
#include "toolkit/prompts.h"
#include "toolkit/reportview.h"
#include "toolkit/table.h"

#include <QFile>
#include <QPushButton>
#include <QtTest>

namespace {

// Appends one row, sets each column in the order given, then posts it, so the row is stored before
// the next helper or window reads the table.
void addRow(tk::Table *t, const QList<QPair<QString, QVariant>> &values)
{
    t->append();
    for (const auto &[column, value] : values)
        t->setValue(column, value);
    t->post();
}

// Edits the config table's current row in place instead of appending one, and posts the five MY_
// fields as fixed values before any report window is built.
void setMe()
{
    tk::Table *config = DataModule2->IBTable_config;
    config->edit();
    config->setValue(QStringLiteral("MY_NAME"), QStringLiteral("JOHN Q PUBLIC"));
    config->setValue(QStringLiteral("MY_ADDRESS"), QStringLiteral("1 MAIN ST"));
    config->setValue(QStringLiteral("MY_CITY"), QStringLiteral("SPRINGFIELD"));
    config->setValue(QStringLiteral("MY_STATE"), QStringLiteral("IL"));
    config->setValue(QStringLiteral("MY_ZIP"), QStringLiteral("62701"));
    config->post();
}

// Count and percentage are QVariant so tests can store nulls: the WELDER row has a null count, and
// the empty-percentage test has a null percentage.
void addCategory(int order, const QString &category, const QVariant &count, const QVariant &percentage,
                 const QString &reason)
{
    addRow(DataModule2->IBTable_stats_jt, {{"ORDER_", order},
                                           {"CATEGORY", category},
                                           {"COUNT_", count},
                                           {"PERCENTAGE", percentage},
                                           {"REASON_NOT_SUBMITTED", reason}});
}

// Running key for addJob rows; each call adds 0.01, so the first job gets 46000.01 and the next
// 46000.02. It is never reset, so later tests continue from where earlier ones stopped, and keys
// still differ within each fresh database.
double g_key = 46000.0;

// Only the state and the submitted flag vary; every job has the title X.
void addJob(const QString &state, const QString &submitted)
{
    g_key += 0.01;
    addRow(DataModule2->IBTable_job_search,
           {{"PK", g_key}, {"POS_STATE", state}, {"SUBMITTED", submitted}, {"POS_TITLE", "X"}});
}

// Splits on newline only, so the notice's leading blank line shows up as an empty string in the
// list.
QStringList memoLines(QDialog &w)
{
    return w.findChild<tk::ReportView *>(QStringLiteral("fld_memo"))->toPlainText().split(QLatin1Char('\n'));
}

// Finds the push button by object name anywhere under the dialog and clicks it, which runs its
// handlers before returning.
void click(QDialog &w, const char *button)
{
    w.findChild<QPushButton *>(QLatin1String(button))->click();
}

// Replaces each occurrence of today's date, in the app's MM_DD_YYYY form, with <today>, so the
// expected state file stays the same from day to day.
QStringList withoutToday(QStringList lines)
{
    const QString today = ulib::_ulib_Date_To_MM_DD_YYYY(QDate::currentDate());
    for (QString &line : lines)
        line.replace(today, QStringLiteral("<today>"));
    return lines;
}

} // namespace

class StatsReportTest : public QObject {
    Q_OBJECT
private slots:
    // FormActivate alone fills the memo with the notice, a blank line first, and sizes the window
    // to 942 by 439.
    void openingNotice()
    {
        fixtures::AppDatabase db;
        TJob_Search_Stats_Job_Title w(nullptr);
        w.FormActivate();
        QCOMPARE(
            memoLines(w),
            (QStringList{"", "This report will be only as current as your statistics are for the job titles.",
                         "You should update your statistics at least once per month, after all job searches",
                         "have been entered."}));
        QCOMPARE(w.size(), QSize(942, 439));
    }

    // Each button runs in its own row and must give the same single prompt and the same report.
    void titleReport_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Generate") << "btn_generate";
        QTest::newRow("the other Generate") << "btn_select_month";
    }
    void titleReport()
    {
        QFETCH(QString, button);
        fixtures::AppDatabase db;
        setMe();
        // Percentages are computed in float and then widened, so the stored value carries float
        // rounding (2/3 gives about 66.66667) rather than the double 66.666...
        addCategory(1, "DBA", 2.0, double(2.0f / 3.0f * 100.0f), "NO DATABASE EXPERIENCE");
        // The other rows cover over-long category and reason text, a null count with an empty
        // reason, and a second ORDER_ value; the resulting layout is compared against
        // title_stats.txt.
        addCategory(1, "A VERY LONG CATEGORY NAME THAT GOES PAST THIRTY", 0.0, 0.0,
                    "A REASON LONGER THAN FIFTY CHARACTERS IS CUT AT FIFTY WHEN PRINTED");
        addCategory(1, "WELDER", QVariant(), 0.0, QString());
        addCategory(2, "java", 1.0, double(1.0f / 3.0f * 100.0f), "*** NEW ENTRY, EDIT ME ***");
        TJob_Search_Stats_Job_Title w(nullptr);
        w.FormActivate();
        tk::ScriptedPrompts prompts;
        click(w, qPrintable(button));
        // Exactly one message with an empty title and an Ok button marks the end of generation,
        // and no errors are raised.
        QCOMPARE(prompts.errors(), QStringList());
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].title, QString());
        QCOMPARE(prompts.shown[0].text, QStringLiteral("I'm done !!!!!!!"));
        QCOMPARE(prompts.shown[0].buttons, tk::Buttons::Ok);
        QCOMPARE(fixtures::compareWithFile(memoLines(w), fixtures::dataFile("imports/title_stats.txt")),
                 QString());

        // Saving writes the memo to a fixed name in the reports folder, followed by a five-line
        // footer: blank, 55 dashes, the Saved to file line, 55 dashes, blank.
        click(w, "btn_save");
        const QString path = ulib::reportsFolder() + "_JOB_SEARCH_TITLE_STATS.txt";
        QStringList saved = fixtures::readLines(path);
        const QString rule(55, '-');
        QCOMPARE(saved.mid(saved.size() - 5), (QStringList{"", rule, "Saved to file: " + path, rule, ""}));
        // With the footer cut off, the body must match the same expected report as the memo.
        saved = saved.mid(0, saved.size() - 5);
        QCOMPARE(fixtures::compareWithFile(saved, fixtures::dataFile("imports/title_stats.txt")), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Every newline must be preceded by a carriage return, so the file uses CRLF line endings
        // throughout.
        QCOMPARE(bytes.count("\r\n"), bytes.count("\n"));
        // A second save replaces the file; it also holds the first framing.
        click(w, "btn_save");
        QCOMPARE(fixtures::readLines(path).count("Saved to file: " + path), 2);
    }

    // A null percentage in the second row makes the number conversion fail with an error; no done
    // message follows, and the memo keeps the lines already written for the DBA row.
    void emptyPercentageStopsKeepingTheLinesSoFar()
    {
        fixtures::AppDatabase db;
        addCategory(1, "DBA", 1.0, 50.0, QString());
        addCategory(1, "EMPTY", 1.0, QVariant(), QString());
        TJob_Search_Stats_Job_Title w(nullptr);
        tk::ScriptedPrompts prompts;
        click(w, "btn_generate");
        QCOMPARE(prompts.errors(), QStringList{"'' is not a valid floating point value"});
        QVERIFY(prompts.texts().isEmpty());
        const QStringList lines = memoLines(w);
        QVERIFY2(lines.last().startsWith("DBA_"), qPrintable(lines.last()));
    }

    // Eight jobs mix state spellings (upper case, lower case with a trailing space, empty, NA) and
    // submitted values (FALSE, F, empty, TRUE, N, yes) to exercise how the state report groups and
    // counts them against state_stats.txt.
    void stateReport()
    {
        fixtures::AppDatabase db;
        setMe();
        for (const auto &[state, submitted] : QList<QPair<QString, QString>>{{"CA", "FALSE"},
                                                                             {"ca ", "F"},
                                                                             {"CA", QString()},
                                                                             {"TX", "TRUE"},
                                                                             {"TX", "N"},
                                                                             {"NA", "F"},
                                                                             {QString(), "F"},
                                                                             {"WY", "yes"}})
            addJob(state, submitted);
        TJob_Search_Stats_State w(nullptr);
        w.FormActivate();
        tk::ScriptedPrompts prompts;
        click(w, "btn_generate");
        click(w, "btn_generate"); // counted afresh, not added up
        QCOMPARE(prompts.errors(), QStringList());
        // Each click shows its own done message, giving two in all.
        QCOMPARE(prompts.texts(), (QStringList{"I'm done !!!!!!!", "I'm done !!!!!!!"}));
        QCOMPARE(fixtures::compareWithFile(withoutToday(memoLines(w)),
                                           fixtures::dataFile("imports/state_stats.txt")),
                 QString());
        click(w, "btn_save");
        const QString path = ulib::reportsFolder() + "_JOB_SEARCH_STATE_STATS.txt";
        // The saved file has as many lines as the memo and its first twelve lines match; the
        // remaining lines are not compared.
        QCOMPARE(fixtures::readLines(path).size(), memoLines(w).size());
        QCOMPARE(fixtures::readLines(path).mid(0, 12), memoLines(w).mid(0, 12));
    }
};
QUORVEL_TEST(StatsReportTest)
#include "tst_rsjt.moc"
