/*
 * Tests the job-search window (TJob_Search) against the rows of DataModule2's job_search table.
 * Each test gets a fresh AppDatabase from init and cleanup, seeds rows with addRow, builds a
 * window and drives it by clicking controls found by object name. Results are checked both in the
 * window's live table and through storedRows, which reads only committed data over a second
 * connection. ScriptedPrompts records every message, question and file request, and hands out
 * queued answers and file names, so tests can assert on titles, texts and errors. The cases cover
 * control states, ACTIVE_CHANGED stamping, keys of added and follow-up rows, related-record
 * updates, ordering, deletion, refused saves, filters and F2 pick lists.
 */
#include "app/Unit2.h"
#include "app/ulib.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "jobsearch/Unit6.h"
#include "payments/Unit5.h"
#include "toolkit/dbwidgets.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// A control of a window by its name; fails the test when it is missing.
template <class T> T *c(QObject *window, const char *name)
{
    // findChild searches recursively by object name; qFatal aborts the whole test run, not just
    // the current test.
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

using Row = QMap<QString, QVariant>;

// The window's own table: tests read its current row, state and displayed rows through this
// pointer, including values typed but not yet saved.
tk::Table *js()
{
    return DataModule2->IBTable_job_search;
}

void addRow(const Row &values)
{
    tk::Table *t = js();
    t->append();
    // Stored rows always carry their date as text too, as every writer keeps it.
    if (values.contains("DATE_") && !values.contains("YYYYMMDD"))
        t->setValue(QStringLiteral("YYYYMMDD"),
                    values["DATE_"].toDateTime().toString(QStringLiteral("yyyyMMdd")));
    // QMap iterates in key order, so columns are set alphabetically rather than in the order
    // written; the derived YYYYMMDD is set first and only when the caller gave none.
    for (auto it = values.begin(); it != values.end(); ++it)
        t->setValue(it.key(), it.value());
    t->post();
}

// Every stored row, read back through a second attachment (so only committed
// data counts), keyed by PK text.
QMap<QString, Row> storedRows()
{
    // A separate connection to the same database file, so values pending or cached in
    // DataModule2's tables do not count.
    auto conn = fixtures::openConnection(physical_file);
    tk::Table t(conn.get(), QStringLiteral("JSEARCH_4"));
    t.open();
    QMap<QString, Row> rows;
    for (t.first(); !t.eof(); t.next()) {
        Row r;
        for (const tk::FieldInfo &f : t.fields())
            r[f.name] = t.value(f.name);
        // Keys are the PK rendered as text, for example 45000.5 becomes "45000.5"; two rows with
        // the same text would leave only the later one.
        rows[t.asString(QStringLiteral("PK"))] = r;
    }
    return rows;
}

QStringList shownColumn(const QString &column)
{
    tk::Table *t = js();
    // Fetches every remaining row first; rowText then gives the displayed text in the table's
    // current order and filter.
    t->fetchMore(INT_MAX);
    QStringList out;
    const int c = t->columnIndex(column);
    for (int r = 0; r < t->fetchedCount(); ++r)
        out << t->rowText(r, c);
    return out;
}

QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

} // namespace

class JobSearchTest : public QObject {
    Q_OBJECT
    std::unique_ptr<fixtures::AppDatabase> m_db;

private slots:
    // Qt Test calls init before and cleanup after each test function and each data row, so every
    // case starts from a new AppDatabase.
    void init() { m_db = std::make_unique<fixtures::AppDatabase>(); }
    void cleanup() { m_db.reset(); }

