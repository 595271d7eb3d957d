/*
 * Builds a fixed-width text report of payment records from the items ticked in a check list, shows
 * it in a line panel and lets Save write it to a timestamped file. Each activation restores the
 * default ticks and locks the item date row as ticked. Generate prints both people's details from
 * the configuration table, then scans the payment table, reading only the ticked columns in
 * kColumns order plus the file name and memo when wanted. A heading comes before the first data
 * row, and a separator and a totals line end the report. m_lines holds the report for both the
 * panel and Save.
 */
#include "payments/Unitprpt.h"

#include "app/Unit2.h"
#include "app/artwork.h"
#include "app/ulib.h"
#include "payments/reportconv.h"
#include "toolkit/errors.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"
#include "ui_Unitprpt.h"

#include <QHash>
#include <QListWidget>
#include <QRegularExpression>
#include <cmath>
#include <cstring>

namespace {

// Row captions of the check list; entry i must be item i of the enum, since rows are created in
// this order and ticked(item) reads row number item.
const char *const kItemCaptions[TPayments_Report::ItemCount] = {"Carrier",
                                                                "Carrier Number",
                                                                "Category",
                                                                "Check Number",
                                                                "Child Support Amount",
                                                                "Comment",
                                                                "Date 2nd Del Attempt",
                                                                "Date 3rd Del Attempt",
                                                                "Date Available",
                                                                "Date Cleared",
                                                                "Date Delivered",
                                                                "Date Returned",
                                                                "Date Sent",
                                                                "Days - Avail To Del",
                                                                "Days - Del To Cleared",
                                                                "Days - Sent To Avail",
                                                                "Days - Sent To Cleared",
                                                                "Days - Sent To Delivered",
                                                                "Item",
                                                                "Item Date",
                                                                "Item Filename",
                                                                "Memo",
                                                                "Other Amount",
                                                                "Retired Pay Amount",
                                                                "Spousal Support Amount"};

using R = TPayments_Report;
// Items ticked at each activation; Memo and Item Filename start unticked.
const int kDefaultTicked[] = {
    R::Carrier,  R::Category, R::CheckNumber, R::DateCleared,      R::DateDelivered,
    R::DateSent, R::ItemText, R::ItemDate,    R::RetiredPayAmount, R::SpousalSupportAmount};

// Only DateConverted and Amount values are formatted here; the other kinds print the table's own
// display text for the field.
enum class Kind { DateConverted, DateOwnText, Text, Amount, Days };

// One printable column: width is the padded width of each cell, the two flags right-align the data
// and the heading, and total picks the slot in the totals array.
struct Column {
    int item;
    const char *heading;
    const char *underline;
    const char *column;
    Kind kind;
    int width;
    bool dataRight;
    bool headingRight;
    int separator; // length of the minus run under the column
    int total;     // running total index for amounts, else -1
};

// In print order; independent of the list's order.
const Column kColumns[] = {
    {R::ItemDate, "ITEM DATE", "---------", "ITEM_DATE", Kind::DateConverted, 10, true, true, 10, -1},
    {R::Category, "CATEGORY", "--------", "CATEGORY", Kind::Text, 25, false, false, 25, -1},
    {R::CheckNumber, "CHECK #", "-------", "CHECK_NBR", Kind::Text, 7, true, true, 7, -1},
    {R::SpousalSupportAmount, "SPOU SUP", "--------", "SS_AMT", Kind::Amount, 8, true, true, 9, 0},
    {R::RetiredPayAmount, "RET PAY", "--------", "RP_AMT", Kind::Amount, 8, true, true, 9, 1},
    {R::ChildSupportAmount, "CHILD SP", "--------", "CS_AMT", Kind::Amount, 8, true, true, 9, 2},
    {R::OtherAmount, "OTHER $$", "--------", "OTHER_AMT", Kind::Amount, 8, true, true, 9, 3},
    {R::DateSent, "DATE SENT", "--------", "DATE_SENT", Kind::DateConverted, 10, true, false, 10, -1},
    {R::DateAvailable, "DATE AVL", "--------", "DATE_AVAIL", Kind::DateOwnText, 10, true, false, 10, -1},
    {R::Date2ndTry, "2nd TRY", "--------", "DATE_2ND_TRY", Kind::DateConverted, 10, true, false, 10, -1},
    {R::Date3rdTry, "3RD TRY", "--------", "DATE_3RD_TRY", Kind::DateConverted, 10, true, false, 10, -1},
    {R::DateDelivered, "DATE DELVD", "----------", "DATE_DEL", Kind::DateConverted, 10, true, false, 10, -1},
    {R::DateCleared, "DATE CLRD", "---------", "DATE_CLEAR", Kind::DateConverted, 10, true, false, 10, -1},
    {R::DaysSentToAvail, "SNT TO AVL", "----------", "DAYS_SENT_TO_AVAIL", Kind::Days, 10, true, false, 10,
     -1},
    {R::DaysAvailToDel, "AVL TO DEL", "----------", "DAYS_AVAIL_TO_DEL", Kind::Days, 10, true, false, 10, -1},
    {R::DateReturned, "DATE RET", "--------", "DATE_RETURNED", Kind::DateOwnText, 10, true, false, 10, -1},
    {R::DaysSentToDelivered, "SNT TO DEL", "----------", "DAYS_SENT_TO_DEL", Kind::Days, 10, true, false, 10,
     -1},
    {R::DaysDelToCleared, "DEL TO CLR", "----------", "DAYS_DEL_TO_CLEAR", Kind::Days, 10, true, false, 10,
     -1},
    {R::DaysSentToCleared, "SNT TO CLR", "----------", "DAYS_SENT_TO_CLEAR", Kind::Days, 10, true, false, 10,
     -1},
    {R::Carrier, "CARRIER", "-------", "CARRIER", Kind::Text, 45, false, false, 45, -1},
    {R::CarrierNumber, "CARRIER NUMBER", "--------------", "CARR_NBR", Kind::Text, 45, false, false, 45, -1},
    {R::ItemText, "ITEM", "----", "ITEM", Kind::Text, 70, false, false, 70, -1},
    {R::Comment, "COMMENT ", "--------", "COMMENT", Kind::Text, 70, false, false, 70, -1},
};
// Separators of the first five kColumns entries, from item date through retired pay, are padded
// with blanks and the rest with dashes; the position counts every entry, ticked or not.
constexpr int kBlankFilledSeparators = 5; // the first five columns of the print order

// kGap and kFill are passed to reportconv::addColumn for every data and heading cell.
const int kGap = 2;
const QChar kFill = QLatin1Char('_');

// Two decimals after rounding to eight significant digits, as a single-precision
// amount is printed; values too large for that fall back to scientific notation.
QString amountText(float value)
{
    // Rounding to eight significant digits removes the noise from widening the float to double:
    // 0.1f widens to 0.100000001..., which prints as 0.10. From 1e8 up, 123456789.0f prints as
    // 1.2345679E+08.
    double rounded = QString::number(double(value), 'g', 8).toDouble();
    if (rounded == 0)
        rounded = 0; // no "-0.00"
    if (std::fabs(rounded) >= 1e8)
        return QString::number(double(value), 'E', 7);
    return QString::number(rounded, 'f', 2);
}

QStringList memoLines(const QString &memo)
{
    // CRLF is tried first, so it counts as a single break: "a\r\nb\n" splits into a, b and an
    // empty last entry, which is then dropped.
    QStringList lines = memo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // a closing line break starts no further line
    return lines;
}

} // namespace

