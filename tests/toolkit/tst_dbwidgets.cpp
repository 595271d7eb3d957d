/*
 * Drives each data-aware tk widget against a real database fixture, from typed keys through the
 * pending row to what post stores. Each test opens a fresh tk::Table on the shared connection,
 * binds widgets to its fields, types or chooses through QTest, and posts. stored() then reads the
 * committed value through a second connection. The database is created once in initTestCase, so
 * rows posted by one test stay for the later ones.
 */
#include "common/fixtures.h"
#include "common/testreg.h"
#include "toolkit/dbwidgets.h"
#include "toolkit/errors.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QtTest>

// Every widget against a real database: what the user types lands in the
// pending row and is stored by post; what is stored is shown as rows move.
class DBWidgetsTest : public QObject {
    Q_OBJECT
    QString m_path;
    // Shared by every test; closed in cleanupTestCase.
    std::unique_ptr<tk::Connection> m_conn;

    // A fresh table object; rows of earlier tests may be there.
    std::unique_ptr<tk::Table> open(const char *name)
    {
        // Opened before any widget binds to it; since callers declare it before their widgets, the
        // widgets are destroyed first.
        auto t = std::make_unique<tk::Table>(m_conn.get(), QLatin1String(name));
        t->open();
        return t;
    }
    // What another connection reads: the committed value.
    QString stored(const char *table, const char *keyColumn, const QVariant &key, const char *column)
    {
        // A new connection for each call, so only committed data is seen; a failed locate gives
        // the marker text, which no expected value in these tests equals.
        auto other = fixtures::openConnection(m_path);
        tk::Table t(other.get(), QLatin1String(table));
        t.open();
        if (!t.locate(QLatin1String(keyColumn), key))
            return QStringLiteral("<no row>");
        return t.asString(QLatin1String(column));
    }

private slots:
    void initTestCase()
    {
        // One database file for the whole class.
        m_path = fixtures::createDatabase();
        m_conn = fixtures::openConnection(m_path);
    }
    void cleanupTestCase() { m_conn.reset(); }

    void editTypesUpperCaseWhereAsked_data()
    {
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("expected");
        // "charlie rown" is typed, the cursor is put at 8, just after "charlie ", and "Bx" is
        // typed there, giving "charlie Bxrown"; in upper case every typed character is raised.
        QTest::newRow("upper case") << true << "CHARLIE BXROWN";
        QTest::newRow("as typed") << false << "charlie Bxrown";
    }
    void editTypesUpperCaseWhereAsked()
    {
        QFETCH(bool, upper);
        QFETCH(QString, expected);
        auto t = open("JS_EDIT_4");
        tk::DBEdit key, to;
        key.setDataField(t.get(), QStringLiteral("CHANGE_FROM"));
        to.setDataField(t.get(), QStringLiteral("CHANGE_TO"));
        to.setUpperCase(upper);
        QCOMPARE(to.maxLength(), 132);
        t->append();
        // Each row gets its own key, k1 or k2, so both data rows can be posted and found again by
        // stored().
        QTest::keyClicks(&key, upper ? QStringLiteral("k1") : QStringLiteral("k2"));
        QTest::keyClicks(&to, QStringLiteral("charlie rown"));
        // Typing in the middle keeps the cursor where it was.
        to.setCursorPosition(8);
        QTest::keyClicks(&to, QStringLiteral("Bx"));
        QCOMPARE(to.text(), expected);
        // The typed text is already in the pending row before post, not only in the widget.
        QCOMPARE(t->asString(QStringLiteral("CHANGE_TO")), expected);
        t->post();
        const QString k = upper ? QStringLiteral("k1") : QStringLiteral("k2");
        QCOMPARE(stored("JS_EDIT_4", "CHANGE_FROM", k, "CHANGE_TO"), expected);
    }

