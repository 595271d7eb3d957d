/*
 * Builds and saves two statistics reports from one dialog class; the Kind given at construction
 * picks the job title report or the state report. Generate first clears the text. For titles it
 * then reads the stored title statistics. For states it first recounts, inside a transaction, the
 * job search rows not submitted in each state into the state table, then reads that table back.
 * Both paths append the same parts to m_lines: a personal heading, the column lines, one line per
 * stored row and a totals line. The memo shows m_lines after each run, even when a run stops on an
 * exception, and Save appends a note and writes the same lines to a file in the reports folder.
 */
#include "imports/Unitrsjt.h"

#include "app/Unit2.h"
#include "app/artwork.h"
#include "app/ulib.h"
#include "imports/jimpedits.h"
#include "imports/jimprules.h"
#include "payments/reportconv.h"
#include "toolkit/errors.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"
#include "ui_Unitrsjt.h"

#include <QGuiApplication>
#include <QMap>
#include <QPushButton>
#include <QScreen>
#include <QSet>

namespace {

// Every addColumn call in this file passes these two, so all columns share the same gap and the
// same padding character.
constexpr int kGap = 5;
const QChar kFill = QLatin1Char('_');

// Fixed-point text, e.g. fixed(12.5, 4) gives "12.5000" and fixed(3.0, 0) gives "3".
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// A stored number as the report prints it; an empty one cannot be converted.
double number(tk::Table *table, const QString &column)
{
    // A null column throws instead of reading as 0, so one row with a missing percentage stops the
    // whole report; btn_generateClick still shows the lines written before the throw, then
    // rethrows.
    if (table->isNull(column))
        throw tk::ConversionError(QStringLiteral("'' is not a valid floating point value"));
    return table->asFloat(column);
}

// One report column: its heading, the dashes under it, the width handed to addColumn and whether
// its text is right-aligned.
struct Column {
    QString title;
    QString underline;
    int width;
    bool right;
};

// The column lines: titles and underlines of the first three columns plus the
// fourth, whose heading is narrower than its rows.
void addHeadings(QStringList &lines, const QList<Column> &columns)
{
    // The two lines are built side by side, so each underline gets the same width and alignment as
    // its title.
    QString titles, underlines;
    for (const Column &c : columns) {
        reportconv::addColumn(titles, c.title, c.width, kGap, kFill, c.right);
        reportconv::addColumn(underlines, c.underline, c.width, kGap, kFill, c.right);
    }
    lines << titles << underlines;
}

// The underline under the count and percentage columns, and the totals line.
void addTotals(QStringList &lines, float count, float percentage)
{
    QString underline, totals;
    // 45 is 30 + kGap + 10, the label and count widths with one gap between them; the 10-wide
    // dashes that follow sit under the percentage.
    reportconv::addColumn(underline, QStringLiteral("-----"), 45, kGap, kFill, true);
    reportconv::addColumn(underline, QStringLiteral("----------"), 10, kGap, kFill, true);
    reportconv::addColumn(totals, QStringLiteral("TOTALS"), 30, kGap, kFill, false);
    // The totals use the same formats as the rows: the count with no decimals, the percentage with
    // 4.
    reportconv::addColumn(totals, fixed(count, 0), 10, kGap, kFill, true);
    reportconv::addColumn(totals, fixed(percentage, 4), 10, kGap, kFill, true);
    lines << underline << totals;
}

} // namespace

TJob_Search_Stats_Job_Title::TJob_Search_Stats_Job_Title(QWidget *owner)
    : TJob_Search_Stats_Job_Title(owner, Kind::Title)
{}