    // Checks the layout of a shown window, then the control states in browse mode, in edit mode
    // and again after cancel.
    void statesFollowTheButtons()
    {
        tk::ScriptedPrompts p;
        addRow({{"PK", 45000.5}, {"DATE_", day(2024, 3, 1)}});
        TJob_Search w(nullptr);
        w.resize(1180, 780);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Job_Search"));
        // The state list has 62 entries, from "--" to "AP".
        QCOMPARE(c<QComboBox>(&w, "fld_state")->count(), 62);
        QCOMPARE(c<QComboBox>(&w, "fld_state")->itemText(0), QStringLiteral("--"));
        QCOMPARE(c<QComboBox>(&w, "fld_state")->itemText(61), QStringLiteral("AP"));
        QCOMPARE(c<QComboBox>(&w, "fld_active")->itemText(0), QStringLiteral("TRUE"));
        QCOMPARE(c<tk::DBGrid>(&w, "DBGrid1")->model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("TITLE"));
        QCOMPARE(c<tk::DBGrid>(&w, "DBGrid1")->columnWidth(3), 200);

        // Browse-mode expectations: add, edit, delete, filter and follow-up on; save and cancel
        // off; memo, city and date disabled; related box and date picker hidden and disabled; grid
        // enabled.
        auto normal = [&] {
            QVERIFY(c<QPushButton>(&w, "btn_add")->isEnabled() &&
                    c<QPushButton>(&w, "btn_edit")->isEnabled() &&
                    c<QPushButton>(&w, "btn_delete")->isEnabled());
            QVERIFY(!c<QPushButton>(&w, "btn_save")->isEnabled() &&
                    !c<QPushButton>(&w, "btn_cancel")->isEnabled());
            QVERIFY(c<QPushButton>(&w, "btn_filter_records")->isEnabled() &&
                    c<QPushButton>(&w, "btn_followup")->isEnabled());
            QVERIFY(!c<tk::DBMemo>(&w, "fld_memo")->isEnabled() &&
                    !c<QComboBox>(&w, "fld_city")->isEnabled() &&
                    !c<tk::DBEdit>(&w, "fld_date")->isEnabled());
            QVERIFY(c<tk::DBGrid>(&w, "DBGrid1")->isEnabled());
            QVERIFY(c<QCheckBox>(&w, "fld_related")->isHidden() &&
                    !c<QCheckBox>(&w, "fld_related")->isEnabled());
            QVERIFY(c<tk::DatePicker>(&w, "DateTimePicker_date")->isHidden() &&
                    !c<tk::DatePicker>(&w, "DateTimePicker_date")->isEnabled());
        };
        normal();
        // Editing flips the buttons, enables fields and the related box, disables the grid, and
        // lays the date picker over fld_date, showing the row's date.
        c<QPushButton>(&w, "btn_edit")->click();
        QVERIFY(!c<QPushButton>(&w, "btn_add")->isEnabled() && !c<QPushButton>(&w, "btn_edit")->isEnabled() &&
                !c<QPushButton>(&w, "btn_delete")->isEnabled());
        QVERIFY(c<QPushButton>(&w, "btn_save")->isEnabled() &&
                c<QPushButton>(&w, "btn_cancel")->isEnabled() &&
                c<QPushButton>(&w, "btn_followup")->isEnabled());
        QVERIFY(c<tk::DBMemo>(&w, "fld_memo")->isEnabled() && c<QComboBox>(&w, "fld_state")->isEnabled() &&
                !c<tk::DBGrid>(&w, "DBGrid1")->isEnabled());
        QVERIFY(c<QCheckBox>(&w, "fld_related")->isVisible() && c<QCheckBox>(&w, "fld_related")->isEnabled());
        QVERIFY(c<tk::DatePicker>(&w, "DateTimePicker_date")->isVisible());
        QCOMPARE(c<tk::DatePicker>(&w, "DateTimePicker_date")->geometry(),
                 c<tk::DBEdit>(&w, "fld_date")->geometry());
        QCOMPARE(c<tk::DatePicker>(&w, "DateTimePicker_date")->date(), QDate(2024, 3, 1));
        c<QPushButton>(&w, "btn_cancel")->click();
        normal();
        // Cancel leaves the table in Browse state again and raises no errors.
        QCOMPARE(js()->state(), tk::Table::State::Browse);
        QVERIFY(p.errors().isEmpty());
    }

