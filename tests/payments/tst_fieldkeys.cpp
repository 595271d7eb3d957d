/*
 * Tests the F2 handlers lookup_field_key and file_field_key on widgets bound to the shared payment
 * records table. One AppDatabase serves the whole class, and its config row supplies the file
 * dialog's start directory. Scripted prompts stand in for real dialogs: queued files answer
 * open-file requests, and `shown` records each request. Each test appends a row, and cleanup
 * cancels whatever is still pending. A saved path is checked through a second connection, so the
 * row must be posted first.
 */
#include "app/Unit2.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "payments/Unit5.h"
#include "payments/fieldkeys.h"
#include "toolkit/dbwidgets.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// ITEM_FILE of the payment stored under key, as another connection reads it.
QString committedItemFile(const QString &dbPath, double key)
{
    auto conn = fixtures::openConnection(dbPath);
    tk::Table t(conn.get(), QStringLiteral("QUORVEL_4"));
    t.open();
    return t.locate(QStringLiteral("PK"), key) ? t.asString(QStringLiteral("ITEM_FILE"))
                                               : QStringLiteral("<none>");
}

} // namespace

class FieldKeysTest : public QObject {
    Q_OBJECT
    std::unique_ptr<fixtures::AppDatabase> m_db;
    // The database outlives every test, so each fileF2 data row posts under its own key: 46000.51,
    // then 46000.52, and so on.
    double m_nextKey = 46000.5;

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<fixtures::AppDatabase>();
        // The browse start directory posted here must come back as the open-file request's
        // initialDir.
        tk::Table *config = DataModule2->IBTable_config;
        config->append();
        config->setAsString(QStringLiteral("BROWSE_START_HERE"), QStringLiteral("/home/user/Scans"));
        config->post();
    }
    void cleanupTestCase() { m_db.reset(); }
    void cleanup()
    {
        // An appended row left unposted after a failed check would otherwise still be in insert
        // state when the next test appends.
        if (DataModule2->IBTable_payment_records->isEditing())
            DataModule2->IBTable_payment_records->cancel();
    }

    void lookupF2OpensOnCarrierAndTheFieldOffersTheAddedValue()
    {
        tk::ScriptedPrompts prompts;
        QDialog owner;
        tk::Table *payments = DataModule2->IBTable_payment_records;
        payments->append();
        tk::DBLookupCombo item(&owner), category(&owner);
        item.setDataField(payments, QStringLiteral("ITEM"));
        item.setListSource(DataModule2->IBTable_item, QStringLiteral("ITEM"));
        category.setDataField(payments, QStringLiteral("CATEGORY"));
        category.setListSource(DataModule2->IBTable_category, QStringLiteral("CATEGORY"));
        // ALIMONY is absent before F2, so finding it afterwards shows the category list was
        // refreshed by the pick list's save.
        QVERIFY(category.findData(QStringLiteral("ALIMONY")) < 0);

        QString openedOn;
        QWidget *openedBy = nullptr;
        // With a zero delay this runs once the modal loop started by lookup_field_key is running.
        // Any other modal is closed, so the test fails on the comparisons instead of hanging.
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            auto *w = qobject_cast<Tpick_list_form *>(modal);
            if (!w) {
                if (modal)
                    modal->close();
                return;
            }
            auto *pages = w->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
            openedOn = pages->tabText(pages->currentIndex());
            openedBy = w->parentWidget();
            // The row is added on the second tab rather than the first; the comparisons then show
            // the ITEM field stayed null.
            pages->setCurrentIndex(1); // CATEGORY
            w->findChild<QPushButton *>(QStringLiteral("btn_add"))->click();
            tk::DBGrid *grid = w->active_grid();
            const QModelIndex idx = grid->model()->index(grid->tableModel()->editRow(), 0);
            grid->model()->setData(idx, QStringLiteral("ALIMONY"));
            w->findChild<QPushButton *>(QStringLiteral("btn_save"))->click();
            w->accept();
        });
        QVERIFY(lookup_field_key(&owner, Qt::Key_F2, &item));
        QCOMPARE(openedOn, QStringLiteral("CARRIER"));
        QCOMPARE(openedBy, &owner);
        QVERIFY(prompts.errors().isEmpty());
        // Offered at once, and choosing it writes the record's column.
        QVERIFY(category.chooseKey(QStringLiteral("ALIMONY")));
        QCOMPARE(payments->asString(QStringLiteral("CATEGORY")), QStringLiteral("ALIMONY"));
        // Nothing was written into the calling field.
        QVERIFY(payments->isNull(QStringLiteral("ITEM")));
    }

    void otherKeysAreLeftToTheField()
    {
        tk::ScriptedPrompts prompts;
        QDialog owner;
        tk::DBLookupCombo combo(&owner);
        tk::DBEdit edit(&owner);
        edit.setText(QStringLiteral("KEEP"));
        // Unhandled keys return false and leave the event to the widget: no prompt is shown and
        // the text is kept.
        QVERIFY(!lookup_field_key(&owner, Qt::Key_F3, &combo));
        QVERIFY(!file_field_key(&owner, Qt::Key_A, &edit, true));
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(edit.text(), QStringLiteral("KEEP"));
    }

    // A leading drive letter and its colon are dropped, but case is kept, e.g. "d:\scans\Pay
    // 02.jpg" becomes "\scans\Pay 02.jpg". Trimming strips blanks on both ends, and a "C:" later
    // in the path stays.
    void fileF2WritesTheChosenPath_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QString>("written");
        QTest::newRow("drive dropped") << "C:\\SCANS\\PAY 01.JPG" << true << "\\SCANS\\PAY 01.JPG";
        QTest::newRow("another drive, case kept") << "d:\\scans\\Pay 02.jpg" << true << "\\scans\\Pay 02.jpg";
        QTest::newRow("posix path whole, case kept")
            << "/home/user/Scans/Pay 01.jpg" << true << "/home/user/Scans/Pay 01.jpg";
        QTest::newRow("trimmed") << "  /tmp/a b.jpg  " << true << "/tmp/a b.jpg";
        QTest::newRow("untrimmed keeps leading blanks") << " /tmp/a b.jpg" << false << " /tmp/a b.jpg";
        QTest::newRow("drive letter only at the start") << "/x/C:/y.txt" << true << "/x/C:/y.txt";
    }

    void fileF2WritesTheChosenPath()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, trim);
        QFETCH(QString, written);
        tk::ScriptedPrompts prompts;
        prompts.files << chosen;
        QDialog owner;
        tk::Table *payments = DataModule2->IBTable_payment_records;
        payments->append();
        tk::DBEdit field(&owner);
        field.setDataField(payments, QStringLiteral("ITEM_FILE"));
        // Upper case is on, yet expected text keeps its case, so the chosen path is written around
        // it.
        field.setUpperCase(true);
        QVERIFY(file_field_key(&owner, Qt::Key_F2, &field, trim));
        QCOMPARE(prompts.shown.size(), 1);
        const tk::OpenFileRequest &request = prompts.shown.first().request;
        QCOMPARE(request.defaultExt, QStringLiteral("*"));
        QCOMPARE(request.fileName, QStringLiteral("*.*"));
        QCOMPARE(request.initialDir, QStringLiteral("/home/user/Scans"));
        QCOMPARE(field.text(), written);
        // It reaches the record when the record is saved.
        const double key = m_nextKey += 0.01;
        payments->setValue(QStringLiteral("PK"), key);
        payments->post();
        QCOMPARE(committedItemFile(m_db->path(), key), written);
    }

    void fileCancelChangesNothing()
    {
        tk::ScriptedPrompts prompts; // no file queued: the dialog is cancelled
        QDialog owner;
        tk::Table *payments = DataModule2->IBTable_payment_records;
        payments->append();
        tk::DBEdit field(&owner);
        field.setDataField(payments, QStringLiteral("ITEM_FILE"));
        field.typeText(QStringLiteral("\\OLD\\SCAN.JPG"));
        // A cancelled dialog still counts as handled, so this returns true while the text and the
        // column keep what was typed.
        QVERIFY(file_field_key(&owner, Qt::Key_F2, &field, true));
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(field.text(), QStringLiteral("\\OLD\\SCAN.JPG"));
        QCOMPARE(payments->asString(QStringLiteral("ITEM_FILE")), QStringLiteral("\\OLD\\SCAN.JPG"));
    }

    void pathLongerThanTheColumnIsRefused()
    {
        tk::ScriptedPrompts prompts;
        // The queued path is 311 characters. It is refused with one "PROGRAM ERROR" prompt, and
        // the field and its column keep "/OLD.JPG".
        prompts.files << QStringLiteral("/scans/") + QString(300, QLatin1Char('x')) + QStringLiteral(".jpg");
        QDialog owner;
        tk::Table *payments = DataModule2->IBTable_payment_records;
        payments->append();
        tk::DBEdit field(&owner);
        field.setDataField(payments, QStringLiteral("ITEM_FILE"));
        field.typeText(QStringLiteral("/OLD.JPG"));
        QVERIFY(file_field_key(&owner, Qt::Key_F2, &field, true));
        QCOMPARE(prompts.titles(), QStringList{"PROGRAM ERROR"});
        QVERIFY(prompts.texts().first().contains(QLatin1String("255")));
        QCOMPARE(field.text(), QStringLiteral("/OLD.JPG"));
        QCOMPARE(payments->asString(QStringLiteral("ITEM_FILE")), QStringLiteral("/OLD.JPG"));
    }
};
QUORVEL_TEST(FieldKeysTest)
#include "tst_fieldkeys.moc"
