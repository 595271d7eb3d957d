// The numbered bulk edits and the statistics updates of the import window.
#include "app/Unit2.h"
#include "app/ulib.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "imports/Unitjimp.h"
#include "imports/jimpedits.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

namespace {

// Starts at 45000 and grows by 0.001 with each added job, so PK and REFNUM stay unique and rise in
// insertion order across every test in the process.
double g_key = 45000.0;

// Appends and posts one row to the job search table through the data module; YYYYMMDD is derived
// from the date text, so "12/1/2003" gives 20031201.
void addJob(const QString &title, const QString &city = {}, const QString &contact = {},
            const QString &reason = {}, const QString &date = QStringLiteral("12/1/2003"),
            const QString &time = QStringLiteral("00:00"))
{
    tk::Table *t = DataModule2->IBTable_job_search;
    t->append();
    g_key += 0.001;
    t->setValue(QStringLiteral("PK"), g_key);
    t->setValue(QStringLiteral("REFNUM"), g_key);
    t->setAsString(QStringLiteral("DATE_"), date);
    t->setValue(QStringLiteral("YYYYMMDD"), ulib::_ulib_Date_To_YYYYMMDD(ulib::parseShortDate(date)));
    t->setValue(QStringLiteral("TIME_"), time);
    t->setValue(QStringLiteral("POS_TITLE"), title);
    t->setValue(QStringLiteral("POS_CITY"), city);
    t->setValue(QStringLiteral("CONTACT_NAME"), contact);
    t->setValue(QStringLiteral("REASON_NO_SUBMIT"), reason);
    t->post();
}

void addTitles(const QStringList &titles)
{
    for (const QString &title : titles)
        addJob(title);
}

void addRow(tk::Table *t, const QList<QPair<QString, QVariant>> &values)
{
    t->append();
    for (const auto &[column, value] : values)
        t->setValue(column, value);
    t->post();
}

void addEdit(const QString &from, const QString &to, const QString &reason = QString())
{
    addRow(DataModule2->IBTable_js_edit,
           {{"CHANGE_FROM", from}, {"CHANGE_TO", to}, {"REASON_NO_SUBMIT", reason}});
}

// Fills a category row with a count of 99, a percentage of 12.5 and an as-of date of 1/1/2003, so
// tests can see whether a recount overwrote them.
void addCategory(int order, const QString &category, const QString &reason = QString())
{
    addRow(DataModule2->IBTable_stats_jt, {{"ORDER_", order},
                                           {"CATEGORY", category},
                                           {"COUNT_", 99.0},
                                           {"PERCENTAGE", 12.5},
                                           {"REASON_NOT_SUBMITTED", reason},
                                           {"AS_OF_DATE", QDateTime(QDate(2003, 1, 1), QTime(0, 0))}});
}

// One line per row of a table, as committed, in the given order.
QStringList committed(const char *table, const QStringList &columns, const QString &order = QString())
{
    // A separate connection on physical_file sees only the rows the window's connection has
    // committed; a null is shown as "<null>", and columns are joined by '|'.
    auto connection = fixtures::openConnection(physical_file);
    tk::Table t(connection.get(), QLatin1String(table));
    // With no order given, rows come in the table's default order.
    if (!order.isEmpty())
        t.setIndexFieldNames(order);
    t.open();
    QStringList lines;
    for (t.first(); !t.eof(); t.next()) {
        QStringList values;
        for (const QString &c : columns)
            values << (t.isNull(c) ? QStringLiteral("<null>") : t.asString(c));
        lines << values.join(QLatin1Char('|'));
    }
    return lines;
}

void click(Tjob_search_import_edits_form &w, const char *button)
{
    w.findChild<QPushButton *>(QLatin1String(button))->click();
}

QString status(Tjob_search_import_edits_form &w, const char *bar)
{
    return w.findChild<QStatusBar *>(QLatin1String(bar))->currentMessage();
}

QStringList memoLines(Tjob_search_import_edits_form &w)
{
    // A memo with no text still yields one empty line, as recountAnsweredNoChangesNothing expects.
    return w.findChild<QPlainTextEdit *>(QStringLiteral("fld_memo"))->toPlainText().split(QLatin1Char('\n'));
}

// Computed once, when the program starts; it is the expected AS_OF_DATE of rows the window
// updates.
const QString kToday = ulib::shortDateText(QDate::currentDate());

} // namespace

