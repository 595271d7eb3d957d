/*
 * Builds the main window and turns its menu into modal windows, checking the database setup again
 * each time control comes back. The constructor fills the caption, picture and current-database
 * label and connects each menu action through tk::guarded. The first show queues FormActivate, and
 * openModal runs it again after each window closes. FormActivate reads the registration kept in
 * Unit2, falls back to the scratch database when the name or file is missing, opens the production
 * connection and disables menus while the scratch one is in use. Exit and Change Databases end the
 * program by closing this window, which quits the application.
 */
#include "app/Unit1.h"

#include "admin/Unit3.h"
#include "admin/Unitbkup.h"
#include "admin/Unitconf.h"
#include "app/Unit2.h"
#include "app/artwork.h"
#include "app/ulib.h"
#include "imports/Unitjimp.h"
#include "imports/Unitrsjt.h"
#include "jobsearch/Unit6.h"
#include "jobsearch/Unitjted.h"
#include "payments/Unit4.h"
#include "payments/Unit5.h"
#include "payments/Unitprpt.h"
#include "support/Deshelp.h"
#include "toolkit/prompts.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QTimer>

// Set by main to the window it creates; the destructor clears it only if it still points at this
// one.
TMain_Screen2 *Main_Screen2 = nullptr;

TMain_Screen2::TMain_Screen2(QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::TMain_Screen2>())
{
    m_ui->setupUi(this);
    // The caption keeps the day the program started.
    setWindowTitle(QStringLiteral("QUORVEL ") +
                   ulib::_ulib_Get_Versioning_Info(QStringLiteral("FileVersion")) + QStringLiteral("::") +
                   QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("::"));
    m_ui->Image1->setPixmap(quorvel_picture(QSize(537, 237)));
    // Shows the stored name before the activation check runs; FormActivate later overwrites it
    // with current_database.
    m_ui->Label1->setText(ulib::_ulib_Registry_Read_SZ(
        QLatin1String(kRegistryRoot), QLatin1String(kRegistryKey), QStringLiteral("CURRENT_DATABASE")));
    wireMenu();
}

TMain_Screen2::~TMain_Screen2()
{
    if (Main_Screen2 == this)
        Main_Screen2 = nullptr;
}

void TMain_Screen2::wireMenu()
{
    // Connects one action to one member handler; the handler pointer is captured by value, so each
    // connection calls its own handler inside tk::guarded.
    auto on = [this](QAction *action, void (TMain_Screen2::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { tk::guarded([&] { (this->*handler)(); }); });
    };
    on(m_ui->Exit1, &TMain_Screen2::Exit1Click);
    on(m_ui->MaintainPaymentRecords1, &TMain_Screen2::MaintainPaymentRecords1Click);
    on(m_ui->MaintainJobSearchRecords1, &TMain_Screen2::MaintainJobSearchRecords1Click);
    on(m_ui->JobSearchEditsImports1, &TMain_Screen2::JobSearchEditsImports1Click);
    on(m_ui->JobTitleEdits1, &TMain_Screen2::JobTitleEdits1Click);
    on(m_ui->PickLists1, &TMain_Screen2::PickLists1Click);
    on(m_ui->Payments1, &TMain_Screen2::Payments1Click);
    on(m_ui->DisqualifiedByState1, &TMain_Screen2::DisqualifiedByState1Click);
    on(m_ui->DisqualifiedByTitle1, &TMain_Screen2::DisqualifiedByTitle1Click);
    on(m_ui->Configuration1, &TMain_Screen2::Configuration1Click);
    on(m_ui->CreateDatabases1, &TMain_Screen2::CreateDatabases1Click);
    on(m_ui->ChangeDatabases1, &TMain_Screen2::ChangeDatabases1Click);
    on(m_ui->BackupAndRestore1, &TMain_Screen2::BackupAndRestore1Click);
    on(m_ui->RequestHelp1, &TMain_Screen2::RequestHelp1Click);
}

void TMain_Screen2::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show queues the check; later shows do not, since openModal reruns it after
    // each window.
    if (m_firstShow) {
        m_firstShow = false;
        // Once the window is on screen, as an activation would.
        QTimer::singleShot(0, this, [this] { activateAgain(); });
    }
}

void TMain_Screen2::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Any close, from the title bar or from terminateProgram, quits the application rather than
    // just hiding the window.
    QApplication::quit();
}

void TMain_Screen2::activateAgain()
{
    tk::guarded([this] { FormActivate(); });
}

