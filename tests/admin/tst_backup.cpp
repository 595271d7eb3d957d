/*
 * Tests the backup and restore window end to end against a live database server. BackupWindowTest
 * builds a fresh form per test with empty database, backup and restored folders, queues file
 * choices through tk::ScriptedPrompts, clicks the buttons and checks the memo lines, the files
 * made and, by dumping tables with dbcompare, that restores hold exactly the original rows.
 * GbakInteropTest checks that backups made by the program and by the stock gbak tool restore with
 * each other. BackupMenuTest opens the window from the main screen's menu and checks that it comes
 * up modal and cleared.
 */
#include "admin/Unit3.h"
#include "admin/Unitbkup.h"
#include "admin/dbcreate.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/ulib.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "dbcompare.h"
#include "toolkit/fbapi.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace {

// An empty memo gives an empty list rather than one empty line, so line counts of a blank memo are
// zero.
QStringList memoLines(QPlainTextEdit *memo)
{
    const QString text = memo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Plain and hidden files only, sorted by name; folders are left out and a missing folder gives an
// empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Waits until the wall clock shows another second than `since`.
void waitForNextSecond(const QString &since)
{
    // The stamp is text to the second, so this polls every 50 ms until the text changes.
    while (ulib::_ulib_yyyy_mm_dd_hh_mm_ss() == since)
        QTest::qSleep(50);
}

// Dumps through a connection of its own to the file, separate from the program's connection.
QMap<QString, QStringList> dumpFile(const QString &path)
{
    auto connection = fixtures::openConnection(path);
    return dbcompare::dumpTables(*connection);
}

// The greedy group takes everything before the last stamp, e.g.
// "MY_LEDGER_2024-01-02-03-04-05.gdk" captures "MY_LEDGER".
const QRegularExpression
    kStampedName(QStringLiteral("^(.*)_\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.gdk$"));

} // namespace

class BackupWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Tbackup_restore_form> m_form;
    // Pointers to the form's widgets, found by object name in init, so the tests read them as
    // ui()->Memo1 and so on.
    struct Controls {
        QPlainTextEdit *Memo1, *Memo2;
        QPushButton *btn_single_db_backup, *btn_all_db_backup, *btn_restore;
    } m_controls{};
    Controls *ui() { return &m_controls; }

    // Runs a command the way its button does.
    void click(const char *button) { m_form->findChild<QPushButton *>(QLatin1String(button))->click(); }

