#include "imports/Unitjimp.h"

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

const char *const kNamesKey = "RECRUITER_IMPORT";

QString settingsKey()
{
    return QLatin1String(kRegistryKey) + QLatin1Char('\\') + QLatin1String(kNamesKey);
}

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
    for (const auto &[column, value] : values) {
        const tk::FieldInfo &info = table->field(column);
        if (info.kind == tk::FieldKind::Char || info.kind == tk::FieldKind::VarChar)
            table->setValue(column, jimp::fitColumn(value.toString(), info.length));
        else
            table->setAsString(column, value.toString());
    }
}

// The whole file as text; a clear message when it cannot be read or is no text.
QString readTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw tk::Exception(QStringLiteral("The file \"%1\" cannot be read:\n%2\nNothing was imported.")
                                .arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw tk::Exception(QStringLiteral("The file \"%1\" cannot be read:\n%2\nNothing was imported.")
                                .arg(path, file.errorString()));
    const std::optional<QString> text = jimp::decodeText(bytes);
    if (!text)
        throw tk::Exception(
            QStringLiteral("The file \"%1\" is not a text file.\nNothing was imported.").arg(path));
    return *text;
}

QString trimmedUpper(const QVariant &value)
{
    return jimp::trimText(value.toString()).toUpper();
}

// What makes two job search rows the same job for the repeat count.
QString jobSignature(const QString &yyyymmdd, const QString &state, const QString &city, const QString &title)
{
    return yyyymmdd + QLatin1Char('\x1f') + state + QLatin1Char('\x1f') + city + QLatin1Char('\x1f') + title;
}

// The city pick list of a run: its values (trimmed, upper case) are read once;
// a city not yet listed is appended. Failures here never end the run.
class CityList {
public:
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
        if (m_known.contains(city))
            return;
        try {
            m_cities->append();
            m_cities->setValue(QStringLiteral("CITY"),
                               jimp::fitColumn(city, m_cities->field(QStringLiteral("CITY")).length));
            m_cities->post();
            m_known.insert(city);
        } catch (const std::exception &) {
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
            m_cities->last();
        } catch (const std::exception &) {
        }
    }

private:
    tk::Table *m_cities;
    QSet<QString> m_known;
};

// A small window for the names that mark the user as a message's sender.
class TMy_Mail_Names : public QDialog {
public:
    explicit TMy_Mail_Names(QWidget *owner) : QDialog(owner)
    {
        setWindowTitle(QStringLiteral("MY NAMES FOR RECRUITER MESSAGES"));
        auto *form = new QFormLayout(this);
        const jimp::MyNames names = Tjob_search_import_edits_form::myNames();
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
    QLineEdit *m_surname, *m_fullName, *m_mail1, *m_mail2;
};

} // namespace

Tjob_search_import_edits_form::Tjob_search_import_edits_form(QWidget *owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::Tjob_search_import_edits_form>())
{
    m_ui->setupUi(this);
    setFixedSize(955, 601);
    QPalette lime = palette();
    lime.setColor(QPalette::Window, QColor(0, 255, 0));
    setPalette(lime);
    setAutoFillBackground(true);
    // Only the form is lime; the memo and the grid keep their usual colours.
    m_ui->fld_memo->setPalette(QApplication::palette(m_ui->fld_memo));
    m_ui->DBGrid1->setPalette(QApplication::palette(m_ui->DBGrid1));
    if (QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_ui->StatusBar1->setSizeGripEnabled(false);
    m_ui->StatusBar2->setSizeGripEnabled(false);
    m_ui->DBGrid1->setReadOnly(true);
    if (DataModule2)
        m_ui->DBGrid1->setDataSource(DataModule2->IBTable_job_search,
                                     {{QStringLiteral("PK"), QStringLiteral("PK"), 130, {}, true},
                                      {QStringLiteral("REFNUM"), QStringLiteral("REF NUM"), 120, {}, true},
                                      {QStringLiteral("DATE_"), QStringLiteral("DATE_"), 80, {}, true},
                                      {QStringLiteral("POS_CITY"), QStringLiteral("CITY"), 160, {}, true},
                                      {QStringLiteral("POS_STATE"), QStringLiteral("STATE"), 50, {}, true},
                                      {QStringLiteral("POS_TITLE"), QStringLiteral("TITLE"), 360, {}, true}});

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

void Tjob_search_import_edits_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    tk::guarded([this] { FormActivate(); });
}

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

void Tjob_search_import_edits_form::showStatus(QStatusBar *bar, const QString &text)
{
    bar->showMessage(text);
    if (!m_paintClock.isValid() || m_paintClock.elapsed() >= 100)
        repaintProgress();
}

void Tjob_search_import_edits_form::repaintProgress()
{
    m_paintClock.restart();
    // The grid catches up with the rows posted since the last repaint.
    tk::Table *jobs = DataModule2->IBTable_job_search;
    if (jobs->controlsDisabled()) {
        jobs->enableControls();
        jobs->disableControls();
    }
    if (isVisible()) {
        m_ui->fld_memo->repaint();
        m_ui->DBGrid1->viewport()->repaint();
        m_ui->StatusBar1->repaint();
        m_ui->StatusBar2->repaint();
    }
}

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
    connection.startTransaction();
    jobs->disableControls();
    m_paintClock.invalidate();
    try {
        body();
    } catch (...) {
        for (tk::Table *t : tables)
            if (t->active() && t->isEditing())
                t->cancel();
        try {
            connection.commit();
        } catch (...) {
        }
        jobs->enableControls();
        repaintProgress();
        throw;
    }
    connection.commit();
    jobs->enableControls();
    repaintProgress();
}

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