    void editShowsTheCurrentRowAndStoresNumbersOnPost()
    {
        auto t = open("STATS_ST_4"); // 53 state rows, COUNT_ is a number
        tk::DBEdit state, count;
        state.setDataField(t.get(), QStringLiteral("STATE"));
        count.setDataField(t.get(), QStringLiteral("COUNT_"));
        // Both edits follow the current row: AK first, AL after next.
        t->first();
        QCOMPARE(state.text(), QStringLiteral("AK"));
        t->next();
        QCOMPARE(state.text(), QStringLiteral("AL"));
        QCOMPARE(count.text(), QStringLiteral("0"));
        t->edit();
        // Selecting all first makes "17" replace the "0" instead of being inserted beside it.
        count.selectAll();
        QTest::keyClicks(&count, QStringLiteral("17"));
        t->post();
        QCOMPARE(stored("STATS_ST_4", "STATE", QStringLiteral("AL"), "COUNT_"), QStringLiteral("17"));
        // A number that is not one: refused on post, the row stays pending.
        t->edit();
        count.selectAll();
        QTest::keyClicks(&count, QStringLiteral("1x"));
        // "1x" is refused when post converts it to a number; the row stays in edit, and cancel
        // brings back the stored 17 in the widget and in the database.
        QVERIFY_THROWS_EXCEPTION(tk::Exception, t->post());
        QVERIFY(t->isEditing());
        t->cancel();
        QCOMPARE(count.text(), QStringLiteral("17"));
        QCOMPARE(stored("STATS_ST_4", "STATE", QStringLiteral("AL"), "COUNT_"), QStringLiteral("17"));
    }

    void comboTakesItemsAndTypedText()
    {
        auto t = open("JS_EDIT_4");
        tk::DBEdit key;
        key.setDataField(t.get(), QStringLiteral("CHANGE_FROM"));
        tk::DBComboBox combo;
        combo.addItems({QStringLiteral("NOT QUALIFIED"), QStringLiteral("TOO FAR")});
        combo.setUpperCase(true);
        // Items and upper case are set before binding.
        combo.setDataField(t.get(), QStringLiteral("REASON_NO_SUBMIT"));
        t->append();
        // Fills the key field without key events, so the new row has a key before it is posted.
        key.typeText(QStringLiteral("C1"));
        // Choosing an item writes its text into the pending row at once.
        combo.setCurrentIndex(1);
        QCOMPARE(t->asString(QStringLiteral("REASON_NO_SUBMIT")), QStringLiteral("TOO FAR"));
        combo.lineEdit()->clear();
        QTest::keyClicks(combo.lineEdit(), QStringLiteral("salary low"));
        // Upper case also applies to text typed into the combo's line edit.
        QCOMPARE(combo.currentText(), QStringLiteral("SALARY LOW"));
        t->post();
        QCOMPARE(stored("JS_EDIT_4", "CHANGE_FROM", QStringLiteral("C1"), "REASON_NO_SUBMIT"),
                 QStringLiteral("SALARY LOW"));
        QCOMPARE(combo.count(), 2); // typed text is not added to the items

        // A drop-down list shows nothing for a stored value that is not an item.
        tk::DBComboBox list;
        list.addItems({QStringLiteral("1"), QStringLiteral("0")});
        // Bound to the same field, the stored "SALARY LOW" is neither "1" nor "0", so no item is
        // current.
        list.setEditable(false);
        list.setDataField(t.get(), QStringLiteral("REASON_NO_SUBMIT"));
        QCOMPARE(list.currentIndex(), -1);
        t->edit();
        list.setCurrentIndex(1);
        t->post();
        QCOMPARE(stored("JS_EDIT_4", "CHANGE_FROM", QStringLiteral("C1"), "REASON_NO_SUBMIT"),
                 QStringLiteral("0"));
        // Both combos are bound to the same field, so the editable combo shows the value posted
        // through the list.
        QCOMPARE(combo.currentText(), QStringLiteral("0"));
    }

