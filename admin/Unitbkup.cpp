/*
 * Backs up and restores database files through the engine's service calls, as the administrator on
 * the local engine. Each command clears both memos, writes its summary lines to Memo1 and sends
 * the service's verbose output to Memo2 through runService. For the length of a run, runService
 * sets m_busy and disables GroupBox1; closeEvent and reject read m_busy to keep the window open
 * meanwhile. Backups are named from the source's base name plus a timestamp. Restores go to the
 * restored folder under the part of the name before the first underscore.
 */
#include "admin/Unitbkup.h"

#include "admin/dbcreate.h"
#include "app/artwork.h"
#include "app/ulib.h"
#include "toolkit/fbapi.h"
#include "toolkit/prompts.h"
#include "ui_Unitbkup.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Backups and restores go through the local engine as the administrator.
fb::ServiceParams localService()
{
    fb::ServiceParams params;
    params.user = QStringLiteral("sysdba");
    params.password = QLatin1String(dbcreate::kAdminPassword);
    return params;
}

QString backupTarget(const QString &name)
{
    // For a source LEDGER.GDB this gives the backup folder, then LEDGER_, the timestamp and .gdk;
    // the folder string is joined as given, so it is expected to end with a separator.
    return ulib::backupFolder() + name + QLatin1Char('_') + ulib::_ulib_yyyy_mm_dd_hh_mm_ss() +
           QStringLiteral(".gdk");
}

} // namespace

Tbackup_restore_form::Tbackup_restore_form(QWidget *owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::Tbackup_restore_form>())
{
    m_ui->setupUi(this);
    m_ui->Image1->setPixmap(quorvel_picture(QSize(180, 130)));
    connect(m_ui->btn_single_db_backup, &QPushButton::clicked, this,
            [this] { tk::guarded([this] { btn_single_db_backupClick(); }); });
    connect(m_ui->btn_all_db_backup, &QPushButton::clicked, this,
            [this] { tk::guarded([this] { btn_all_db_backupClick(); }); });
    connect(m_ui->btn_restore, &QPushButton::clicked, this,
            [this] { tk::guarded([this] { btn_restoreClick(); }); });
}

Tbackup_restore_form::~Tbackup_restore_form() = default;

void Tbackup_restore_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each time the window is shown, the memos from the last run are cleared.
    FormActivate();
}

// The service writes into files this window names: it is not left half done.
void Tbackup_restore_form::closeEvent(QCloseEvent *event)
{
    if (m_busy)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void Tbackup_restore_form::reject()
{
    // Escape is ignored while a service runs, just as the close button is.
    if (!m_busy)
        QDialog::reject();
}

void Tbackup_restore_form::FormActivate()
{
    clearMemos();
}

void Tbackup_restore_form::clearMemos()
{
    m_ui->Memo1->clear();
    m_ui->Memo2->clear();
}

void Tbackup_restore_form::addSummary(const QString &line)
{
    m_ui->Memo1->appendPlainText(line);
}

void Tbackup_restore_form::runService(
    const std::function<void(const std::function<void(const QString &)> &)> &service)
{
    m_busy = true;
    m_ui->GroupBox1->setEnabled(false);
    // Restore runs on every way out of runService, including an exception from the service, so the
    // commands never stay locked after a failure.
    struct Restore {
        Tbackup_restore_form *form;
        ~Restore()
        {
            form->m_ui->Memo2->clear();
            form->m_ui->GroupBox1->setEnabled(true);
            form->m_busy = false;
        }
    } restore{this};
    // One pass before the service starts lets the disabled group box paint.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    service([this](const QString &line) {
        m_ui->Memo2->appendPlainText(line);
        // Repaints and timers go on; clicks and keys wait until the run is over.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

void Tbackup_restore_form::runBackup(const QString &source, const QString &target)
{
    // Capturing by reference is enough here, because runService calls the lambda before it
    // returns.
    runService([&](const fb::LineSink &sink) { fb::backupDatabase(localService(), source, target, sink); });
}

void Tbackup_restore_form::runRestore(const QString &backup, const QString &target)
{
    runService([&](const fb::LineSink &sink) { fb::restoreDatabase(localService(), backup, target, sink); });
}

void Tbackup_restore_form::btn_single_db_backupClick()
{
    clearMemos();
    tk::OpenFileRequest request;
    request.defaultExt = QStringLiteral("GDB");
    request.fileName = QStringLiteral("*.GDB");
    request.initialDir = ulib::_ulib_Get_Special_Folder_Location(QStringLiteral("PERSONAL")) +
                         QStringLiteral("/be-db/intrbase/quorvel4/db");
    const QString source = tk::prompts().openFile(request);
    // An empty result means the file dialog was cancelled.
    if (source.isEmpty())
        return;
    QDir().mkpath(ulib::backupFolder());
    addSummary(QStringLiteral("Backing up: ") + source);
    const QString target = backupTarget(QFileInfo(source).completeBaseName());
    runBackup(source, target);
    addSummary(QStringLiteral("Backed up to: ") + target);
}

void Tbackup_restore_form::btn_all_db_backupClick()
{
    clearMemos();
    QDir().mkpath(ulib::backupFolder());
    // Names as the file system spells them: "LEDGER.GDB" is not "LEDGER.gdb" here.
    const QFileInfoList entries =
        QDir(ulib::databaseFolder())
            .entryInfoList({QStringLiteral("*.GDB")}, QDir::Files | QDir::Hidden | QDir::System,
                           QDir::Unsorted);
    // The backups run one after another; an exception from one leaves the loop, so later files are
    // not backed up and their summary lines never appear.
    for (const QFileInfo &entry : entries) {
        const QString source = ulib::databaseFolder() + entry.fileName();
        addSummary(QStringLiteral("Backing up: ") + source);
        const QString target = backupTarget(entry.completeBaseName());
        runBackup(source, target);
        addSummary(QStringLiteral("Backed up to: ") + target);
    }
}

void Tbackup_restore_form::btn_restoreClick()
{
    clearMemos();
    tk::OpenFileRequest request;
    request.defaultExt = QStringLiteral("GDK");
    request.fileName = QStringLiteral("*.GDK");
    request.initialDir = ulib::backupFolder();
    const QString backup = tk::prompts().openFile(request);
    if (backup.isEmpty())
        return;
    QDir().mkpath(ulib::restoredFolder());
    addSummary(QStringLiteral("Restoring from: ") + backup);
    // Up to the first "_"; a name without one restores to ".gdb".
    const QString baseName = QFileInfo(backup).completeBaseName();
    // For LEDGER_<stamp>.gdk, indexOf gives 6 and name is LEDGER; with no underscore, indexOf
    // gives -1, which max turns into 0.
    const QString name = baseName.left(std::max<qsizetype>(baseName.indexOf(QLatin1Char('_')), 0));
    const QString target = ulib::restoredFolder() + name + QStringLiteral(".gdb");
    runRestore(backup, target);
    addSummary(QStringLiteral("Restored to: ") + target);
    // The restore writes only into the restored folder; moving the file into use is left to the
    // user.
    addSummary(QStringLiteral("You must manually move it to ") + ulib::databaseFolder());
}