    // Only a change of truth stamps ACTIVE_CHANGED: T and y count as true and empty as false, so T
    // to TRUE and empty to FALSE keep the old stamp.
    void activeChangedOnlyWhenTruthChanges_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("stamped");
        QTest::newRow("true to false") << "TRUE"
                                       << "FALSE" << true;
        QTest::newRow("true kept") << "TRUE"
                                   << "TRUE" << false;
        QTest::newRow("letter T read as true") << "T"
                                               << "TRUE" << false;
        QTest::newRow("lower y read as true") << "y"
                                              << "FALSE" << true;
        QTest::newRow("empty read as false") << ""
                                             << "FALSE" << false;
        QTest::newRow("empty to true") << ""
                                       << "TRUE" << true;
    }
    void activeChangedOnlyWhenTruthChanges()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, stamped);
        tk::ScriptedPrompts p;
        // ACTIVE_CHANGED starts at 2020-01-01, so an unstamped save still shows that date and a
        // stamped one shows today.
        addRow({{"PK", 45000.5},
                {"REFNUM", 45000.5},
                {"ACTIVE_", before},
                {"ACTIVE_CHANGED", day(2020, 1, 1)},
                {"DATE_", day(2024, 3, 1)}});
        TJob_Search w(nullptr);
        w.FormActivate();
        c<QPushButton>(&w, "btn_edit")->click();
        c<QComboBox>(&w, "fld_active")->setCurrentText(after);
        c<QPushButton>(&w, "btn_save")->click();
        QVERIFY2(p.errors().isEmpty(), qPrintable(p.errors().join('\n')));
        const Row r = storedRows().value(QStringLiteral("45000.5"));
        QCOMPARE(r["ACTIVE_"].toString(), after);
        QCOMPARE(r["ACTIVE_CHANGED"].toDateTime().date(), stamped ? QDate::currentDate() : QDate(2020, 1, 1));
        // The save must also keep DATE_ and its text twin YYYYMMDD unchanged.
        QCOMPARE(r["DATE_"].toDateTime().date(), QDate(2024, 3, 1));
        QCOMPARE(r["YYYYMMDD"].toString(), QStringLiteral("20240301"));
    }

    // New rows, whether added or follow-ups, store no ACTIVE_CHANGED even when their flag differs
    // from the row edited before them.
    void newRowsNeverStampActiveChanged()
    {
        tk::ScriptedPrompts p;
        addRow({{"PK", 45000.5}, {"REFNUM", 45000.5}, {"ACTIVE_", "TRUE"}, {"DATE_", day(2024, 3, 1)}});
        TJob_Search w(nullptr);
        w.FormActivate();
        // Edit remembers "true"; the new row must not be compared with it.
        c<QPushButton>(&w, "btn_edit")->click();
        c<QPushButton>(&w, "btn_cancel")->click();
        c<QPushButton>(&w, "btn_add")->click();
        c<QComboBox>(&w, "fld_active")->setCurrentText(QStringLiteral("FALSE"));
        c<QPushButton>(&w, "btn_save")->click();
        // A follow-up of the first row, with its active flag set.
        QVERIFY(js()->locate(QStringLiteral("PK"), 45000.5));
        c<QPushButton>(&w, "btn_followup")->click();
        c<QComboBox>(&w, "fld_active")->setCurrentText(QStringLiteral("TRUE"));
        c<QPushButton>(&w, "btn_save")->click();
        QVERIFY2(p.errors().isEmpty(), qPrintable(p.errors().join('\n')));
        const auto rows = storedRows();
        // The seeded row plus the added row and the follow-up; only the seeded row may carry a
        // stamp.
        QCOMPARE(rows.size(), 3);
        for (const Row &r : rows)
            if (r["PK"].toDouble() != 45000.5)
                QVERIFY2(r["ACTIVE_CHANGED"].isNull(), qPrintable(r["ACTIVE_"].toString()));
    }

    // An added row gets PK and REFNUM above 40000; its follow-up shares the REFNUM under a new PK,
    // and saving the first row again keeps both keys.
    void keysOfAddFollowupAndResave()
    {
        tk::ScriptedPrompts p;
        TJob_Search w(nullptr);
        w.FormActivate();
        c<QPushButton>(&w, "btn_add")->click();
        c<tk::DatePicker>(&w, "DateTimePicker_date")->setDate(QDate(2024, 5, 6));
        c<QPushButton>(&w, "btn_save")->click();
        tk::Table *t = js();
        const double pk = t->asFloat(QStringLiteral("PK"));
        const double ref = t->asFloat(QStringLiteral("REFNUM"));
        QVERIFY(pk > 40000 && ref > 40000);
        // Keys travel as 15-digit text: what is stored must survive that round trip.
        QCOMPARE(ulib::keyFromText(ulib::keyText(ref)), ref);

        c<QPushButton>(&w, "btn_followup")->click();
        QCOMPARE(t->asFloat(QStringLiteral("REFNUM")), ref);
        c<QPushButton>(&w, "btn_save")->click();
        const double followPk = t->asFloat(QStringLiteral("PK"));
        QCOMPARE(t->asFloat(QStringLiteral("REFNUM")), ref);
        QVERIFY(followPk != pk);

        // Saving an existing row again keeps both keys.
        QVERIFY(t->locate(QStringLiteral("PK"), pk));
        c<QPushButton>(&w, "btn_edit")->click();
        c<QPushButton>(&w, "btn_save")->click();
        QVERIFY2(p.errors().isEmpty(), qPrintable(p.errors().join('\n')));
        const auto rows = storedRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.value(ulib::keyText(pk))["REFNUM"].toDouble(), ref);
        QCOMPARE(rows.value(ulib::keyText(followPk))["REFNUM"].toDouble(), ref);
        // YYYYMMDD follows the picker date 2024-05-06, also after the second save.
        QCOMPARE(rows.value(ulib::keyText(pk))["YYYYMMDD"].toString(), QStringLiteral("20240506"));
    }

    void followupCopiesContactWithEmptyMemoAndActive()
    {
        tk::ScriptedPrompts p;
        // REFNUM is 45000.25, not the PK, so the later check shows the follow-up copies the chain
        // number rather than the contact's own key.
        addRow({{"PK", 45000.5},
                {"REFNUM", 45000.25},
                {"ACTIVE_", "TRUE"},
                {"ACTIVE_CHANGED", day(2020, 1, 1)},
                {"DATE_", day(2024, 3, 1)},
                {"TIME_", "13:40"},
                {"CONTACT_NAME", "Acme Staffing"},
                {"EMAIL", "TRUE"},
                {"POS_TYPE", "CT"},
                {"POS_CITY", "Dayton"},
                {"POS_STATE", "OH"},
                {"POS_TITLE", "Data Analyst"},
                {"POS_TITLE_ORIGINAL", "DATA ANALYST II"},
                {"SUBMITTED", "FALSE"},
                {"REASON_NO_SUBMIT", "No clearance"},
                {"ITEM_FILE", "/ads/acme.txt"},
                {"COMMENT", "Called back"},
                {"MEMO", "first call notes"},
                {"FINALIZED", "T"}});
        TJob_Search w(nullptr);
        w.FormActivate();
        c<QPushButton>(&w, "btn_followup")->click();
        // Before saving, the follow-up's date picker already shows today.
        QCOMPARE(c<tk::DatePicker>(&w, "DateTimePicker_date")->date(), QDate::currentDate());
        QVERIFY(c<QPushButton>(&w, "btn_save")->isEnabled());
        c<QPushButton>(&w, "btn_save")->click();
        QVERIFY2(p.errors().isEmpty(), qPrintable(p.errors().join('\n')));
        const auto rows = storedRows();
        QCOMPARE(rows.size(), 2);
        const Row orig = rows.value(QStringLiteral("45000.5"));
        Row follow;
        for (const Row &r : rows)
            if (r["PK"].toDouble() != 45000.5)
                follow = r;
        // Contact, position, submission and file columns are copied unchanged; memo, active flag
        // and its stamp, original title and FINALIZED start null.
        for (const char *c : {"REFNUM", "TIME_", "CONTACT_NAME", "EMAIL", "POS_TYPE", "POS_CITY", "POS_STATE",
                              "POS_TITLE", "SUBMITTED", "REASON_NO_SUBMIT", "ITEM_FILE", "COMMENT"})
            QCOMPARE(follow[c], orig[c]);
        for (const char *c : {"MEMO", "ACTIVE_", "ACTIVE_CHANGED", "POS_TITLE_ORIGINAL", "FINALIZED"})
            QVERIFY2(follow[c].isNull(), c);
        QCOMPARE(follow["DATE_"].toDateTime().date(), QDate::currentDate());
        QCOMPARE(orig["MEMO"].toString(), QStringLiteral("first call notes"));
    }

    // A contact stored with no REFNUM gets one when it is followed up, and the follow-up carries
    // the same value.
    void followupOfContactWithoutChainNumberJoinsIt()
    {
        tk::ScriptedPrompts p;
        addRow({{"PK", 45000.5}, {"DATE_", day(2024, 3, 1)}, {"CONTACT_NAME", "Acme"}});
        TJob_Search w(nullptr);
        w.FormActivate();
        c<QPushButton>(&w, "btn_followup")->click();
        c<QPushButton>(&w, "btn_save")->click();
        QVERIFY2(p.errors().isEmpty(), qPrintable(p.errors().join('\n')));
        const auto rows = storedRows();
        QCOMPARE(rows.size(), 2);
        // Rows are ordered by PK text, so which one comes first does not matter: both must hold
        // the same non-null REFNUM.
        const QVariant ref = rows.first()["REFNUM"];
        QVERIFY(!ref.isNull());
        QCOMPARE(rows.last()["REFNUM"], ref);
    }

    // A follow-up during an edit shows one FOLLOW-UP message and does nothing else: the table
    // stays in Edit with the typed value, and storage keeps the old comment.
    void followupWhileEditingIsRefused()
    {
        tk::ScriptedPrompts p;
        addRow({{"PK", 45000.5}, {"REFNUM", 45000.5}, {"DATE_", day(2024, 3, 1)}, {"COMMENT", "old"}});
        TJob_Search w(nullptr);
        w.FormActivate();
        c<QPushButton>(&w, "btn_edit")->click();
        js()->setValue(QStringLiteral("COMMENT"), QStringLiteral("typed, not saved"));
        c<QPushButton>(&w, "btn_followup")->click();
        QCOMPARE(p.titles(), QStringList{QStringLiteral("FOLLOW-UP")});
        QCOMPARE(js()->state(), tk::Table::State::Edit);
        QCOMPARE(js()->asString(QStringLiteral("COMMENT")), QStringLiteral("typed, not saved"));
        const auto rows = storedRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()["COMMENT"].toString(), QStringLiteral("old"));
    }

    void relatedRecordsUpdate_data()
    {
        QTest::addColumn<tk::Answer>("answer");
        QTest::newRow("ok") << tk::Answer::Ok;
        QTest::newRow("cancel") << tk::Answer::Cancel;
    }
    // Edits the middle row of a three-row chain to FALSE with the related box ticked; the answer
    // to the warning decides whether the other chain rows change.
    void relatedRecordsUpdate()
    {
        QFETCH(tk::Answer, answer);
        tk::ScriptedPrompts p;
        p.answers << answer;
        // A contact, two follow-ups and an unrelated row; the titles are not in
        // the title list and the memos differ, so nothing may be copied across.
        const double ref = 45000.1234567891;
        addRow({{"PK", 45000.1234567891},
                {"REFNUM", ref},
                {"ACTIVE_", "TRUE"},
                {"DATE_", day(2024, 3, 1)},
                {"POS_TITLE", "Welder"},
                {"MEMO", "contact"}});
        addRow({{"PK", 45001.5},
                {"REFNUM", ref},
                {"ACTIVE_", "TRUE"},
                {"DATE_", day(2024, 3, 2)},
                {"POS_TITLE", "Welder II"},
                {"MEMO", "follow-up 1"}});
        addRow({{"PK", 45002.5},
                {"REFNUM", ref},
                {"ACTIVE_", "yes"},
                {"DATE_", day(2024, 3, 3)},
                {"POS_TITLE", "Welder III"},
                {"MEMO", "follow-up 2"}});
        // Its own REFNUM keeps this row out of the chain, so it must never change.
        addRow({{"PK", 45003.5},
                {"REFNUM", 45003.5},
                {"ACTIVE_", "TRUE"},
                {"DATE_", day(2024, 3, 4)},
                {"MEMO", "other"}});
        TJob_Search w(nullptr);
        w.FormActivate();
        QVERIFY(js()->locate(QStringLiteral("PK"), 45001.5));
        c<QPushButton>(&w, "btn_edit")->click();
        c<QComboBox>(&w, "fld_active")->setCurrentText(QStringLiteral("FALSE"));
        c<QCheckBox>(&w, "fld_related")->setChecked(true);
        c<QPushButton>(&w, "btn_save")->click();
        QVERIFY2(p.errors().isEmpty(), qPrintable(p.errors().join('\n')));
        QCOMPARE(p.titles(), QStringList{QStringLiteral("RELATED RECORDS WARNING")});
        QCOMPARE(p.texts().first(),
                 QStringLiteral(
                     "You have asked me to update related records to the status of FALSE.\n"
                     "If you answer \"OK\", it could take awhile to update, depending on the amount of\n"
                     "data you have.  If you answer \"CANCEL\", the related records will not be changed\n"));
        // The related box is unticked after the save in both cases.
        QVERIFY(!c<QCheckBox>(&w, "fld_related")->isChecked());

        const auto rows = storedRows();
        const QDate today = QDate::currentDate();
        const bool ok = answer == tk::Answer::Ok;
        // With OK every chain row, the edited one included, ends as F with today's stamp; with
        // Cancel the others keep their text and null stamp, while the edited row stores FALSE
        // stamped today.
        QCOMPARE(rows.value("45000.1234567891")["ACTIVE_"].toString(), ok ? "F" : "TRUE");
        QCOMPARE(rows.value("45001.5")["ACTIVE_"].toString(), ok ? "F" : "FALSE");
        QCOMPARE(rows.value("45002.5")["ACTIVE_"].toString(), ok ? "F" : "yes");
        QCOMPARE(rows.value("45003.5")["ACTIVE_"].toString(), QStringLiteral("TRUE"));
        QCOMPARE(rows.value("45000.1234567891")["ACTIVE_CHANGED"].toDateTime().date(), ok ? today : QDate());
        QCOMPARE(rows.value("45001.5")["ACTIVE_CHANGED"].toDateTime().date(), today);
        QCOMPARE(rows.value("45002.5")["ACTIVE_CHANGED"].toDateTime().date(), ok ? today : QDate());
        QVERIFY(rows.value("45003.5")["ACTIVE_CHANGED"].isNull());
        // Memos and titles stay as they were in each row, so the update touches only the active
        // columns.
        QCOMPARE(rows.value("45000.1234567891")["MEMO"].toString(), QStringLiteral("contact"));
        QCOMPARE(rows.value("45002.5")["MEMO"].toString(), QStringLiteral("follow-up 2"));
        QCOMPARE(rows.value("45002.5")["POS_TITLE"].toString(), QStringLiteral("Welder III"));
        QCOMPARE(rows.value("45001.5")["POS_TITLE"].toString(), QStringLiteral("Welder II"));
        // Back to every row, newest first.
        QVERIFY(!js()->filtered());
        // 45003.5, dated 3/4, comes first and the chain's contact, dated 3/1, comes last.
        QCOMPARE(shownColumn(QStringLiteral("PK")),
                 QStringList({"45003.5", "45002.5", "45001.5", "45000.1234567891"}));
    }

    // A row added between existing dates lands in date order, with ties broken by time descending,
    // and after saving the current row is the first one shown, not the row just added.
    void newestFirstAfterSave()
    {
        tk::ScriptedPrompts p;
        // These rows give YYYYMMDD directly, so addRow derives nothing.
        addRow({{"PK", 45000.5}, {"DATE_", day(2024, 3, 1)}, {"YYYYMMDD", "20240301"}, {"TIME_", "09:00"}});
        addRow({{"PK", 45001.5}, {"DATE_", day(2024, 3, 9)}, {"YYYYMMDD", "20240309"}, {"TIME_", "08:00"}});
        addRow({{"PK", 45002.5}, {"DATE_", day(2024, 3, 9)}, {"YYYYMMDD", "20240309"}, {"TIME_", "17:30"}});
        TJob_Search w(nullptr);
        w.FormActivate();
        c<QPushButton>(&w, "btn_add")->click();
        c<tk::DatePicker>(&w, "DateTimePicker_date")->setDate(QDate(2024, 3, 5));
        c<QPushButton>(&w, "btn_save")->click();
        QVERIFY2(p.errors().isEmpty(), qPrintable(p.errors().join('\n')));
        QCOMPARE(shownColumn(QStringLiteral("YYYYMMDD")),
                 QStringList({"20240309", "20240309", "20240305", "20240301"}));
        QCOMPARE(shownColumn(QStringLiteral("TIME_")).mid(0, 2), QStringList({"17:30", "08:00"}));
        // Record 0 is 45002.5, the 3/9 17:30 row, so the cursor does not follow the saved row.
        QCOMPARE(js()->recNo(), 0);
        QCOMPARE(js()->asString(QStringLiteral("PK")), QStringLiteral("45002.5"));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<tk::Answer>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("yes deletes") << tk::Answer::Yes << 1;
        QTest::newRow("no keeps") << tk::Answer::No << 2;
    }
    // Delete asks a question first; Yes removes one of the two rows, No keeps both, and either way
    // the window returns to browse buttons.
    void deleteAsksFirst()
    {
        QFETCH(tk::Answer, answer);
        QFETCH(int, left);
        tk::ScriptedPrompts p;
        p.answers << answer;
        // No DATE_ here, so addRow sets no YYYYMMDD either.
        addRow({{"PK", 45000.5}});
        addRow({{"PK", 45001.5}});
        TJob_Search w(nullptr);
        w.FormActivate();
        c<QPushButton>(&w, "btn_delete")->click();
        QCOMPARE(p.titles(), QStringList{QStringLiteral("RECORD DELETE REQUESTED")});
        QCOMPARE(p.texts(), QStringList{QStringLiteral(
                                "Do You Really Want to Delete The Record, It's permanent!!!!!!!")});
        QCOMPARE(storedRows().size(), left);
        QVERIFY(c<QPushButton>(&w, "btn_add")->isEnabled() && !c<QPushButton>(&w, "btn_save")->isEnabled());
    }

    // A save rejected by the database reports one error and leaves the row and its controls
    // editable, so a corrected value then saves without a second error.
    void refusedSaveKeepsTheRowEditable()
    {
        tk::ScriptedPrompts p;
        TJob_Search w(nullptr);
        w.FormActivate();
        c<QPushButton>(&w, "btn_add")->click();
        // 200 characters fit the field but not the column's 255 bytes.
        c<tk::DBEdit>(&w, "fld_item_file")->typeText(QString(200, QChar(0x00E9)));
        c<QPushButton>(&w, "btn_save")->click();
        QCOMPARE(p.errors().size(), 1);
        QVERIFY(js()->isEditing());
        QVERIFY(c<QPushButton>(&w, "btn_save")->isEnabled() && c<QPushButton>(&w, "btn_cancel")->isEnabled());
        QVERIFY(c<tk::DBEdit>(&w, "fld_item_file")->isEnabled());
        c<tk::DBEdit>(&w, "fld_item_file")->typeText(QStringLiteral("/ads/short.txt"));
        c<QPushButton>(&w, "btn_save")->click();
        QCOMPARE(p.errors().size(), 1);
        const auto rows = storedRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()["ITEM_FILE"].toString(), QStringLiteral("/ads/short.txt"));
    }

    // The window lives in an inner scope so that its destructor runs before the checks.
    void closingCancelsPendingRowAndFilter()
    {
        tk::ScriptedPrompts p;
        addRow({{"PK", 45000.5}, {"DATE_", day(2024, 3, 1)}, {"ACTIVE_", "TRUE"}});
        addRow({{"PK", 45001.5}, {"DATE_", day(2024, 3, 2)}, {"ACTIVE_", "FALSE"}});
        {
            TJob_Search w(nullptr);
            w.FormActivate();
            JobSearchFilter f;
            f.active = JobSearchFilter::Active::ActiveOnly;
            w.apply_filter(f);
            QCOMPARE(shownColumn(QStringLiteral("PK")), QStringList{"45000.5"});
            c<QPushButton>(&w, "btn_add")->click();
            // Closing with a pending added row and an active-only filter must drop both: nothing
            // is left editing, both rows are shown and two are stored.
            w.reject();
        }
        QVERIFY(!js()->isEditing());
        QCOMPARE(shownColumn(QStringLiteral("PK")).size(), 2);
        QCOMPARE(storedRows().size(), 2);
    }

    // The active column is cast to JobSearchFilter::Active: 0 sets no condition, 1 active only, 2
    // inactive only, as the label lines show.
    void filterShowsMatchingRows_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("active");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pks");
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing") << QDate() << QDate() << 0 << QString()
                                 << QStringList({"45000.5", "45001.5", "45002.5", "45003.5"})
                                 << "CURRENT FILTER: NONE, ALL RECORDS SHOWN";
        // Both end dates are inclusive, so the 3/2 and 3/9 rows are shown.
        QTest::newRow("date range, both ends kept")
            << QDate(2024, 3, 2) << QDate(2024, 3, 9) << 0 << QString() << QStringList({"45001.5", "45002.5"})
            << "CURRENT FILTER: DATES 3/2/2024 TO 3/9/2024";
        QTest::newRow("active only") << QDate() << QDate() << 1 << QString()
                                     << QStringList({"45000.5", "45002.5"})
                                     << "CURRENT FILTER: ACTIVE SEARCHES ONLY";
        // 45003.5 has no ACTIVE_, so an empty flag counts as inactive, while yes on 45002.5 counts
        // as active.
        QTest::newRow("inactive includes empty")
            << QDate() << QDate() << 2 << QString() << QStringList({"45001.5", "45003.5"})
            << "CURRENT FILTER: INACTIVE SEARCHES ONLY";
        // Matching ignores case and copes with an apostrophe: o'brien finds the contact O'Brien &
        // Co and the city O'BRIEN FALLS.
        QTest::newRow("text in contact, title or city, any case")
            << QDate() << QDate() << 0 << "o'brien" << QStringList({"45001.5", "45003.5"})
            << "CURRENT FILTER: CONTACT, TITLE OR CITY CONTAINING \"o'brien\"";
        // The conditions combine with AND, the date range may have an open end, and the label
        // lists them joined by semicolons.
        QTest::newRow("all together")
            << QDate(2024, 3, 1) << QDate() << 2 << "brien" << QStringList({"45001.5", "45003.5"})
            << "CURRENT FILTER: DATES FROM 3/1/2024; INACTIVE SEARCHES ONLY; "
               "CONTACT, TITLE OR CITY CONTAINING \"brien\"";
    }
    void filterShowsMatchingRows()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, active);
        QFETCH(QString, text);
        QFETCH(QStringList, pks);
        QFETCH(QString, line);
        tk::ScriptedPrompts p;
        addRow({{"PK", 45000.5}, {"DATE_", day(2024, 3, 1)}, {"ACTIVE_", "TRUE"}, {"CONTACT_NAME", "Acme"}});
        addRow({{"PK", 45001.5},
                {"DATE_", day(2024, 3, 2)},
                {"ACTIVE_", "F"},
                {"CONTACT_NAME", "O'Brien & Co"}});
        addRow({{"PK", 45002.5}, {"DATE_", day(2024, 3, 9)}, {"ACTIVE_", "yes"}, {"POS_TITLE", "Clerk"}});
        addRow({{"PK", 45003.5}, {"DATE_", day(2024, 3, 10)}, {"POS_CITY", "O'BRIEN FALLS"}});
        TJob_Search w(nullptr);
        w.FormActivate();
        JobSearchFilter f;
        f.from = from;
        f.to = to;
        f.active = JobSearchFilter::Active(active);
        f.text = text;
        w.apply_filter(f);
        QVERIFY2(p.errors().isEmpty(), qPrintable(p.errors().join('\n')));
        QStringList shown = shownColumn(QStringLiteral("PK"));
        // Shown rows come newest first, so they are sorted before the comparison with the
        // ascending list.
        shown.sort();
        QCOMPARE(shown, pks);
        QCOMPARE(c<QLabel>(&w, "lbl_current_filter")->text(), line);
        // clear_filter restores all four rows and the NONE label.
        w.clear_filter();
        QCOMPARE(shownColumn(QStringLiteral("PK")).size(), 4);
        QCOMPARE(c<QLabel>(&w, "lbl_current_filter")->text(),
                 QStringLiteral("CURRENT FILTER: NONE, ALL RECORDS SHOWN"));
    }

    // A date filter set before a related update must still apply afterwards: 45001.5, dated June,
    // is updated in storage but stays hidden.
    void filterStaysThroughSaveAndRelatedUpdate()
    {
        tk::ScriptedPrompts p;
        p.answers << tk::Answer::Ok;
        addRow({{"PK", 45000.5}, {"REFNUM", 45000.5}, {"DATE_", day(2024, 3, 1)}, {"ACTIVE_", "TRUE"}});
        addRow({{"PK", 45001.5}, {"REFNUM", 45000.5}, {"DATE_", day(2024, 6, 1)}, {"ACTIVE_", "TRUE"}});
        addRow({{"PK", 45002.5}, {"REFNUM", 45002.5}, {"DATE_", day(2024, 3, 5)}, {"ACTIVE_", "TRUE"}});
        TJob_Search w(nullptr);
        w.FormActivate();
        JobSearchFilter f;
        f.from = QDate(2024, 3, 1);
        f.to = QDate(2024, 3, 31);
        w.apply_filter(f);
        QVERIFY(js()->locate(QStringLiteral("PK"), 45000.5));
        c<QPushButton>(&w, "btn_edit")->click();
        c<QComboBox>(&w, "fld_active")->setCurrentText(QStringLiteral("FALSE"));
        c<QCheckBox>(&w, "fld_related")->setChecked(true);
        c<QPushButton>(&w, "btn_save")->click();
        QVERIFY2(p.errors().isEmpty(), qPrintable(p.errors().join('\n')));
        // Newest first within March: 45002.5 (3/5), then 45000.5 (3/1).
        QCOMPARE(shownColumn(QStringLiteral("PK")), QStringList({"45002.5", "45000.5"}));
        QVERIFY(c<QLabel>(&w, "lbl_current_filter")->text().contains(QStringLiteral("3/31/2024")));
        QCOMPARE(storedRows().value("45001.5")["ACTIVE_"].toString(), QStringLiteral("F"));
    }

    void filterDialogAppliesAndClears()
    {
        tk::ScriptedPrompts p;
        addRow({{"PK", 45000.5}, {"DATE_", day(2024, 3, 1)}, {"ACTIVE_", "TRUE"}});
        addRow({{"PK", 45001.5}, {"DATE_", day(2024, 3, 2)}, {"ACTIVE_", "FALSE"}});
        TJob_Search w(nullptr);
        w.FormActivate();
        // The zero-delay timer fires once the modal dialog's event loop is running, so act can
        // drive the open filter dialog while the button click that opened it is still blocked.
        auto answerDialog = [](const std::function<void(TFilter_Records *)> &act) {
            QTimer::singleShot(0, [act] {
                auto *d = qobject_cast<TFilter_Records *>(QApplication::activeModalWidget());
                QVERIFY(d);
                if (!d)
                    return;
                act(d);
            });
        };
        answerDialog([](TFilter_Records *d) {
            // Index 2 of fld_active_filter maps to InactiveOnly, as the next check confirms.
            c<QComboBox>(d, "fld_active_filter")->setCurrentIndex(2);
            c<QPushButton>(d, "btn_apply")->click();
        });
        c<QPushButton>(&w, "btn_filter_records")->click();
        QCOMPARE(shownColumn(QStringLiteral("PK")), QStringList{"45001.5"});
        QCOMPARE(w.current_filter().active, JobSearchFilter::Active::InactiveOnly);

        // A reversed date range is refused and the dialog stays open.
        answerDialog([&](TFilter_Records *d) {
            // The dialog opens with the previous filter's choice still selected.
            QCOMPARE(c<QComboBox>(d, "fld_active_filter")->currentIndex(), 2);
            c<QCheckBox>(d, "cb_from_date")->setChecked(true);
            c<tk::DatePicker>(d, "fld_from_date")->setDate(QDate(2024, 3, 9));
            c<QCheckBox>(d, "cb_to_date")->setChecked(true);
            c<tk::DatePicker>(d, "fld_to_date")->setDate(QDate(2024, 3, 1));
            c<QPushButton>(d, "btn_apply")->click();
            QVERIFY(d->isVisible());
            // Clear closes the dialog and drops the filter, leaving all rows shown and an empty
            // current_filter.
            c<QPushButton>(d, "btn_clear")->click();
        });
        c<QPushButton>(&w, "btn_filter_records")->click();
        // The refused range raised exactly one FILTER RECORDS message.
        QCOMPARE(p.titles(), QStringList{QStringLiteral("FILTER RECORDS")});
        QCOMPARE(shownColumn(QStringLiteral("PK")).size(), 2);
        QVERIFY(w.current_filter().isEmpty());
    }
    // F2 on the city box opens the pick list on the CARRIER tab, parented to the window; F2 on the
    // file field opens a file chooser whose answer is queued in p.files.
    void f2KeysOpenPickListsAndFileChooser()
    {
        tk::ScriptedPrompts p;
        p.files << QStringLiteral("D:\\Ads\\Acme 1.txt ");
        TJob_Search w(nullptr);
        w.FormActivate();
        c<QPushButton>(&w, "btn_add")->click();
        auto *city = c<QComboBox>(&w, "fld_city");
        // findData matches item data rather than shown text, so the city box keeps city names as
        // item data.
        QVERIFY(city->findData(QStringLiteral("DAYTON")) < 0);

        QString openedOn;
        QWidget *openedBy = nullptr;
        // Runs inside the pick list's modal loop; any other modal is closed so the test cannot
        // hang, and openedOn then stays empty so the checks fail.
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            auto *pl = qobject_cast<Tpick_list_form *>(modal);
            if (!pl) {
                if (modal)
                    modal->close();
                return;
            }
            auto *pages = pl->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
            openedOn = pages->tabText(pages->currentIndex());
            openedBy = pl->parentWidget();
            tk::Table *cities = DataModule2->IBTable_city;
            // Adding DAYTON while the pick list is open checks that the city box offers new
            // entries without losing the pending add.
            cities->append();
            cities->setValue(QStringLiteral("CITY"), QStringLiteral("DAYTON"));
            cities->post();
            pl->accept();
        });
        QTest::keyClick(city, Qt::Key_F2);
        QCOMPARE(openedOn, QStringLiteral("CARRIER"));
        QCOMPARE(openedBy, &w);
        // The new city is offered at once, and the row being added is still pending.
        QVERIFY(js()->isEditing());
        const int i = city->findData(QStringLiteral("DAYTON"));
        QVERIFY(i >= 0);
        city->setCurrentIndex(i);

        auto *file = c<tk::DBEdit>(&w, "fld_item_file");
        QTest::keyClick(file, Qt::Key_F2);
        // One file request is made, with default extension * and file name *.*.
        QCOMPARE(p.shown.size(), 1);
        QCOMPARE(p.shown.first().request.defaultExt, QStringLiteral("*"));
        QCOMPARE(p.shown.first().request.fileName, QStringLiteral("*.*"));
        // The drive prefix D: is dropped and the trailing space kept in the field, while the
        // stored ITEM_FILE loses the trailing space.
        QCOMPARE(file->text(), QStringLiteral("\\Ads\\Acme 1.txt "));
        c<QPushButton>(&w, "btn_save")->click();
        QVERIFY2(p.errors().isEmpty(), qPrintable(p.errors().join('\n')));
        const Row r = storedRows().first();
        QCOMPARE(r["POS_CITY"].toString(), QStringLiteral("DAYTON"));
        QCOMPARE(r["ITEM_FILE"].toString(), QStringLiteral("\\Ads\\Acme 1.txt"));
    }
};
QUORVEL_TEST(JobSearchTest)
#include "tst_jobsearch.moc"