// Drives the import window's buttons on fresh databases and checks committed rows, memo lines,
// status bars and prompts.
class JimpEditsTest : public QObject {
    Q_OBJECT
private slots:
    void collectTitlesTwiceAddsNothingTheSecondTime()
    {
        fixtures::AppDatabase db;
        // Five titles give three entries: trimming and upper-casing merge the two developer
        // titles, and the null title adds nothing.
        addTitles({"Sr. Developer ", "sr. developer", "QA", QString(), "  Build Engineer"});
        Tjob_search_import_edits_form w(nullptr);
        // FormActivate is called directly because the window is never shown.
        w.FormActivate();
        // Prompts raised while this object lives are recorded, and answered from its answers list,
        // instead of being shown.
        tk::ScriptedPrompts prompts;
        click(w, "btn_update_job_title_edit");
        const QStringList once = committed("JS_EDIT_4", {"CHANGE_FROM", "CHANGE_TO", "REASON_NO_SUBMIT"});
        QCOMPARE(once, (QStringList{"BUILD ENGINEER|*** NEW ENTRY, EDIT ME ***|<null>",
                                    "QA|*** NEW ENTRY, EDIT ME ***|<null>",
                                    "SR. DEVELOPER|*** NEW ENTRY, EDIT ME ***|<null>"}));
        // The second click finds every title already present and adds no rows, but it still
        // appends a memo line.
        click(w, "btn_update_job_title_edit");
        QCOMPARE(committed("JS_EDIT_4", {"CHANGE_FROM", "CHANGE_TO", "REASON_NO_SUBMIT"}), once);
        QCOMPARE(prompts.errors(), QStringList());
        QCOMPARE(memoLines(w), (QStringList{"(2) Update Job Title  Edits", "(2) Update Job Title  Edits"}));
        QCOMPARE(status(w, "StatusBar1"), QStringLiteral("5"));
    }

    // Titles are matched to CHANGE_FROM ignoring case and surrounding spaces, and replaced by the
    // trimmed, upper-cased CHANGE_TO. A title with no edit keeps its original case, and a null
    // title stays null.
    void applyTitleEdits()
    {
        fixtures::AppDatabase db;
        addTitles({"Sr. Developer ", "qa", "Unknown Title", QString()});
        addEdit("SR. DEVELOPER", " senior developer ");
        addEdit("qa", "QA FROM LOWER");
        addEdit("QA", "QA FROM UPPER"); // comes first in CHANGE_FROM order
        Tjob_search_import_edits_form w(nullptr);
        w.FormActivate();
        tk::ScriptedPrompts prompts;
        click(w, "btn_update_job_title");
        QCOMPARE(prompts.errors(), QStringList());
        QCOMPARE(committed("JSEARCH_4", {"POS_TITLE"}),
                 (QStringList{"SENIOR DEVELOPER", "QA FROM UPPER", "Unknown Title", "<null>"}));
        QCOMPARE(memoLines(w), QStringList{"(4) Update Job Title"});
        QCOMPARE(status(w, "StatusBar1"), QStringLiteral("4"));
    }

    // Applying right after collecting replaces each title with the new-entry placeholder, the
    // CHANGE_TO of every collected row.
    void applyBeforeEditingRenamesToTheNewEntryText()
    {
        fixtures::AppDatabase db;
        addTitles({"Java Developer", "Tester"});
        Tjob_search_import_edits_form w(nullptr);
        w.FormActivate();
        tk::ScriptedPrompts prompts;
        click(w, "btn_update_job_title_edit");
        click(w, "btn_update_job_title");
        QCOMPARE(committed("JSEARCH_4", {"POS_TITLE"}),
                 (QStringList{"*** NEW ENTRY, EDIT ME ***", "*** NEW ENTRY, EDIT ME ***"}));
    }

