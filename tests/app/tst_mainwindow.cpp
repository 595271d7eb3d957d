/*
 * Tests the main window's start-up check and its menu commands. Each test builds a Shell, which
 * creates the main window, data module and creation window in the program's order and sets the
 * global pointers the program code reads. init clears the stored settings and deletes the database
 * folder before every test, so each test begins with nothing registered. A test that needs a live
 * file registers it before building a Shell, because the label is read at construction.
 * tk::ScriptedPrompts records the messages shown and supplies answers and file names, while timers
 * drive modal windows from inside their exec loops.
 */
#include "admin/Unit3.h"
#include "admin/dbcreate.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/ulib.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QtTest>

namespace {

const QString kFirstdbWarning = QStringLiteral("You may not use 'firstdb' for live data...\n"
                                               "Create live datafile and/or change to the live\n"
                                               "file.  Until you do so all menu options are diabled");
const QString kMissingFile =
    QStringLiteral("Unable to locate the stored database file, resetting\nto 'firstdb'.");

// The three start objects, created in the program's order.
struct Shell {
    std::unique_ptr<TMain_Screen2> main;
    std::unique_ptr<TDataModule2> dm;
    std::unique_ptr<TCreate_Tables> create;
    // Each global pointer is set right after its object is made, before the next one is
    // constructed.
    Shell()
    {
        main = std::make_unique<TMain_Screen2>();
        Main_Screen2 = main.get();
        dm = std::make_unique<TDataModule2>();
        DataModule2 = dm.get();
        create = std::make_unique<TCreate_Tables>(main.get());
        Create_Tables = create.get();
    }
    // Objects are destroyed in reverse order of creation. The creation window goes first, since
    // the main window is its parent.
    ~Shell()
    {
        create.reset();
        dm.reset();
        main.reset();
    }
    // These helpers look children up by object name and return them unchecked, so a renamed action
    // or menu gives a null pointer.
    QAction *action(const char *name) const { return main->findChild<QAction *>(QLatin1String(name)); }
    QMenu *menu(const char *name) const { return main->findChild<QMenu *>(QLatin1String(name)); }
    QString label() const { return main->findChild<QLabel *>(QStringLiteral("Label1"))->text(); }
};

QString registry(const QString &key)
{
    return QSettings(QStringLiteral("BRANNICK_ENTERPRISES"), QStringLiteral("QUORVEL4"))
        .value(key, QStringLiteral("<none>"))
        .toString();
}

QString firstdbPath()
{
    return ulib::databaseFolder() + QStringLiteral("firstdb.gdb");
}

// A live database in the database folder, registered as the one in use.
QString registerLive(const QString &name)
{
    // The folder may have been removed by init, so it is recreated before the file is made there.
    QDir().mkpath(ulib::databaseFolder());
    const QString path = ulib::databaseFolder() + name + QStringLiteral(".gdb");
    dbcreate::createDatabase(path, [](const QString &) {});
    register_database_file(path);
    return path;
}

// Runs act on the modal window once it is open (from inside its exec()).
void onModal(std::function<void(QWidget *)> act)
{
    // A zero-delay single shot fires on the next pass of the event loop. When a modal window
    // opens, that pass happens inside its exec(), so act receives the window. If none is open, act
    // receives null, and the callers check for that.
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before every test function and every data row, so settings and files never carry
        // over.
        QSettings(QStringLiteral("BRANNICK_ENTERPRISES"), QStringLiteral("QUORVEL4")).clear();
        QDir(ulib::databaseFolder()).removeRecursively();
    }

