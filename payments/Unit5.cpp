/*
 * Shows each lookup table on its own grid page and lets the user add, edit, delete, save or cancel
 * rows in the table of the page shown. The tab bar is hidden and replaced by checkable push
 * buttons, which are rearranged into rows whenever the button area's width allows a different
 * number of columns. m_pages holds one grid and table per page in tab order, so the current page
 * index picks the active pair. Pending rows on other pages are cancelled, never posted, on
 * activation, Save, Cancel, closing and destruction.
 */
#include "payments/Unit5.h"

#include "app/Unit2.h"
#include "app/artwork.h"
#include "toolkit/dbwidgets.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"
#include "ui_Unit5.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>

namespace {

// Fixed width of each tab button, and the divisor that decides how many buttons fit on one row.
constexpr int kTabWidth = 160;

} // namespace

Tpick_list_form::Tpick_list_form(QWidget *owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::Tpick_list_form>())
{
    m_ui->setupUi(this);
    m_ui->Image1->setPixmap(quorvel_picture(QSize(180, 130)));

    TDataModule2 *dm = DataModule2;
    // Registers one page: every column's readOnly is cleared so that only the grid's own read-only
    // switch decides editing. Pages are appended in call order, so these calls must follow
    // PageControl1's page order for active_grid and active_table to match the page shown.
    auto page = [&](tk::DBGrid *grid, tk::Table *table, QList<tk::GridColumn> columns) {
        for (tk::GridColumn &c : columns)
            c.readOnly = false; // the grid's read-only switch decides
        grid->setDataSource(table, columns);
        grid->horizontalHeader()->setStretchLastSection(true);
        m_pages.append(Page{grid, table});
    };
    // Builds a one-column list whose heading and field name are both the given column name.
    auto one = [](const char *column, int width) {
        return QList<tk::GridColumn>{{QLatin1String(column), QLatin1String(column), width, {}, false}};
    };
    page(m_ui->dbgrid_pl_carrier, dm->IBTable_carrier, one("CARRIER", 320));
    page(m_ui->dbgrid_pl_category, dm->IBTable_category, one("CATEGORY", 220));
    page(m_ui->dbgrid_pl_city, dm->IBTable_city, one("CITY", 380));
    page(m_ui->dbgrid_pl_comments, dm->IBTable_comment, one("COMMENT", 600));
    page(m_ui->dbgrid_pl_contact_name, dm->IBTable_contact_name, one("CONTACT_NAME", 380));
    page(m_ui->dbgrid_pl_item, dm->IBTable_item, one("ITEM", 600));
    page(m_ui->dbgrid_pl_comments_js, dm->IBTable_comment_js, one("COMMENT", 600));
    page(m_ui->dbgrid_pl_poscode, dm->IBTable_poscode,
         {{QStringLiteral("POS_CODE"), QStringLiteral("POS_CODE"), 80, {}, false},
          {QStringLiteral("POS_DESC"), QStringLiteral("POS_DESC"), 200, {}, false}});
    page(m_ui->dbgrid_pl_postitle, dm->IBTable_postitle, one("POS_TITLE", 600));
    page(m_ui->dbgrid_pl_reason, dm->IBTable_reason, one("REASON", 900));

    // Tabs wrap onto rows of 160-pixel tabs above the pages.
    m_ui->PageControl1->tabBar()->hide();
    // One button per page, named tab_ plus the page's object name from its fourth character on;
    // buttons are auto-exclusive, so checking one unchecks the others in TabRows.
    for (int i = 0; i < m_ui->PageControl1->count(); ++i) {
        auto *tab = new QPushButton(m_ui->PageControl1->tabText(i), m_ui->TabRows);
        tab->setObjectName(QStringLiteral("tab_") + m_ui->PageControl1->widget(i)->objectName().mid(3));
        tab->setCheckable(true);
        tab->setAutoExclusive(true);
        tab->setFixedWidth(kTabWidth);
        tab->setFocusPolicy(Qt::NoFocus);
        connect(tab, &QPushButton::toggled, tab, [tab](bool on) {
            QFont f = tab->font();
            f.setBold(on); // the page shown stands out
            tab->setFont(f);
        });
        // i is captured by value, so each button keeps selecting its own page.
        connect(tab, &QPushButton::clicked, this, [this, i] { m_ui->PageControl1->setCurrentIndex(i); });
        m_tabs.append(tab);
    }
    auto *rows = new QGridLayout(m_ui->TabRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->setAlignment(Qt::AlignLeft);
    // Resizes of the button area reach eventFilter, which rearranges the rows.
    m_ui->TabRows->installEventFilter(this);
    // m_tabColumns starts at 0 and layout_tab_rows always computes at least 1, so this first call
    // always places the buttons.
    layout_tab_rows();
    // Keeps the checked button in step when the page changes without a click, as FormActivate's
    // setCurrentIndex(0) does.
    connect(m_ui->PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        if (i >= 0 && i < m_tabs.size())
            m_tabs[i]->setChecked(true);
    });
    m_tabs.first()->setChecked(true);

    // Button handlers run inside tk::guarded, and the window starts in the normal state with every
    // grid read-only.
    connect(m_ui->btn_add, &QPushButton::clicked, this, [this] { tk::guarded([this] { btn_addClick(); }); });
    connect(m_ui->btn_edit, &QPushButton::clicked, this,
            [this] { tk::guarded([this] { btn_editClick(); }); });
    connect(m_ui->btn_delete, &QPushButton::clicked, this,
            [this] { tk::guarded([this] { btn_deleteClick(); }); });
    connect(m_ui->btn_save, &QPushButton::clicked, this,
            [this] { tk::guarded([this] { btn_saveClick(); }); });
    connect(m_ui->btn_cancel, &QPushButton::clicked, this,
            [this] { tk::guarded([this] { btn_cancelClick(); }); });
    btns_normal_state();
    flds_normal_state();
}