TJob_Search_Stats_Job_Title::TJob_Search_Stats_Job_Title(QWidget *owner, Kind kind)
    : QDialog(owner), m_kind(kind), m_ui(std::make_unique<Ui::TJob_Search_Stats_Job_Title>())
{
    m_ui->setupUi(this);
    // Only the state variant changes the window title; the title variant keeps the one set by
    // setupUi.
    if (kind == Kind::State)
        setWindowTitle(QStringLiteral("JOB SEARCH STATISTICS BY STATE"));
    resize(942, 439);
    // The dialog is centred on the owner's screen, or on the primary screen when there is no
    // owner; it is not moved if neither screen is found.
    if (QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_ui->fld_memo->setFont(reportconv::reportFont());
    m_ui->Image1->setPixmap(quorvel_picture(QSize(180, 180)));
    connect(m_ui->btn_generate, &QPushButton::clicked, this,
            [this] { tk::guarded([this] { btn_generateClick(); }); });
    // Select month does the same thing as Generate, because btn_select_monthClick only calls
    // btn_generateClick.
    connect(m_ui->btn_select_month, &QPushButton::clicked, this,
            [this] { tk::guarded([this] { btn_select_monthClick(); }); });
    connect(m_ui->btn_save, &QPushButton::clicked, this,
            [this] { tk::guarded([this] { btn_saveClick(); }); });
}

TJob_Search_Stats_Job_Title::~TJob_Search_Stats_Job_Title() = default;

TJob_Search_Stats_State::TJob_Search_Stats_State(QWidget *owner)
    : TJob_Search_Stats_Job_Title(owner, Kind::State)
{}

void TJob_Search_Stats_Job_Title::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormActivate runs on every show, so reopening the dialog replaces any report still on
    // display with the introductory text.
    tk::guarded([this] { FormActivate(); });
}

void TJob_Search_Stats_Job_Title::FormActivate()
{
    set_initial_status();
}

void TJob_Search_Stats_Job_Title::set_initial_status()
{
    // The previous report is dropped here, before the introduction is written in its place.
    m_lines.clear();
    m_ui->Panel1->setStyleSheet(QStringLiteral("QFrame#Panel1 { background-color: rgb(0, 255, 0); }"));
    if (m_kind == Kind::Title)
        m_lines << QString()
                << QStringLiteral(
                       "This report will be only as current as your statistics are for the job titles.")
                << QStringLiteral(
                       "You should update your statistics at least once per month, after all job searches")
                << QStringLiteral("have been entered.");
    else
        m_lines << QString()
                << QStringLiteral(
                       "Generate counts the job searches not submitted in each state, stores the counts")
                << QStringLiteral("with today's date and lists them.");
    showLines();
}

void TJob_Search_Stats_Job_Title::showLines()
{
    m_ui->fld_memo->setLines(m_lines);
}

void TJob_Search_Stats_Job_Title::add(const QString &line)
{
    m_lines << line;
}

QStringList TJob_Search_Stats_Job_Title::headingLines(const QString &title) const
{
    const reportconv::PersonalHeading me = reportconv::readPersonalHeading(DataModule2->IBTable_config);
    // The name, address and city lines are indented 11 blanks under the title.
    const QString indent(11, QLatin1Char(' '));
    QStringList lines{QString(), QString()};
    // Layout: two blank lines, the banner box, two blanks, the title, a blank, then the three
    // personal lines and a last blank. The personal data is read from the config table on every
    // call.
    lines << reportconv::bannerBox();
    lines << QString() << QString() << title << QString();
    lines << indent + me.myName << indent + me.myAddress
          << indent + reportconv::cityLine(jimp::trimText(me.myCity), me.myState, me.myZip) << QString();
    return lines;
}

void TJob_Search_Stats_Job_Title::btn_generateClick()
{
    reportconv::ensureReportsFolder();
    // The memo is emptied and shown before the work starts, so if the run fails the old report
    // does not stay on screen.
    m_lines.clear();
    showLines();
    try {
        if (m_kind == Kind::Title)
            generateTitles();
        else
            generateStates();
    } catch (...) {
        // The partial report is shown before the exception goes on to the guarded caller.
        showLines(); // the lines written so far stay
        throw;
    }
    showLines();
    tk::prompts().ask(QString(), QStringLiteral("I'm done !!!!!!!"), tk::Buttons::Ok);
}

