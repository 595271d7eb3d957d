/*
 * Tests the pick-list editor window, which shows ten lookup tables on tab pages, each through its
 * own grid, with Add, Edit, Delete, Save and Cancel moving it between a normal state and an
 * add/edit state. One fixture database serves the whole class, so rows committed by a test remain
 * for the tests after it. committedRows reads a table through a second connection, which tells
 * rows really committed apart from rows only pending in the window. typeCell edits the grid's
 * pending row as a user would, and the two state helpers read only the enabled flags of the five
 * buttons. Refused saves, page switching, closing and delete confirmation are all checked against
 * what reaches the database.
 */
#include "app/Unit2.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "payments/Unit5.h"
#include "toolkit/dbwidgets.h"
#include "toolkit/errors.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Types text into the cell of the grid's pending row; Return commits it unless
// the cell is left open for Save to commit.
bool typeCell(tk::DBGrid *grid, int column, const QString &text, bool pressReturn = true)
{
    // If the model gives no valid index at the pending row, nothing is typed and false is
    // returned.
    const QModelIndex idx = grid->model()->index(grid->tableModel()->editRow(), column);
    if (!idx.isValid())
        return false;
    grid->setCurrentIndex(idx);
    // Only a QLineEdit editor is handled; any other editor, or none, makes the helper return
    // false.
    grid->edit(idx);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(idx));
    if (!editor)
        return false;
    editor->setText(text);
    // Without Return the editor stays open with its text not yet committed, which is the case
    // where Save itself must commit it.
    if (pressReturn) {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits and closes on its next turn
    }
    return true;
}