void TMain_Screen2::FormActivate()
{
    // Runs the table creation of the database-creation window against the scratch database on
    // every check, before the registration is read.
    Create_Tables->setDatabaseName(QStringLiteral("firstdb"));
    Create_Tables->btn_create_tablesClick();

    read_registration();
    // A missing settings value reads back as "failed", so both cases mean no database is
    // registered yet; the scratch one is registered and read back so physical_file holds its path.
    if (physical_file.isEmpty() || physical_file == QLatin1String("failed")) {
        register_firstdb();
        read_registration();
    }
    read_registration();
    // A registered name whose file no longer exists is also replaced by the scratch database
    // rather than opened.
    if (!QFileInfo::exists(physical_file)) {
        tk::prompts().ask(
            QStringLiteral("PROGRAM ERROR"),
            QStringLiteral("Unable to locate the stored database file, resetting\nto 'firstdb'."),
            tk::Buttons::Ok);
        register_firstdb();
        read_registration();
    }
    m_ui->Label1->setText(current_database);
    m_ui->Label1->repaint();

    // The connection is reopened on every check, so it uses the registration just read.
    DataModule2->open_production_connection();

    // Nothing in this window re-enables these menus; once disabled they stay so until the program
    // restarts with another database registered.
    if (current_database == QLatin1String("firstdb")) {
        tk::prompts().ask(QStringLiteral("PROGRAM ERROR"),
                          QStringLiteral("You may not use 'firstdb' for live data...\n"
                                         "Create live datafile and/or change to the live\n"
                                         "file.  Until you do so all menu options are diabled"),
                          tk::Buttons::Ok);
        m_ui->Databases1->menuAction()->setEnabled(false);
        m_ui->Reports1->menuAction()->setEnabled(false);
        m_ui->Configuration1->setEnabled(false);
    }
}

void TMain_Screen2::terminateProgram()
{
    // The flag lets callers of terminationRequested tell a requested end from other closes; close
    // then reaches closeEvent, which quits.
    m_terminated = true;
    close();
}

void TMain_Screen2::Exit1Click()
{
    if (tk::prompts().ask(QStringLiteral("PROGRAM TERMINATION REQUESTED"),
                          QStringLiteral("Do you really want to exit??\n"),
                          tk::Buttons::YesNo) == tk::Answer::Yes)
        terminateProgram();
}

void TMain_Screen2::ChangeDatabases1Click()
{
    tk::OpenFileRequest request;
    request.defaultExt = QStringLiteral("GDB");
    request.fileName = QStringLiteral("*.GDB");
    request.initialDir = ulib::_ulib_Get_Special_Folder_Location(QStringLiteral("PERSONAL")) +
                         QStringLiteral("/be-db/intrbase/quorvel4/db");
    const QString chosen = tk::prompts().openFile(request);
    // An empty result means the dialog was cancelled, and nothing changes.
    if (chosen.isEmpty())
        return;
    // The new registration is written before the restart message, so the next start opens the
    // chosen file.
    register_database_file(chosen);
    tk::prompts().ask(QStringLiteral("PROGRAM TERMINATION"),
                      QStringLiteral("Since the database has been changed...\n"
                                     "Program must be restarted, stopping program"),
                      tk::Buttons::Ok);
    terminateProgram();
}

void TMain_Screen2::DisqualifiedByState1Click()
{
    openModal<TJob_Search_Stats_State>();
}

void TMain_Screen2::Configuration1Click()
{
    openModal<TConfiguration>();
}

void TMain_Screen2::JobSearchEditsImports1Click()
{
    const bool backedUp =
        tk::prompts().ask(QStringLiteral("MASSIVE DATA IMPORT"),
                          QStringLiteral("Have you backed up the data file you are importing into?\n"),
                          tk::Buttons::YesNo) == tk::Answer::Yes;
    // Without a confirmed backup the backup window is shown first; the import window opens
    // afterwards either way, and each modal close reruns the activation check.
    if (!backedUp)
        openModal<Tbackup_restore_form>();
    openModal<Tjob_search_import_edits_form>();
}

void TMain_Screen2::CreateDatabases1Click()
{
    openModal<TCreate_Tables>();
}

void TMain_Screen2::BackupAndRestore1Click()
{
    openModal<Tbackup_restore_form>();
}

// Windows not wired yet keep their menu items disabled (see Unit1.ui).
void TMain_Screen2::MaintainPaymentRecords1Click()
{
    openModal<Tpayment_records_form>();
}
void TMain_Screen2::MaintainJobSearchRecords1Click()
{
    openModal<TJob_Search>();
}
void TMain_Screen2::JobTitleEdits1Click()
{
    openModal<TJob_Title_Edit>();
}
void TMain_Screen2::PickLists1Click()
{
    openModal<Tpick_list_form>();
}
void TMain_Screen2::Payments1Click()
{
    openModal<TPayments_Report>();
}
void TMain_Screen2::DisqualifiedByTitle1Click()
{
    openModal<TJob_Search_Stats_Job_Title>();
}
void TMain_Screen2::RequestHelp1Click()
{
    openModal<Tdeshelp>();
}