void TJob_Search_Stats_Job_Title::generateTitles()
{
    tk::Table *stats = DataModule2->IBTable_stats_jt;
    // Reopened, so the latest counts are read.
    stats->close();
    stats->open();
    m_lines << headingLines(
        QStringLiteral("JOB SEARCH REPORT FOR JOB NOT QUALIFIED FOR, BASED ON JOB TITLE FOR : "));
    addHeadings(
        m_lines,
        {{QStringLiteral("CATEGORY (1ST 30 CHAR)"), QStringLiteral("----------------------"), 30, false},
         {QStringLiteral("COUNT"), QStringLiteral("-----"), 10, true},
         {QStringLiteral("PERCENTAGE"), QStringLiteral("----------"), 10, true},
         {QStringLiteral("REASON NOT SUBMITTED"), QStringLiteral("--------------------"), 30, false}});
    // The totals add up the stored values as they are read; nothing is recomputed, so they show
    // whatever the stored rows sum to.
    float totalCount = 0, totalPercentage = 0;
    for (stats->first(); !stats->eof(); stats->next()) {
        // The percentage goes through number(), so a null one aborts the report, while COUNT_ is
        // read with asFloat directly.
        const float percentage = float(number(stats, QStringLiteral("PERCENTAGE")));
        totalCount += float(stats->asFloat(QStringLiteral("COUNT_")));
        totalPercentage += percentage;
        QString line;
        reportconv::addColumn(line, stats->asString(QStringLiteral("CATEGORY")), 30, kGap, kFill, false);
        // The count is printed as its stored text, while the percentage is reformatted to 4
        // decimals.
        reportconv::addColumn(line, stats->asString(QStringLiteral("COUNT_")), 10, kGap, kFill, true);
        reportconv::addColumn(line, fixed(percentage, 4), 10, kGap, kFill, true);
        reportconv::addColumn(line, stats->asString(QStringLiteral("REASON_NOT_SUBMITTED")), 50, kGap, kFill,
                              false);
        add(line);
    }
    addTotals(m_lines, totalCount, totalPercentage);
}

void TJob_Search_Stats_Job_Title::countStates()
{
    tk::Table *jobs = DataModule2->IBTable_job_search;
    tk::Table *states = DataModule2->IBTable_stats_st;
    tk::Connection &connection = DataModule2->IBDatabase_quorvel_4;
    // The total counts every job search row, submitted or not, so each percentage is a share of
    // all rows. For example, with 200 rows of which 50 are unsubmitted in TX, TX gets 25.0.
    const int total = jobs->recordCount();
    const int stateColumn = jobs->columnIndex(QStringLiteral("POS_STATE"));
    const int submittedColumn = jobs->columnIndex(QStringLiteral("SUBMITTED"));
    // State keys are cut to the byte length of the STATE field, so a counted key matches a key
    // that field can hold.
    const int width = states->field(QStringLiteral("STATE")).length;
    QMap<QString, int> counts;
    for (int i = 0; i < total; ++i) {
        // Submitted rows are skipped but still count in total.
        if (ulib::isTrueText(jobs->rowValue(i, submittedColumn).toString()))
            continue;
        const QString state = jimp::fitColumn(jimp::listKey(jobs->rowValue(i, stateColumn)), width);
        // Rows with an empty state are not counted under any state, yet they still count in total,
        // so the stored percentages can add up to less than 100.
        if (!state.isEmpty())
            ++counts[state];
    }
    // Midnight today is the AS_OF_DATE of every row written by this run.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    connection.startTransaction();
    try {
        // The table is refreshed inside the transaction, so the loop below walks the rows as they
        // are now.
        states->refresh();
        const int stored = states->recordCount();
        const int keyColumn = states->columnIndex(QStringLiteral("STATE"));
        QSet<QString> listed;
        for (int i = 0; i < stored; ++i) {
            const QString state = jimp::listKey(states->rowValue(i, keyColumn));
            listed.insert(state);
            // counts.value gives 0 for a state with no unsubmitted rows, so a listed state with no
            // rows is reset to 0 and today's date rather than keeping an old count.
            const int count = counts.value(state);
            states->setRecNo(i);
            states->edit();
            states->setValue(QStringLiteral("COUNT_"), double(count));
            states->setValue(QStringLiteral("PERCENTAGE"), double(jimp::percentageOf(count, total)));
            states->setValue(QStringLiteral("AS_OF_DATE"), today);
            states->post();
        }
        // A state the list lacks still gets its row, so the counts add up.
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
            if (listed.contains(it.key()))
                continue;
            states->append();
            states->setValue(QStringLiteral("STATE"), it.key());
            states->setValue(QStringLiteral("COUNT_"), double(it.value()));
            states->setValue(QStringLiteral("PERCENTAGE"), double(jimp::percentageOf(it.value(), total)));
            states->setValue(QStringLiteral("AS_OF_DATE"), today);
            states->post();
        }
    } catch (...) {
        // A pending edit or append is cancelled, so no half-written row is left in the table.
        if (states->isEditing())
            states->cancel();
        // The commit keeps the rows posted before the error. A failure of this commit is
        // swallowed, so the exception that is rethrown is the original one.
        try {
            connection.commit();
        } catch (...) {
        }
        throw;
    }
    connection.commit();
}