    void lookupOffersOnlyListValues()
    {
        auto times = open("TIME10_4");
        auto data = open("JSEARCH_4");
        tk::DBLookupCombo lookup;
        // The key field is X24_HOUR and the items show X24_HOUR then X12_HOUR; the 144 rows are
        // one per ten minutes of a day (24 × 6), so 13:30 is item 13 × 6 + 3 = 81.
        lookup.setListSource(times.get(), QStringLiteral("X24_HOUR"), QStringLiteral("X24_HOUR;X12_HOUR"));
        lookup.setDataField(data.get(), QStringLiteral("TIME_"));
        lookup.setDropDownRows(12);
        QCOMPARE(lookup.maxVisibleItems(), 12);
        QCOMPARE(lookup.count(), 144);
        QVERIFY(!lookup.isEditable());
        QVERIFY(lookup.itemText(81).startsWith(QStringLiteral("13:30")));
        QVERIFY(lookup.itemText(81).endsWith(QStringLiteral("1:30 PM")));

        data->append();
        // The row gets its key before the lookup writes TIME_.
        data->setValue(QStringLiteral("PK"), 45000.5);
        // Typing searches the list and writes the key of the row found.
        lookup.setFocus();
        // "13:4" finds the first item starting with it, 13:40, and that row's key is written to
        // TIME_.
        QTest::keyClicks(&lookup, QStringLiteral("13:4"));
        QCOMPARE(lookup.currentData().toString(), QStringLiteral("13:40"));
        QCOMPARE(data->asString(QStringLiteral("TIME_")), QStringLiteral("13:40"));
        // 13:45 is not a row of the list, so chooseKey returns false and leaves TIME_ as it was.
        QVERIFY(!lookup.chooseKey(QStringLiteral("13:45")));
        QCOMPARE(data->asString(QStringLiteral("TIME_")), QStringLiteral("13:40"));
        QVERIFY(lookup.chooseKey(QStringLiteral("00:10")));
        data->post();
        QCOMPARE(stored("JSEARCH_4", "PK", 45000.5, "TIME_"), QStringLiteral("00:10"));

        // A stored value missing from the list is shown, not replaced.
        data->append();
        data->setValue(QStringLiteral("PK"), 45001.5);
        // Set on the table directly, not through the widget, with a value no list row has.
        data->setValue(QStringLiteral("TIME_"), QStringLiteral("99:99"));
        data->post();
        QCOMPARE(lookup.currentIndex(), -1);
        // The value is shown as placeholder text with no item chosen, and the widget does not
        // change what is stored.
        QCOMPARE(lookup.placeholderText(), QStringLiteral("99:99"));
        QCOMPARE(stored("JSEARCH_4", "PK", 45001.5, "TIME_"), QStringLiteral("99:99"));
    }

    void lookupFollowsItsList()
    {
        auto reasons = open("REASON_4");
        auto data = open("JS_EDIT_4");
        tk::DBLookupCombo lookup;
        // Only a key field is given; the items are the REASON values.
        lookup.setListSource(reasons.get(), QStringLiteral("REASON"));
        lookup.setDataField(data.get(), QStringLiteral("REASON_NO_SUBMIT"));
        const int before = lookup.count();
        // A value added through the shared list object is offered at once.
        reasons->append();
        reasons->setValue(QStringLiteral("REASON"), QStringLiteral("RELOCATION"));
        reasons->post();
        QCOMPARE(lookup.count(), before + 1);
        QVERIFY(lookup.findData(QStringLiteral("RELOCATION")) >= 0);
        // One added elsewhere appears when the list is read again.
        {
            // Inserted on another connection, closed at the end of the block; refresh rereads the
            // table and reloadList then rebuilds the items from it.
            auto other = fixtures::openConnection(m_path);
            other->exec(QStringLiteral("INSERT INTO REASON_4 (REASON) VALUES (?)"),
                        {QStringLiteral("COMMUTE")});
        }
        reasons->refresh();
        lookup.reloadList();
        QCOMPARE(lookup.count(), before + 2);
        QVERIFY(lookup.findData(QStringLiteral("COMMUTE")) >= 0);
    }

