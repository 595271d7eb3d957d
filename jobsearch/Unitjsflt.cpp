/*
 * Filters the job search grid. JobSearchFilter turns an optional date range, an active choice and
 * a text into an SQL condition with positional bound values. It also gives the one line shown
 * under the grid. TFilter_Records is the dialog that edits a filter, starting from the current
 * one. Its exec() ends with Applied, with the date order already checked, or Cleared or Rejected,
 * and filter() reads the fields back into a new value.
 */
#include "jobsearch/Unitjsflt.h"

#include "app/ulib.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"
#include "ui_Unitjsflt.h"

namespace {

// A truth-valued text column is true when its first letter is T, t, Y or y.
const char *const kActiveTrue = "UPPER(SUBSTRING(TRIM(ACTIVE_) FROM 1 FOR 1)) IN ('T', 'Y')";

} // namespace

bool JobSearchFilter::isEmpty() const
{
    // Empty means that no part is set. Text of only spaces counts as empty, as it does in
    // condition(), which trims too.
    return from.isNull() && to.isNull() && active == Active::Any && text.trimmed().isEmpty();
}

// Each ? gets one value appended in the order the ? appear, so parts and params must grow in step.
// An empty filter gives an empty string. For example, from plus text gives "DATE_ >= ? AND
// (CONTACT_NAME CONTAINING ? ...)" with four values: midnight of from, then the text three times.
QString JobSearchFilter::condition(QVariantList *params) const
{
    QStringList parts;
    if (from.isValid()) {
        parts << QStringLiteral("DATE_ >= ?");
        *params << QDateTime(from, QTime(0, 0));
    }
    // A to of 10 March binds midnight of 11 March with <, so a row at 10 March 23:59 is kept.
    if (to.isValid()) {
        // The whole last day counts, whatever time of day a row carries.
        parts << QStringLiteral("DATE_ < ?");
        *params << QDateTime(to.addDays(1), QTime(0, 0));
    }
    if (active == Active::ActiveOnly)
        parts << QLatin1String(kActiveTrue);
    else if (active == Active::InactiveOnly)
        parts << QStringLiteral("(ACTIVE_ IS NULL OR NOT (%1))").arg(QLatin1String(kActiveTrue));
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        parts << QStringLiteral(
            "(CONTACT_NAME CONTAINING ? OR POS_TITLE CONTAINING ? OR POS_CITY CONTAINING ?)");
        *params << t << t << t;
    }
    return parts.join(QStringLiteral(" AND "));
}

QString JobSearchFilter::describe() const
{
    if (isEmpty())
        return QStringLiteral("CURRENT FILTER: NONE, ALL RECORDS SHOWN");
    QStringList parts;
    // One date phrase is chosen by which bounds are set.
    if (from.isValid() && to.isValid())
        parts << QStringLiteral("DATES %1 TO %2").arg(ulib::shortDateText(from), ulib::shortDateText(to));
    else if (from.isValid())
        parts << QStringLiteral("DATES FROM %1").arg(ulib::shortDateText(from));
    else if (to.isValid())
        parts << QStringLiteral("DATES UP TO %1").arg(ulib::shortDateText(to));
    if (active == Active::ActiveOnly)
        parts << QStringLiteral("ACTIVE SEARCHES ONLY");
    else if (active == Active::InactiveOnly)
        parts << QStringLiteral("INACTIVE SEARCHES ONLY");
    if (!text.trimmed().isEmpty())
        parts << QStringLiteral("CONTACT, TITLE OR CITY CONTAINING \"%1\"").arg(text.trimmed());
    return QStringLiteral("CURRENT FILTER: ") + parts.join(QStringLiteral("; "));
}

TFilter_Records::TFilter_Records(QWidget *owner, const JobSearchFilter &current)
    : QDialog(owner), m_ui(std::make_unique<Ui::TFilter_Records>())
{
    m_ui->setupUi(this);
    const QDate today = QDate::currentDate();
    m_ui->cb_from_date->setChecked(current.from.isValid());
    // An unset bound still puts a date in the editor (1 January of this year, or today), but it is
    // used only once its box is ticked.
    m_ui->fld_from_date->setDate(current.from.isValid() ? current.from : QDate(today.year(), 1, 1));
    m_ui->cb_to_date->setChecked(current.to.isValid());
    m_ui->fld_to_date->setDate(current.to.isValid() ? current.to : today);
    // The combo's item order must match the enum order Any, ActiveOnly, InactiveOnly, because the
    // index is cast straight to the enum.
    m_ui->fld_active_filter->setCurrentIndex(int(current.active));
    m_ui->fld_text->setText(current.text);
    auto follow = [this] {
        m_ui->fld_from_date->setEnabled(m_ui->cb_from_date->isChecked());
        m_ui->fld_to_date->setEnabled(m_ui->cb_to_date->isChecked());
    };
    connect(m_ui->cb_from_date, &QCheckBox::toggled, this, follow);
    connect(m_ui->cb_to_date, &QCheckBox::toggled, this, follow);
    // This is called once directly so the fields start enabled to match the loaded boxes, before
    // any toggle.
    follow();
    connect(m_ui->btn_apply, &QPushButton::clicked, this,
            [this] { tk::guarded([this] { btn_applyClick(); }); });
    connect(m_ui->btn_clear, &QPushButton::clicked, this,
            [this] { tk::guarded([this] { btn_clearClick(); }); });
    connect(m_ui->btn_close, &QPushButton::clicked, this, &QDialog::reject);
}

TFilter_Records::~TFilter_Records() = default;

JobSearchFilter TFilter_Records::filter() const
{
    JobSearchFilter f;
    if (m_ui->cb_from_date->isChecked())
        f.from = m_ui->fld_from_date->date();
    if (m_ui->cb_to_date->isChecked())
        f.to = m_ui->fld_to_date->date();
    // An index of -1 (no selection) is clamped to 0, which is Any.
    f.active = JobSearchFilter::Active(std::max(0, m_ui->fld_active_filter->currentIndex()));
    f.text = m_ui->fld_text->text().trimmed();
    return f;
}

void TFilter_Records::btn_applyClick()
{
    const JobSearchFilter f = filter();
    // The check runs only when both bounds are set. Equal dates pass and show that single day.
    if (f.from.isValid() && f.to.isValid() && f.from > f.to) {
        tk::prompts().ask(QStringLiteral("FILTER RECORDS"),
                          QStringLiteral("The \"from\" date must not be later than the \"to\" date."),
                          tk::Buttons::Ok);
        // The dialog stays open so the dates can be corrected.
        return;
    }
    done(Applied);
}

void TFilter_Records::btn_clearClick()
{
    // Ends exec() with Cleared whatever the fields hold, and the date order is not checked on this
    // path.
    done(Cleared);
}
