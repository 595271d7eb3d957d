/*
 * Drives the job-title edit window through its named child controls and checks the rows that end
 * up in the JS_EDIT_4 table. init builds a fresh database fixture before each test and each data
 * row, and cleanup drops it afterwards. The helpers seed rows through the shared edit table, and
 * stored() reads them back over a separate connection. Each test first creates a
 * tk::ScriptedPrompts, so prompts are recorded and answered from its list, and calls FormActivate
 * before it touches any control.
 */
#include "app/Unit2.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "jobsearch/Unitjted.h"
#include "toolkit/dbwidgets.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

template <class T> T *c(QObject *window, const char *name)
{
    // The lookup matches both type and object name; qFatal ends the whole run, so a renamed or
    // retyped control stops the tests instead of returning a null pointer.
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

tk::Table *edits()
{
    // The window works on this same table object, so rows appended here are what it lists.
    return DataModule2->IBTable_js_edit;
}

void addEdit(const QString &from, const QString &to, const QString &reason = QString())
{
    tk::Table *t = edits();
    t->append();
    t->setValue(QStringLiteral("CHANGE_FROM"), from);
    t->setValue(QStringLiteral("CHANGE_TO"), to);
    // An empty reason leaves REASON_NO_SUBMIT unset, and the tests treat such a row as a new
    // record.
    if (!reason.isEmpty())
        t->setValue(QStringLiteral("REASON_NO_SUBMIT"), reason);
    t->post();
}

// CHANGE_FROM -> "CHANGE_TO|REASON_NO_SUBMIT" as stored (committed) in the database.
QMap<QString, QString> stored()
{
    // A new connection on the database file reads only what is stored there, not what is pending
    // in the window's table.
    auto conn = fixtures::openConnection(physical_file);
    tk::Table t(conn.get(), QStringLiteral("JS_EDIT_4"));
    t.open();
    QMap<QString, QString> out;
    // Keys are CHANGE_FROM, so a repeated key keeps the last row read; a missing reason leaves
    // nothing after the bar, as in "*** NEW ENTRY, EDIT ME ***|".
    for (t.first(); !t.eof(); t.next())
        out[t.asString(QStringLiteral("CHANGE_FROM"))] = t.asString(QStringLiteral("CHANGE_TO")) +
                                                         QLatin1Char('|') +
                                                         t.asString(QStringLiteral("REASON_NO_SUBMIT"));
    return out;
}

// Four titles; three contain "DEVELOPER".
void standardRows()
{
    // JAVA and SR carry the placeholder and no reason; a search for "DEVELOPER" matches JAVA, SR
    // and WEB but not NURSE.
    addEdit(QStringLiteral("JAVA DEVELOPER"), QStringLiteral("*** NEW ENTRY, EDIT ME ***"));
    addEdit(QStringLiteral("NURSE"), QStringLiteral("NURSE"), QStringLiteral("NOT QUALIFIED"));
    addEdit(QStringLiteral("SR DEVELOPER"), QStringLiteral("*** NEW ENTRY, EDIT ME ***"));
    addEdit(QStringLiteral("WEB DEVELOPER"), QStringLiteral("WEB DEVELOPER"), QStringLiteral("OK"));
}

} // namespace

class JobTitleEditTest : public QObject {
    Q_OBJECT
    std::unique_ptr<fixtures::AppDatabase> m_db;

private slots:
    void init() { m_db = std::make_unique<fixtures::AppDatabase>(); }
    void cleanup() { m_db.reset(); }

