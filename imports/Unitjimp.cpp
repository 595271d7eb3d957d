/*
 * Imports job rows into the job search table from two kinds of text file: job board exports,
 * parsed by JobBoardParser, and recruiter messages, parsed by RecruiterParser. It also runs bulk
 * edits that keep the pick list tables (cities, position titles, reasons, contacts, job title
 * edits and job title stats) in step with the job search rows. Every writing action runs inside
 * bulkRun, which opens one transaction on the shared connection and freezes the job grid's
 * controls. bulkRun commits and repaints at the end, even when the body throws. Long loops go
 * through progressDue and showStatus, so the status bars and grid repaint about once per 100 ms at
 * most. The user's own names are kept in the registry under one key: myNames reads them for
 * recruiter imports, and setMyNames writes them from the small names window.
 */
#include "imports/Unitjimp.h"

#include "imports/jimpedits.h"
#include "jobsearch/Unitjted.h"
#include "payments/Unit5.h"

#include "app/Unit2.h"
#include "app/ulib.h"
#include "toolkit/dbwidgets.h"
#include "toolkit/errors.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"
#include "ui_Unitjimp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStatusBar>

namespace {

// Registry subkey for the user's names; settingsKey puts it under kRegistryKey.
const char *const kNamesKey = "RECRUITER_IMPORT";

QString settingsKey()
{
    // The parent key and this subkey are joined with a backslash, as registry paths are written.
    return QLatin1String(kRegistryKey) + QLatin1Char('\\') + QLatin1String(kNamesKey);
}

// The registry reader's "failed" text becomes an empty string, so a name that was never saved
// reads as empty rather than as the word "failed".
QString readSetting(const char *name)
{
    const QString value =
        ulib::_ulib_Registry_Read_SZ(QLatin1String(kRegistryRoot), settingsKey(), QLatin1String(name));
    return value == QLatin1String("failed") ? QString() : value;
}

// Writes the values of one row into a pending row: text cut to its column's
// width, keys and dates through their text forms.
void setRowValues(tk::Table *table, const QList<QPair<QString, QVariant>> &values)
{
    // Each pair names a column of the table; the pending row must already be open through append
    // or edit before this is called.
    for (const auto &[column, value] : values) {
        const tk::FieldInfo &info = table->field(column);
        // Only Char and VarChar values are cut by fitColumn to the column's length; every other
        // kind is handed over as text through setAsString, so the table converts keys and dates
        // itself.
        if (info.kind == tk::FieldKind::Char || info.kind == tk::FieldKind::VarChar)
            table->setValue(column, jimp::fitColumn(value.toString(), info.length));
        else
            table->setAsString(column, value.toString());
    }
}

// The whole file as text; a clear message when it cannot be read or is no text.
QString readTextFile(const QString &path)
{
    // Both failure paths throw before any row is written, so a file that cannot be read never
    // starts a run.
    QFile file(path);
    // An open failure and a later read failure give the same message, each with Qt's own error
    // text.
    if (!file.open(QIODevice::ReadOnly))
        throw tk::Exception(QStringLiteral("The file \"%1\" cannot be read:\n%2\nNothing was imported.")
                                .arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got, so error() is checked afterwards to keep a partial read
    // from being imported as the whole file.
    if (file.error() != QFileDevice::NoError)
        throw tk::Exception(QStringLiteral("The file \"%1\" cannot be read:\n%2\nNothing was imported.")
                                .arg(path, file.errorString()));
    // decodeText gives no value for bytes it cannot take as text; that case gets its own message.
    const std::optional<QString> text = jimp::decodeText(bytes);
    if (!text)
        throw tk::Exception(
            QStringLiteral("The file \"%1\" is not a text file.\nNothing was imported.").arg(path));
    return *text;
}

// Comparison form used by the repeat count and the city list, so " Austin" and "AUSTIN" compare
// equal.
QString trimmedUpper(const QVariant &value)
{
    return jimp::trimText(value.toString()).toUpper();
}

// What makes two job search rows the same job for the repeat count.
QString jobSignature(const QString &yyyymmdd, const QString &state, const QString &city, const QString &title)
{
    // The separator keeps fields from running together: city "A B" with title "C" differs from
    // city "A" with title "B C".
    return yyyymmdd + QLatin1Char('\x1f') + state + QLatin1Char('\x1f') + city + QLatin1Char('\x1f') + title;
}

// The city pick list of a run: its values (trimmed, upper case) are read once;
// a city not yet listed is appended. Failures here never end the run.
class CityList {
public:
    // Reads every CITY once into m_known. If reading fails part way, the set holds only what was
    // read, and add may then append cities the table already has.
    explicit CityList(tk::Table *cities) : m_cities(cities)
    {
        try {
            const int count = cities->recordCount();
            const int column = cities->columnIndex(QStringLiteral("CITY"));
            for (int i = 0; i < count; ++i)
                m_known.insert(trimmedUpper(cities->rowValue(i, column)));
        } catch (const std::exception &) {
        }
    }
    void add(const QString &city)
    {
        // The set grows only after a successful post, so a city whose append failed is tried again
        // by the next job naming it.
        if (m_known.contains(city))
            return;
        try {
            m_cities->append();
            m_cities->setValue(QStringLiteral("CITY"),
                               jimp::fitColumn(city, m_cities->field(QStringLiteral("CITY")).length));
            m_cities->post();
            m_known.insert(city);
        } catch (const std::exception &) {
            // The pending row is cancelled so the next append does not start while the table is
            // still inserting. A failing cancel is ignored as well, so the import goes on.
            try {
                m_cities->cancel();
            } catch (...) {
            }
        }
    }
    // The list stays on its last row.
    void finish()
    {
        try {
            // Moves to the final row; an error here is ignored like the others in this class.
            m_cities->last();
        } catch (const std::exception &) {
        }
    }

private:
    // Not owned; the table belongs to DataModule2.
    tk::Table *m_cities;
    // Cities in comparison form: those read at the start plus those posted in this run.
    QSet<QString> m_known;
};

// A small window for the names that mark the user as a message's sender.
class TMy_Mail_Names : public QDialog {
public:
    // Edits the four names in the order surname, full name, mail name 1, mail name 2, which is
    // also the order setMyNames receives them.
    explicit TMy_Mail_Names(QWidget *owner) : QDialog(owner)
    {
        setWindowTitle(QStringLiteral("MY NAMES FOR RECRUITER MESSAGES"));
        auto *form = new QFormLayout(this);
        // Fields start from the stored values, which setMyNames wrote trimmed and in upper case.
        const jimp::MyNames names = Tjob_search_import_edits_form::myNames();
        // Makes one labelled line edit with a fixed object name and returns it for the matching
        // member.
        auto field = [&](const char *name, const char *label, const QString &value) {
            auto *edit = new QLineEdit(value, this);
            edit->setObjectName(QLatin1String(name));
            edit->setMinimumWidth(320);
            form->addRow(QLatin1String(label), edit);
            return edit;
        };
        m_surname = field("fld_surname", "Surname", names.surname);
        m_fullName = field("fld_full_name", "Full name (stored as the sender)", names.fullName);
        m_mail1 = field("fld_mail_name_1", "Mail name 1", names.mailName1);
        m_mail2 = field("fld_mail_name_2", "Mail name 2", names.mailName2);
        auto *note = new QLabel(QStringLiteral("A message whose sender contains the surname or a mail name "
                                               "is marked \"FROM ME\".\nAn empty name matches no sender."),
                                this);
        form->addRow(note);
        auto *buttons = new QDialogButtonBox(this);
        auto *save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
        save->setObjectName(QStringLiteral("btn_save"));
        auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("btn_cancel"));
        form->addRow(buttons);
        // accept runs only after setMyNames returns, so a write that throws leaves the window open
        // with the typed values.
        connect(save, &QPushButton::clicked, this, [this] {
            tk::guarded([this] {
                Tjob_search_import_edits_form::setMyNames(
                    {m_surname->text(), m_fullName->text(), m_mail1->text(), m_mail2->text()});
                accept();
            });
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }

private:
    // Children of the dialog, so Qt deletes them with it.
    QLineEdit *m_surname, *m_fullName, *m_mail1, *m_mail2;
};

} // namespace

// Builds the form from its ui, binds the grid to the job search table when the data module exists,
// and connects each button to its handler.
Tjob_search_import_edits_form::Tjob_search_import_edits_form(QWidget *owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::Tjob_search_import_edits_form>())
{
    m_ui->setupUi(this);
    // The form's size is fixed, which the absolute button positions set in FormActivate depend on.
    setFixedSize(955, 601);
    QPalette lime = palette();
    lime.setColor(QPalette::Window, QColor(0, 255, 0));
    setPalette(lime);
    setAutoFillBackground(true);
    // Only the form is lime; the memo and the grid keep their usual colours.
    m_ui->fld_memo->setPalette(QApplication::palette(m_ui->fld_memo));
    m_ui->DBGrid1->setPalette(QApplication::palette(m_ui->DBGrid1));
    // Centres the form on its owner's screen, or on the primary screen when there is no owner.
    if (QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_ui->StatusBar1->setSizeGripEnabled(false);
    m_ui->StatusBar2->setSizeGripEnabled(false);
    m_ui->DBGrid1->setReadOnly(true);
    // Without DataModule2 the grid stays unbound; the six entries list job search columns with
    // their captions and widths.
    if (DataModule2)
        m_ui->DBGrid1->setDataSource(DataModule2->IBTable_job_search,
                                     {{QStringLiteral("PK"), QStringLiteral("PK"), 130, {}, true},
                                      {QStringLiteral("REFNUM"), QStringLiteral("REF NUM"), 120, {}, true},
                                      {QStringLiteral("DATE_"), QStringLiteral("DATE_"), 80, {}, true},
                                      {QStringLiteral("POS_CITY"), QStringLiteral("CITY"), 160, {}, true},
                                      {QStringLiteral("POS_STATE"), QStringLiteral("STATE"), 50, {}, true},
                                      {QStringLiteral("POS_TITLE"), QStringLiteral("TITLE"), 360, {}, true}});

    // Every button is connected the same way: its member handler runs inside tk::guarded, as the
    // names window's save button does.
    auto wire = [this](QPushButton *button, void (Tjob_search_import_edits_form::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { tk::guarded([&] { (this->*handler)(); }); });
    };
    using F = Tjob_search_import_edits_form;
    wire(m_ui->btn_cb_v7_01_december_2003, &F::btn_cb_v7_01_december_2003Click);
    wire(m_ui->btn_recruiter_messages, &F::btn_recruiter_messagesClick);
    wire(m_ui->btn_my_mail_names, &F::btn_my_mail_namesClick);
    wire(m_ui->btn_picklists, &F::btn_picklistsClick);
    wire(m_ui->btn_reset_pk, &F::btn_reset_pkClick);
    wire(m_ui->btn_update_job_title_edit, &F::btn_update_job_title_editClick);
    wire(m_ui->btn_open_modify_job_title_edits_table, &F::btn_open_modify_job_title_edits_tableClick);
    wire(m_ui->btn_update_job_title, &F::btn_update_job_titleClick);
    wire(m_ui->btn_update_position_title_table, &F::btn_update_position_title_tableClick);
    wire(m_ui->btn_update_status_table_with_new_import_values,
         &F::btn_update_status_table_with_new_import_valuesClick);
    wire(m_ui->btn_update_reason_not_submitted_table, &F::btn_update_reason_not_submitted_tableClick);
    wire(m_ui->btn_update_city, &F::btn_update_cityClick);
    wire(m_ui->btn_update_contact_name, &F::btn_update_contact_nameClick);
    wire(m_ui->btn_update_reason_not_submitted_in_stats_table,
         &F::btn_update_reason_not_submitted_in_stats_tableClick);
    wire(m_ui->btn_update_job_title_stats_table, &F::btn_update_job_title_stats_tableClick);
    wire(m_ui->btn_update_job_search_reason_not_submitted,
         &F::btn_update_job_search_reason_not_submittedClick);
}

Tjob_search_import_edits_form::~Tjob_search_import_edits_form() = default;

// FormActivate runs on every show, so the memo is emptied each time the form opens.
void Tjob_search_import_edits_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    tk::guarded([this] { FormActivate(); });
}

// Places the buttons in three columns at x 11, 323 and 635, with rows 28 pixels apart starting at
// y 360; the fourth middle button, for example, sits at 360 + 28 * 3 = 444. In the left column,
// the reset button at 500 leaves one row empty after the pick lists button.
void Tjob_search_import_edits_form::FormActivate()
{
    m_ui->fld_memo->clear();
    m_ui->btn_cb_v7_01_december_2003->show();
    m_ui->btn_recruiter_messages->show();
    m_ui->btn_picklists->show();
    m_ui->btn_cb_v7_01_december_2003->move(11, 360);
    m_ui->btn_recruiter_messages->move(11, 388);
    m_ui->btn_my_mail_names->move(11, 416);
    m_ui->btn_picklists->move(11, 444);
    m_ui->btn_reset_pk->move(11, 500);
    const QList<QPushButton *> middle{m_ui->btn_update_job_title_edit,
                                      m_ui->btn_open_modify_job_title_edits_table,
                                      m_ui->btn_update_job_title,
                                      m_ui->btn_update_position_title_table,
                                      m_ui->btn_update_status_table_with_new_import_values,
                                      m_ui->btn_update_reason_not_submitted_table};
    const QList<QPushButton *> right{m_ui->btn_update_city, m_ui->btn_update_contact_name,
                                     m_ui->btn_update_reason_not_submitted_in_stats_table,
                                     m_ui->btn_update_job_title_stats_table,
                                     m_ui->btn_update_job_search_reason_not_submitted};
    for (int i = 0; i < middle.size(); ++i) {
        middle[i]->move(323, 360 + 28 * i);
        middle[i]->show();
    }
    for (int i = 0; i < right.size(); ++i) {
        right[i]->move(635, 360 + 28 * i);
        right[i]->show();
    }
}

// ------------------------------------------------------------------ helpers

void Tjob_search_import_edits_form::memo(const QString &line)
{
    m_ui->fld_memo->appendPlainText(line);
}

// An invalid clock counts as due. bulkRun invalidates it, so the first progress call of each run
// always repaints; after that a repaint is due once 100 ms have passed.
bool Tjob_search_import_edits_form::progressDue() const
{
    return !m_paintClock.isValid() || m_paintClock.elapsed() >= 100;
}

// The text is set on every call, but painting happens only when due, so fast loops skip most
// repaints.
void Tjob_search_import_edits_form::showStatus(QStatusBar *bar, const QString &text)
{
    bar->showMessage(text);
    if (progressDue())
        repaintProgress();
}

void Tjob_search_import_edits_form::repaintProgress()
{
    // Restarted first, so the next due time counts from this repaint.
    m_paintClock.restart();
    // The grid catches up with the rows posted since the last repaint.
    tk::Table *jobs = DataModule2->IBTable_job_search;
    // Enabling and disabling again only when controls are already disabled, as inside bulkRun,
    // lets the grid show rows posted so far while the run keeps them frozen.
    if (jobs->controlsDisabled()) {
        jobs->enableControls();
        jobs->disableControls();
    }
    // repaint paints at once, which a loop that does not return to the event loop needs; a hidden
    // form skips this painting.
    if (isVisible()) {
        m_ui->fld_memo->repaint();
        m_ui->DBGrid1->viewport()->repaint();
        m_ui->StatusBar1->repaint();
        m_ui->StatusBar2->repaint();
    }
}

// Runs body in one transaction with the job grid frozen; this is the only place in this file that
// starts or commits a transaction.
void Tjob_search_import_edits_form::bulkRun(const std::function<void()> &body)
{
    tk::Connection &connection = DataModule2->IBDatabase_quorvel_4;
    tk::Table *jobs = DataModule2->IBTable_job_search;
    const QList<tk::Table *> tables{jobs,
                                    DataModule2->IBTable_city,
                                    DataModule2->IBTable_js_edit,
                                    DataModule2->IBTable_postitle,
                                    DataModule2->IBTable_reason,
                                    DataModule2->IBTable_contact_name,
                                    DataModule2->IBTable_stats_jt};
    // Order matters: the transaction first, then the frozen grid, then the clock reset so the
    // run's first progress call repaints.
    connection.startTransaction();
    jobs->disableControls();
    m_paintClock.invalidate();
    try {
        body();
    } catch (...) {
        // A table still editing or inserting drops its pending row. The commit then keeps every
        // row posted before the error, so a failed import keeps its earlier rows.
        for (tk::Table *t : tables)
            if (t->active() && t->isEditing())
                t->cancel();
        try {
            // A failing commit is swallowed here, so the caller gets the body's exception and not
            // this one.
            connection.commit();
        } catch (...) {
        }
        jobs->enableControls();
        repaintProgress();
        // The importers catch this to put the city list on its last row and report their counts,
        // then throw it on.
        throw;
    }
    // On success the commit comes before the grid is unfrozen and repainted.
    connection.commit();
    jobs->enableControls();
    repaintProgress();
}

// Cancelling the file dialog gives an empty path and empty text. Callers test the path, because a
// chosen file that is empty also gives empty text. Read and decode failures throw from
// readTextFile.
QString Tjob_search_import_edits_form::chooseTextFile(const QString &initialDir, QString *path)
{
    tk::OpenFileRequest request;
    request.defaultExt = QStringLiteral("*");
    request.fileName = QStringLiteral("*.*");
    request.initialDir = initialDir;
    *path = tk::prompts().openFile(request);
    if (path->isEmpty())
        return QString();
    return readTextFile(*path);
}

// A name never saved reads as empty through readSetting.
jimp::MyNames Tjob_search_import_edits_form::myNames()
{
    return {readSetting("MY_SURNAME"), readSetting("MY_FULL_NAME"), readSetting("MY_MAIL_NAME_1"),
            readSetting("MY_MAIL_NAME_2")};
}

// Each name is stored trimmed and in upper case, so later reads return that form.
void Tjob_search_import_edits_form::setMyNames(const jimp::MyNames &names)
{
    const QString root = QLatin1String(kRegistryRoot);
    auto write = [&](const char *name, const QString &value) {
        ulib::_ulib_Registry_Write_SZ(root, settingsKey(), QLatin1String(name),
                                      jimp::trimText(value).toUpper());
    };
    write("MY_SURNAME", names.surname);
    write("MY_FULL_NAME", names.fullName);
    write("MY_MAIL_NAME_1", names.mailName1);
    write("MY_MAIL_NAME_2", names.mailName2);
}

// Modal; the names are written only by the window's Save button.
void Tjob_search_import_edits_form::btn_my_mail_namesClick()
{
    TMy_Mail_Names window(this);
    window.exec();
}

// ------------------------------------------------------------------ importers

void Tjob_search_import_edits_form::btn_cb_v7_01_december_2003Click()
{
    // The browse folder comes from the config table only when that table is active; otherwise the
    // file dialog gets no start folder.
    tk::Table *config = DataModule2->IBTable_config;
    const QString startDir =
        config->active() ? config->asString(QStringLiteral("BROWSE_START_HERE")) : QString();
    QString path;
    const QString text = chooseTextFile(startDir, &path);
    if (path.isEmpty())
        return;
    // Job board rows store this derived item file path, where recruiter rows store the chosen path
    // itself.
    const QString itemFile = jimp::itemFilePath(path);

    memo(QStringLiteral(
        "Adding Version (CareerBuilder Version 7 [Since 01 December 2003]) Records To Database"));
    // Keys are seeded from the current date and time; each appended row takes nextKeyText of the
    // previous key, so keys within a run follow one another.
    QString key = ulib::keyText(ulib::_ulib_refnum_from_tdatetime());
    memo(QStringLiteral(
        "Estimating number of input records..this is based on filesize, it may be more or less.."));

    tk::Table *jobs = DataModule2->IBTable_job_search;
    // The jobs on record before the run, for the repeat count at its end.
    QSet<QString> before;
    {
        // Built before anything is appended, so jobs imported in this run never count each other
        // as repeats, only as repeats of older rows.
        const int count = jobs->recordCount();
        const int date = jobs->columnIndex(QStringLiteral("DATE_"));
        const int state = jobs->columnIndex(QStringLiteral("POS_STATE"));
        const int city = jobs->columnIndex(QStringLiteral("POS_CITY"));
        const int title = jobs->columnIndex(QStringLiteral("POS_TITLE"));
        for (int i = 0; i < count; ++i)
            before.insert(
                jobSignature(ulib::_ulib_Date_To_YYYYMMDD(jobs->rowValue(i, date).toDateTime().date()),
                             trimmedUpper(jobs->rowValue(i, state)), trimmedUpper(jobs->rowValue(i, city)),
                             trimmedUpper(jobs->rowValue(i, title))));
    }
    // Counted only by importJob and reported by countLine whether the run ends normally or by an
    // error.
    int imported = 0, repeated = 0;
    CityList cities(DataModule2->IBTable_city);

    // Skips a job without a date or title and memos why. Otherwise it appends one job row and
    // checks the row against the jobs that were on record before the run.
    auto importJob = [&](const jimp::AgentJob &job) {
        // Skipped jobs take no key, because the key only moves on below both checks.
        if (!job.dated) {
            memo(
                QStringLiteral("Line %1: the job \"%2\" has no \"Sent:\" line above it; it was not imported.")
                    .arg(job.line)
                    .arg(job.location));
            return;
        }
        if (!job.hasTitle) {
            memo(QStringLiteral(
                     "Line %1: the job \"%2\" ends the file without a title line; it was not imported.")
                     .arg(job.line)
                     .arg(job.location));
            return;
        }
        // The key is advanced only for a job that will be appended.
        key = jimp::nextKeyText(key);
        const auto values = jimp::agentJobRow(job, key, itemFile);
        QString city, state, title, yyyymmdd;
        // City, state and title are cut to their column widths just as setRowValues will store
        // them, so the signature compares stored forms; YYYYMMDD is used as given.
        for (const auto &[column, value] : values) {
            if (column == QLatin1String("POS_CITY"))
                city = jimp::fitColumn(value.toString(), jobs->field(column).length);
            else if (column == QLatin1String("POS_STATE"))
                state = jimp::fitColumn(value.toString(), jobs->field(column).length);
            else if (column == QLatin1String("POS_TITLE"))
                title = jimp::fitColumn(value.toString(), jobs->field(column).length);
            else if (column == QLatin1String("YYYYMMDD"))
                yyyymmdd = value.toString();
        }
        // The city goes in before the job row; CityList swallows its own failures, so a city
        // problem never stops the job from being written.
        cities.add(city);
        jobs->append();
        setRowValues(jobs, values);
        jobs->post();
        ++imported;
        // Only the set taken before the run is consulted, so a repeat inside the file counts once
        // as imported and not as repeated.
        if (before.contains(
                jobSignature(yyyymmdd, trimmedUpper(state), trimmedUpper(city), trimmedUpper(title))))
            ++repeated;
    };

    // Reports imported and repeated jobs; called on both the normal path and the error path.
    auto countLine = [&] {
        memo(QStringLiteral(
                 "%1 jobs imported; %2 of them were already on record (same date, state, city and title).")
                 .arg(imported)
                 .arg(repeated));
    };
    jimp::LineReader reader(text);
    jimp::JobBoardParser parser;
    // If the run throws, the rows posted so far are already committed by bulkRun, the city list
    // still goes to its last row, and the counts cover those rows before the error goes on.
    try {
        bulkRun([&] {
            while (!reader.atEnd()) {
                // feed returns a job when a line completes one; finish returns the last job, which
                // only the end of the text completes.
                if (std::optional<jimp::AgentJob> job = parser.feed(reader.next()))
                    importJob(*job);
                // Shows the parser's line count only when a repaint is due; the final count is set
                // after the run.
                if (progressDue())
                    showStatus(m_ui->StatusBar1, QString::number(parser.linesCounted()));
            }
            if (std::optional<jimp::AgentJob> job = parser.finish())
                importJob(*job);
        });
    } catch (...) {
        cities.finish();
        countLine();
        throw;
    }
    cities.finish();
    m_ui->StatusBar1->showMessage(QString::number(parser.linesCounted()));
    countLine();
}

// Imports recruiter messages from a chosen file as job search rows, matching senders against the
// stored names.
void Tjob_search_import_edits_form::btn_recruiter_messagesClick()
{
    QString path;
    // Recruiter files are browsed with no start folder.
    const QString text = chooseTextFile(QString(), &path);
    if (path.isEmpty())
        return;
    memo(QStringLiteral("Starting run"));
    QString key = ulib::keyText(ulib::_ulib_refnum_from_tdatetime());
    tk::Table *jobs = DataModule2->IBTable_job_search;
    // The parser writes its own memo lines through this callback, alongside the ones this method
    // writes.
    jimp::RecruiterParser parser(myNames(), [this](const QString &line) { memo(line); });
    jimp::LineReader reader(text);
    bulkRun([&] {
        while (!reader.atEnd()) {
            std::optional<jimp::RecruiterMessage> message = parser.feed(reader.next());
            if (message) {
                // An undated message is reported and skipped, and it takes no key.
                if (!message->dated) {
                    memo(QStringLiteral(
                             "Line %1: this message has no \"Sent:\" line above it; it was not imported.")
                             .arg(message->line));
                } else {
                    key = jimp::nextKeyText(key);
                    // Recruiter rows store the chosen path itself as the file reference.
                    const auto values = jimp::recruiterRow(*message, key, path);
                    jobs->append();
                    setRowValues(jobs, values);
                    jobs->post();
                }
            }
            // This loop repaints without status text; only the grid and memo show progress.
            if (progressDue())
                repaintProgress();
        }
    });
}

// ------------------------------------------------------------------ bulk edits

namespace {

// Job title column name, shared by the title edits, the position title list and the stats.
const QString kTitle = QStringLiteral("POS_TITLE");

// The values of one column of every row, trimmed and in upper case.
QStringList columnKeys(tk::Table *table, const QString &column)
{
    // Entry i belongs to table row i, so indexes line up with rowValue, setRecNo and storeColumn.
    const int count = table->recordCount();
    const int c = table->columnIndex(column);
    QStringList keys;
    keys.reserve(count);
    for (int i = 0; i < count; ++i)
        keys << jimp::listKey(table->rowValue(i, c));
    return keys;
}

// Adds value for row i of column to changes when it differs from what is
// stored; the changes are written together by storeColumn.
void changeValue(tk::Table *table, int row, const QString &column, const QVariant &value,
                 std::vector<std::pair<int, QVariant>> &changes)
{
    // An empty string is stored as null. Nothing is recorded when both values are null, or both
    // are non-null and equal: a stored null with a value of "" is skipped, and a stored "CLERK"
    // with "CLERK" is skipped too.
    const int c = table->columnIndex(column);
    const QVariant stored = table->rowValue(row, c);
    const QVariant wanted =
        value.typeId() == QMetaType::QString && value.toString().isEmpty() ? QVariant() : value;
    if (stored.isNull() == wanted.isNull() && (stored.isNull() || stored == wanted))
        return;
    changes.emplace_back(row, wanted);
}

// The table stands on its last row at its end, as after a walk to the end.
void endOfWalk(tk::Table *table)
{
    // An empty table is left as it is, since it has no last row.
    if (!table->isEmpty())
        table->last();
}

} // namespace

// Any answer other than Yes counts as no.
bool Tjob_search_import_edits_form::askStatisticsUpdate()
{
    return tk::prompts().ask(QStringLiteral("STATISTICS UPDATE"), jimp::statisticsQuestion(),
                             tk::Buttons::YesNo) == tk::Answer::Yes;
}

// From the start (0), or from the current job row. At end of file, or with no current row, this
// returns the row count, so completeList considers no rows: with 500 rows at end of file it gets
// 500 and its loop does nothing.
int Tjob_search_import_edits_form::startRow(bool fromCurrent)
{
    tk::Table *jobs = DataModule2->IBTable_job_search;
    const int count = jobs->recordCount();
    if (!fromCurrent)
        return 0;
    // A walk that reached the end leaves nothing to consider.
    if (jobs->eof() || jobs->recNo() < 0)
        return count;
    return jobs->recNo();
}

void Tjob_search_import_edits_form::completeList(tk::Table *list, const QString &listColumn,
                                                 const QString &jobColumn, int start,
                                                 const std::function<void(const QString &)> &fill)
{
    tk::Table *jobs = DataModule2->IBTable_job_search;
    // Values are cut to the list column's width, so job values differing only past that width make
    // one list entry: with width 5, "MANAGER" and "MANAGEMENT" both become "MANAG".
    const int width = list->field(listColumn).length;
    bulkRun([&] {
        // All job values are read once, but only rows from start onward are considered below.
        const QStringList values = columnKeys(jobs, jobColumn);
        QSet<QString> listed;
        for (const QString &value : columnKeys(list, listColumn))
            listed.insert(value);
        for (int i = start; i < values.size(); ++i) {
            // An empty value cannot enter a list whose column requires one.
            const QString v = jimp::fitColumn(values[i], width);
            if (!v.isEmpty() && !listed.contains(v)) {
                list->append();
                fill(v);
                list->post();
                // Added to listed at once, so a value that repeats later in the job rows is
                // appended only once.
                listed.insert(v);
            }
            // Counts rows considered since start; the last row always updates the bar.
            if (progressDue() || i + 1 == values.size())
                showStatus(m_ui->StatusBar1, QString::number(i - start + 1));
        }
        // The job table moves to its end only when at least one row was considered.
        if (start < values.size())
            endOfWalk(jobs);
    });
}

void Tjob_search_import_edits_form::btn_update_job_title_editClick()
{
    update_jt();
}

// Considers every job row, never just those from the current row. A new edit maps the title to
// kNewEntry until it is changed in the edits window.
void Tjob_search_import_edits_form::update_jt()
{
    memo(QStringLiteral("(2) Update Job Title  Edits"));
    tk::Table *edits = DataModule2->IBTable_js_edit;
    completeList(edits, QStringLiteral("CHANGE_FROM"), kTitle, startRow(false), [edits](const QString &v) {
        edits->setValue(QStringLiteral("CHANGE_FROM"), v);
        edits->setValue(QStringLiteral("CHANGE_TO"), QLatin1String(jimp::kNewEntry));
    });
    edits->refresh();
}

void Tjob_search_import_edits_form::btn_open_modify_job_title_edits_tableClick()
{
    memo(QStringLiteral("(3) Open Job Title Edits Table"));
    openJobTitleEdits();
}

void Tjob_search_import_edits_form::btn_update_job_titleClick()
{
    memo(QStringLiteral("(4) Update Job Title"));
    tk::Table *jobs = DataModule2->IBTable_job_search;
    tk::Table *edits = DataModule2->IBTable_js_edit;
    // Refreshed first, so edits changed in the edits window are the ones applied.
    edits->refresh();
    // The first edit in CHANGE_FROM order wins.
    QHash<QString, QString> renames;
    {
        const QStringList from = columnKeys(edits, QStringLiteral("CHANGE_FROM"));
        const QStringList to = columnKeys(edits, QStringLiteral("CHANGE_TO"));
        for (int i = 0; i < from.size(); ++i)
            if (!renames.contains(from[i]))
                renames.insert(from[i], to[i]);
    }
    const int width = jobs->field(kTitle).length;
    bulkRun([&] {
        const QStringList titles = columnKeys(jobs, kTitle);
        std::vector<std::pair<int, QVariant>> changes;
        for (int i = 0; i < titles.size(); ++i) {
            // An empty title is never renamed, even if some edit has an empty CHANGE_FROM.
            const auto found = titles[i].isEmpty() ? renames.constEnd() : renames.constFind(titles[i]);
            if (found != renames.constEnd())
                changeValue(jobs, i, kTitle, jimp::fitColumn(*found, width), changes);
            if (progressDue() || i + 1 == titles.size())
                showStatus(m_ui->StatusBar1, QString::number(i + 1));
        }
        // Every change is written by one storeColumn call after the loop, not row by row.
        jobs->storeColumn(kTitle, changes);
        endOfWalk(jobs);
    });
}

void Tjob_search_import_edits_form::btn_update_position_title_tableClick()
{
    memo(QStringLiteral("(5) Update Position Title Table"));
    tk::Table *titles = DataModule2->IBTable_postitle;
    // Starts at the current job row, so only rows from there onward can add titles.
    completeList(titles, kTitle, kTitle, startRow(true),
                 [titles](const QString &v) { titles->setValue(kTitle, v); });
}

void Tjob_search_import_edits_form::btn_update_status_table_with_new_import_valuesClick()
{
    memo(QStringLiteral("(6) Update Status Table With New Import Values"));
    tk::Table *stats = DataModule2->IBTable_stats_jt;
    // Today at midnight, the same form update_job_title_stats_compute_percentage compares against.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    // A new category starts with order 1, zero count and percentage, and kNewEntry as its reason.
    completeList(stats, QStringLiteral("CATEGORY"), kTitle, startRow(true), [stats, today](const QString &v) {
        stats->setValue(QStringLiteral("ORDER_"), 1);
        stats->setValue(QStringLiteral("CATEGORY"), v);
        stats->setValue(QStringLiteral("COUNT_"), 0.0);
        stats->setValue(QStringLiteral("PERCENTAGE"), 0.0);
        stats->setValue(QStringLiteral("REASON_NOT_SUBMITTED"), QLatin1String(jimp::kNewEntry));
        stats->setValue(QStringLiteral("AS_OF_DATE"), today);
    });
    stats->refresh();
}

void Tjob_search_import_edits_form::btn_update_reason_not_submitted_tableClick()
{
    memo(QStringLiteral("(7) Update Reason Not Submitted"));
    tk::Table *jobs = DataModule2->IBTable_job_search;
    tk::Table *reasons = DataModule2->IBTable_reason;
    const QString column = QStringLiteral("REASON");
    const int width = reasons->field(column).length;
    // Rebuilds the reason list from the REASON_NO_SUBMIT values of all job rows.
    bulkRun([&] {
        // The list ends up holding exactly the distinct reasons in use: a row
        // already holding one of them in its final form stays, the others go.
        const QStringList used = columnKeys(jobs, QStringLiteral("REASON_NO_SUBMIT"));
        QSet<QString> wanted;
        for (const QString &reason : used)
            if (!reason.isEmpty())
                wanted.insert(jimp::fitColumn(reason, width));
        QSet<QString> kept;
        const int c = reasons->columnIndex(column);
        // Walks backwards so removing row i never shifts rows still to be visited; of duplicates,
        // the last is kept. With rows "A", "B", "A" and only A wanted, row 2 stays and rows 1 and
        // 0 are removed.
        for (int i = reasons->recordCount() - 1; i >= 0; --i) {
            const QString stored = reasons->rowValue(i, c).toString();
            if (wanted.contains(stored) && !kept.contains(stored)) {
                kept.insert(stored);
                continue;
            }
            reasons->setRecNo(i);
            reasons->remove();
        }
        // Wanted reasons not already kept are appended in the order their job rows first give
        // them.
        for (int i = 0; i < used.size(); ++i) {
            const QString v = jimp::fitColumn(used[i], width);
            if (!v.isEmpty() && !kept.contains(v)) {
                reasons->append();
                reasons->setValue(column, v);
                reasons->post();
                kept.insert(v);
            }
            if (progressDue() || i + 1 == used.size())
                showStatus(m_ui->StatusBar1, QString::number(i + 1));
        }
        endOfWalk(jobs);
    });
    reasons->refresh();
}

void Tjob_search_import_edits_form::btn_update_cityClick()
{
    memo(QStringLiteral("(8) Update City"));
    tk::Table *cities = DataModule2->IBTable_city;
    completeList(cities, QStringLiteral("CITY"), QStringLiteral("POS_CITY"), startRow(false),
                 [cities](const QString &v) { cities->setValue(QStringLiteral("CITY"), v); });
}

void Tjob_search_import_edits_form::btn_update_contact_nameClick()
{
    memo(QStringLiteral("(9) Update Contact Name"));
    tk::Table *contacts = DataModule2->IBTable_contact_name;
    completeList(contacts, QStringLiteral("CONTACT_NAME"), QStringLiteral("CONTACT_NAME"), startRow(false),
                 [contacts](const QString &v) { contacts->setValue(QStringLiteral("CONTACT_NAME"), v); });
}

void Tjob_search_import_edits_form::btn_update_job_search_reason_not_submittedClick()
{
    memo(QStringLiteral("(12) Update Job Search Reason Not Submitted"));
    // Nothing is read or written unless the user answers Yes.
    if (!askStatisticsUpdate())
        return;
    tk::Table *jobs = DataModule2->IBTable_job_search;
    tk::Table *edits = DataModule2->IBTable_js_edit;
    // Taken before the run, for the "i of total" status.
    const int total = jobs->recordCount();
    m_ui->StatusBar1->showMessage(QStringLiteral("Start"));
    edits->refresh();
    // The first edit in CHANGE_FROM order naming the title as its CHANGE_TO wins.
    QHash<QString, QString> reasonOf;
    {
        const QStringList to = columnKeys(edits, QStringLiteral("CHANGE_TO"));
        const QStringList reason = columnKeys(edits, QStringLiteral("REASON_NO_SUBMIT"));
        for (int i = 0; i < to.size(); ++i)
            if (!reasonOf.contains(to[i]))
                reasonOf.insert(to[i], reason[i]);
    }
    const QString column = QStringLiteral("REASON_NO_SUBMIT");
    const int width = jobs->field(column).length;
    bulkRun([&] {
        const QStringList titles = columnKeys(jobs, kTitle);
        std::vector<std::pair<int, QVariant>> changes;
        for (int i = 0; i < titles.size(); ++i) {
            if (progressDue() || i + 1 == titles.size())
                showStatus(m_ui->StatusBar1, QStringLiteral("%1 of %2").arg(i + 1).arg(total));
            // Empty titles never get a reason, even from an edit with an empty CHANGE_TO.
            const auto found = titles[i].isEmpty() ? reasonOf.constEnd() : reasonOf.constFind(titles[i]);
            if (found != reasonOf.constEnd())
                changeValue(jobs, i, column, jimp::fitColumn(*found, width), changes);
        }
        jobs->storeColumn(column, changes);
        endOfWalk(jobs);
    });
}

void Tjob_search_import_edits_form::btn_picklistsClick()
{
    openPickLists();
}

void Tjob_search_import_edits_form::btn_reset_pkClick()
{
    // Rows are numbered in ascending YYYYMMDD and time order, so new PKs rise with date, starting
    // from a key made from the current time.
    tk::Table *jobs = DataModule2->IBTable_job_search;
    QString key = ulib::keyText(ulib::_ulib_refnum_from_tdatetime());
    jobs->setIndexName(QStringLiteral("YYYYMMDD_TIME_ASCENDING"));
    jobs->first();
    const int count = jobs->recordCount();
    m_ui->StatusBar2->showMessage(QString::number(count));
    bulkRun([&] {
        for (int i = 0; i < count; ++i) {
            if (progressDue() || i + 1 == count)
                showStatus(m_ui->StatusBar1, QString::number(i + 1));
            key = jimp::nextKeyText(key);
            // Each row is edited and posted alone. The row count is taken before the run, and the
            // loop relies on setRecNo keeping the index order after each post.
            jobs->setRecNo(i);
            jobs->edit();
            jobs->setAsString(QStringLiteral("PK"), key);
            jobs->post();
        }
        endOfWalk(jobs);
    });
}

// ------------------------------------------------------------------ statistics

void Tjob_search_import_edits_form::btn_update_reason_not_submitted_in_stats_tableClick()
{
    memo(QStringLiteral("(10) Update Reason Not Submitted in Stats Table"));
    tk::Table *stats = DataModule2->IBTable_stats_jt;
    tk::Table *edits = DataModule2->IBTable_js_edit;
    stats->refresh();
    edits->refresh();
    // For each target title: the reason of the first edit naming it, and the
    // place where the search stops.
    QHash<QString, QPair<QString, int>> reasonOf;
    // The int is the position of the first edit naming the title, plus one; StatusBar2 shows it. A
    // match at edit index 3 shows 4, and no match shows the number of edits.
    const QStringList to = columnKeys(edits, QStringLiteral("CHANGE_TO"));
    const QStringList reason = columnKeys(edits, QStringLiteral("REASON_NO_SUBMIT"));
    for (int i = 0; i < to.size(); ++i)
        if (!reasonOf.contains(to[i]))
            reasonOf.insert(to[i], {reason[i], i + 1});
    const QString column = QStringLiteral("REASON_NOT_SUBMITTED");
    const int width = stats->field(column).length;
    bulkRun([&] {
        const QStringList categories = columnKeys(stats, QStringLiteral("CATEGORY"));
        std::vector<std::pair<int, QVariant>> changes;
        for (int i = 0; i < categories.size(); ++i) {
            // Categories are matched as listKey forms against CHANGE_TO values; a category no edit
            // names keeps its reason.
            const auto found = reasonOf.constFind(categories[i]);
            if (progressDue() || i + 1 == categories.size()) {
                showStatus(m_ui->StatusBar1,
                           QStringLiteral("Current Record In Job Stats Table: %1").arg(i + 1));
                showStatus(m_ui->StatusBar2,
                           QStringLiteral("Current Record In Job Search Table: %1")
                               .arg(found == reasonOf.constEnd() ? to.size() : found->second));
            }
            if (found != reasonOf.constEnd())
                changeValue(stats, i, column, jimp::fitColumn(found->first, width), changes);
        }
        stats->storeColumn(column, changes);
        endOfWalk(stats);
    });
}

void Tjob_search_import_edits_form::btn_update_job_title_stats_tableClick()
{
    // Asks before anything is read or written.
    if (!askStatisticsUpdate())
        return;
    tk::Table *jobs = DataModule2->IBTable_job_search;
    tk::Table *stats = DataModule2->IBTable_stats_jt;
    const int total = jobs->recordCount();
    m_ui->StatusBar1->showMessage(QStringLiteral("Start"));
    // Refreshed first so the record count that sizes m_counts matches the categories the matcher
    // reads.
    stats->refresh();
    bulkRun([&] {
        // Order matters: counts are zeroed, titles counted, then percentages written, all in one
        // transaction; index i of m_counts is row i of the stats table, as with the matcher's
        // categories.
        update_job_title_stats_zerolize_totals();
        memo(QStringLiteral("(11) Update Job Title Stats Table"));
        const QStringList titles = columnKeys(jobs, kTitle);
        const jimp::CategoryMatcher matcher(columnKeys(stats, QStringLiteral("CATEGORY")));
        for (int i = 0; i < titles.size(); ++i) {
            if (progressDue() || i + 1 == titles.size())
                showStatus(m_ui->StatusBar1, QStringLiteral("%1 of %2").arg(i + 1).arg(total));
            // Its return value, whether a category matched, is not used here.
            update_job_title_stats_compare_jsearch_and_stats_jt_record(matcher, titles[i]);
        }
        update_job_title_stats_compute_percentage();
        endOfWalk(jobs);
    });
}

// One zero per stats row, replacing any counts from an earlier run.
void Tjob_search_import_edits_form::update_job_title_stats_zerolize_totals()
{
    // Counted in memory; every category is written once, with today's date,
    // when its percentages are computed.
    m_counts.assign(DataModule2->IBTable_stats_jt->recordCount(), 0);
}

bool Tjob_search_import_edits_form::update_job_title_stats_compare_jsearch_and_stats_jt_record(
    const jimp::CategoryMatcher &matcher, const QString &title)
{
    // Each title counts toward at most one category: the one firstIn returns, or none when that
    // index is negative.
    const int category = matcher.firstIn(title);
    if (category < 0)
        return false;
    ++m_counts[category];
    return true;
}

void Tjob_search_import_edits_form::update_job_title_stats_compute_percentage()
{
    tk::Table *stats = DataModule2->IBTable_stats_jt;
    // Percentages are taken over all job search rows, not only those that matched a category.
    const int total = DataModule2->IBTable_job_search->recordCount();
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    const int count = stats->columnIndex(QStringLiteral("COUNT_"));
    const int percentage = stats->columnIndex(QStringLiteral("PERCENTAGE"));
    const int asOf = stats->columnIndex(QStringLiteral("AS_OF_DATE"));
    for (int i = 0; i < int(m_counts.size()); ++i) {
        const double newCount = m_counts[i];
        const double newPercentage = jimp::percentageOf(m_counts[i], total);
        // A row is written only when its count, percentage or date differs or is null, so a second
        // run on the same day with the same counts writes nothing.
        const bool same = !stats->rowValue(i, count).isNull() &&
                          stats->rowValue(i, count).toDouble() == newCount &&
                          !stats->rowValue(i, percentage).isNull() &&
                          stats->rowValue(i, percentage).toDouble() == newPercentage &&
                          stats->rowValue(i, asOf).toDateTime() == today;
        if (!same) {
            stats->setRecNo(i);
            stats->edit();
            stats->setValue(QStringLiteral("COUNT_"), newCount);
            stats->setValue(QStringLiteral("PERCENTAGE"), newPercentage);
            stats->setValue(QStringLiteral("AS_OF_DATE"), today);
            stats->post();
        }
        // The last category always updates the bar.
        if (progressDue() || i + 1 == int(m_counts.size()))
            showStatus(m_ui->StatusBar1, QString::number(i + 1));
    }
}

// ------------------------------------------------------------------ other windows

void Tjob_search_import_edits_form::openJobTitleEdits()
{
    // Modal; the form waits until the window closes.
    TJob_Title_Edit window(this);
    window.exec();
}
void Tjob_search_import_edits_form::openPickLists()
{
    // Modal like the edits window.
    Tpick_list_form window(this);
    window.exec();
}
