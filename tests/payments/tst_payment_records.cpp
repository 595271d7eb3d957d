/*
 * Drives Tpayment_records_form through its buttons, pickers and key handlers, with a fresh
 * AppDatabase for each test. Rows are seeded by appending and posting on the shared payments
 * table. Results are read back through StoredRow, a second connection, so only what was really
 * posted counts. verifyAddEditState and verifyNormalState check the two button and picker layouts
 * the form switches between. Dates compare as shortDateText strings such as "1/5/2024". The last
 * test reruns this binary as a child process that kills itself right after a save, then checks the
 * row from the parent.
 */
#include "app/Unit2.h"
#include "app/ulib.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "payments/Unit4.h"
#include "toolkit/dbwidgets.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"

#include <QApplication>
#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <unistd.h>

namespace {

// Entry i of kDateColumns and entry i of kPickers name the same date, and tests index them
// together, so both lists must keep the same order.
const char *const kDateColumns[] = {"ITEM_DATE",    "DATE_SENT", "DATE_AVAIL",    "DATE_2ND_TRY",
                                    "DATE_3RD_TRY", "DATE_DEL",  "DATE_RETURNED", "DATE_CLEAR"};
const char *const kPickers[] = {"DateTimePicker_item_date",      "DateTimePicker_date_sent",
                                "DateTimePicker_date_available", "DateTimePicker_date_2nd_try",
                                "DateTimePicker_date_3rd_try",   "DateTimePicker_date_delivered",
                                "DateTimePicker_date_returned",  "DateTimePicker_date_cleared"};
// The order matches the counts 2, 3, 5, 9, 14 that editSaveKeepsDatesAndKeyAndCountsThem expects
// for the stored dates.
const char *const kCounts[] = {"DAYS_SENT_TO_AVAIL", "DAYS_AVAIL_TO_DEL", "DAYS_SENT_TO_DEL",
                               "DAYS_DEL_TO_CLEAR", "DAYS_SENT_TO_CLEAR"};

tk::Table *payments()
{
    return DataModule2->IBTable_payment_records;
}

// Midnight, so the stored date has no time part.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// A stored payment with distinct dates: counts 2, 3, 5, 9, 14 between them.
void addStoredPayment(double pk, const QVariantMap &changes = {})
{
    QVariantMap values{{"PK", pk},
                       {"CATEGORY", "SPOUSAL SUPPORT"},
                       {"ITEM_DATE", day(2024, 1, 5)},
                       {"YYYYMMDD", "20240105"},
                       {"DATE_SENT", day(2024, 1, 6)},
                       {"DATE_AVAIL", day(2024, 1, 8)},
                       {"DATE_2ND_TRY", day(2024, 1, 9)},
                       {"DATE_3RD_TRY", day(2024, 1, 10)},
                       {"DATE_DEL", day(2024, 1, 11)},
                       {"DATE_RETURNED", day(2024, 1, 12)},
                       {"DATE_CLEAR", day(2024, 1, 20)},
                       {"CHECK_NBR", "001234"},
                       {"SS_AMT", 1234.5}};
    // Entries in changes replace the defaults. A default QVariant stands for an empty date in
    // editFallbacks_data.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        values[it.key()] = it.value();
    tk::Table *t = payments();
    t->append();
    for (auto it = values.begin(); it != values.end(); ++it)
        t->setValue(it.key(), it.value());
    t->post();
}

tk::DatePicker *picker(QWidget &w, const char *name)
{
    return w.findChild<tk::DatePicker *>(QLatin1String(name));
}

QPushButton *button(QWidget &w, const char *name)
{
    return w.findChild<QPushButton *>(QLatin1String(name));
}

// Save and Cancel offered, the pickers over their fields.
void verifyAddEditState(Tpayment_records_form &w)
{
    // QVERIFY returns only from this helper. The failure is recorded, but the caller goes on, so a
    // later check can fail again.
    QVERIFY(w.inAddEditState());
    QVERIFY(button(w, "btn_save")->isEnabled());
    QVERIFY(button(w, "btn_cancel")->isEnabled());
    QVERIFY(!button(w, "btn_add")->isEnabled());
    QVERIFY(!button(w, "btn_edit")->isEnabled());
    QVERIFY(!button(w, "btn_delete")->isEnabled());
    for (const char *name : kPickers) {
        // The picker name is the failure message, which tells which of the eight pickers is wrong.
        QVERIFY2(!picker(w, name)->isHidden() && picker(w, name)->isEnabled(), name);
    }
    QVERIFY(!w.findChild<QCheckBox *>(QStringLiteral("cb_save_return_date"))->isHidden());
    QVERIFY(w.findChild<tk::DBLookupCombo *>(QStringLiteral("fld_category"))->isEnabled());
    QVERIFY(!w.findChild<QWidget *>(QStringLiteral("DBGrid1"))->isEnabled());
}

void verifyNormalState(Tpayment_records_form &w)
{
    QVERIFY(!w.inAddEditState());
    QVERIFY(!button(w, "btn_save")->isEnabled());
    QVERIFY(!button(w, "btn_cancel")->isEnabled());
    QVERIFY(button(w, "btn_add")->isEnabled());
    QVERIFY(button(w, "btn_edit")->isEnabled());
    QVERIFY(button(w, "btn_delete")->isEnabled());
    for (const char *name : kPickers) {
        QVERIFY2(picker(w, name)->isHidden() && !picker(w, name)->isEnabled(), name);
    }
    QVERIFY(w.findChild<QCheckBox *>(QStringLiteral("cb_save_return_date"))->isHidden());
    QVERIFY(!w.findChild<tk::DBLookupCombo *>(QStringLiteral("fld_category"))->isEnabled());
    QVERIFY(!w.findChild<tk::DBEdit *>(QStringLiteral("fld_check_nbr"))->isEnabled());
    // The memo stays editable while browsing; its text is stored when the row is left or the
    // window closes.
    QVERIFY(w.findChild<QWidget *>(QStringLiteral("fld_memo"))->isEnabled());
    QVERIFY(w.findChild<QWidget *>(QStringLiteral("DBGrid1"))->isEnabled());
}

// The stored row as a second connection reads it.
struct StoredRow {
    std::unique_ptr<tk::Connection> conn;
    std::unique_ptr<tk::Table> table;
    // conn is declared before table, so the table is destroyed before the connection it uses.
    // found is false when no row has pk; text() then reads whatever row is current, so callers
    // check found first.
    StoredRow(const QString &path, double pk)
    {
        conn = fixtures::openConnection(path);
        table = std::make_unique<tk::Table>(conn.get(), QStringLiteral("QUORVEL_4"));
        table->open();
        found = table->locate(QStringLiteral("PK"), pk);
    }
    QString text(const char *column) const { return table->asString(QLatin1String(column)); }
    bool found = false;
};

} // namespace

class PaymentRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void addThenSaveStoresTodayZeroAmountsAndKey()
    {
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        Tpayment_records_form w(nullptr);
        w.FormActivate();
        verifyNormalState(w);

        button(w, "btn_add")->click();
        verifyAddEditState(w);
        for (const char *name : kPickers)
            QCOMPARE(picker(w, name)->date(), QDate::currentDate());
        // Each picker lies exactly over its date field.
        const QStringList fields{"fld_item_date",     "fld_date_sent",    "fld_date_avail",
                                 "fld_date_2nd_try",  "fld_date_3rd_try", "fld_date_del",
                                 "fld_date_returned", "fld_date_cleared"};
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(picker(w, kPickers[i])->geometry(), w.findChild<QWidget *>(fields[i])->geometry());

        // Read just before Save. The new row's PK must be larger than this value.
        const double before = ulib::_ulib_refnum_from_tdatetime();
        button(w, "btn_save")->click();
        QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join(u'\n')));
        verifyNormalState(w);

        tk::Table *t = payments();
        QCOMPARE(t->state(), tk::Table::State::Browse);
        const double pk = t->asFloat(QStringLiteral("PK"));
        // PK is read from the form's table after the post, then looked up on the second
        // connection.
        QVERIFY(pk > before);
        StoredRow row(db.path(), pk);
        QVERIFY(row.found);
        const QString today = ulib::shortDateText(QDate::currentDate());
        for (const char *column : kDateColumns)
            QCOMPARE(row.text(column), today);
        QCOMPARE(row.text("YYYYMMDD"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        // Amounts left untouched are stored as 0, not left empty.
        for (const char *amount : {"SS_AMT", "RP_AMT", "CS_AMT", "OTHER_AMT"})
            QCOMPARE(row.table->asFloat(QLatin1String(amount)), 0.0);
        // Counted from the dates being saved: all equal, so 0 days each.
        for (const char *count : kCounts)
            QCOMPARE(row.text(count), QStringLiteral("0"));
    }

    void editSaveKeepsDatesAndKeyAndCountsThem()
    {
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        addStoredPayment(45296.5);
        Tpayment_records_form w(nullptr);
        w.FormActivate();
        // The returned date is cleared from view only; Edit must not lose it.
        QVERIFY(w.findChild<tk::DBEdit *>(QStringLiteral("fld_date_returned"))->text().isEmpty());

        button(w, "btn_edit")->click();
        verifyAddEditState(w);
        button(w, "btn_save")->click();
        QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join(u'\n')));
        verifyNormalState(w);

        // One row only: Edit then Save updates the stored row and adds none.
        QCOMPARE(payments()->recordCount(), 1);
        StoredRow row(db.path(), 45296.5);
        QVERIFY(row.found);
        const QStringList expected{"1/5/2024",  "1/6/2024",  "1/8/2024",  "1/9/2024",
                                   "1/10/2024", "1/11/2024", "1/12/2024", "1/20/2024"};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(row.text(kDateColumns[i]), expected[i]);
        const QStringList counts{"2", "3", "5", "9", "14"};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(row.text(kCounts[i]), counts[i]);
        // YYYYMMDD follows ITEM_DATE, which is unchanged here.
        QCOMPARE(row.text("YYYYMMDD"), QStringLiteral("20240105"));
        QCOMPARE(row.text("SS_AMT"), QStringLiteral("1234.5"));
    }

    void editFallbacks_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QStringList>("saved"); // the eight dates after Edit and Save
        const QVariant none;
        // Each empty date takes a fallback as Edit starts. DATE_SENT takes ITEM_DATE (1/5).
        // DATE_AVAIL and the two try dates take DATE_SENT (1/6). DATE_RETURNED and DATE_CLEAR take
        // DATE_DEL (1/11). DATE_DEL also became 1/5 in the row where it and its sources are empty.
        QTest::newRow("empty date sent takes the item date")
            << QVariantMap{{"DATE_SENT", none}}
            << QStringList{"1/5/2024",  "1/5/2024",  "1/8/2024",  "1/9/2024",
                           "1/10/2024", "1/11/2024", "1/12/2024", "1/20/2024"};
        QTest::newRow("each empty date takes its fallback")
            << QVariantMap{{"DATE_AVAIL", none},
                           {"DATE_2ND_TRY", none},
                           {"DATE_3RD_TRY", none},
                           {"DATE_RETURNED", none},
                           {"DATE_CLEAR", none}}
            << QStringList{"1/5/2024", "1/6/2024",  "1/6/2024",  "1/6/2024",
                           "1/6/2024", "1/11/2024", "1/11/2024", "1/11/2024"};
        // With DATE_SENT empty it becomes 1/5, so an empty DATE_AVAIL then copies 1/5 as well.
        QTest::newRow("a chain of empty dates ends at the item date")
            << QVariantMap{{"DATE_SENT", none}, {"DATE_AVAIL", none}, {"DATE_DEL", none}}
            << QStringList{"1/5/2024",  "1/5/2024", "1/5/2024",  "1/9/2024",
                           "1/10/2024", "1/5/2024", "1/12/2024", "1/20/2024"};
    }
    void editFallbacks()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QStringList, saved);
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        addStoredPayment(45296.5, stored);
        Tpayment_records_form w(nullptr);
        w.FormActivate();
        button(w, "btn_edit")->click();
        // The fallbacks already show in the pickers after Edit, before Save.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(ulib::shortDateText(picker(w, kPickers[i])->date()), saved[i]);
        button(w, "btn_save")->click();
        QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join(u'\n')));
        StoredRow row(db.path(), 45296.5);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(row.text(kDateColumns[i]), saved[i]);
    }

    void changedClearedDateIsCountedAtOnce()
    {
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        addStoredPayment(45296.5);
        Tpayment_records_form w(nullptr);
        w.FormActivate();
        button(w, "btn_edit")->click();
        // DATE_DEL is 1/11 and DATE_SENT is 1/6, so clearing on 2/1 gives 21 and 26 days.
        // DAYS_SENT_TO_AVAIL stays 2.
        picker(w, "DateTimePicker_date_cleared")->setDate(QDate(2024, 2, 1));
        button(w, "btn_save")->click();
        QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join(u'\n')));

        StoredRow row(db.path(), 45296.5);
        QVERIFY(row.found);
        QCOMPARE(row.text("DATE_CLEAR"), QStringLiteral("2/1/2024"));
        const QStringList others{"1/5/2024",  "1/6/2024",  "1/8/2024", "1/9/2024",
                                 "1/10/2024", "1/11/2024", "1/12/2024"};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(row.text(kDateColumns[i]), others[i]);
        // The counts come from the dates just saved, not from the ones before.
        QCOMPARE(row.text("DAYS_DEL_TO_CLEAR"), QStringLiteral("21"));
        QCOMPARE(row.text("DAYS_SENT_TO_CLEAR"), QStringLiteral("26"));
        QCOMPARE(row.text("DAYS_SENT_TO_AVAIL"), QStringLiteral("2"));
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        // An amount field left empty is stored as 0.
        QTest::newRow("left empty") << QString() << 0.0;
        QTest::newRow("typed 12.5") << QStringLiteral("12.5") << 12.5;
        QTest::newRow("typed with cents") << QStringLiteral("1234.56") << 1234.56;
    }
    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        Tpayment_records_form w(nullptr);
        w.FormActivate();
        button(w, "btn_add")->click();
        auto *edit = w.findChild<tk::DBEdit *>(QStringLiteral("fld_spousal_support_amt"));
        // Typed but not yet stored by leaving the field: Save must still take it.
        edit->setText(typed);
        // Marks the text as changed without leaving the field, so Save must read the widget and
        // not only the record.
        edit->setModified(true);
        button(w, "btn_save")->click();
        QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join(u'\n')));
        StoredRow row(db.path(), payments()->asFloat(QStringLiteral("PK")));
        QVERIFY(row.found);
        QCOMPARE(row.table->asFloat(QStringLiteral("SS_AMT")), stored);
        QCOMPARE(row.table->asFloat(QStringLiteral("RP_AMT")), 0.0);
    }

    void refusedSaveKeepsAddEditState()
    {
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        Tpayment_records_form w(nullptr);
        w.FormActivate();
        button(w, "btn_add")->click();
        picker(w, "DateTimePicker_item_date")->setDate(QDate(2024, 3, 3));
        auto *edit = w.findChild<tk::DBEdit *>(QStringLiteral("fld_other_amt"));
        // Not a number, so Save must refuse it: one error naming the text, the row still in
        // insert, nothing stored.
        edit->setText(QStringLiteral("12,50 DOLLARS"));
        edit->setModified(true);
        button(w, "btn_save")->click();

        QCOMPARE(prompts.errors().size(), 1);
        QVERIFY2(prompts.errors().first().contains(QStringLiteral("12,50 DOLLARS")),
                 qPrintable(prompts.errors().first()));
        verifyAddEditState(w);
        QCOMPARE(payments()->state(), tk::Table::State::Insert);
        QCOMPARE(picker(w, "DateTimePicker_item_date")->date(), QDate(2024, 3, 3)); // the picked date stays
        {
            // A lookup for PK 0 is used only to count rows; a count of 0 shows nothing was posted.
            StoredRow none(db.path(), 0);
            QCOMPARE(none.table->recordCount(), 0);
        }

        // Corrected, the same row saves.
        edit->typeText(QStringLiteral("12.50"));
        button(w, "btn_save")->click();
        // Still one error, so the corrected save raised none.
        QCOMPARE(prompts.errors().size(), 1);
        verifyNormalState(w);
        StoredRow row(db.path(), payments()->asFloat(QStringLiteral("PK")));
        QVERIFY(row.found);
        QCOMPARE(row.text("OTHER_AMT"), QStringLiteral("12.5"));
        QCOMPARE(row.text("ITEM_DATE"), QStringLiteral("3/3/2024"));
        // The picked 3/3/2024 also sets YYYYMMDD for the row.
        QCOMPARE(row.text("YYYYMMDD"), QStringLiteral("20240303"));
    }

    void cancelDiscards()
    {
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        addStoredPayment(45296.5);
        Tpayment_records_form w(nullptr);
        w.FormActivate();
        button(w, "btn_add")->click();
        // The number typed during Add is thrown away by Cancel; the count stays at the one seeded
        // row.
        w.findChild<tk::DBEdit *>(QStringLiteral("fld_check_nbr"))->typeText(QStringLiteral("999999"));
        button(w, "btn_cancel")->click();
        verifyNormalState(w);
        QCOMPARE(payments()->recordCount(), 1);

        button(w, "btn_edit")->click();
        w.findChild<tk::DBEdit *>(QStringLiteral("fld_check_nbr"))->typeText(QStringLiteral("777777"));
        button(w, "btn_cancel")->click();
        verifyNormalState(w);
        StoredRow row(db.path(), 45296.5);
        // After Edit then Cancel, the stored number is still the one seeded.
        QCOMPARE(row.text("CHECK_NBR"), QStringLiteral("001234"));
    }

    void deleteAsks_data()
    {
        QTest::addColumn<tk::Answer>("answer");
        QTest::addColumn<int>("left");
        // Two rows are seeded and the first, 45296.5, is current. No leaves 2 and Yes leaves 1.
        QTest::newRow("No keeps the row") << tk::Answer::No << 2;
        QTest::newRow("Yes deletes the current row") << tk::Answer::Yes << 1;
    }
    void deleteAsks()
    {
        QFETCH(tk::Answer, answer);
        QFETCH(int, left);
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        addStoredPayment(45296.5);
        addStoredPayment(45297.5, {{"CHECK_NBR", "000002"}});
        Tpayment_records_form w(nullptr);
        w.FormActivate();
        payments()->first();
        // The queued answer replies to the delete confirmation, whose title and text are checked
        // exactly.
        prompts.answers << answer;
        button(w, "btn_delete")->click();
        QCOMPARE(prompts.titles(), QStringList{QStringLiteral("RECORD DELETE REQUESTED")});
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral(
                                      "Do You Really Want to Delete The Record, It's permanent!!!!!!!")});
        verifyNormalState(w);
        StoredRow rows(db.path(), 45297.5);
        QCOMPARE(rows.table->recordCount(), left);
        // found is true for both answers, so only the current row is ever deleted.
        QVERIFY(rows.found); // the other row always stays
    }

    void pickListVisitKeepsAddEditState()
    {
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        Tpayment_records_form w(nullptr);
        w.FormActivate();
        button(w, "btn_add")->click();
        picker(w, "DateTimePicker_date_cleared")->setDate(QDate(2024, 2, 1));

        QString opened;
        // Runs inside the modal loop that F2 opens, records the window's class name and closes it.
        // The form must then still be in insert with its picked dates.
        QTimer::singleShot(0, [&opened] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = QLatin1String(modal->metaObject()->className());
                modal->close();
            }
        });
        QTest::keyClick(w.findChild<tk::DBLookupCombo *>(QStringLiteral("fld_item")), Qt::Key_F2);
        QCOMPARE(opened, QStringLiteral("Tpick_list_form"));
        // Back from the pick lists the row is still pending and can be saved.
        verifyAddEditState(w);
        QCOMPARE(payments()->state(), tk::Table::State::Insert);
        QCOMPARE(picker(w, "DateTimePicker_date_cleared")->date(), QDate(2024, 2, 1));
        button(w, "btn_save")->click();
        QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join(u'\n')));
        verifyNormalState(w);
        StoredRow row(db.path(), payments()->asFloat(QStringLiteral("PK")));
        QVERIFY(row.found);
        QCOMPARE(row.text("DATE_CLEAR"), QStringLiteral("2/1/2024"));
    }

    void chosenFileIsSavedAsSpelled()
    {
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        Tpayment_records_form w(nullptr);
        w.FormActivate();
        button(w, "btn_add")->click();
        prompts.files << QStringLiteral("/scans/Pay 01.jpg");
        // F2 on the file field asks for one open-file dialog. The mixed-case path it returns is
        // then stored as written.
        QTest::keyClick(w.findChild<tk::DBEdit *>(QStringLiteral("fld_item_file")), Qt::Key_F2);
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().kind, QStringLiteral("openFile"));
        verifyAddEditState(w);
        button(w, "btn_save")->click();
        QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join(u'\n')));
        StoredRow row(db.path(), payments()->asFloat(QStringLiteral("PK")));
        QCOMPARE(row.text("ITEM_FILE"), QStringLiteral("/scans/Pay 01.jpg"));
    }

    void memoTypedWhileBrowsingIsStoredWhenRowIsLeft()
    {
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        addStoredPayment(45296.5);
        addStoredPayment(45297.5);
        Tpayment_records_form w(nullptr);
        w.FormActivate();
        payments()->first();
        auto *memo = w.findChild<tk::DBMemo *>(QStringLiteral("fld_memo"));
        // Typed while browsing, with no Edit clicked; moving on to the next row must store it.
        QTest::keyClicks(memo, QStringLiteral("Signed by Clerk"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("Signed by Clerk"));
        payments()->next(); // the row is left
        QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join(u'\n')));
        StoredRow row(db.path(), 45296.5);
        QCOMPARE(row.text("MEMO"), QStringLiteral("Signed by Clerk"));
    }

    void closingEndsWhatIsPending()
    {
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        addStoredPayment(45296.5);
        {
            // Closed during Add: as Cancel, the shared table is left browsing.
            Tpayment_records_form w(nullptr);
            w.FormActivate();
            button(w, "btn_add")->click();
            w.findChild<tk::DBEdit *>(QStringLiteral("fld_check_nbr"))->typeText(QStringLiteral("555555"));
            // reject() while adding acts as Cancel: the shared table is left browsing with the one
            // seeded row.
            w.reject();
            QCOMPARE(payments()->state(), tk::Table::State::Browse);
            QCOMPARE(payments()->recordCount(), 1);
        }
        {
            // A memo typed while browsing is stored when the window closes.
            Tpayment_records_form w(nullptr);
            w.FormActivate();
            payments()->first();
            QTest::keyClicks(w.findChild<tk::DBMemo *>(QStringLiteral("fld_memo")), QStringLiteral("Late"));
            // Closing while browsing posts the typed memo, so the seeded row ends with "Late".
            w.reject();
            QCOMPARE(payments()->state(), tk::Table::State::Browse);
        }
        QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join(u'\n')));
        StoredRow row(db.path(), 45296.5);
        QCOMPARE(row.text("MEMO"), QStringLiteral("Late"));
        QCOMPARE(row.table->recordCount(), 1);
    }

    void savedRecordSurvivesSigkill()
    {
        // The child branch runs only in the process started below, because the parent sets this
        // variable for it.
        if (qEnvironmentVariableIsSet("QUORVEL_PAYMENT_KILL_CHILD")) {
            // The child: save one record and die at once, with no chance to clean up.
            fixtures::AppDatabase db(QStringLiteral("KILLED"));
            tk::ScriptedPrompts prompts;
            Tpayment_records_form w(nullptr);
            w.FormActivate();
            button(w, "btn_add")->click();
            w.findChild<tk::DBEdit *>(QStringLiteral("fld_check_nbr"))->typeText(QStringLiteral("kill01"));
            button(w, "btn_save")->click();
            // SIGKILL ends the process at once, so no destructor runs. QFAIL is reached only when
            // Save reported errors, and their text becomes the message.
            if (prompts.errors().isEmpty())
                ::kill(::getpid(), SIGKILL);
            QFAIL(qPrintable(prompts.errors().join(u'\n')));
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVEL_PAYMENT_KILL_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // Reruns this same binary for this one test, with the variable set so it takes the child
        // branch.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("-class"), QStringLiteral("PaymentRecordsTest"),
                     QStringLiteral("savedRecordSurvivesSigkill")});
        // Waits up to 180000 ms, then requires a crash exit, which shows the child was killed
        // rather than finished.
        QVERIFY(child.waitForFinished(180000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit); // killed, not finished

        // The database named "KILLED" is opened by file from the parent. The child typed "kill01",
        // which is stored as "KILL01", and the row has today's cleared date.
        auto conn = fixtures::openConnection(TDataModule2::database_file(QStringLiteral("KILLED")));
        tk::Table t(conn.get(), QStringLiteral("QUORVEL_4"));
        t.open();
        QCOMPARE(t.recordCount(), 1);
        QCOMPARE(t.asString(QStringLiteral("CHECK_NBR")), QStringLiteral("KILL01"));
        QCOMPARE(t.asString(QStringLiteral("DATE_CLEAR")), ulib::shortDateText(QDate::currentDate()));
    }
};
QUORVEL_TEST(PaymentRecordsTest)
#include "tst_payment_records.moc"