    void firstStartWithoutSettingsLocksMenus()
    {
        tk::ScriptedPrompts prompts;
        Shell shell;
        const QString caption = shell.main->windowTitle();
        // The caption combines the file version and the current ISO date. The pattern also
        // requires a version of four numeric parts.
        QCOMPARE(caption, QStringLiteral("QUORVEL ") +
                              ulib::_ulib_Get_Versioning_Info(QStringLiteral("FileVersion")) +
                              QStringLiteral("::") + QDate::currentDate().toString(Qt::ISODate) +
                              QStringLiteral("::"));
        QVERIFY(
            QRegularExpression(QStringLiteral("^QUORVEL \\d+\\.\\d+\\.\\d+\\.\\d+::\\d{4}-\\d\\d-\\d\\d::$"))
                .match(caption)
                .hasMatch());
        // Before the window is shown, no check has run and the label reads "failed".
        QCOMPARE(shell.label(), QStringLiteral("failed"));

        // Showing the window runs the check once.
        shell.main->show();
        // Showing the window starts the check outside this call, so the test polls for up to 60 s
        // until a prompt appears.
        QTRY_VERIFY_WITH_TIMEOUT(!prompts.shown.isEmpty(), 60000);
        QCOMPARE(prompts.titles(), QStringList{QStringLiteral("PROGRAM ERROR")});
        QCOMPARE(prompts.texts(), QStringList{kFirstdbWarning});
        QVERIFY(QFile::exists(firstdbPath()));
        QCOMPARE(registry(QStringLiteral("CURRENT_DATABASE")), QStringLiteral("firstdb"));
        QCOMPARE(registry(QStringLiteral("firstdb/PHYSICAL_FILE")), firstdbPath());
        QCOMPARE(shell.label(), QStringLiteral("firstdb"));
        QVERIFY(shell.dm->IBDatabase_quorvel_4.isOpen());
        QCOMPARE(shell.dm->IBDatabase_quorvel_4.databaseName(), firstdbPath());

        // While firstdb is in use, only Exit, Create Databases, Change Databases and the Utilities
        // menu stay enabled.
        QVERIFY(!shell.menu("Databases1")->menuAction()->isEnabled());
        QVERIFY(!shell.menu("Reports1")->menuAction()->isEnabled());
        QVERIFY(!shell.action("Configuration1")->isEnabled());
        for (const char *open : {"Exit1", "CreateDatabases1", "ChangeDatabases1"})
            QVERIFY2(shell.action(open)->isEnabled(), open);
        QVERIFY(shell.menu("Utilities1")->menuAction()->isEnabled());
        QCOMPARE(shell.main->windowTitle(), caption); // fixed at start
    }

    void deletedRegisteredFileFallsBackToFirstdb()
    {
        tk::ScriptedPrompts prompts;
        const QString gone = registerLive(QStringLiteral("GONE"));
        QFile::remove(gone);
        Shell shell;
        // The label shows the registered name lower-cased ("GONE" becomes "gone") until
        // FormActivate runs the check. The check then shows the missing-file error before the
        // firstdb warning, and switches to firstdb.
        QCOMPARE(shell.label(), QStringLiteral("gone"));
        shell.main->FormActivate();
        QCOMPARE(prompts.titles(),
                 (QStringList{QStringLiteral("PROGRAM ERROR"), QStringLiteral("PROGRAM ERROR")}));
        QCOMPARE(prompts.texts(), (QStringList{kMissingFile, kFirstdbWarning}));
        QCOMPARE(registry(QStringLiteral("CURRENT_DATABASE")), QStringLiteral("firstdb"));
        QCOMPARE(registry(QStringLiteral("firstdb/PHYSICAL_FILE")), firstdbPath());
        QCOMPARE(registry(QStringLiteral("gone/PHYSICAL_FILE")), gone); // never removed
        QCOMPARE(shell.label(), QStringLiteral("firstdb"));
        QVERIFY(!shell.action("Configuration1")->isEnabled());
    }