private slots:
    // Each test starts with none of the three folders and a new form, so files and memo lines from
    // earlier tests cannot count.
    void init()
    {
        for (const QString &folder : {ulib::databaseFolder(), ulib::backupFolder(), ulib::restoredFolder()})
            QDir(folder).removeRecursively();
        m_form = std::make_unique<Tbackup_restore_form>(nullptr);
        m_controls = {m_form->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")),
                      m_form->findChild<QPlainTextEdit *>(QStringLiteral("Memo2")),
                      m_form->findChild<QPushButton *>(QStringLiteral("btn_single_db_backup")),
                      m_form->findChild<QPushButton *>(QStringLiteral("btn_all_db_backup")),
                      m_form->findChild<QPushButton *>(QStringLiteral("btn_restore"))};
        QVERIFY(m_controls.Memo1 && m_controls.Memo2 && m_controls.btn_single_db_backup &&
                m_controls.btn_all_db_backup && m_controls.btn_restore);
        // Runs the activation step the window gets when it is shown.
        m_form->FormActivate();
    }
    void cleanup() { m_form.reset(); }

    void layoutAndCaption()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Backup And Restore"));
        QCOMPARE(m_form->size(), QSize(926, 651));
        QCOMPARE(ui()->btn_single_db_backup->text(), QStringLiteral("SINGLE DB BACKUP"));
        QCOMPARE(ui()->btn_all_db_backup->text(), QStringLiteral("ALL DB BACKUP"));
        QCOMPARE(ui()->btn_restore->text(), QStringLiteral("RESTORE"));
        // Activating the layout computes the geometries without showing the window.
        m_form->layout()->activate();
        QVERIFY(ui()->Memo1->geometry().bottom() < ui()->Memo2->geometry().top());
        QVERIFY(ui()->btn_restore->geometry().width() > 0);
        ui()->Memo1->setPlainText(QStringLiteral("old"));
        ui()->Memo2->setPlainText(QStringLiteral("old"));
        // A second activation must clear both memos.
        m_form->FormActivate();
        QVERIFY(ui()->Memo1->toPlainText().isEmpty());
        QVERIFY(ui()->Memo2->toPlainText().isEmpty());
    }

    // Two backups in different seconds differ only in the stamp; the restore
    // of either lands in the restored folder with every row of the original,
    // and a later restore of the same database replaces the earlier one.
    void backupTwiceThenRestoreEveryRow()
    {
        fixtures::AppDatabase db(QStringLiteral("LEDGER"));
        // 40 payments and 60 job rows in the live database before the first backup.
        dbcompare::addSampleRows(DataModule2->IBDatabase_quorvel_4, 40, 60);
        const auto original = dbcompare::dumpTables(DataModule2->IBDatabase_quorvel_4);
        tk::ScriptedPrompts prompts;

        prompts.files << db.path();
        // Taken before the click, so the waits below can put the second backup in a later second
        // than the first one's stamp.
        const QString before = ulib::_ulib_yyyy_mm_dd_hh_mm_ss();
        click("btn_single_db_backup");
        QCOMPARE(prompts.errors(), QStringList());
        const QStringList first = memoLines(ui()->Memo1);
        QCOMPARE(first.size(), 2);
        QCOMPARE(first[0], QStringLiteral("Backing up: ") + db.path());
        QVERIFY(first[1].startsWith(QStringLiteral("Backed up to: ") + ulib::backupFolder() +
                                    QStringLiteral("LEDGER_")));
        QVERIFY(ui()->Memo2->toPlainText().isEmpty());
        // The target path is the second line less its prefix.
        const QString firstTarget = first[1].mid(QStringLiteral("Backed up to: ").size());
        QVERIFY(kStampedName.match(QFileInfo(firstTarget).fileName()).hasMatch());
        QVERIFY(QFileInfo(firstTarget).size() > 0);

        waitForNextSecond(before);
        // The second wait starts from the clock after the first wait, so the next click lands at
        // least one whole second after the first backup ended, and its stamped name differs.
        waitForNextSecond(ulib::_ulib_yyyy_mm_dd_hh_mm_ss());
        prompts.files << db.path();
        click("btn_single_db_backup");
        QCOMPARE(prompts.errors(), QStringList());
        const QStringList backups = filesIn(ulib::backupFolder());
        QCOMPARE(backups.size(), 2);
        QVERIFY(backups[0] != backups[1]);
        for (const QString &name : backups)
            QCOMPARE(kStampedName.match(name).captured(1), QStringLiteral("LEDGER"));

        // Restore the first, check it, then change the live data and restore again.
        QFile::copy(firstTarget, firstTarget + QStringLiteral(".keep"));
        // A copy of the first backup is kept beside it before it is restored.
        prompts.files << firstTarget;
        click("btn_restore");
        QCOMPARE(prompts.errors(), QStringList());
        // The restored name is the backup's name cut at its first "_", here LEDGER.gdb.
        const QString restored = ulib::restoredFolder() + QStringLiteral("LEDGER.gdb");
        QCOMPARE(memoLines(ui()->Memo1),
                 QStringList({QStringLiteral("Restoring from: ") + firstTarget,
                              QStringLiteral("Restored to: ") + restored,
                              QStringLiteral("You must manually move it to ") + ulib::databaseFolder()}));
        QVERIFY(ui()->Memo2->toPlainText().isEmpty());
        QCOMPARE(filesIn(ulib::restoredFolder()), QStringList{QStringLiteral("LEDGER.gdb")});
        QCOMPARE(dumpFile(restored), original);

        // Keys from 50000 on stay clear of the 40000 rows added earlier: the three payments get
        // 50000, 50001.0000000001 and 50002.0000000002.
        dbcompare::addSampleRows(DataModule2->IBDatabase_quorvel_4, 3, 2, 50000.0);
        const auto changed = dbcompare::dumpTables(DataModule2->IBDatabase_quorvel_4);
        QVERIFY(changed != original);
        // A new second gives the third backup a name of its own.
        waitForNextSecond(ulib::_ulib_yyyy_mm_dd_hh_mm_ss());
        prompts.files << db.path();
        click("btn_single_db_backup");
        // value(1) gives an empty string when the line is missing, so the existence check fails
        // instead of the test crashing.
        const QString thirdTarget =
            memoLines(ui()->Memo1).value(1).mid(QStringLiteral("Backed up to: ").size());
        QVERIFY(QFileInfo::exists(thirdTarget));
        prompts.files << thirdTarget;
        click("btn_restore");
        QCOMPARE(prompts.errors(), QStringList());
        // Still one file: the later restore of the same database replaced LEDGER.gdb.
        QCOMPARE(filesIn(ulib::restoredFolder()), QStringList{QStringLiteral("LEDGER.gdb")});
        QCOMPARE(dumpFile(restored), changed);
    }

    // The restored name is the backup's name cut before its first "_".
    void restoredNameCutAtFirstUnderscore_data()
    {
        QTest::addColumn<QString>("backupName");
        QTest::addColumn<QString>("restoredName");
        QTest::newRow("stamped") << "LEDGER_2024-01-02-03-04-05.gdk"
                                 << "LEDGER.gdb";
        // With no "_" in the name the restored name is just ".gdb".
        QTest::newRow("no underscore") << "LEDGER.gdk"
                                       << ".gdb";
        QTest::newRow("name with underscore") << "MY_LEDGER_2024-01-02-03-04-05.gdk"
                                              << "MY.gdb";
        QTest::newRow("dots in name") << "OLD.LEDGER_2024-01-02-03-04-05.gdk"
                                      << "OLD.LEDGER.gdb";
    }
    void restoredNameCutAtFirstUnderscore()
    {
        QFETCH(QString, backupName);
        QFETCH(QString, restoredName);
        // The backup is made directly through the service rather than through the window, so any
        // file name from the table can be used.
        const QString source = fixtures::createDatabase(QStringLiteral("SOURCE"));
        const auto original = dumpFile(source);
        QDir().mkpath(ulib::backupFolder());
        const QString backup = ulib::backupFolder() + backupName;
        fb::ServiceParams params;
        params.password = QLatin1String(dbcreate::kAdminPassword);
        fb::backupDatabase(params, source, backup, {});

        tk::ScriptedPrompts prompts;
        prompts.files << backup;
        click("btn_restore");
        QCOMPARE(prompts.errors(), QStringList());
        const QString target = ulib::restoredFolder() + restoredName;
        QCOMPARE(memoLines(ui()->Memo1).value(1), QStringLiteral("Restored to: ") + target);
        // Only the cut name may appear in the restored folder.
        QCOMPARE(filesIn(ulib::restoredFolder()), QStringList{restoredName});
        QCOMPARE(dumpFile(target), original);
    }

    // Every database file of the database folder, whatever the case of its
    // extension; folders and other files are left alone.
    void allDatabasesBackup()
    {
        // Three databases, one with an upper-case extension and one with "_" in its name; a folder
        // named FOLDER.gdb and a text file must both be skipped.
        QDir().mkpath(ulib::databaseFolder());
        QStringList sources;
        for (const QString &name :
             {QStringLiteral("LEDGER.gdb"), QStringLiteral("MY_LEDGER.gdb"), QStringLiteral("UPPER.GDB")}) {
            sources << ulib::databaseFolder() + name;
            dbcreate::createDatabase(sources.last(), [](const QString &) {});
        }
        {
            // The block closes this connection before the dump and the backup.
            auto connection = fixtures::openConnection(sources[1]);
            dbcompare::addSampleRows(*connection, 5, 5);
        }
        const auto myLedger = dumpFile(sources[1]);
        QDir().mkpath(ulib::databaseFolder() + QStringLiteral("FOLDER.gdb"));
        QFile notes(ulib::databaseFolder() + QStringLiteral("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();

        tk::ScriptedPrompts prompts;
        click("btn_all_db_backup");
        QCOMPARE(prompts.errors(), QStringList());
        QCOMPARE(prompts.shown.size(), 0); // no dialog for this command
        const QStringList lines = memoLines(ui()->Memo1);
        // Six lines: a "Backing up" and a "Backed up to" pair for each of the three databases.
        QCOMPARE(lines.size(), 6);
        QStringList backedUp;
        QString myLedgerBackup;
        for (int i = 0; i < lines.size(); i += 2) {
            QVERIFY2(lines[i].startsWith(QStringLiteral("Backing up: ")), qPrintable(lines[i]));
            QVERIFY2(lines[i + 1].startsWith(QStringLiteral("Backed up to: ")), qPrintable(lines[i + 1]));
            // 12 and 14 are the lengths of "Backing up: " and "Backed up to: ".
            const QString source = lines[i].mid(12);
            const QString target = lines[i + 1].mid(14);
            backedUp << source;
            QCOMPARE(QFileInfo(target).path() + QLatin1Char('/'), ulib::backupFolder());
            // The stamp follows the source's base name, e.g. MY_LEDGER.gdb gives MY_LEDGER_ plus
            // the stamp and UPPER.GDB gives UPPER_.
            QCOMPARE(kStampedName.match(QFileInfo(target).fileName()).captured(1),
                     QFileInfo(source).completeBaseName());
            QVERIFY(QFileInfo(target).size() > 0);
            if (source == sources[1])
                myLedgerBackup = target;
        }
        backedUp.sort();
        sources.sort();
        QCOMPARE(backedUp, sources);
        QCOMPARE(filesIn(ulib::backupFolder()).size(), 3);
        QVERIFY(ui()->Memo2->toPlainText().isEmpty());

        prompts.files << myLedgerBackup;
        click("btn_restore");
        QCOMPARE(prompts.errors(), QStringList());
        // Restores to MY.gdb because the restored name is cut at the first "_".
        QCOMPARE(dumpFile(ulib::restoredFolder() + QStringLiteral("MY.gdb")), myLedger);
    }

    void allDatabasesBackupWithNothingToDo_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("empty folder") << true;
        QTest::newRow("no folder") << false;
    }
    // Whether the database folder is empty or missing, the command shows no dialog and writes no
    // lines, yet leaves an empty backup folder.
    void allDatabasesBackupWithNothingToDo()
    {
        QFETCH(bool, folderExists);
        if (folderExists)
            QDir().mkpath(ulib::databaseFolder());
        tk::ScriptedPrompts prompts;
        click("btn_all_db_backup");
        QCOMPARE(prompts.shown.size(), 0);
        QVERIFY(ui()->Memo1->toPlainText().isEmpty());
        QVERIFY(ui()->Memo2->toPlainText().isEmpty());
        QVERIFY(QDir(ulib::backupFolder()).exists());
        QCOMPARE(filesIn(ulib::backupFolder()), QStringList());
    }

    void cancelledDialogChangesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("defaultExt");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("initialDir");
        QTest::addColumn<QString>("folderNotMade");
        // Both rows expect an open-file dialog; the single backup starts in the personal folder's
        // database path, the restore in the backup folder.
        const QString personal = ulib::_ulib_Get_Special_Folder_Location(QStringLiteral("PERSONAL"));
        QTest::newRow("single backup")
            << "btn_single_db_backup"
            << "GDB"
            << "*.GDB" << personal + QStringLiteral("/be-db/intrbase/quorvel4/db") << ulib::backupFolder();
        QTest::newRow("restore") << "btn_restore"
                                 << "GDK"
                                 << "*.GDK" << ulib::backupFolder() << ulib::restoredFolder();
    }
    void cancelledDialogChangesNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, defaultExt);
        QFETCH(QString, fileName);
        QFETCH(QString, initialDir);
        QFETCH(QString, folderNotMade);
        tk::ScriptedPrompts prompts; // no file queued: the dialog is cancelled
        click(button.toLatin1().constData());
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].kind, QStringLiteral("openFile"));
        QCOMPARE(prompts.shown[0].request.defaultExt, defaultExt);
        QCOMPARE(prompts.shown[0].request.fileName, fileName);
        QCOMPARE(prompts.shown[0].request.initialDir, initialDir);
        // Cancelling must stop before the output folder is made.
        QVERIFY(!QDir(folderNotMade).exists());
        QVERIFY(ui()->Memo1->toPlainText().isEmpty());
        QVERIFY(ui()->Memo2->toPlainText().isEmpty());
    }

    // The server's text reaches the error box, the summary written so far
    // stays, and no half-written file is left looking like a good one.
    void serverFailureStopsTheCommand_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("chosenName");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("outputFolder");
        QTest::addColumn<QString>("serverText");
        // Both rows hand the server a plain text file under a database or backup name, so the
        // service itself fails.
        QTest::newRow("backup of a text file")
            << "btn_single_db_backup"
            << "NOTADB.gdb"
            << "Backing up: " << ulib::backupFolder() << "NOTADB.gdb is not a valid database";
        QTest::newRow("restore of a text file")
            << "btn_restore"
            << "NOTABACKUP_2024-01-02-03-04-05.gdk"
            << "Restoring from: " << ulib::restoredFolder() << "expected backup description record";
    }
    void serverFailureStopsTheCommand()
    {
        QFETCH(QString, button);
        QFETCH(QString, chosenName);
        QFETCH(QString, firstLine);
        QFETCH(QString, outputFolder);
        QFETCH(QString, serverText);
        QDir().mkpath(ulib::databaseFolder());
        // The chosen file sits in the database folder, away from the output folder checked at the
        // end.
        const QString chosen = ulib::databaseFolder() + chosenName;
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Four hundred copies of one text line, enough to be read as a file rather than an empty
        // one.
        file.write(QByteArray("just some text, no database here\n").repeated(400));
        file.close();

        tk::ScriptedPrompts prompts;
        prompts.files << chosen;
        click(button.toLatin1().constData());
        // Exactly one error box, holding the server's text.
        QCOMPARE(prompts.errors().size(), 1);
        const QString error = prompts.errors().first();
        QVERIFY2(error.contains(serverText), qPrintable(error));
        QCOMPARE(memoLines(ui()->Memo1), QStringList{firstLine + chosen});
        QVERIFY(ui()->Memo2->toPlainText().isEmpty());
        // After the failure the buttons are enabled again and the form is no longer busy.
        QVERIFY(ui()->btn_restore->isEnabled());
        QVERIFY(!m_form->isBusy());
        QCOMPARE(filesIn(outputFolder), QStringList());
    }

    // While the service runs, the window repaints and runs timers but takes
    // no second command and does not close; the verbose lines show meanwhile.
    void windowStaysResponsiveDuringARun()
    {
        fixtures::AppDatabase db(QStringLiteral("LEDGER"));
        // 200 rows in each table make the backup last long enough for the probe to tick while it
        // runs.
        dbcompare::addSampleRows(DataModule2->IBDatabase_quorvel_4, 200, 200);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        int ticksWhileBusy = 0;
        int mostVerboseLines = 0;
        bool commandsLocked = true;
        QTimer probe;
        // An interval of 0 fires on each pass of the event loop, including those run while the
        // service works.
        probe.setInterval(0);
        connect(&probe, &QTimer::timeout, this, [&] {
            // Ticks while idle are ignored; commandsLocked starts true and turns false for good if
            // any tick sees an enabled button.
            if (!m_form->isBusy())
                return;
            ++ticksWhileBusy;
            mostVerboseLines = std::max(mostVerboseLines, ui()->Memo2->blockCount());
            commandsLocked = commandsLocked && !ui()->btn_all_db_backup->isEnabled() &&
                             !ui()->btn_single_db_backup->isEnabled() && !ui()->btn_restore->isEnabled();
            // A second command and a close are both tried on every busy tick; the checks below
            // require that neither took effect.
            ui()->btn_all_db_backup->click();
            m_form->close();
        });
        probe.start();
        tk::ScriptedPrompts prompts;
        prompts.files << db.path();
        click("btn_single_db_backup");
        probe.stop();
        QCOMPARE(prompts.errors(), QStringList());
        QVERIFY(ticksWhileBusy > 0);
        QVERIFY2(mostVerboseLines > 5, qPrintable(QString::number(mostVerboseLines)));
        QVERIFY(commandsLocked);
        // Two lines show the all-database click during the run did nothing.
        QCOMPARE(memoLines(ui()->Memo1).size(), 2); // the single backup only
        QVERIFY(m_form->isVisible());
        QVERIFY(ui()->btn_all_db_backup->isEnabled());
        // The verbose lines seen during the run are gone by the end.
        QVERIFY(ui()->Memo2->toPlainText().isEmpty());
        // Once idle, the window closes normally.
        m_form->close();
        QVERIFY(!m_form->isVisible());
    }

    // Backing up the database in use: every saved row and saved edit is in the
    // backup, rows still pending in the window are not, and the production
    // connection goes on working afterwards.
    void backupOfDatabaseInUseHoldsEverySavedRow()
    {
        fixtures::AppDatabase db(QStringLiteral("LEDGER"));
        tk::Table *payments = DataModule2->IBTable_payment_records;
        // Two rows are posted and the second gets a posted edit; these are the saved state the
        // backup must hold.
        payments->open();
        for (double key : {41000.5, 41001.5}) {
            payments->append();
            payments->setValue(QStringLiteral("PK"), key);
            payments->setValue(QStringLiteral("COMMENT"), QStringLiteral("SAVED"));
            payments->post();
        }
        QVERIFY(payments->locate(QStringLiteral("PK"), 41001.5));
        payments->edit();
        payments->setValue(QStringLiteral("COMMENT"), QStringLiteral("SAVED EDIT"));
        payments->post();
        // Dumped before the pending edit starts, so it holds only saved data.
        const auto saved = dbcompare::dumpTables(DataModule2->IBDatabase_quorvel_4);
        QVERIFY(payments->locate(QStringLiteral("PK"), 41000.5));
        // This edit is left unposted while the backup runs.
        payments->edit();
        payments->setValue(QStringLiteral("COMMENT"), QStringLiteral("PENDING EDIT"));

        tk::ScriptedPrompts prompts;
        prompts.files << db.path();
        click("btn_single_db_backup");
        QCOMPARE(prompts.errors(), QStringList());
        const QString backup = memoLines(ui()->Memo1).value(1).mid(QStringLiteral("Backed up to: ").size());

        // The pending edit is still there to post, and the new row goes in too.
        QCOMPARE(payments->state(), tk::Table::State::Edit);
        payments->post();
        payments->append();
        payments->setValue(QStringLiteral("PK"), 41002.5);
        payments->post();

        prompts.files << backup;
        click("btn_restore");
        QCOMPARE(prompts.errors(), QStringList());
        const auto restored = dumpFile(ulib::restoredFolder() + QStringLiteral("LEDGER.gdb"));
        // The backup matches the saved dump: two rows, the posted edit in, the pending one out.
        QCOMPARE(restored, saved);
        QCOMPARE(restored.value(QStringLiteral("QUORVEL_4")).size(), 2);
        QVERIFY(restored.value(QStringLiteral("QUORVEL_4"))
                    .join(QString())
                    .contains(QStringLiteral("SAVED EDIT")));
        QVERIFY(
            !restored.value(QStringLiteral("QUORVEL_4")).join(QString()).contains(QStringLiteral("PENDING")));
        // The live database has the third row, so the connection kept working after the backup.
        QCOMPARE(dbcompare::dumpTables(DataModule2->IBDatabase_quorvel_4)
                     .value(QStringLiteral("QUORVEL_4"))
                     .size(),
                 3);
    }
};
QUORVEL_TEST(BackupWindowTest)