jimp::MyNames Tjob_search_import_edits_form::myNames()
{
    return {readSetting("MY_SURNAME"), readSetting("MY_FULL_NAME"), readSetting("MY_MAIL_NAME_1"),
            readSetting("MY_MAIL_NAME_2")};
}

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

void Tjob_search_import_edits_form::btn_my_mail_namesClick()
{
    TMy_Mail_Names window(this);
    window.exec();
}

// ------------------------------------------------------------------ importers

void Tjob_search_import_edits_form::btn_cb_v7_01_december_2003Click()
{
    tk::Table *config = DataModule2->IBTable_config;
    const QString startDir =
        config->active() ? config->asString(QStringLiteral("BROWSE_START_HERE")) : QString();
    QString path;
    const QString text = chooseTextFile(startDir, &path);
    if (path.isEmpty())
        return;
    const QString itemFile = jimp::itemFilePath(path);

    memo(QStringLiteral(
        "Adding Version (CareerBuilder Version 7 [Since 01 December 2003]) Records To Database"));
    QString key = ulib::keyText(ulib::_ulib_refnum_from_tdatetime());
    memo(QStringLiteral(
        "Estimating number of input records..this is based on filesize, it may be more or less.."));

    tk::Table *jobs = DataModule2->IBTable_job_search;
    // The jobs on record before the run, for the repeat count at its end.
    QSet<QString> before;
    {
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
    int imported = 0, repeated = 0;
    CityList cities(DataModule2->IBTable_city);

    auto importJob = [&](const jimp::AgentJob &job) {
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
        key = jimp::nextKeyText(key);
        const auto values = jimp::agentJobRow(job, key, itemFile);
        QString city, state, title, yyyymmdd;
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
        cities.add(city);
        jobs->append();
        setRowValues(jobs, values);
        jobs->post();
        ++imported;
        if (before.contains(
                jobSignature(yyyymmdd, trimmedUpper(state), trimmedUpper(city), trimmedUpper(title))))
            ++repeated;
    };

    auto countLine = [&] {
        memo(QStringLiteral(
                 "%1 jobs imported; %2 of them were already on record (same date, state, city and title).")
                 .arg(imported)
                 .arg(repeated));
    };
    jimp::LineReader reader(text);
    jimp::JobBoardParser parser;
    try {
        bulkRun([&] {
            while (!reader.atEnd()) {
                if (std::optional<jimp::AgentJob> job = parser.feed(reader.next()))
                    importJob(*job);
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

void Tjob_search_import_edits_form::btn_recruiter_messagesClick()
{
    QString path;
    const QString text = chooseTextFile(QString(), &path);
    if (path.isEmpty())
        return;
    memo(QStringLiteral("Starting run"));
    QString key = ulib::keyText(ulib::_ulib_refnum_from_tdatetime());
    tk::Table *jobs = DataModule2->IBTable_job_search;
    jimp::RecruiterParser parser(myNames(), [this](const QString &line) { memo(line); });
    jimp::LineReader reader(text);
    bulkRun([&] {
        while (!reader.atEnd()) {
            std::optional<jimp::RecruiterMessage> message = parser.feed(reader.next());
            if (message) {
                if (!message->dated) {
                    memo(QStringLiteral(
                             "Line %1: this message has no \"Sent:\" line above it; it was not imported.")
                             .arg(message->line));
                } else {
                    key = jimp::nextKeyText(key);
                    const auto values = jimp::recruiterRow(*message, key, path);
                    jobs->append();
                    setRowValues(jobs, values);
                    jobs->post();
                }
            }
            if (!m_paintClock.isValid() || m_paintClock.elapsed() >= 100)
                repaintProgress();
        }
    });
}

// ------------------------------------------------------------------ bulk edits (next)

void Tjob_search_import_edits_form::btn_update_job_title_editClick() {}
void Tjob_search_import_edits_form::update_jt() {}
void Tjob_search_import_edits_form::btn_open_modify_job_title_edits_tableClick() {}
void Tjob_search_import_edits_form::btn_update_job_titleClick() {}
void Tjob_search_import_edits_form::btn_update_position_title_tableClick() {}
void Tjob_search_import_edits_form::btn_update_status_table_with_new_import_valuesClick() {}
void Tjob_search_import_edits_form::btn_update_reason_not_submitted_tableClick() {}
void Tjob_search_import_edits_form::btn_update_cityClick() {}
void Tjob_search_import_edits_form::btn_update_contact_nameClick() {}
void Tjob_search_import_edits_form::btn_update_job_search_reason_not_submittedClick() {}
void Tjob_search_import_edits_form::btn_picklistsClick() {}
void Tjob_search_import_edits_form::btn_reset_pkClick() {}
void Tjob_search_import_edits_form::btn_update_reason_not_submitted_in_stats_tableClick() {}
void Tjob_search_import_edits_form::btn_update_job_title_stats_tableClick() {}