    void memoStoresWhatIsTyped()
    {
        auto data = open("JSEARCH_4");
        tk::DBMemo memo;
        memo.setDataField(data.get(), QStringLiteral("MEMO"));
        data->append();
        data->setValue(QStringLiteral("PK"), 46000.25);
        QTest::keyClicks(&memo, QStringLiteral("Called twice"));
        // Return inside the memo adds a line break, stored as LF.
        QTest::keyClick(&memo, Qt::Key_Return);
        QTest::keyClicks(&memo, QStringLiteral("no answer "));
        // insertPlainText stands in for a paste; the non-ASCII character is stored and read back
        // unchanged.
        memo.insertPlainText(QStringLiteral("\u00e9")); // pasted
        data->post();
        const QString text = QStringLiteral("Called twice\nno answer \u00e9");
        QCOMPARE(stored("JSEARCH_4", "PK", 46000.25, "MEMO"), text);
        data->append();
        data->setValue(QStringLiteral("PK"), 46001.25);
        data->post();
        // The new row has no memo, so the widget empties; locating the first row shows its text
        // again.
        QCOMPARE(memo.toPlainText(), QString());
        QVERIFY(data->locate(QStringLiteral("PK"), 46000.25));
        QCOMPARE(memo.toPlainText(), text);
    }