void TJob_Search_Stats_Job_Title::generateStates()
{
    // The recount comes first, and the table is then closed and reopened so the report reads the
    // counts just stored.
    countStates();
    tk::Table *states = DataModule2->IBTable_stats_st;
    states->close();
    states->open();
    m_lines << headingLines(
        QStringLiteral("JOB SEARCH REPORT FOR JOB NOT QUALIFIED FOR, BASED ON STATE FOR : "));
    addHeadings(m_lines, {{QStringLiteral("STATE"), QStringLiteral("-----"), 30, false},
                          {QStringLiteral("COUNT"), QStringLiteral("-----"), 10, true},
                          {QStringLiteral("PERCENTAGE"), QStringLiteral("----------"), 10, true},
                          {QStringLiteral("AS OF DATE"), QStringLiteral("----------"), 10, false}});
    float totalCount = 0, totalPercentage = 0;
    for (states->first(); !states->eof(); states->next()) {
        const float percentage = float(number(states, QStringLiteral("PERCENTAGE")));
        totalCount += float(states->asFloat(QStringLiteral("COUNT_")));
        totalPercentage += percentage;
        const QDateTime asOf = states->asDateTime(QStringLiteral("AS_OF_DATE"));
        QString line;
        reportconv::addColumn(line, states->asString(QStringLiteral("STATE")), 30, kGap, kFill, false);
        reportconv::addColumn(line, states->asString(QStringLiteral("COUNT_")), 10, kGap, kFill, true);
        reportconv::addColumn(line, fixed(percentage, 4), 10, kGap, kFill, true);
        // An invalid or empty date prints as a blank column instead of a formatted date.
        reportconv::addColumn(line, asOf.isValid() ? ulib::_ulib_Date_To_MM_DD_YYYY(asOf.date()) : QString(),
                              10, kGap, kFill, false);
        add(line);
    }
    addTotals(m_lines, totalCount, totalPercentage);
}

void TJob_Search_Stats_Job_Title::btn_saveClick()
{
    // The file name is the reports folder text with a fixed suffix per kind.
    const QString path = reportconv::ensureReportsFolder() +
                         (m_kind == Kind::Title ? QStringLiteral("_JOB_SEARCH_TITLE_STATS.txt")
                                                : QStringLiteral("_JOB_SEARCH_STATE_STATS.txt"));
    const QString rule(55, QLatin1Char('-'));
    // The note is appended to m_lines before writing, so the saved file ends with the same note
    // the memo shows.
    m_lines << QString() << rule << QStringLiteral("Saved to file: ") + path << rule << QString();
    showLines();
    reportconv::writeReportFile(path, m_lines);
}