Tpick_list_form::~Tpick_list_form()
{
    discard_pending();
}

void Tpick_list_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only show events caused by the program reset the window; spontaneous ones from the window
    // system, such as restoring a minimized window, do not.
    if (!event->spontaneous())
        tk::guarded([this] { FormActivate(); });
}

void Tpick_list_form::done(int result)
{
    // The window has no closing check: what is not saved is dropped.
    discard_pending();
    QDialog::done(result);
}

bool Tpick_list_form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->TabRows && event->type() == QEvent::Resize)
        layout_tab_rows();
    return QDialog::eventFilter(watched, event);
}

void Tpick_list_form::layout_tab_rows()
{
    // Columns per row is the area width divided by kTabWidth, with a minimum of 1: a 500-pixel
    // area gives 3, and a 100-pixel one gives 1. Nothing is moved when the count has not changed.
    const int columns = std::max(1, m_ui->TabRows->width() / kTabWidth);
    if (columns == m_tabColumns)
        return;
    m_tabColumns = columns;
    auto *rows = static_cast<QGridLayout *>(m_ui->TabRows->layout());
    for (QAbstractButton *tab : std::as_const(m_tabs))
        rows->removeWidget(tab);
    // Button i goes to row i / columns and column i % columns; with 3 columns, the eighth button
    // (i = 7) lands in row 2, column 1.
    for (int i = 0; i < m_tabs.size(); ++i)
        rows->addWidget(m_tabs[i], i / columns, i % columns);
}

tk::DBGrid *Tpick_list_form::active_grid() const
{
    // QList::value returns a default Page, with a null grid and table, when the current index is
    // out of range, such as -1 with no page current.
    return m_pages.value(m_ui->PageControl1->currentIndex()).grid;
}

tk::Table *Tpick_list_form::active_table() const
{
    return m_pages.value(m_ui->PageControl1->currentIndex()).table;
}

void Tpick_list_form::discard_pending(tk::Table *keep)
{
    // Because table is a QPointer, a destroyed table reads as null and is skipped.
    for (const Page &p : std::as_const(m_pages))
        if (p.table && p.table != keep && p.table->isEditing())
            p.table->cancel();
}

void Tpick_list_form::FormActivate()
{
    m_ui->PageControl1->setCurrentIndex(0);
    btns_normal_state();
    flds_normal_state();
    // Moving a table would post a row left pending: drop it first.
    discard_pending();
    TDataModule2 *dm = DataModule2;
    // Moves every lookup table to its first row; the tables are named here rather than taken from
    // m_pages.
    for (tk::Table *t : {dm->IBTable_carrier, dm->IBTable_category, dm->IBTable_city, dm->IBTable_comment,
                         dm->IBTable_comment_js, dm->IBTable_contact_name, dm->IBTable_item,
                         dm->IBTable_postitle, dm->IBTable_poscode, dm->IBTable_reason})
        t->first();
}

void Tpick_list_form::btn_addClick()
{
    btns_add_edit_state();
    flds_add_edit_state();
    // flds_add_edit_state runs first, so only the active grid is writable when the new row
    // appears.
    active_table()->append();
    active_grid()->setFocus();
}

void Tpick_list_form::btn_editClick()
{
    btns_add_edit_state();
    flds_add_edit_state();
    active_table()->edit();
    active_grid()->setFocus();
}

void Tpick_list_form::btn_deleteClick()
{
    // The row is removed only on Yes; the buttons and grids return to normal either way.
    if (tk::prompts().ask(QStringLiteral("RECORD DELETE REQUESTED"),
                          QStringLiteral("Do You Really Want to Delete The Record, It's permanent!!!!!!!"),
                          tk::Buttons::YesNo) == tk::Answer::Yes)
        active_table()->remove();
    btns_normal_state();
    flds_normal_state();
}

void Tpick_list_form::btn_saveClick()
{
    tk::Table *t = active_table();
    t->post(); // a refusal leaves the row pending and the window in add/edit
    // Rows pending on other pages are cancelled; t is passed as keep so the row just posted is
    // left untouched.
    discard_pending(t);
    btns_normal_state();
    flds_normal_state();
}

void Tpick_list_form::btn_cancelClick()
{
    btns_normal_state();
    flds_normal_state();
    // Cancels the active table's row first, then any row still pending on another page.
    active_table()->cancel();
    discard_pending();
}

void Tpick_list_form::btns_normal_state()
{
    m_ui->btn_add->setEnabled(true);
    m_ui->btn_edit->setEnabled(true);
    m_ui->btn_delete->setEnabled(true);
    m_ui->btn_save->setEnabled(false);
    m_ui->btn_cancel->setEnabled(false);
}

void Tpick_list_form::btns_add_edit_state()
{
    m_ui->btn_add->setEnabled(false);
    m_ui->btn_edit->setEnabled(false);
    m_ui->btn_delete->setEnabled(false);
    m_ui->btn_save->setEnabled(true);
    m_ui->btn_cancel->setEnabled(true);
}

void Tpick_list_form::flds_normal_state()
{
    // In the normal state every grid is enabled but read-only, so rows can be browsed but not
    // typed into.
    for (const Page &p : std::as_const(m_pages)) {
        p.grid->setEnabled(true);
        p.grid->setReadOnly(true);
    }
}

void Tpick_list_form::flds_add_edit_state()
{
    tk::DBGrid *active = active_grid();
    // Only the active page's grid becomes writable; the others stay read-only.
    for (const Page &p : std::as_const(m_pages))
        p.grid->setReadOnly(p.grid != active);
}
