/*
 * Drives the configuration window through its buttons and named fields, reads which buttons are
 * enabled as a six-digit string, and checks what reached disk by reading CONFIG_4 over a separate
 * connection. Qt runs init and cleanup around every test function, so each one starts from a new
 * application database fixture, while scripted prompts record the error and folder-browser prompts
 * and supply the browser's answer. Together the tests cover adding only to an empty table, editing
 * the one row, cancelling, a value too long for its column, and the keys of the start-folder
 * field. The last test runs this same program as a registered child that saves a row and waits,
 * kills it, and reopens the database to show that the row was committed.
 */
#include "admin/Unitconf.h"
#include "app/Unit2.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "toolkit/dbwidgets.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"

#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>

namespace {

// Looks the button up by object name among the window's children.
QPushButton *button(TConfiguration &w, const char *name)
{
    return w.findChild<QPushButton *>(QLatin1String(name));
}

// Add, Edit, Delete, Save, Cancel, Exit as 1/0, e.g. "010001".
QString buttonStates(TConfiguration &w)
{
    QString s;
    // The order fixes the digits, so "110001" means Add, Edit and Exit are enabled and Delete,
    // Save and Cancel are not.
    for (const char *name : {"btn_add", "btn_edit", "btn_delete", "btn_save", "btn_cancel", "btn_exit"})
        s += button(w, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// Thirteen names, matching the count expected after Add; the sidebar colour field is left out on
// purpose and checked on its own.
const char *const kFieldNames[] = {"fld_my_name",           "fld_my_address",     "fld_my_city",
                                   "fld_my_state",          "fld_my_zip",         "fld_ex_spouse_name",
                                   "fld_ex_spouse_address", "fld_ex_spouse_city", "fld_ex_spouse_state",
                                   "fld_ex_spouse_zip",     "fld_ex_spouse_ssan", "fld_file_browse_start",
                                   "fld_auto_zip"};

// How many data fields are enabled; the hidden colour field must never be.
int enabledFields(TConfiguration &w)
{
    int n = 0;
    for (const char *name : kFieldNames) {
        QWidget *f = w.findChild<QWidget *>(QLatin1String(name));
        // A missing field returns -1, so a renamed widget fails the comparison instead of quietly
        // lowering the count.
        if (!f)
            return -1;
        n += f->isEnabled() ? 1 : 0;
    }
    return n;
}

// Counts CONFIG_4 rows and reads one column through a second, independent
// connection: what is on disk, not what the table object holds.
struct Stored {
    int rows = 0;
    QString value;
};
// Every call opens its own connection, so the result reflects committed data only; with no rows
// the value stays empty, and with rows only the first one is read.
Stored storedConfig(const QString &column)
{
    Stored s;
    auto conn = fixtures::openConnection(physical_file);
    tk::Table t(conn.get(), QStringLiteral("CONFIG_4"));
    t.open();
    s.rows = t.recordCount();
    if (s.rows > 0) {
        t.first();
        s.value = t.asString(column);
    }
    return s;
}

// The child of the durability test: saves a configuration row through the
// window, says so, then waits to be killed.
int saveAndWait(int, char **)
{
    // The global DataModule2 has to point at this module and the connection must be open before
    // the window is built.
    TDataModule2 dm;
    DataModule2 = &dm;
    read_registration();
    dm.open_production_connection();
    TConfiguration w;
    w.show();
    w.findChild<QPushButton *>(QStringLiteral("btn_add"))->click();
    QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("fld_my_name")),
                     QStringLiteral("killed right after"));
    QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("fld_my_city")), QStringLiteral("tacoma"));
    w.findChild<QPushButton *>(QStringLiteral("btn_save"))->click();
    // Save still enabled means the window stayed in editing, so the child exits with 3, and the
    // parent sees no SAVED and reports that exit code.
    if (w.findChild<QPushButton *>(QStringLiteral("btn_save"))->isEnabled())
        return 3; // the save failed
    std::printf("SAVED\n");
    // Standard output is a pipe to the parent, where stdio buffers fully, so without the flush the
    // parent would wait until its timeout.
    std::fflush(stdout);
    // Sleeping forever keeps the process and its connection alive, so the parent's kill, not a
    // normal exit, is what ends it.
    for (;;)
        QThread::sleep(1);
}
// The registered name is the one the durability test passes after --child.
QUORVEL_TEST_CHILD(config_save_and_wait, saveAndWait)

} // namespace