    void gridShowsColumnsAndFollowsTheRow()
    {
        auto times = open("TIME10_4");
        tk::DBGrid grid;
        grid.resize(400, 300);
        // Each column gives field, header title, width in pixels, pick-list items and a flag; the
        // tests show true makes the column not editable and false editable.
        grid.setDataSource(times.get(),
                           {{QStringLiteral("X12_HOUR"), QStringLiteral("12 HOUR"), 90, {}, true},
                            {QStringLiteral("X24_HOUR"), QStringLiteral("24 HOUR"), 60, {}, true}});
        QCOMPARE(grid.model()->columnCount(), 2);
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("12 HOUR"));
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("24 HOUR"));
        QCOMPARE(grid.columnWidth(0), 90);
        QCOMPARE(grid.columnWidth(1), 60);
        // The first row of the table's order is midnight.
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("12:00 AM"));

        // Selecting a row in the grid moves the table's current row ...
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The model fetches rows lazily; this waits until row 3 exists before clicking it.
        QTRY_VERIFY(grid.model()->rowCount() > 3); // the view fetches what it shows
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.model()->index(3, 1)).center());
        // recNo counts from 0 here: row 3 is the fourth ten-minute step, 00:30.
        QCOMPARE(times->recNo(), 3);
        QCOMPARE(times->asString(QStringLiteral("X24_HOUR")), QStringLiteral("00:30"));
        // ... and moving the table moves the grid, also to rows not yet shown.
        times->last();
        // Row 143 is reached though the view had not fetched that far.
        QCOMPARE(grid.currentIndex().row(), 143);
        QCOMPARE(grid.model()->index(143, 1).data().toString(), QStringLiteral("23:50"));
        times->first();
        QCOMPARE(grid.currentIndex().row(), 0);
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable));
    }

    void gridFollowsTheTableBeyondTheRowsShown()
    {
        // 700 rows in one transaction; the names are zero-padded to four digits, so 7 becomes
        // "CITY 0007" and text order equals number order.
        m_conn->startTransaction();
        for (int i = 0; i < 700; ++i)
            m_conn->exec(QStringLiteral("INSERT INTO CITY_4 (CITY) VALUES (?)"),
                         {QStringLiteral("CITY %1").arg(i, 4, 10, QLatin1Char('0'))});
        m_conn->commit();
        auto cities = open("CITY_4");
        tk::DBGrid grid;
        grid.setDataSource(cities.get(), {{QStringLiteral("CITY"), QStringLiteral("CITY"), 120, {}, true}});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Showing the grid fetches fewer than all 700 rows.
        QVERIFY(grid.model()->rowCount() < 700); // fetched as the view scrolls
        cities->last();
        QCOMPARE(grid.currentIndex().row(), 699);
        QCOMPARE(grid.currentIndex().data().toString(), QStringLiteral("CITY 0699"));
        QVERIFY(cities->locate(QStringLiteral("CITY"), QStringLiteral("CITY 0350")));
        QCOMPARE(grid.currentIndex().row(), 350);
    }

    void gridPickListColumnWritesTheRow()
    {
        auto data = open("JS_EDIT_4");
        for (const char *from : {"GRID A", "GRID B"}) {
            data->append();
            data->setValue(QStringLiteral("CHANGE_FROM"), QLatin1String(from));
            data->post();
        }
        // With the filter on, only the two rows just added remain, and row 1 is GRID B, as checked
        // below.
        data->setFilter(QStringLiteral("CHANGE_FROM STARTING WITH 'GRID'"));
        data->setFiltered(true);
        tk::DBGrid grid;
        grid.setDataSource(data.get(), {{QStringLiteral("CHANGE_FROM"), QStringLiteral("FROM"), 0, {}, true},
                                        {QStringLiteral("REASON_NO_SUBMIT"),
                                         QStringLiteral("REASON"),
                                         0,
                                         {QStringLiteral("NOT QUALIFIED"), QStringLiteral("TOO FAR")},
                                         false}});
        // Without this, no column would be editable, pick list or not.
        grid.setReadOnly(false);
        QCOMPARE(grid.model()->rowCount(), 2);
        const QModelIndex cell = grid.model()->index(1, 1);
        QVERIFY(grid.model()->flags(cell) & Qt::ItemIsEditable);
        QVERIFY(!(grid.model()->flags(grid.model()->index(1, 0)) & Qt::ItemIsEditable));

        QStyleOptionViewItem option;
        // The delegate builds a combo from the column's pick list; setModelData writes the chosen
        // item into the table's current row, which puts the table in Edit.
        QWidget *editor = grid.itemDelegate()->createEditor(grid.viewport(), option, cell);
        auto *combo = qobject_cast<QComboBox *>(editor);
        QVERIFY(combo);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(1), QStringLiteral("TOO FAR"));
        combo->setCurrentIndex(1);
        grid.itemDelegate()->setModelData(combo, grid.model(), cell);
        // The editor has the viewport as parent but was never handed to the view, so it is deleted
        // here.
        delete editor;
        QCOMPARE(data->state(), tk::Table::State::Edit);
        QCOMPARE(data->asString(QStringLiteral("CHANGE_FROM")), QStringLiteral("GRID B"));
        data->post();
        QCOMPARE(stored("JS_EDIT_4", "CHANGE_FROM", QStringLiteral("GRID B"), "REASON_NO_SUBMIT"),
                 QStringLiteral("TOO FAR"));
        QCOMPARE(cell.data().toString(), QStringLiteral("TOO FAR"));
        // The other row is untouched; its reason reads as empty text.
        QCOMPARE(stored("JS_EDIT_4", "CHANGE_FROM", QStringLiteral("GRID A"), "REASON_NO_SUBMIT"), QString());
    }

    void datePickerIsMonthFirstWithCalendar()
    {
        // By default it has a calendar popup, a month-first format without leading zeros and
        // today's date.
        tk::DatePicker picker;
        QVERIFY(picker.calendarPopup());
        QCOMPARE(picker.displayFormat(), QStringLiteral("M/d/yyyy"));
        QCOMPARE(picker.date(), QDate::currentDate());
        picker.setDate(QDate(2003, 12, 1));
        QCOMPARE(picker.text(), QStringLiteral("12/1/2003"));
    }
};
QUORVEL_TEST(DBWidgetsTest)
#include "tst_dbwidgets.moc"