    // List completions: which rows are considered and what the list holds after.
    void listCompletions_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("start"); // "first", "last row", "after a walk"
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("(4) from the first") << "btn_update_position_title_table"
                                            << "POSTITLE_4"
                                            << "POS_TITLE"
                                            << "first" << QStringList{"ANALYST", "JAVA DEV", "OLD TITLE"};
        QTest::newRow("(4) from the last row") << "btn_update_position_title_table"
                                               << "POSTITLE_4"
                                               << "POS_TITLE"
                                               << "last row" << QStringList{"ANALYST", "OLD TITLE"};
        QTest::newRow("(4) after a walk to the end") << "btn_update_position_title_table"
                                                     << "POSTITLE_4"
                                                     << "POS_TITLE"
                                                     << "after a walk" << QStringList{"OLD TITLE"};
        QTest::newRow("(7) cities") << "btn_update_city"
                                    << "CITY_4"
                                    << "CITY"
                                    << "last row" << QStringList{"O FALLON", "SAN JOSE", "old city"};
        QTest::newRow("(8) contacts") << "btn_update_contact_name"
                                      << "CONTACT_NAME_4"
                                      << "CONTACT_NAME"
                                      << "after a walk" << QStringList{"ACME", "JANE ROE", "old contact"};
    }
    void listCompletions()
    {
        QFETCH(QString, button);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, start);
        QFETCH(QStringList, expected);
        fixtures::AppDatabase db;
        addJob(" java dev", "San Jose", "Jane Roe");
        addJob(QString(), "san jose ", QString());
        addJob("Java Dev ", "O FALLON", " acme ");
        addJob("Analyst", QString(), "jane roe");
        // Picks the list table named by the row and adds one existing entry to it, which must
        // survive.
        tk::Table *list = table == "POSTITLE_4" ? DataModule2->IBTable_postitle
                          : table == "CITY_4"   ? DataModule2->IBTable_city
                                                : DataModule2->IBTable_contact_name;
        addRow(list, {{column, table == "POSTITLE_4" ? "OLD TITLE"
                               : table == "CITY_4"   ? "old city"
                                                     : "old contact"}});
        Tjob_search_import_edits_form w(nullptr);
        w.FormActivate();
        tk::ScriptedPrompts prompts;
        tk::Table *jobs = DataModule2->IBTable_job_search;
        if (start == "first")
            jobs->first();
        if (start == "last row")
            jobs->setRecNo(jobs->recordCount() - 1);
        // Applying the title edits walks the job table and leaves its cursor past the last row.
        if (start == "after a walk")
            click(w, "btn_update_job_title");
        click(w, qPrintable(button));
        QCOMPARE(prompts.errors(), QStringList());
        // Ordering by the column makes the expected list sorted.
        QCOMPARE(committed(qPrintable(table), {column}, column), expected);
    }

    // setRecNo(1) selects the second row, so "Skipped" is not considered. "Oracle DBA" and "oracle
    // dba " add a single ORACLE DBA row with zero count and percentage, the placeholder reason and
    // today's date. "Java" adds nothing because the existing "java" matches ignoring case, and
    // that row keeps its old values.
    void statusCategoriesFromTheCurrentRow()
    {
        fixtures::AppDatabase db;
        addTitles({"Skipped", "Oracle DBA", "oracle dba ", QString(), "Java"});
        addCategory(2, "java");
        Tjob_search_import_edits_form w(nullptr);
        w.FormActivate();
        tk::ScriptedPrompts prompts;
        DataModule2->IBTable_job_search->setRecNo(1);
        click(w, "btn_update_status_table_with_new_import_values");
        QCOMPARE(prompts.errors(), QStringList());
        QCOMPARE(committed("STATS_JT_4", {"ORDER_", "CATEGORY", "COUNT_", "PERCENTAGE",
                                          "REASON_NOT_SUBMITTED", "AS_OF_DATE"}),
                 (QStringList{"1|ORACLE DBA|0|0|*** NEW ENTRY, EDIT ME ***|" + kToday,
                              "2|java|99|12.5|<null>|1/1/2003"}));
        QCOMPARE(memoLines(w), QStringList{"(6) Update Status Table With New Import Values"});
    }

    // The reason list is rebuilt from the reasons in use: OLD REASON goes, both old "late" rows
    // collapse with "LATE " into one LATE, and the empty reason adds nothing.
    void reasonsListHoldsOnlyReasonsInUse()
    {
        fixtures::AppDatabase db;
        addJob("A", QString(), QString(), "LATE ");
        addJob("B", QString(), QString(), "Too far");
        addJob("C", QString(), QString(), QString());
        addJob("D", QString(), QString(), "late");
        for (const char *reason : {"OLD REASON", "late", "LATE"})
            addRow(DataModule2->IBTable_reason, {{"REASON", reason}});
        Tjob_search_import_edits_form w(nullptr);
        w.FormActivate();
        tk::ScriptedPrompts prompts;
        click(w, "btn_update_reason_not_submitted_table");
        QCOMPARE(prompts.errors(), QStringList());
        QCOMPARE(committed("REASON_4", {"REASON"}, "REASON"), (QStringList{"LATE", "TOO FAR"}));
        QCOMPARE(memoLines(w), QStringList{"(7) Update Reason Not Submitted"});
    }

    void reasonsIntoTheJobSearchRows_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // With Yes, each title takes the trimmed, upper-cased reason of the first edit, in CHANGE_FROM
    // order, whose CHANGE_TO matches it ignoring case. The "A" edit's empty reason therefore beats
    // "never used" and clears the cobol coder's reason to null, while Painter, which has no edit,
    // keeps its own. With No, no row changes, but the memo line and the prompt still appear.
    void reasonsIntoTheJobSearchRows()
    {
        QFETCH(bool, yes);
        fixtures::AppDatabase db;
        addJob("Senior Developer", QString(), QString(), "AUTOMATED E-MAIL");
        addJob("cobol coder ", QString(), QString(), "AUTOMATED SCAN OF MAILBOX");
        addJob("Painter", QString(), QString(), "OWN REASON");
        addEdit("A", "COBOL CODER", "");
        addEdit("B", "Cobol Coder", "never used");
        addEdit("SR DEV", "SENIOR DEVELOPER", " needs clearance ");
        Tjob_search_import_edits_form w(nullptr);
        w.FormActivate();
        tk::ScriptedPrompts prompts;
        // One answer is queued for the single question asked.
        prompts.answers << (yes ? tk::Answer::Yes : tk::Answer::No);
        click(w, "btn_update_job_search_reason_not_submitted");
        QCOMPARE(prompts.titles(), QStringList{"STATISTICS UPDATE"});
        QCOMPARE(prompts.texts(), QStringList{jimp::statisticsQuestion()});
        QCOMPARE(prompts.shown[0].buttons, tk::Buttons::YesNo);
        QCOMPARE(memoLines(w), QStringList{"(12) Update Job Search Reason Not Submitted"});
        const QStringList rows = committed("JSEARCH_4", {"POS_TITLE", "REASON_NO_SUBMIT"});
        if (!yes) {
            QCOMPARE(rows.join(';'),
                     QStringLiteral("Senior Developer|AUTOMATED E-MAIL;cobol coder|AUTOMATED SCAN OF "
                                    "MAILBOX;Painter|OWN REASON"));
            return;
        }
        QCOMPARE(rows, (QStringList{"Senior Developer|NEEDS CLEARANCE", "cobol coder|<null>",
                                    "Painter|OWN REASON"}));
        QCOMPARE(status(w, "StatusBar1"), QStringLiteral("3 of 3"));
    }

    // Rows are added latest first, so their REFNUMs rise in the opposite order to their date and
    // time.
    void resetKeysFollowDateAndTime()
    {
        fixtures::AppDatabase db;
        addJob("late in the day", QString(), QString(), QString(), "12/2/2003", "14:00");
        addJob("early in the day", QString(), QString(), QString(), "12/2/2003", "09:30");
        addJob("day before", QString(), QString(), QString(), "12/1/2003", "23:50");
        const QStringList refnums = committed("JSEARCH_4", {"REFNUM"});
        Tjob_search_import_edits_form w(nullptr);
        w.FormActivate();
        tk::ScriptedPrompts prompts;
        click(w, "btn_reset_pk");
        QCOMPARE(prompts.errors(), QStringList());
        // New PKs follow date then time, starting at k0 and rising by 1e-10 per row, while each
        // row keeps its own REFNUM; the reversed list equals the REFNUMs read before.
        const QStringList rows = committed("JSEARCH_4", {"POS_TITLE", "PK", "REFNUM"});
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].section('|', 0, 0), QStringLiteral("day before"));
        QCOMPARE(rows[1].section('|', 0, 0), QStringLiteral("early in the day"));
        QCOMPARE(rows[2].section('|', 0, 0), QStringLiteral("late in the day"));
        const double k0 = rows[0].section('|', 1, 1).toDouble();
        // The 1e-11 tolerance allows for rounding when the keys pass through text.
        QVERIFY(qAbs(rows[1].section('|', 1, 1).toDouble() - k0 - 1e-10) < 1e-11);
        QVERIFY(qAbs(rows[2].section('|', 1, 1).toDouble() - k0 - 2e-10) < 1e-11);
        QCOMPARE(QStringList({rows[2].section('|', 2), rows[1].section('|', 2), rows[0].section('|', 2)}),
                 refnums);
        QCOMPARE(DataModule2->IBTable_job_search->indexName(), QStringLiteral("YYYYMMDD_TIME_ASCENDING"));
        QCOMPARE(status(w, "StatusBar2"), QStringLiteral("3"));
        QCOMPARE(status(w, "StatusBar1"), QStringLiteral("3"));
    }

    void recount()
    {
        fixtures::AppDatabase db;
        // After trimming and upper-casing, the five rows are two SENIOR ORACLE DBA, one JAVA
        // DEVELOPER, one PAINTER and one null; every one counts toward the total of 5.
        addTitles({"SENIOR ORACLE DBA", "  senior oracle dba ", "Java Developer", "Painter", QString()});
        addCategory(1, "ORACLE DBA");
        addCategory(1, "DBA");
        // DBA comes before ORACLE DBA in the table's order, so DBA takes both oracle rows and
        // ORACLE DBA gets 0; matching ignores case, so "java" counts JAVA DEVELOPER. Unmatched
        // categories are reset to 0, and the blank category is stored empty.
        addCategory(1, "WELDER");
        addCategory(2, "java");
        addCategory(1, "   "); // empty: never matches
        Tjob_search_import_edits_form w(nullptr);
        w.FormActivate();
        tk::ScriptedPrompts prompts;
        prompts.answers << tk::Answer::Yes;
        click(w, "btn_update_job_title_stats_table");
        QCOMPARE(prompts.errors(), QStringList());
        QCOMPARE(prompts.titles(), QStringList{"STATISTICS UPDATE"});
        // 2 and 1 of 5 rows: 40 and 20 per cent; the rest counts nowhere.
        QCOMPARE(committed("STATS_JT_4", {"ORDER_", "CATEGORY", "COUNT_", "PERCENTAGE", "AS_OF_DATE"}),
                 (QStringList{"1||0|0|" + kToday, "1|DBA|2|40|" + kToday, "1|ORACLE DBA|0|0|" + kToday,
                              "1|WELDER|0|0|" + kToday, "2|java|1|20|" + kToday}));
        QCOMPARE(memoLines(w), QStringList{"(11) Update Job Title Stats Table"});
        QCOMPARE(status(w, "StatusBar1"), QStringLiteral("5"));
    }

    // No FormActivate call here: the recount button works without it.
    void recountPercentagesAreSinglePrecision()
    {
        fixtures::AppDatabase db;
        addTitles({"A", "A", "B"});
        addCategory(1, "A");
        Tjob_search_import_edits_form w(nullptr);
        tk::ScriptedPrompts prompts;
        prompts.answers << tk::Answer::Yes;
        click(w, "btn_update_job_title_stats_table");
        DataModule2->IBTable_stats_jt->refresh();
        const double stored = DataModule2->IBTable_stats_jt->asFloat(QStringLiteral("PERCENTAGE"));
        // 2 of 3 rows gives 66.66667 when computed in float, which differs from the double value
        // 66.666...
        QCOMPARE(stored, double(2.0f / 3.0f * 100.0f));
        QVERIFY(stored != 2.0 / 3.0 * 100.0);
    }

    // With no job rows the category gets a count of 0 and a percentage of 0, and its date is still
    // set to today.
    void recountOnAnEmptyJobTable()
    {
        fixtures::AppDatabase db;
        addCategory(1, "DBA");
        Tjob_search_import_edits_form w(nullptr);
        tk::ScriptedPrompts prompts;
        prompts.answers << tk::Answer::Yes;
        click(w, "btn_update_job_title_stats_table");
        QCOMPARE(prompts.errors(), QStringList());
        QCOMPARE(committed("STATS_JT_4", {"CATEGORY", "COUNT_", "PERCENTAGE", "AS_OF_DATE"}),
                 QStringList{"DBA|0|0|" + kToday});
    }

    void recountAnsweredNoChangesNothing()
    {
        fixtures::AppDatabase db;
        addTitles({"DBA"});
        addCategory(1, "DBA");
        Tjob_search_import_edits_form w(nullptr);
        tk::ScriptedPrompts prompts;
        prompts.answers << tk::Answer::No;
        click(w, "btn_update_job_title_stats_table");
        QCOMPARE(committed("STATS_JT_4", {"COUNT_", "AS_OF_DATE"}), QStringList{"99|1/1/2003"});
        // Answering No also leaves the memo empty, unlike the reasons button, which writes its
        // memo line either way.
        QCOMPARE(memoLines(w), QStringList{QString()});
    }

    void reasonsIntoTheStatistics()
    {
        fixtures::AppDatabase db;
        // Categories match edits by CHANGE_TO, ignoring case and spaces. "A DBA" precedes "Z DBA"
        // in CHANGE_FROM order, so "dba" takes FIRST IN ORDER, trimmed and upper-cased, while its
        // own text stays unchanged. PAINTER's empty reason becomes null, and WELDER, having no
        // edit, keeps KEPT.
        addCategory(1, "dba");
        addCategory(1, "PAINTER");
        addCategory(2, "WELDER", "KEPT");
        addEdit("Z DBA", "DBA", "second in order");
        addEdit("A DBA", " dba ", " first in order ");
        addEdit("PAINTER", "PAINTER", "");
        Tjob_search_import_edits_form w(nullptr);
        tk::ScriptedPrompts prompts;
        click(w, "btn_update_reason_not_submitted_in_stats_table");
        QCOMPARE(prompts.errors(), QStringList());
        QCOMPARE(committed("STATS_JT_4", {"CATEGORY", "REASON_NOT_SUBMITTED"}),
                 (QStringList{"PAINTER|<null>", "dba|FIRST IN ORDER", "WELDER|KEPT"}));
        QCOMPARE(memoLines(w), QStringList{"(10) Update Reason Not Submitted in Stats Table"});
        QCOMPARE(status(w, "StatusBar1"), QStringLiteral("Current Record In Job Stats Table: 3"));
        QCOMPARE(status(w, "StatusBar2"), QStringLiteral("Current Record In Job Search Table: 3"));
    }

    // Small alphabets make many overlapping keywords: the automaton must give
    // the answer of trying every category in order.
    void categoryMatcherAgreesWithTheWalkInOrder()
    {
        // A fixed seed makes every run test the same cases.
        QRandomGenerator random(20031201);
        // Builds words of 0 to maxLength letters from A, B and C; empty words test that empty
        // categories never match.
        auto word = [&](int maxLength) {
            QString w;
            const int length = random.bounded(maxLength + 1);
            for (int i = 0; i < length; ++i)
                w += QChar(u'A' + random.bounded(3));
            return w;
        };
        for (int round = 0; round < 2000; ++round) {
            QStringList categories;
            // bounded(1, 12) excludes 12, so each round has 1 to 11 categories.
            for (int i = random.bounded(1, 12); i > 0; --i)
                categories << word(4);
            const jimp::CategoryMatcher matcher(categories);
            for (int t = 0; t < 10; ++t) {
                const QString title = word(12);
                int expected = -1;
                // The reference answer: the index of the first non-empty category contained in the
                // title, or -1.
                for (int i = 0; i < categories.size() && expected < 0; ++i)
                    if (!categories[i].isEmpty() && title.contains(categories[i]))
                        expected = i;
                QCOMPARE(matcher.firstIn(title), expected);
            }
        }
    }

    // Buttons that open another window modally, with the memo expected afterwards; PickLists
    // writes no memo line.
    void otherWindows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("memo");
        QTest::newRow("(2)") << "btn_open_modify_job_title_edits_table"
                             << "TJob_Title_Edit" << QStringList{"(3) Open Job Title Edits Table"};
        QTest::newRow("PickLists") << "btn_picklists"
                                   << "Tpick_list_form" << QStringList{QString()};
    }
    void otherWindows()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(QStringList, memo);
        fixtures::AppDatabase db;
        Tjob_search_import_edits_form w(nullptr);
        w.FormActivate();
        QString opened;
        // The zero-delay timer fires inside the modal window's own event loop, started by the
        // click, records the window's class and closes it; if no modal window opens, opened stays
        // empty.
        QTimer::singleShot(0, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        click(w, qPrintable(button));
        QCOMPARE(opened, window);
        QCOMPARE(memoLines(w), memo);
    }

    // Index 0 beats 1 in "SENIOR ORACLE DBA" by list order, not by length or position. "ABCX"
    // fails ABCD at X and must fall back to BC to find BCX; C is also present but comes later in
    // the list. In "ABC", BC lies only inside a partial match of ABCD.
    void categoryMatcher_data()
    {
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("expected");
        const QStringList list{"DBA", "ORACLE DBA", "JAVA", "AVA", "", "SENIOR JAVA DEVELOPER"};
        QTest::newRow("first in order wins") << list << "SENIOR ORACLE DBA" << 0;
        QTest::newRow("overlapping keywords") << list << "SENIOR JAVA DEVELOPER" << 2;
        QTest::newRow("suffix of a keyword") << list << "LAVA LAMP TESTER" << 3;
        QTest::newRow("none") << list << "PAINTER" << -1;
        QTest::newRow("empty title") << list << "" << -1;
        QTest::newRow("failure link back to a shorter keyword")
            << QStringList{"ABCD", "BCX", "C"} << "ABCX" << 1;
        QTest::newRow("only later keyword found") << QStringList{"ABCD", "BC"} << "ABC" << 1;
    }
    void categoryMatcher()
    {
        QFETCH(QStringList, categories);
        QFETCH(QString, title);
        QFETCH(int, expected);
        QCOMPARE(jimp::CategoryMatcher(categories).firstIn(title), expected);
        // The same answer as trying every category in order.
        int plain = -1;
        // The same walk in order as in the random test, so both the cases and the matcher are
        // checked.
        for (int i = 0; i < categories.size() && plain < 0; ++i)
            if (!categories[i].isEmpty() && title.contains(categories[i]))
                plain = i;
        QCOMPARE(plain, expected);
    }
};
// Registers the class under the name JimpEditsTest.
QUORVEL_TEST(JimpEditsTest)
#include "tst_jimp_edits.moc"