// The stock gbak tool reads the program's backups and the program reads gbak's.
class GbakInteropTest : public QObject {
    Q_OBJECT
    QString m_source;
    // Rows of the source database, dumped once and compared after every restore.
    QMap<QString, QStringList> m_original;

private slots:
    void initTestCase()
    {
        // A QSKIP in initTestCase skips every test of this class.
        if (dbcompare::gbakPath().isEmpty())
            QSKIP("gbak is not installed (package firebird3.0-utils; scripts/setup installs it)");
        m_source = fixtures::createDatabase(QStringLiteral("GBAKSRC"));
        {
            auto connection = fixtures::openConnection(m_source);
            dbcompare::addSampleRows(*connection, 30, 30);
            m_original = dbcompare::dumpTables(*connection);
        }
    }
    // Only the three folders are cleared; the source database made in initTestCase stays for both
    // tests.
    void init()
    {
        for (const QString &folder : {ulib::databaseFolder(), ulib::backupFolder(), ulib::restoredFolder()})
            QDir(folder).removeRecursively();
    }

    void programBackupRestoresWithGbak()
    {
        tk::ScriptedPrompts prompts;
        Tbackup_restore_form form(nullptr);
        prompts.files << m_source;
        form.findChild<QPushButton *>(QStringLiteral("btn_single_db_backup"))->click();
        QCOMPARE(prompts.errors(), QStringList());
        const QStringList backups = filesIn(ulib::backupFolder());
        QCOMPARE(backups.size(), 1);
        // gbak's restore target is in the home folder, outside the program's folders.
        const QString target = QDir::homePath() + QStringLiteral("/by_gbak.gdb");
        QString output;
        // "-c" makes gbak create a database from the program's backup file.
        QVERIFY2(dbcompare::runGbak({QStringLiteral("-c"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                     QStringLiteral("-password"), QLatin1String(dbcreate::kAdminPassword),
                                     ulib::backupFolder() + backups[0], target},
                                    &output),
                 qPrintable(output));
        QCOMPARE(dumpFile(target), m_original);
    }

    void gbakBackupRestoresWithProgram()
    {
        QDir().mkpath(ulib::backupFolder());
        // The name follows the program's stamped pattern, so the restore goes to GBAKSRC.gdb.
        const QString backup = ulib::backupFolder() + QStringLiteral("GBAKSRC_2024-05-06-07-08-09.gdk");
        QString output;
        // "-b" makes gbak back up the source into that file.
        QVERIFY2(dbcompare::runGbak({QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                     QStringLiteral("-password"), QLatin1String(dbcreate::kAdminPassword),
                                     m_source, backup},
                                    &output),
                 qPrintable(output));
        tk::ScriptedPrompts prompts;
        Tbackup_restore_form form(nullptr);
        prompts.files << backup;
        form.findChild<QPushButton *>(QStringLiteral("btn_restore"))->click();
        QCOMPARE(prompts.errors(), QStringList());
        QCOMPARE(dumpFile(ulib::restoredFolder() + QStringLiteral("GBAKSRC.gdb")), m_original);
    }
};
QUORVEL_TEST(GbakInteropTest)

// Utilities > Backup And Restore opens the window modally from the main window.
class BackupMenuTest : public QObject {
    Q_OBJECT

private slots:
    // Builds the main screen, data module and table creator on the stack and sets the globals that
    // point at them, with a live database registered first.
    void menuOpensTheWindow()
    {
        tk::ScriptedPrompts prompts;
        QDir().mkpath(ulib::databaseFolder());
        const QString live = ulib::databaseFolder() + QStringLiteral("LEDGER.gdb");
        if (!QFileInfo::exists(live))
            dbcreate::createDatabase(live, [](const QString &) {});
        register_database_file(live);
        TMain_Screen2 main;
        Main_Screen2 = &main;
        TDataModule2 dm;
        DataModule2 = &dm;
        TCreate_Tables create(&main);
        Create_Tables = &create;
        main.FormActivate();
        QAction *action = main.findChild<QAction *>(QStringLiteral("BackupAndRestore1"));
        QVERIFY(action && action->isEnabled());
        QString opened;
        bool cleared = false;
        // Runs once the modal window's event loop is going; it records the window's title and
        // whether Memo1 is empty, then rejects the dialog so trigger returns.
        QTimer::singleShot(0, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (auto *form = qobject_cast<Tbackup_restore_form *>(w)) {
                opened = form->windowTitle();
                cleared = form->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText().isEmpty();
                QCOMPARE(form->parentWidget(), static_cast<QWidget *>(&main));
            }
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
        });
        // Returns only after the modal window has been rejected.
        action->trigger();
        QCOMPARE(opened, QStringLiteral("Backup And Restore"));
        QVERIFY(cleared);
        QCOMPARE(prompts.errors(), QStringList());
        // The globals are reset because the objects they point at are destroyed at the end of this
        // function.
        Create_Tables = nullptr;
        DataModule2 = nullptr;
        Main_Screen2 = nullptr;
    }
};
QUORVEL_TEST(BackupMenuTest)

#include "tst_backup.moc"