TPayments_Report::TPayments_Report(QWidget *owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::TPayments_Report>())
{
    m_ui->setupUi(this);
    m_ui->Image1->setPixmap(quorvel_picture(QSize(180, 130)));
    m_ui->Memo1->setFont(reportconv::reportFont());
    for (const char *caption : kItemCaptions) {
        auto *item = new QListWidgetItem(QString::fromLatin1(caption), m_ui->CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    connect(m_ui->btn_generate, &QPushButton::clicked, this,
            [this] { tk::guarded([this] { btn_generateClick(); }); });
    connect(m_ui->btn_save, &QPushButton::clicked, this,
            [this] { tk::guarded([this] { btn_saveClick(); }); });
}

TPayments_Report::~TPayments_Report() = default;

void TPayments_Report::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Unlike the pick-list window, every show, spontaneous or not, resets the ticks and clears the
    // panel.
    tk::guarded([this] { FormActivate(); });
}

void TPayments_Report::FormActivate()
{
    set_initial_status();
}

void TPayments_Report::set_initial_status()
{
    QListWidget *list = m_ui->CheckListBox1;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        // Flags are restored first because the previous activation left the item date row with no
        // flags.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    for (int i : kDefaultTicked)
        list->item(i)->setCheckState(Qt::Checked);
    // Every report starts with the item date.
    list->item(ItemDate)->setFlags(Qt::NoItemFlags);
    m_lines.clear();
    showLines();
    list->setStyleSheet(QStringLiteral("QListWidget#CheckListBox1 { background-color: rgb(0, 255, 0); }"));
}

void TPayments_Report::setTicked(int item, bool on)
{
    QListWidgetItem *entry = m_ui->CheckListBox1->item(item);
    // Rows without ItemIsUserCheckable, such as the locked item date, are left as they are, and so
    // are out-of-range items.
    if (entry && (entry->flags() & Qt::ItemIsUserCheckable))
        entry->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool TPayments_Report::ticked(int item) const
{
    const QListWidgetItem *entry = m_ui->CheckListBox1->item(item);
    // Reads the check state regardless of flags, so the locked item date still counts as ticked.
    return entry && entry->checkState() == Qt::Checked;
}

void TPayments_Report::showLines()
{
    m_ui->Memo1->setLines(m_lines);
}

void TPayments_Report::btn_generateClick()
{
    tk::Table *payments = DataModule2->IBTable_payment_records;
    const reportconv::PersonalHeading who = reportconv::readPersonalHeading(DataModule2->IBTable_config);
    // 27 spaces, the length of "PERSON RECEIVING PAYMENTS: ", so the address and city lines line
    // up under the names.
    const QString indent(27, QLatin1Char(' '));

    m_lines.clear();
    // Whatever was appended before a failure stays in the panel.
    struct Flush {
        TPayments_Report *self;
        // The destructor runs both on normal return and when an exception leaves this method.
        ~Flush() { self->showLines(); }
    } flush{this};

    m_lines << QString();
    m_lines << reportconv::bannerBox();
    m_lines << QString() << QString();
    m_lines << QStringLiteral("PERSON RECEIVING PAYMENTS: ") + who.exName;
    m_lines << QStringLiteral("        SOCIAL SECURITY #: ") + who.exSsan;
    m_lines << indent + who.exAddress;
    m_lines << indent + reportconv::cityLine(who.exCity, who.exState, who.exZip);
    m_lines << QString();
    m_lines << QStringLiteral("PERSON MAKING PAYMENTS   : ") + who.myName;
    m_lines << indent + who.myAddress;
    m_lines << indent + reportconv::cityLine(who.myCity, who.myState, who.myZip);
    m_lines << QString();

    // The ticked columns in print order, then the file and memo when their
    // lines are wanted: only these are read from the table.
    struct Active {
        const Column *col;
        const tk::FieldInfo *field;
    };
    QList<Active> active;
    QStringList read;
    // active and read grow together in one loop, so the scan's values[i] belongs to active[i].
    // With the default ticks ten columns are read, so filePlace is 10; if both are wanted, the
    // file is value 10 and the memo is value 11.
    for (const Column &c : kColumns)
        if (ticked(c.item)) {
            active.append({&c, &payments->field(QLatin1String(c.column))});
            read << QLatin1String(c.column);
        }
    const bool fileLines = ticked(ItemFilename);
    const bool memo = ticked(Memo);
    const tk::FieldInfo &fileField = payments->field(QStringLiteral("ITEM_FILE"));
    const tk::FieldInfo &memoField = payments->field(QStringLiteral("MEMO"));
    const int filePlace = int(read.size());
    if (fileLines)
        read << fileField.name;
    const int memoPlace = int(read.size());
    if (memo)
        read << memoField.name;

    // Slots follow Column::total: spousal support 0, retired pay 1, child support 2 and other 3.
    // The sums are kept in single precision.
    float totals[4] = {0, 0, 0, 0};
    bool headingPrinted = false;
    // Payments repeat the same days and amounts: each distinct value is
    // formatted once per report.
    QHash<qint64, QString> dateTexts;
    // Amounts are keyed by the float's bit pattern, so 0.0 and -0.0 are cached separately.
    QHash<quint32, QString> amountTexts;
    auto dateText = [&dateTexts](const QVariant &value) -> const QString & {
        const QDate day = value.toDateTime().date();
        // Keyed by Julian day, so every time of day on one date shares a single text.
        auto it = dateTexts.find(day.toJulianDay());
        if (it == dateTexts.end())
            it = dateTexts.insert(day.toJulianDay(), ulib::_ulib_Date_To_MM_DD_YYYY(day));
        return *it;
    };
    auto cachedAmountText = [&amountTexts](float amount) -> const QString & {
        quint32 bits;
        std::memcpy(&bits, &amount, sizeof bits);
        auto it = amountTexts.find(bits);
        if (it == amountTexts.end())
            it = amountTexts.insert(bits, amountText(amount));
        return *it;
    };
    // Ten underscores fill an empty converted date, matching the width of its column.
    const QString noDate(10, QLatin1Char('_'));

    // Every row in the table's order (ascending PK), the current row left alone.
    payments->scan(read, [&](const QVariant *values) {
        QString data;
        data.reserve(256);
        for (qsizetype i = 0; i < active.size(); ++i) {
            const Column &c = *active[i].col;
            const QVariant &value = values[i];
            const bool empty = value.isNull() || !value.isValid();
            QString shown;
            switch (c.kind) {
            case Kind::DateConverted:
                shown = empty ? noDate : dateText(value);
                break;
            case Kind::Amount:
                // An empty amount prints as a padded blank cell and adds nothing to its total.
                if (!empty) {
                    // The stored value is narrowed to float before it is printed and summed.
                    const float amount = float(value.toDouble());
                    shown = cachedAmountText(amount);
                    totals[c.total] += amount;
                }
                break;
            default:
                // DateOwnText, Text and Days cells use the table's display text for the field.
                shown = tk::Table::displayText(*active[i].field, value);
                break;
            }
            reportconv::addColumn(data, shown, c.width, kGap, kFill, c.dataRight);
        }
        // The heading waits for the first row, so a table with no rows gets no heading, only the
        // separator and totals lines.
        if (!headingPrinted) {
            // The headings stand over the data: the same columns, widths and gap.
            QString heading, underline;
            for (const Active &a : std::as_const(active)) {
                const Column &c = *a.col;
                reportconv::addColumn(heading, QLatin1String(c.heading), c.width, kGap, kFill,
                                      c.headingRight);
                reportconv::addColumn(underline, QLatin1String(c.underline), c.width, kGap, kFill,
                                      c.headingRight);
            }
            m_lines << heading << underline;
            headingPrinted = true;
        }
        m_lines << data;
        // File and memo lines follow their data row and are skipped when their text is empty; each
        // memo line becomes its own report line.
        if (fileLines) {
            const QString file = tk::Table::displayText(fileField, values[filePlace]);
            if (!file.isEmpty())
                m_lines << QStringLiteral("               ITEM FILE              : ") + file;
        }
        if (memo) {
            const QString note = tk::Table::displayText(memoField, values[memoPlace]);
            if (!note.isEmpty())
                m_lines << memoLines(note);
        }
    });

    // Separator and totals come from a second pass over kColumns, so they follow the same column
    // order and widths as the data.
    QString separator, totalsLine;
    int place = 0;
    for (const Column &c : kColumns) {
        // place advances before the tick test, so the fill depends on a column's position in
        // kColumns, not on its position among the ticked columns.
        const bool blankFill = place++ < kBlankFilledSeparators;
        if (!ticked(c.item))
            continue;
        // The run length comes from Column::separator, for example 9 dashes for an 8-wide amount
        // column.
        reportconv::addColumn(separator, QString(c.separator, QLatin1Char('-')), c.width, kGap,
                              blankFill ? QLatin1Char(' ') : QLatin1Char('-'), c.headingRight);
        QString total;
        bool right = false;
        // The item date cell carries the TOTALS: label, amount cells carry their sums and the
        // check number cell is empty but right-aligned; other cells stay empty and left-aligned.
        if (c.item == ItemDate) {
            total = QStringLiteral("TOTALS:");
            right = true;
        } else if (c.kind == Kind::Amount) {
            total = amountText(totals[c.total]);
            right = true;
        } else if (c.item == CheckNumber) {
            right = true;
        }
        reportconv::addColumn(totalsLine, total, c.width, kGap, QLatin1Char(' '), right);
    }
    m_lines << separator << totalsLine;

    // Afterwards the payment table's filter is cleared and the table moves to its first row.
    if (payments->filtered())
        payments->setFiltered(false);
    payments->first();
}

void TPayments_Report::btn_saveClick()
{
    reportconv::ensureReportsFolder();
    const QString path =
        reportconv::timestampedFileName(QStringLiteral("PAYMENTS___"), QStringLiteral(".TXT"));
    // The note is added to m_lines before writing, so the saved file ends with it; the panel gets
    // the same two lines appended rather than a full redraw.
    const QString note = QStringLiteral("Saved to file: ") + path;
    m_lines << QString() << note;
    m_ui->Memo1->appendLine(QString());
    m_ui->Memo1->appendLine(note);
    reportconv::writeReportFile(path, m_lines);
    m_lastSaved = path;
}