class ConfigurationTest : public QObject {
    Q_OBJECT
    std::unique_ptr<fixtures::AppDatabase> m_db;

private slots:
    // A new fixture for every test function, so each starts with an empty CONFIG_4.
    void init() { m_db = std::make_unique<fixtures::AppDatabase>(); }
    void cleanup() { m_db.reset(); }

    void addOnlyOnEmptyTableAndNeverAfterSave()
    {
        tk::ScriptedPrompts prompts;
        {
            TConfiguration w;
            w.show(); // runs FormActivate
            // On an empty table Add, Edit and Exit are offered, and every data field stays
            // disabled until editing starts.
            QCOMPARE(buttonStates(w), QStringLiteral("110001"));
            QCOMPARE(enabledFields(w), 0);
            QVERIFY(w.findChild<QWidget *>(QStringLiteral("fld_auto_zip"))->isVisible());

            button(w, "btn_add")->click();
            // While a row is pending only Save and Cancel are enabled, and all thirteen fields
            // become editable.
            QCOMPARE(buttonStates(w), QStringLiteral("000110"));
            QCOMPARE(enabledFields(w), 13);
            auto *color = w.findChild<tk::DBEdit *>(QStringLiteral("fld_sidebar_color"));
            QVERIFY(!color->isEnabled());
            QVERIFY(!color->isVisible());

            // Lower case typed, upper case shown and stored.
            QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("fld_my_name")),
                             QStringLiteral("jo smith"));
            QTest::keyClicks(w.findChild<QComboBox *>(QStringLiteral("fld_my_state"))->lineEdit(),
                             QStringLiteral("wa"));
            QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("fld_ex_spouse_ssan")),
                             QStringLiteral("123-45-6789"));
            auto *autoZip = w.findChild<QComboBox *>(QStringLiteral("fld_auto_zip"));
            QCOMPARE(autoZip->count(), 2);
            // The combo holds exactly two entries, and the entry is chosen by its text rather than
            // by index, so the order of the entries does not matter.
            autoZip->setCurrentIndex(autoZip->findText(QStringLiteral("0")));
            QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("fld_my_name"))->text(),
                     QStringLiteral("JO SMITH"));

            button(w, "btn_save")->click();
            QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join('\n')));
            QCOMPARE(buttonStates(w), QStringLiteral("010001"));
            QCOMPARE(enabledFields(w), 0);
        }
        // Read after the window's block closes, so the values come from disk through a separate
        // connection, not from the window.
        QCOMPARE(storedConfig(QStringLiteral("MY_NAME")).value, QStringLiteral("JO SMITH"));
        QCOMPARE(storedConfig(QStringLiteral("MY_STATE")).value, QStringLiteral("WA"));
        QCOMPARE(storedConfig(QStringLiteral("AUTO_ZIP")).value, QStringLiteral("0"));
        QCOMPARE(storedConfig(QStringLiteral("EX_SPOUSE_SSAN")).value, QStringLiteral("123-45-6789"));

        // A later opening, after the connection was reopened: still no Add,
        // and Edit changes the one row instead of adding one.
        DataModule2->open_production_connection();
        TConfiguration again;
        again.show();
        QCOMPARE(buttonStates(again), QStringLiteral("010001"));
        QCOMPARE(again.findChild<QLineEdit *>(QStringLiteral("fld_my_name"))->text(),
                 QStringLiteral("JO SMITH"));
        QCOMPARE(again.findChild<QComboBox *>(QStringLiteral("fld_auto_zip"))->currentText(),
                 QStringLiteral("0"));
        button(again, "btn_edit")->click();
        // Edit on an existing row puts the table in Edit rather than Insert, which is why the row
        // count below stays at 1.
        QCOMPARE(DataModule2->IBTable_config->state(), tk::Table::State::Edit);
        auto *city = again.findChild<QLineEdit *>(QStringLiteral("fld_my_city"));
        QTest::keyClicks(city, QStringLiteral("olympia"));
        button(again, "btn_save")->click();
        QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join('\n')));
        const Stored after = storedConfig(QStringLiteral("MY_CITY"));
        QCOMPARE(after.rows, 1);
        QCOMPARE(after.value, QStringLiteral("OLYMPIA"));
        QCOMPARE(storedConfig(QStringLiteral("MY_NAME")).value, QStringLiteral("JO SMITH"));
    }

    void cancelOnFirstAddLeavesTableEmpty()
    {
        tk::ScriptedPrompts prompts;
        TConfiguration w;
        w.show();
        button(w, "btn_add")->click();
        QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("fld_my_name")), QStringLiteral("nobody"));
        button(w, "btn_cancel")->click();
        QCOMPARE(buttonStates(w), QStringLiteral("110001"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("fld_my_name"))->text(), QString());
        // The table object and the disk both hold zero rows, so Cancel discarded the pending
        // insert instead of posting it.
        QCOMPARE(DataModule2->IBTable_config->recordCount(), 0);
        QCOMPARE(storedConfig(QStringLiteral("MY_NAME")).rows, 0);
    }

    void editOnEmptyTableStartsNewRow()
    {
        tk::ScriptedPrompts prompts;
        TConfiguration w;
        w.show();
        button(w, "btn_edit")->click();
        // With no row to edit, Edit starts an insert, and the buttons match those shown after Add.
        QCOMPARE(DataModule2->IBTable_config->state(), tk::Table::State::Insert);
        QCOMPARE(buttonStates(w), QStringLiteral("000110"));
        QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("fld_ex_spouse_name")),
                         QStringLiteral("pat"));
        button(w, "btn_save")->click();
        const Stored s = storedConfig(QStringLiteral("EX_SPOUSE_NAME"));
        QCOMPARE(s.rows, 1);
        QCOMPARE(s.value, QStringLiteral("PAT"));
        QCOMPARE(buttonStates(w), QStringLiteral("010001"));
    }

    void valueTooLongIsRefusedAndRowStaysPending()
    {
        tk::ScriptedPrompts prompts;
        TConfiguration w;
        w.show();
        button(w, "btn_add")->click();
        // The state combo takes any typed text; MY_STATE holds two characters.
        QTest::keyClicks(w.findChild<QComboBox *>(QStringLiteral("fld_my_state"))->lineEdit(),
                         QStringLiteral("wash"));
        button(w, "btn_save")->click();
        // The four letters overflow the two-character column, giving exactly one error prompt, and
        // the row stays in editing so the user can correct it.
        QCOMPARE(prompts.errors().size(), 1);
        QCOMPARE(buttonStates(w), QStringLiteral("000110"));
        QVERIFY(DataModule2->IBTable_config->isEditing());
        // Escape does not leave the window while the row is pending.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        button(w, "btn_cancel")->click();
        QCOMPARE(buttonStates(w), QStringLiteral("110001"));
        // Nothing was posted after the refused save and the cancel, so disk still holds no row.
        QCOMPARE(storedConfig(QStringLiteral("MY_STATE")).rows, 0);
        // Delete does nothing; Exit closes the window.
        button(w, "btn_delete")->click();
        button(w, "btn_exit")->click();
        QVERIFY(!w.isVisible());
    }

    void startFolderKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("chosen"); // empty: the user cancels the browser
        QTest::addColumn<QString>("expected");
        const QString folder = QStringLiteral("/home/Pat/Scans Of Cheques");
        // While adding, F2, a letter and Delete all open the browser once and put its answer in
        // the field; outside editing no key opens it and the field stays empty.
        QTest::newRow("F2 while adding") << int(Qt::Key_F2) << true << folder << folder;
        QTest::newRow("a letter while adding") << int(Qt::Key_Q) << true << folder << folder;
        QTest::newRow("Delete while adding") << int(Qt::Key_Delete) << true << folder << folder;
        QTest::newRow("browser cancelled") << int(Qt::Key_F2) << true << QString() << QString();
        QTest::newRow("F2 in the normal state") << int(Qt::Key_F2) << false << folder << QString();
        QTest::newRow("a letter in the normal state") << int(Qt::Key_Q) << false << folder << QString();
    }
    void startFolderKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, adding);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        tk::ScriptedPrompts prompts;
        // The queued answer is what the folder browser returns; an empty string stands for the
        // user cancelling it.
        prompts.folders << chosen;
        TConfiguration w;
        w.show();
        if (adding)
            button(w, "btn_add")->click();
        auto *field = w.findChild<QLineEdit *>(QStringLiteral("fld_file_browse_start"));
        QTest::keyClick(field, Qt::Key(key));

        // Counts only the folder-browser prompts among everything shown, so other prompts do not
        // change the result.
        const int browsed = int(std::count_if(prompts.shown.begin(), prompts.shown.end(), [](const auto &s) {
            return s.kind == QLatin1String("chooseFolder");
        }));
        QCOMPARE(browsed, adding ? 1 : 0);
        if (browsed) {
            QCOMPARE(prompts.shown.last().title, QStringLiteral("Choose the folder:"));
            // The browser is expected to open at the user's desktop folder.
            QCOMPARE(prompts.shown.last().text,
                     QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        }
        // The key itself never lands in the field; the path keeps its case.
        QCOMPARE(field->text(), expected);
        if (adding) {
            button(w, "btn_save")->click();
            QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join('\n')));
            // Saving writes the chosen path to BROWSE_START_HERE unchanged, even though other
            // fields are upper-cased.
            QCOMPARE(storedConfig(QStringLiteral("BROWSE_START_HERE")).value, expected);
        }
    }

    void savedRowSurvivesSigkill()
    {
        // Dropping the fixture's connection first leaves the child as the only process holding the
        // database.
        m_db.reset(); // the child process opens the database alone
        QProcess child;
        // The child's error output goes straight to the test log, while its standard output is
        // read here to find SAVED.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), QStringLiteral("config_save_and_wait")});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        // Polls in one-second waits for up to two minutes, stopping early if the child exits, for
        // example with code 3 after a failed save.
        while (!out.contains("SAVED") && child.state() == QProcess::Running && timer.elapsed() < 120000)
            if (child.waitForReadyRead(1000))
                out += child.readAllStandardOutput();
        QVERIFY2(out.contains("SAVED"), qPrintable(QStringLiteral("child exit %1, output [%2]")
                                                       .arg(child.exitCode())
                                                       .arg(QString::fromUtf8(out))));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));
        // A crash exit confirms the kill ended the child rather than the child exiting on its own.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // Started again: the row is there and the window shows it.
        TDataModule2 dm;
        DataModule2 = &dm;
        read_registration();
        dm.open_production_connection();
        // Exactly one row, saved by the child in upper case, which the window then shows with only
        // Edit and Exit enabled.
        QCOMPARE(dm.IBTable_config->recordCount(), 1);
        TConfiguration w;
        w.show();
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("fld_my_name"))->text(),
                 QStringLiteral("KILLED RIGHT AFTER"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("fld_my_city"))->text(), QStringLiteral("TACOMA"));
        QCOMPARE(buttonStates(w), QStringLiteral("010001"));
    }
};
QUORVEL_TEST(ConfigurationTest)
#include "tst_configuration.moc"