    // Columns are search text, new value, expected message and expected number of changed rows.
    // "SR " passes the length check and changes only SR DEVELOPER; "DEV" changes three rows; an
    // empty new value is refused with no change.
    void searchTextNeedsThreeCharacters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("changed");
        QTest::newRow("two letters")
            << "DE"
            << "X"
            << "The \"change from\" string must be at a last 3 characters (no trailing spaces)" << 0;
        QTest::newRow("two letters and a space") << "SR "
                                                 << "X" << QString() << 1;
        QTest::newRow("three letters") << "DEV"
                                       << "X" << QString() << 3;
        QTest::newRow("empty new value") << "DEV"
                                         << ""
                                         << "The \"change to\" string must have a value" << 0;
    }
    void searchTextNeedsThreeCharacters()
    {
        QFETCH(QString, search);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(int, changed);
        tk::ScriptedPrompts p;
        standardRows();
        const auto before = stored();
        TJob_Title_Edit w(nullptr);
        w.FormActivate();
        c<QLineEdit>(&w, "Edit1")->setText(search);
        c<QLineEdit>(&w, "Edit2")->setText(value);
        // Unchecking confirm means the window asks no per-row question, so any prompt seen is a
        // validation message.
        c<QCheckBox>(&w, "cb_confirm")->setChecked(false);
        c<QPushButton>(&w, "btn_mass_change")->click();
        QVERIFY2(p.errors().isEmpty(), qPrintable(p.errors().join('\n')));
        if (message.isEmpty()) {
            QVERIFY(p.shown.isEmpty());
        } else {
            QCOMPARE(p.titles(), QStringList{QStringLiteral("MESSAGE")});
            QCOMPARE(p.texts(), QStringList{message});
        }
        // Both fields must be enabled again afterwards, whether or not the change ran.
        QVERIFY(c<QLineEdit>(&w, "Edit1")->isEnabled() && c<QLineEdit>(&w, "Edit2")->isEnabled());
        const auto after = stored();
        int n = 0;
        // before.value returns an empty string for an unknown key, so a row that appears only
        // afterwards also counts as changed.
        for (auto it = after.begin(); it != after.end(); ++it)
            if (it.value() != before.value(it.key())) {
                ++n;
                // Each changed row must begin with the new value and the bar, which proves
                // CHANGE_TO was written and the reason was kept.
                QVERIFY(it.value().startsWith(value + QLatin1Char('|')));
            }
        QCOMPARE(n, changed);
    }

    // With answers, confirm is checked and one question comes per matching row, in table order
    // JAVA, SR, WEB. Yes then Cancel changes JAVA and stops after two questions; No, Yes, No
    // changes only SR after three questions.
    void confirmedMassChange_data()
    {
        QTest::addColumn<QList<tk::Answer>>("answers");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<int>("questions");
        QTest::newRow("silent") << QList<tk::Answer>()
                                << QStringList({"JAVA DEVELOPER", "SR DEVELOPER", "WEB DEVELOPER"}) << 0;
        QTest::newRow("yes then cancel") << QList<tk::Answer>({tk::Answer::Yes, tk::Answer::Cancel})
                                         << QStringList({"JAVA DEVELOPER"}) << 2;
        QTest::newRow("no, yes, no") << QList<tk::Answer>({tk::Answer::No, tk::Answer::Yes, tk::Answer::No})
                                     << QStringList({"SR DEVELOPER"}) << 3;
    }
    void confirmedMassChange()
    {
        QFETCH(QList<tk::Answer>, answers);
        QFETCH(QStringList, changed);
        QFETCH(int, questions);
        tk::ScriptedPrompts p;
        p.answers = answers;
        standardRows();
        const auto before = stored();
        TJob_Title_Edit w(nullptr);
        w.FormActivate();
        c<QLineEdit>(&w, "Edit1")->setText(QStringLiteral("DEVELOPER"));
        c<QLineEdit>(&w, "Edit2")->setText(QStringLiteral("SOFTWARE DEVELOPER"));
        c<QCheckBox>(&w, "cb_confirm")->setChecked(!answers.isEmpty());
        c<QPushButton>(&w, "btn_mass_change")->click();
        QVERIFY2(p.errors().isEmpty(), qPrintable(p.errors().join('\n')));
        // QStringList(n, s) holds n copies of s, so this checks both the number of questions and
        // their wording.
        QCOMPARE(p.texts(), QStringList(questions, QStringLiteral("Change This Record??????")));
        const auto after = stored();
        for (auto it = after.begin(); it != after.end(); ++it) {
            if (changed.contains(it.key()))
                QVERIFY2(it.value().startsWith(QStringLiteral("SOFTWARE DEVELOPER|")), qPrintable(it.key()));
            else
                QCOMPARE(it.value(), before.value(it.key()));
        }
    }

    // After the show-new filter, only rows with no reason remain: JAVA, QA and SR. The second mass
    // change sets a reason on QA, the only shown row whose CHANGE_TO holds "DEVELOPER". WEB
    // matches but is hidden, so it keeps "OK".
    void massChangeKeepsToShownRowsAndReturnsToRow()
    {
        tk::ScriptedPrompts p;
        standardRows();
        addEdit(QStringLiteral("QA DEVELOPER"), QStringLiteral("QA DEVELOPER")); // reason null: counts as new
        TJob_Title_Edit w(nullptr);
        w.FormActivate();
        c<QPushButton>(&w, "btn_show_new_records")->click();
        tk::Table *t = edits();
        QStringList shown;
        for (t->first(); !t->eof(); t->next())
            shown << t->asString(QStringLiteral("CHANGE_FROM"));
        QCOMPARE(shown, QStringList({"JAVA DEVELOPER", "QA DEVELOPER", "SR DEVELOPER"}));
        // The cursor is put on QA so that the test can check it comes back there after the run.
        QVERIFY(t->locate(QStringLiteral("CHANGE_FROM"), QStringLiteral("QA DEVELOPER")));

        c<QLineEdit>(&w, "Edit3")->setText(QStringLiteral("DEVELOPER"));
        c<QLineEdit>(&w, "Edit4")->setText(QStringLiteral("No degree"));
        c<QCheckBox>(&w, "cb_confirm")->setChecked(false);
        c<QPushButton>(&w, "btn_mass_change2")->click();
        QVERIFY2(p.errors().isEmpty(), qPrintable(p.errors().join('\n')));
        QCOMPARE(t->asString(QStringLiteral("CHANGE_FROM")), QStringLiteral("QA DEVELOPER"));
        // After the run the confirm box is checked again.
        QVERIFY(c<QCheckBox>(&w, "cb_confirm")->isChecked());
        const auto after = stored();
        QCOMPARE(after.value("QA DEVELOPER"), QStringLiteral("QA DEVELOPER|No degree"));
        // The filter shows it by its CHANGE_TO only, and its CHANGE_TO holds no "DEVELOPER".
        QCOMPARE(after.value("JAVA DEVELOPER"), QStringLiteral("*** NEW ENTRY, EDIT ME ***|"));
        QCOMPARE(after.value("WEB DEVELOPER"), QStringLiteral("WEB DEVELOPER|OK"));

        c<QPushButton>(&w, "btn_show_all_records")->click();
        // Show all removes the filter, so all five seeded rows are listed again.
        QCOMPARE(t->recordCount(), 5);
        QCOMPARE(t->recNo(), 0);
    }

    // Grid columns 0, 1 and 2 hold reason, change-from and change-to. Saving stores "java dev" as
    // "JAVA DEV" and "Java Developer" as "JAVA DEVELOPER", but keeps the reason as typed.
    void saveTurnsTitlesToUpperCase()
    {
        tk::ScriptedPrompts p;
        addEdit(QStringLiteral("NURSE"), QStringLiteral("NURSE"));
        TJob_Title_Edit w(nullptr);
        w.FormActivate();
        auto *grid = c<tk::DBGrid>(&w, "DBGrid1");
        c<QPushButton>(&w, "btn_add")->click();
        QVERIFY(grid->editTriggers() != QAbstractItemView::NoEditTriggers);
        // Typing into the cells of the new row (the last one), as the grid's editors do.
        const int row = grid->model()->rowCount() - 1;
        auto *model = grid->model();
        model->setData(model->index(row, 0), QStringLiteral("Needs clearance"));
        model->setData(model->index(row, 1), QStringLiteral("java dev"));
        model->setData(model->index(row, 2), QStringLiteral("Java Developer"));
        c<QPushButton>(&w, "btn_save")->click();
        QVERIFY2(p.errors().isEmpty(), qPrintable(p.errors().join('\n')));
        QCOMPARE(stored(), (QMap<QString, QString>{{"JAVA DEV", "JAVA DEVELOPER|Needs clearance"},
                                                   {"NURSE", "NURSE|"}}));
        // After a save the window is back in browse mode: edit is enabled, save is disabled and
        // the grid is read-only.
        QVERIFY(c<QPushButton>(&w, "btn_edit")->isEnabled() && !c<QPushButton>(&w, "btn_save")->isEnabled());
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void badKeyIsRefusedAndStaysPending_data()
    {
        QTest::addColumn<QString>("from");
        // "nurse" clashes with the seeded NURSE in another case, and the second row gives an empty
        // key.
        QTest::newRow("already listed, other case") << "nurse";
        QTest::newRow("empty") << "";
    }
    void badKeyIsRefusedAndStaysPending()
    {
        QFETCH(QString, from);
        tk::ScriptedPrompts p;
        standardRows();
        TJob_Title_Edit w(nullptr);
        w.FormActivate();
        c<QPushButton>(&w, "btn_add")->click();
        edits()->setValue(QStringLiteral("CHANGE_FROM"), from);
        edits()->setValue(QStringLiteral("CHANGE_TO"), QStringLiteral("RN"));
        c<QPushButton>(&w, "btn_save")->click();
        // Exactly one error prompt comes up, and the row stays in edit state with save and cancel
        // enabled, so the user can fix it or discard it.
        QCOMPARE(p.errors().size(), 1);
        QVERIFY(edits()->isEditing());
        QVERIFY(c<QPushButton>(&w, "btn_save")->isEnabled() && c<QPushButton>(&w, "btn_cancel")->isEnabled());
        c<QPushButton>(&w, "btn_cancel")->click();
        QVERIFY(!edits()->isEditing());
        // Cancel discards the rejected row, so the four seeded rows are all that is stored.
        QCOMPARE(stored().size(), 4);
    }

    // Entering edit mode twice, with a cancel in between, must still give each reason once in the
    // pick list rather than twice.
    void editFillsReasonPickListOnce()
    {
        tk::ScriptedPrompts p;
        standardRows();
        tk::Table *r = DataModule2->IBTable_reason;
        for (const char *reason : {"NO DEGREE", "NOT QUALIFIED", "TOO FAR"}) {
            r->append();
            r->setValue(QStringLiteral("REASON"), QLatin1String(reason));
            r->post();
        }
        TJob_Title_Edit w(nullptr);
        w.FormActivate();
        c<QPushButton>(&w, "btn_edit")->click();
        c<QPushButton>(&w, "btn_cancel")->click();
        // Cancel brings browse mode back, where exit is enabled again.
        QVERIFY(c<QPushButton>(&w, "btn_exit")->isEnabled());
        c<QPushButton>(&w, "btn_edit")->click();
        QVERIFY(!c<QPushButton>(&w, "btn_exit")->isEnabled() &&
                !c<QPushButton>(&w, "btn_delete")->isEnabled());
        QVERIFY(c<QPushButton>(&w, "btn_add")->isEnabled());
        QCOMPARE(w.reasonPickList(), QStringList({"NO DEGREE", "NOT QUALIFIED", "TOO FAR"}));
        // Filling the pick list moves through the reason table; afterwards its cursor must read 0,
        // and the edit table stays in Edit state.
        QCOMPARE(r->recNo(), 0);
        QCOMPARE(edits()->state(), tk::Table::State::Edit);
    }

    // Entering the first group (Edit1, Edit2) disables the second group (Edit3, Edit4) and marks
    // Edit4 red, and the reverse also holds. Entering Edit1, typing in it and pressing reset each
    // check the confirm box again.
    void groupsLockEachOther()
    {
        tk::ScriptedPrompts p;
        TJob_Title_Edit w(nullptr);
        w.FormActivate();
        auto *e1 = c<QLineEdit>(&w, "Edit1");
        auto *e3 = c<QLineEdit>(&w, "Edit3");
        auto *e4 = c<QLineEdit>(&w, "Edit4");
        auto *confirm = c<QCheckBox>(&w, "cb_confirm");
        confirm->setChecked(false);
        w.Edit1Enter();
        QVERIFY(!e3->isEnabled() && !e4->isEnabled());
        QVERIFY(e4->styleSheet().contains(QStringLiteral("red")));
        QVERIFY(confirm->isChecked());
        confirm->setChecked(false);
        e1->setText(QStringLiteral("ABC"));
        QVERIFY(confirm->isChecked());
        confirm->setChecked(false);
        // Reset re-enables both groups and clears the red style from Edit4.
        c<QPushButton>(&w, "btn_reset")->click();
        QVERIFY(e3->isEnabled() && e4->isEnabled() && e4->styleSheet().isEmpty());
        QVERIFY(confirm->isChecked());
        w.Edit3Enter();
        QVERIFY(!e1->isEnabled() && !c<QLineEdit>(&w, "Edit2")->isEnabled());
        // Typed text turns to upper case.
        QTest::keyClicks(e4, QStringLiteral("no degree"));
        QCOMPARE(e4->text(), QStringLiteral("NO DEGREE"));
    }

    void closingLeavesTableUnfilteredAndNothingPending()
    {
        tk::ScriptedPrompts p;
        standardRows();
        {
            TJob_Title_Edit w(nullptr);
            w.FormActivate();
            c<QPushButton>(&w, "btn_show_new_records")->click();
            c<QPushButton>(&w, "btn_add")->click();
            c<QPushButton>(&w, "btn_cancel")->click();
            c<QPushButton>(&w, "btn_edit")->click();
            // The window is closed while the table is filtered and in edit mode; it must drop both
            // the pending edit and the filter.
            w.reject();
        }
        QVERIFY(!edits()->isEditing());
        QVERIFY(!edits()->filtered());
        QCOMPARE(edits()->recordCount(), 4);
    }

    void deleteAsksFirst_data()
    {
        // Delete first asks under "RECORD DELETE REQUESTED"; Yes removes one of the four rows and
        // No keeps all four.
        QTest::addColumn<tk::Answer>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("yes deletes") << tk::Answer::Yes << 3;
        QTest::newRow("no keeps") << tk::Answer::No << 4;
    }
    void deleteAsksFirst()
    {
        QFETCH(tk::Answer, answer);
        QFETCH(int, left);
        tk::ScriptedPrompts p;
        p.answers << answer;
        standardRows();
        TJob_Title_Edit w(nullptr);
        w.FormActivate();
        c<QPushButton>(&w, "btn_delete")->click();
        QCOMPARE(p.titles(), QStringList{QStringLiteral("RECORD DELETE REQUESTED")});
        QCOMPARE(stored().size(), left);
    }
};
QUORVEL_TEST(JobTitleEditTest)
#include "tst_jted.moc"