// Rows of a table as another connection sees them: what was committed.
QStringList committedRows(const QString &dbPath, const QString &table)
{
    // A separate connection on the same database file sees only committed data, not rows pending
    // in the window's tables.
    auto conn = fixtures::openConnection(dbPath);
    tk::Table t(conn.get(), table);
    t.open();
    QStringList rows;
    for (t.first(); !t.eof(); t.next()) {
        QStringList values;
        for (const tk::FieldInfo &f : t.fields())
            values << t.asString(f.name);
        // Each row becomes its field values as strings joined by '|'; a position code row CT with
        // CONTRACT reads "CT|CONTRACT".
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

QPushButton *button(Tpick_list_form &w, const char *name)
{
    return w.findChild<QPushButton *>(QLatin1String(name));
}

QTabWidget *pages(Tpick_list_form &w)
{
    return w.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
}

// Add/edit state: Add, Edit and Delete disabled, Save and Cancel enabled; inNormalState below
// checks the exact reverse.
bool inAddEditState(Tpick_list_form &w)
{
    return !button(w, "btn_add")->isEnabled() && !button(w, "btn_edit")->isEnabled() &&
           !button(w, "btn_delete")->isEnabled() && button(w, "btn_save")->isEnabled() &&
           button(w, "btn_cancel")->isEnabled();
}

bool inNormalState(Tpick_list_form &w)
{
    return button(w, "btn_add")->isEnabled() && button(w, "btn_edit")->isEnabled() &&
           button(w, "btn_delete")->isEnabled() && !button(w, "btn_save")->isEnabled() &&
           !button(w, "btn_cancel")->isEnabled();
}

// Index of the first tab whose caption matches exactly, or -1 when none does.
int pageOf(Tpick_list_form &w, const QString &caption)
{
    for (int i = 0; i < pages(w)->count(); ++i)
        if (pages(w)->tabText(i) == caption)
            return i;
    return -1;
}

} // namespace

// The database is created once in initTestCase and dropped in cleanupTestCase, so later tests see
// what earlier ones committed.
class PickListFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<fixtures::AppDatabase> m_db;

private slots:
    void initTestCase() { m_db = std::make_unique<fixtures::AppDatabase>(); }
    void cleanupTestCase() { m_db.reset(); }

    // Tab captions, grid object names and table names must line up index for index across all ten
    // pages.
    void pagesInTabOrderOnTheirTables()
    {
        Tpick_list_form w(nullptr);
        const QStringList captions{"CARRIER",
                                   "CATEGORY",
                                   "CITY",
                                   "PAYMENTS COMMENTS",
                                   "CONTACT NAME",
                                   "ITEM",
                                   "JOB SEARCH COMMENTS",
                                   "POSITION CODE",
                                   "POSITION TITLE",
                                   "REASON"};
        const QStringList grids{"dbgrid_pl_carrier",     "dbgrid_pl_category",     "dbgrid_pl_city",
                                "dbgrid_pl_comments",    "dbgrid_pl_contact_name", "dbgrid_pl_item",
                                "dbgrid_pl_comments_js", "dbgrid_pl_poscode",      "dbgrid_pl_postitle",
                                "dbgrid_pl_reason"};
        const QStringList tables{"CARRIER_4", "CATEGORY_4",   "CITY_4",    "COMMENT_4",  "CONTACT_NAME_4",
                                 "ITEM_4",    "COMMENT_JS_4", "POSCODE_4", "POSTITLE_4", "REASON_4"};
        QTabWidget *tabs = pages(w);
        QCOMPARE(tabs->count(), 10);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(tabs->tabText(i), captions[i]);
            auto *grid = tabs->widget(i)->findChild<tk::DBGrid *>(grids[i]);
            QVERIFY2(grid, qPrintable(grids[i]));
            QCOMPARE(grid->table()->tableName(), tables[i]);
        }
        auto *poscode = w.findChild<tk::DBGrid *>("dbgrid_pl_poscode");
        QCOMPARE(poscode->model()->columnCount(), 2);
        QCOMPARE(poscode->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("POS_DESC"));
        // The tab buttons wrap in rows, each 160 wide.
        auto *tab = w.findChild<QPushButton *>("tab_reason");
        QVERIFY(tab);
        QCOMPARE(tab->width(), 160);
        QCOMPARE(tab->text(), QStringLiteral("REASON"));
    }

    // Activation must undo an edit started on another page: first page shown, normal state,
    // carrier table on its first row, item table no longer editing, every grid enabled and
    // read-only, and no error prompted.
    void activationReturnsToCarrierAndNormal()
    {
        tk::ScriptedPrompts prompts;
        Tpick_list_form w(nullptr);
        // Moving to the last carrier first makes the later check of row 0 show that activation
        // repositions the table.
        DataModule2->IBTable_carrier->last();
        pages(w)->setCurrentIndex(pageOf(w, "ITEM"));
        button(w, "btn_edit")->click();
        QVERIFY(inAddEditState(w));
        w.FormActivate();
        QCOMPARE(pages(w)->currentIndex(), 0);
        QCOMPARE(pages(w)->tabText(0), QStringLiteral("CARRIER"));
        QVERIFY(inNormalState(w));
        QCOMPARE(DataModule2->IBTable_carrier->recNo(), 0);
        QVERIFY(!DataModule2->IBTable_item->isEditing());
        for (auto *grid : w.findChildren<tk::DBGrid *>()) {
            QVERIFY(grid->isEnabled());
            QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        }
        QVERIFY(prompts.errors().isEmpty());
    }

    // In add state only the grid on the shown page accepts edits; every other grid keeps
    // NoEditTriggers.
    void onlyTheActiveGridTakesTyping()
    {
        tk::ScriptedPrompts prompts;
        Tpick_list_form w(nullptr);
        w.FormActivate();
        pages(w)->setCurrentIndex(pageOf(w, "CITY"));
        button(w, "btn_add")->click();
        for (auto *grid : w.findChildren<tk::DBGrid *>()) {
            const bool active = grid->objectName() == QLatin1String("dbgrid_pl_city");
            QCOMPARE(grid->editTriggers() == QAbstractItemView::NoEditTriggers, !active);
        }
        // Cancel must return to normal and drop the pending city row.
        button(w, "btn_cancel")->click();
        QVERIFY(inNormalState(w));
        QVERIFY(!DataModule2->IBTable_city->isEditing());
    }

    void addThroughTheGridIsSavedAndCommitted()
    {
        tk::ScriptedPrompts prompts;
        Tpick_list_form w(nullptr);
        w.FormActivate();
        pages(w)->setCurrentIndex(pageOf(w, "CITY"));
        auto *grid = w.findChild<tk::DBGrid *>("dbgrid_pl_city");
        // Row count before adding; the pending row shows as one more, and after Save the count
        // stays one more.
        const int before = grid->model()->rowCount();
        button(w, "btn_add")->click();
        QVERIFY(inAddEditState(w));
        // The new row is shown last, empty, as the current row.
        QCOMPARE(grid->model()->rowCount(), before + 1);
        QCOMPARE(grid->currentIndex().row(), before);
        // Left open in the cell: Save commits what was typed.
        QVERIFY(typeCell(grid, 0, QStringLiteral("SPRINGFIELD"), false));
        button(w, "btn_save")->click();
        QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join('\n')));
        QVERIFY(inNormalState(w));
        QCOMPARE(grid->model()->rowCount(), before + 1);
        QCOMPARE(grid->model()->index(before, 0).data().toString(), QStringLiteral("SPRINGFIELD"));
        // Checked through the second connection as well, so the row is committed and not only
        // shown in the grid.
        QVERIFY(committedRows(m_db->path(), "CITY_4").contains(QStringLiteral("SPRINGFIELD")));
    }

    // locate puts the category table on IT SLUMP, so Edit opens that row and the typed value
    // replaces it.
    void editInPlaceChangesTheCurrentValue()
    {
        tk::ScriptedPrompts prompts;
        Tpick_list_form w(nullptr);
        w.FormActivate();
        pages(w)->setCurrentIndex(pageOf(w, "CATEGORY"));
        tk::Table *t = DataModule2->IBTable_category;
        QVERIFY(t->locate("CATEGORY", "IT SLUMP"));
        button(w, "btn_edit")->click();
        QVERIFY(typeCell(w.findChild<tk::DBGrid *>("dbgrid_pl_category"), 0, QStringLiteral("IT BOOM")));
        button(w, "btn_save")->click();
        QVERIFY(prompts.errors().isEmpty());
        const QStringList rows = committedRows(m_db->path(), "CATEGORY_4");
        QVERIFY(rows.contains("IT BOOM"));
        QVERIFY(!rows.contains("IT SLUMP"));
        // Edit changes the row in place: 18 committed rows, with the new name and without the old.
        QCOMPARE(rows.size(), 18);
    }

    // For each row, 'earlier' is saved first when given, then 'values' is saved and must be
    // refused for a null or duplicate key.
    void refusedValuesStayPending_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("earlier"); // saved first, through the window
        QTest::addColumn<QStringList>("values");  // one per grid column; empty = nothing typed
        QTest::newRow("empty carrier") << "CARRIER"
                                       << "CARRIER_4" << QStringList() << QStringList();
        QTest::newRow("empty typed reason") << "REASON"
                                            << "REASON_4" << QStringList() << QStringList{""};
        // No earlier save here, so this carrier must already be stored in the carrier table for
        // the duplicate to be refused.
        QTest::newRow("duplicate carrier") << "CARRIER"
                                           << "CARRIER_4" << QStringList() << QStringList{"UPS   - GROUND"};
        QTest::newRow("duplicate carrier, trailing blanks")
            << "CARRIER"
            << "CARRIER_4" << QStringList() << QStringList{"USPS  - PRIORITY   "};
        QTest::newRow("duplicate item (varchar), trailing blanks")
            << "ITEM"
            << "ITEM_4" << QStringList{"MONEY ORDER"} << QStringList{"MONEY ORDER  "};
        // Position codes are keyed on code and description together, so the same pair twice is
        // refused.
        QTest::newRow("position code pair present")
            << "POSITION CODE"
            << "POSCODE_4" << QStringList{"FT", "FULL TIME"} << QStringList{"FT", "FULL TIME"};
        // Only the code is typed; the description stays empty and the save is refused.
        QTest::newRow("position code without description")
            << "POSITION CODE"
            << "POSCODE_4" << QStringList() << QStringList{"PT"};
    }

    void refusedValuesStayPending()
    {
        QFETCH(QString, page);
        QFETCH(QString, table);
        QFETCH(QStringList, earlier);
        QFETCH(QStringList, values);
        tk::ScriptedPrompts prompts;
        Tpick_list_form w(nullptr);
        w.FormActivate();
        pages(w)->setCurrentIndex(pageOf(w, page));
        // active_grid and active_table follow the shown page, so both are read only after
        // switching.
        auto *grid = w.active_grid();
        // Add, type one cell per value with Return, then Save; an empty list types nothing,
        // leaving every column unset.
        auto enter = [&](const QStringList &cells) {
            button(w, "btn_add")->click();
            for (int c = 0; c < cells.size(); ++c)
                QVERIFY(typeCell(grid, c, cells[c]));
            button(w, "btn_save")->click();
        };
        if (!earlier.isEmpty()) {
            enter(earlier);
            QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join('\n')));
        }
        // Snapshot taken after any earlier save, to show the refused save changed nothing
        // committed.
        const QStringList stored = committedRows(m_db->path(), table);
        enter(values);
        // Exactly one error, naming either a primary key or a null violation.
        QCOMPARE(prompts.errors().size(), 1);
        QVERIFY2(prompts.errors().first().contains(QLatin1String("PRIMARY")) ||
                     prompts.errors().first().contains(QLatin1String("null"), Qt::CaseInsensitive),
                 qPrintable(prompts.errors().first()));
        // Still pending with what was typed, ready to be corrected.
        QVERIFY(inAddEditState(w));
        tk::Table *t = w.active_table();
        QCOMPARE(t->state(), tk::Table::State::Insert);
        // The pending cell is compared only when something was typed, both sides trimmed so
        // trailing blanks in the typed value do not matter.
        if (!values.isEmpty() && !values.first().isEmpty())
            QCOMPARE(grid->model()->index(grid->tableModel()->editRow(), 0).data().toString().trimmed(),
                     values.first().trimmed());
        QCOMPARE(committedRows(m_db->path(), table), stored);
        button(w, "btn_cancel")->click();
        QVERIFY(inNormalState(w));
        QVERIFY(!t->isEditing());
        // After Cancel the grid shows exactly the committed rows again.
        QCOMPARE(grid->model()->rowCount(), stored.size());
    }

    // A refused pair stays pending; changing only the description and saving again succeeds
    // without a second Add.
    void correctedValueSavesAfterARefusal()
    {
        tk::ScriptedPrompts prompts;
        Tpick_list_form w(nullptr);
        w.FormActivate();
        pages(w)->setCurrentIndex(pageOf(w, "POSITION CODE"));
        auto *grid = w.active_grid();
        button(w, "btn_add")->click();
        QVERIFY(typeCell(grid, 0, "CT"));
        QVERIFY(typeCell(grid, 1, "CONTRACT"));
        button(w, "btn_save")->click();
        button(w, "btn_add")->click();
        QVERIFY(typeCell(grid, 0, "CT"));
        QVERIFY(typeCell(grid, 1, "CONTRACT"));
        button(w, "btn_save")->click();
        QCOMPARE(prompts.errors().size(), 1);
        // The same code with another description is a new pair.
        QVERIFY(typeCell(grid, 1, "CONTRACT TO HIRE"));
        button(w, "btn_save")->click();
        // Still one error: the last Save raised none.
        QCOMPARE(prompts.errors().size(), 1);
        QVERIFY(inNormalState(w));
        const QStringList rows = committedRows(m_db->path(), "POSCODE_4");
        QVERIFY(rows.contains("CT|CONTRACT"));
        QVERIFY(rows.contains("CT|CONTRACT TO HIRE"));
    }

    // Save posts only the table of the page on screen: the carrier typed on the first page is
    // dropped, and contact names stay empty.
    void saveAfterSwitchingPagesPostsTheShownPageOnly()
    {
        tk::ScriptedPrompts prompts;
        Tpick_list_form w(nullptr);
        w.FormActivate();
        auto *carrier = w.findChild<tk::DBGrid *>("dbgrid_pl_carrier");
        button(w, "btn_add")->click();
        QVERIFY(typeCell(carrier, 0, "PONY EXPRESS"));
        pages(w)->setCurrentIndex(pageOf(w, "CONTACT NAME"));
        button(w, "btn_save")->click();
        QVERIFY(prompts.errors().isEmpty());
        QVERIFY(inNormalState(w));
        // 23 is the committed carrier count also expected after Cancel in the next test, so PONY
        // EXPRESS was not added.
        QCOMPARE(committedRows(m_db->path(), "CARRIER_4").size(), 23);
        QVERIFY(committedRows(m_db->path(), "CONTACT_NAME_4").isEmpty());
        // The row left on the first page was dropped, so nothing later posts it.
        QVERIFY(!DataModule2->IBTable_carrier->isEditing());
        // Activation and a move on the carrier table follow, and the dropped row still never
        // reaches the database.
        w.FormActivate();
        DataModule2->IBTable_carrier->last();
        QVERIFY(!committedRows(m_db->path(), "CARRIER_4").contains("PONY EXPRESS"));
        QCOMPARE(carrier->model()->rowCount(), 23);
    }

    // Moving the current cell to row 2 must not post the pending insert: the table stays in Insert
    // and the grid's current row is still the edit row.
    void movingInTheGridDoesNotPostThePendingRow()
    {
        tk::ScriptedPrompts prompts;
        Tpick_list_form w(nullptr);
        w.FormActivate();
        auto *grid = w.findChild<tk::DBGrid *>("dbgrid_pl_carrier");
        button(w, "btn_add")->click();
        QVERIFY(typeCell(grid, 0, "DHL"));
        grid->setCurrentIndex(grid->model()->index(2, 0));
        QCoreApplication::processEvents();
        QCOMPARE(DataModule2->IBTable_carrier->state(), tk::Table::State::Insert);
        QCOMPARE(grid->currentIndex().row(), grid->tableModel()->editRow());
        QVERIFY(!committedRows(m_db->path(), "CARRIER_4").contains("DHL"));
        button(w, "btn_cancel")->click();
        QCOMPARE(grid->model()->rowCount(), 23);
    }

    // reject() closes the window with a reason typed but not saved; once the window is gone the
    // reason table is not editing and nothing was committed.
    void closingDropsPendingRows()
    {
        tk::ScriptedPrompts prompts;
        {
            Tpick_list_form w(nullptr);
            w.FormActivate();
            pages(w)->setCurrentIndex(pageOf(w, "REASON"));
            button(w, "btn_add")->click();
            QVERIFY(typeCell(w.active_grid(), 0, "TOO FAR"));
            w.reject();
        }
        QVERIFY(!DataModule2->IBTable_reason->isEditing());
        DataModule2->IBTable_reason->first();
        QVERIFY(committedRows(m_db->path(), "REASON_4").isEmpty());
    }

    // No must keep the row and Yes delete it; answers travel as int and are turned back into
    // tk::Answer.
    void deleteAsksAndOnlyYesDeletes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("no") << int(tk::Answer::No) << false;
        QTest::newRow("yes") << int(tk::Answer::Yes) << true;
    }

    void deleteAsksAndOnlyYesDeletes()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        tk::ScriptedPrompts prompts;
        // The scripted reply to the next prompt; the prompt's title, text and Yes/No buttons are
        // checked as well.
        prompts.answers << tk::Answer(answer);
        Tpick_list_form w(nullptr);
        w.FormActivate();
        pages(w)->setCurrentIndex(pageOf(w, "CATEGORY"));
        tk::Table *t = DataModule2->IBTable_category;
        QVERIFY(t->locate("CATEGORY", "COURT COSTS"));
        const int before = committedRows(m_db->path(), "CATEGORY_4").size();
        button(w, "btn_delete")->click();
        QCOMPARE(prompts.titles(), QStringList{"RECORD DELETE REQUESTED"});
        QCOMPARE(prompts.texts(),
                 QStringList{"Do You Really Want to Delete The Record, It's permanent!!!!!!!"});
        QCOMPARE(prompts.shown.first().buttons, tk::Buttons::YesNo);
        QVERIFY(inNormalState(w));
        const QStringList rows = committedRows(m_db->path(), "CATEGORY_4");
        QCOMPARE(rows.contains("COURT COSTS"), !deleted);
        // Counted against the figure read just before, so rows left or removed by earlier tests do
        // not matter.
        QCOMPARE(rows.size(), before - (deleted ? 1 : 0));
    }
};
QUORVEL_TEST(PickListFormTest)
#include "tst_picklists.moc"
