/*
 * Runs the create-database command of the Create_Tables window. It reads a name from
 * fld_database_name and maps it to a file through TDataModule2::database_file. It refuses a file
 * that is attached, and asks before replacing a file the user named. It then hands the work to
 * dbcreate::createDatabase, with addLine as the progress sink. The global Create_Tables points at
 * the window, and the destructor clears it only while it still points here.
 */
#include "admin/Unit3.h"

#include "admin/dbcreate.h"
#include "app/Unit2.h"
#include "app/artwork.h"
#include "app/ulib.h"
#include "toolkit/dbwidgets.h"
#include "toolkit/fbapi.h"
#include "toolkit/prompts.h"
#include "ui_Unit3.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TCreate_Tables *Create_Tables = nullptr;

TCreate_Tables::TCreate_Tables(QWidget *owner) : QDialog(owner), m_ui(std::make_unique<Ui::TCreate_Tables>())
{
    m_ui->setupUi(this);
    m_ui->Image1->setPixmap(quorvel_picture(QSize(180, 130)));
    tk::typeUpperCase(m_ui->fld_database_name);
    // Creation throws tk::DatabaseError, and the click runs inside tk::guarded, so errors thrown
    // by the command reach that wrapper.
    connect(m_ui->btn_create_tables, &QPushButton::clicked, this, [this] { tk::guarded([this] { btn_create_tablesClick(); }); });
    connect(m_ui->Exit, &QPushButton::clicked, this, [this] { ExitClick(); });
}

TCreate_Tables::~TCreate_Tables()
{
    if (Create_Tables == this)
        Create_Tables = nullptr;
}

void TCreate_Tables::setDatabaseName(const QString &name)
{
    m_ui->fld_database_name->setText(name);
}

void TCreate_Tables::addLine(const QString &line)
{
    m_ui->Memo1->appendPlainText(line);
    // Creation runs on this thread without returning to the event loop, so the memo is repainted
    // at once; otherwise the lines would appear only after the whole run.
    m_ui->Memo1->repaint();
}

void TCreate_Tables::btn_create_tablesClick()
{
    const QString name = m_ui->fld_database_name->text();
    if (name.isEmpty()) {
        tk::prompts().ask(QString(), QStringLiteral("No database name...can't create tables.."), tk::Buttons::Ok);
        return;
    }
    const QString rule(48, QLatin1Char('-'));
    m_ui->Memo1->clear();
    addLine(rule);
    addLine(QStringLiteral("Checking for database, and creating if necessary"));
    addLine(QStringLiteral("If destination database exits, I will delete it."));
    addLine(rule);

    // The folder may not exist yet on first use, and mkpath also succeeds when it already does.
    QDir().mkpath(ulib::databaseFolder());
    const QString target = TDataModule2::database_file(name);
    if (QFileInfo::exists(target)) {
        // An open file can be deleted here, and the engine would go on writing
        // into the deleted file: never touch a database that is attached.
        const bool inUse = fb::isFileInUse(target) ||
                           (DataModule2 && DataModule2->IBDatabase_quorvel_4.isOpen() &&
                            QFileInfo(target).canonicalFilePath() == QFileInfo(physical_file).canonicalFilePath());
        if (inUse)
            return;
        // The scratch database is always replaced; a database the user named is
        // replaced only when the user says so.
        if (name.compare(QStringLiteral("firstdb"), Qt::CaseInsensitive) != 0 &&
            tk::prompts().ask(QStringLiteral("DATABASE EXISTS"),
                              QStringLiteral("The database %1 already exists.\nReplace it with a new, empty "
                                             "database?  Everything stored in it will be lost.")
                                  .arg(target),
                              tk::Buttons::YesNo) != tk::Answer::Yes)
            return;
        QFile::remove(target);
    }
    // If the removal failed, the old file is still there and nothing is created over it.
    if (QFileInfo::exists(target))
        return;
    dbcreate::createDatabase(target, [this](const QString &line) { addLine(line); });
}

void TCreate_Tables::ExitClick()
{
    close();
}