    void changeDatabases_data()
    {
        QTest::addColumn<QString>("fileName"); // empty: the dialog is cancelled
        QTest::addColumn<QString>("name");
        QTest::newRow("FIRSTDB.GDB is the scratch database") << QStringLiteral("FIRSTDB.GDB") << "firstdb";
        QTest::newRow("MyRecs.GDB outside the folder") << QStringLiteral("MyRecs.GDB") << "myrecs";
        QTest::newRow("cancelled") << QString() << "ledger";
    }
    void changeDatabases()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        tk::ScriptedPrompts prompts;
        const QString ledger = registerLive(QStringLiteral("LEDGER"));
        QString chosen;
        // A named row creates a database and renames it to fileName inside that database's own
        // folder, outside the database folder. An empty fileName stands for a cancelled dialog.
        if (!fileName.isEmpty()) {
            // A real database under that name, outside the database folder.
            chosen = QFileInfo(fixtures::createDatabase(QStringLiteral("X"))).absolutePath() + '/' + fileName;
            QVERIFY(QFile::rename(QFileInfo(chosen).absolutePath() + QStringLiteral("/X.gdb"), chosen));
        }
        // The scripted file dialog returns chosen, which is empty for the cancelled row.
        prompts.files << chosen;
        {
            Shell shell;
            shell.main->FormActivate();
            QVERIFY(prompts.shown.isEmpty());
            shell.action("ChangeDatabases1")->trigger();

            const auto &request = prompts.shown.first().request;
            QCOMPARE(request.defaultExt, QStringLiteral("GDB"));
            QCOMPARE(request.fileName, QStringLiteral("*.GDB"));
            QCOMPARE(request.initialDir, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                             QStringLiteral("/be-db/intrbase/quorvel4/db"));
            // The stored name is the chosen file's base name, lower-cased: "FIRSTDB.GDB" gives
            // "firstdb" and "MyRecs.GDB" gives "myrecs". A cancel leaves "ledger" current, and
            // ledger's path is never removed.
            QCOMPARE(registry(QStringLiteral("CURRENT_DATABASE")), name);
            QCOMPARE(registry(QStringLiteral("ledger/PHYSICAL_FILE")), ledger);
            // A successful change asks the program to end and hides the window; a cancel does
            // neither.
            QCOMPARE(shell.main->terminationRequested(), !fileName.isEmpty());
            if (fileName.isEmpty()) {
                QCOMPARE(prompts.shown.size(), 1);
                // The return leaves the block, which destroys the Shell, so the restart part below
                // is skipped.
                return;
            }
            QCOMPARE(registry(name + QStringLiteral("/PHYSICAL_FILE")), chosen);
            QCOMPARE(prompts.titles(), QStringList{QStringLiteral("PROGRAM TERMINATION")});
            QCOMPARE(prompts.texts(),
                     QStringList{QStringLiteral("Since the database has been changed...\n"
                                                "Program must be restarted, stopping program")});
            QVERIFY(!shell.main->isVisible());
        }
        // The next start opens the chosen file; as "firstdb" it locks the menus.
        prompts.shown.clear();
        // A fresh Shell stands in for the restart and opens the path just registered. Only the
        // name "firstdb" brings the warning and disables Configuration, even though the file lies
        // outside the database folder.
        Shell next;
        next.main->FormActivate();
        QCOMPARE(next.dm->IBDatabase_quorvel_4.databaseName(), chosen);
        QCOMPARE(next.label(), name);
        QCOMPARE(prompts.texts(),
                 name == QLatin1String("firstdb") ? QStringList{kFirstdbWarning} : QStringList{});
        QCOMPARE(next.action("Configuration1")->isEnabled(), name != QLatin1String("firstdb"));
    }

    // After each modal window from the menu closes, the check runs again: a missing firstdb file
    // is recreated, and the current registration is read again.
    void closingADialogRunsTheCheckAgain()
    {
        tk::ScriptedPrompts prompts;
        registerLive(QStringLiteral("LEDGER"));
        const QString second = ulib::databaseFolder() + QStringLiteral("SECOND.gdb");
        dbcreate::createDatabase(second, [](const QString &) {});
        Shell shell;
        QCOMPARE(shell.label(), QStringLiteral("ledger")); // read at construction
        shell.main->FormActivate();
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(shell.action("Configuration1")->isEnabled());
        QVERIFY(shell.action("JobSearchEditsImports1")->isEnabled());

        // Create Databases: while it is open, the registration changes and the
        // scratch file goes; closing it brings both back in step.
        QVERIFY(QFile::remove(firstdbPath()));
        bool opened = false;
        // Runs inside the creation window's exec. It registers SECOND while the window is open,
        // then clicks Exit, so the label and the open database after it closes show SECOND.
        onModal([&](QWidget *w) {
            opened = w && w->inherits("TCreate_Tables");
            register_database_file(second);
            if (w)
                w->findChild<QPushButton *>(QStringLiteral("Exit"))->click();
        });
        shell.action("CreateDatabases1")->trigger();
        QVERIFY(opened);
        QVERIFY(QFile::exists(firstdbPath()));
        QCOMPARE(shell.label(), QStringLiteral("second"));
        QCOMPARE(shell.dm->IBDatabase_quorvel_4.databaseName(), second);

        // Configuration: saved through its buttons, opened from the menu.
        QVERIFY(QFile::remove(firstdbPath()));
        // Adds a configuration row, types "lee", saves and exits. The row must read back as "LEE"
        // with no error prompts.
        onModal([&](QWidget *w) {
            opened = w && w->inherits("TConfiguration");
            if (!w)
                return;
            w->findChild<QPushButton *>(QStringLiteral("btn_add"))->click();
            QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("fld_my_name")), QStringLiteral("lee"));
            w->findChild<QPushButton *>(QStringLiteral("btn_save"))->click();
            w->findChild<QPushButton *>(QStringLiteral("btn_exit"))->click();
        });
        shell.action("Configuration1")->trigger();
        QVERIFY(opened);
        QVERIFY(QFile::exists(firstdbPath()));
        QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join('\n')));
        tk::Table *config = shell.dm->IBTable_config;
        QCOMPARE(config->recordCount(), 1);
        config->first();
        QCOMPARE(config->asString(QStringLiteral("MY_NAME")), QStringLiteral("LEE"));
    }

    void failureDuringCheckIsShownAndProgramRuns()
    {
        tk::ScriptedPrompts prompts;
        QDir().mkpath(ulib::databaseFolder());
        // A file of 8192 'x' bytes is registered. Opening it fails, and the check shows exactly
        // one error and no titled message. The window stays visible with the database closed, and
        // no termination is requested.
        const QString junk = ulib::databaseFolder() + QStringLiteral("junk.gdb");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
        f.close();
        register_database_file(junk);
        Shell shell;
        shell.main->show();
        QTRY_VERIFY_WITH_TIMEOUT(!prompts.errors().isEmpty(), 60000);
        QCOMPARE(prompts.errors().size(), 1);
        QVERIFY(prompts.titles().isEmpty());
        QCOMPARE(shell.label(), QStringLiteral("junk"));
        QVERIFY(!shell.dm->IBDatabase_quorvel_4.isOpen());
        QVERIFY(shell.main->isVisible());
        QVERIFY(!shell.main->terminationRequested());
    }

    void exitAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ends");
        QTest::newRow("No keeps running") << int(tk::Answer::No) << false;
        QTest::newRow("Yes ends") << int(tk::Answer::Yes) << true;
    }
    void exitAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, ends);
        tk::ScriptedPrompts prompts;
        // The scripted answer decides the Yes/No question: No keeps the window shown, Yes requests
        // termination and hides it.
        prompts.answers << tk::Answer(answer);
        Shell shell;
        shell.main->show();
        shell.action("Exit1")->trigger();
        QCOMPARE(prompts.shown.first().title, QStringLiteral("PROGRAM TERMINATION REQUESTED"));
        QCOMPARE(prompts.shown.first().text, QStringLiteral("Do you really want to exit??\n"));
        QCOMPARE(prompts.shown.first().buttons, tk::Buttons::YesNo);
        QCOMPARE(shell.main->terminationRequested(), ends);
        QCOMPARE(shell.main->isVisible(), !ends);
    }

    void jobSearchImportsAsksAboutBackup_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(tk::Answer::Yes);
        QTest::newRow("No") << int(tk::Answer::No);
    }
    void jobSearchImportsAsksAboutBackup()
    {
        QFETCH(int, answer);
        tk::ScriptedPrompts prompts;
        registerLive(QStringLiteral("LEDGER"));
        Shell shell;
        shell.main->FormActivate();
        prompts.answers << tk::Answer(answer);
        // Close each window the command opens, noting which it was.
        QStringList opened;
        // QPointer entries become null once a window is deleted. Any window already recorded is
        // skipped, so each is counted only once.
        QList<QPointer<QWidget>> seen;
        QTimer closer;
        // Every 20 ms, including inside the nested exec loops the command starts, this records the
        // class of the active modal window and rejects it if it is a dialog.
        connect(&closer, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || seen.contains(w))
                return;
            seen << w;
            opened << QString::fromLatin1(w->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
        });
        closer.start(20);
        shell.action("JobSearchEditsImports1")->trigger();
        closer.stop();
        QCOMPARE(prompts.titles().first(), QStringLiteral("MASSIVE DATA IMPORT"));
        QCOMPARE(prompts.texts().first(),
                 QStringLiteral("Have you backed up the data file you are importing into?\n"));
        QCOMPARE(prompts.shown.first().buttons, tk::Buttons::YesNo);
        QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join('\n')));
        // Yes opens the imports window at once; No offers the backup window first.
        QVERIFY(!opened.isEmpty());
        QCOMPARE(opened.last(), QStringLiteral("Tjob_search_import_edits_form"));
        // A Yes opens only the imports window. A No opens the backup window first, then the
        // imports window.
        if (tk::Answer(answer) == tk::Answer::Yes)
            QCOMPARE(opened.size(), 1);
        else
            QCOMPARE(opened, QStringList({QStringLiteral("Tbackup_restore_form"),
                                          QStringLiteral("Tjob_search_import_edits_form")}));
        QVERIFY(!shell.main->terminationRequested());
    }
};
QUORVEL_TEST(MainWindowTest)
#include "tst_mainwindow.moc"
