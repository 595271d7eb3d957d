/*
 * Edits the job title translation table in a grid that takes typing only while a row is added or
 * edited, with the buttons switching between two states. Two mass changes walk every row the table
 * currently shows. The first sets CHANGE_TO to Edit2's text where CHANGE_FROM contains Edit1's.
 * The second sets REASON_NO_SUBMIT to Edit4's text where CHANGE_TO contains Edit3's. Focusing one
 * pair of edits locks the other pair in red until Reset or the end of a run, so only one mass
 * change is prepared at a time. Closing cancels a pending row and drops any filter, because the
 * table object is shared.
 */
#include "jobsearch/Unitjted.h"

#include "app/Unit2.h"
#include "app/artwork.h"
#include "toolkit/connection.h"
#include "toolkit/dbwidgets.h"
#include "toolkit/errors.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"
#include "ui_Unitjted.h"

#include <QShowEvent>

namespace {

// Rows the bulk edits added and rows still without a reason; the reason of a
// row left empty is stored as null, so null counts as empty.
const char *const kNewRecordsFilter = "CHANGE_TO = '*** NEW ENTRY, EDIT ME ***' OR REASON_NO_SUBMIT = '' "
                                      "OR REASON_NO_SUBMIT IS NULL";

const char *const kLockedStyle = "QLineEdit { background-color: red; }";

// REASON_NO_SUBMIT must stay the first column, because reasonPickList() reads the pick list of
// column 0.
QList<tk::GridColumn> gridColumns(const QStringList &reasons)
{
    return {
        {QStringLiteral("REASON_NO_SUBMIT"), QStringLiteral("REASON_NO_SUBMIT"), 260, reasons, false},
        {QStringLiteral("CHANGE_FROM"), QStringLiteral("CHANGE_FROM"), 260, {}, false},
        {QStringLiteral("CHANGE_TO"), QStringLiteral("CHANGE_TO"), 260, {}, false},
    };
}

} // namespace

TJob_Title_Edit::TJob_Title_Edit(QWidget *owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::TJob_Title_Edit>())
{
    m_ui->setupUi(this);
    // Fixed border, no title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_ui->Image1->setPixmap(quorvel_picture(QSize(170, 120)));

    // The reason pick list starts empty and is filled by add_reason_no_submit_pick_list() when
    // Edit is pressed.
    m_ui->DBGrid1->setDataSource(table(), gridColumns({}));
    m_ui->DBGrid1->setReadOnly(true);

    // Connects a button to a member handler through a pointer to member, and each click runs
    // inside tk::guarded.
    auto wire = [this](QPushButton *button, void (TJob_Title_Edit::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { tk::guarded([&] { (this->*handler)(); }); });
    };
    wire(m_ui->btn_add, &TJob_Title_Edit::btn_addClick);
    wire(m_ui->btn_edit, &TJob_Title_Edit::btn_editClick);
    wire(m_ui->btn_delete, &TJob_Title_Edit::btn_deleteClick);
    wire(m_ui->btn_save, &TJob_Title_Edit::btn_saveClick);
    wire(m_ui->btn_cancel, &TJob_Title_Edit::btn_cancelClick);
    wire(m_ui->btn_exit, &TJob_Title_Edit::btn_exitClick);
    wire(m_ui->btn_show_new_records, &TJob_Title_Edit::btn_show_new_recordsClick);
    wire(m_ui->btn_show_all_records, &TJob_Title_Edit::btn_show_all_recordsClick);
    wire(m_ui->btn_mass_change, &TJob_Title_Edit::btn_mass_changeClick);
    wire(m_ui->btn_mass_change2, &TJob_Title_Edit::btn_mass_change2Click);
    wire(m_ui->btn_reset, &TJob_Title_Edit::btn_resetClick);

    // All four edits type in upper case and report focus to eventFilter(). Edit4 has no branch
    // there, so focusing it locks nothing.
    for (QLineEdit *e : {m_ui->Edit1, m_ui->Edit2, m_ui->Edit3, m_ui->Edit4}) {
        tk::typeUpperCase(e);
        e->installEventFilter(this);
    }
    // Any change to Edit1's text ticks cb_confirm again, so an edited search defaults back to
    // asking row by row.
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
}

TJob_Title_Edit::~TJob_Title_Edit() = default;

tk::Table *TJob_Title_Edit::table() const
{
    return DataModule2->IBTable_js_edit;
}

void TJob_Title_Edit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore from minimised, are skipped, so a restore keeps the
    // four edits' text and the button state.
    if (!event->spontaneous())
        tk::guarded([this] { FormActivate(); });
}

bool TJob_Title_Edit::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus-in is acted on, and the base result is returned, so the event still proceeds.
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_ui->Edit1)
            Edit1Enter();
        else if (watched == m_ui->Edit2)
            Edit2Enter();
        else if (watched == m_ui->Edit3)
            Edit3Enter();
    }
    return QDialog::eventFilter(watched, event);
}

void TJob_Title_Edit::done(int result)
{
    // The translation table is shared with the bulk edits, which must walk every
    // row: leave no pending row and no filter behind.
    tk::guarded([this] {
        tk::Table *t = table();
        // A pending row is cancelled first, so changing the filter does not post it.
        if (t->isEditing())
            t->cancel();
        // Both are checked because a filter string can be left set while filtering is off.
        if (t->filtered() || !t->filter().isEmpty()) {
            t->setFilter(QString());
            t->setFiltered(false);
        }
    });
    QDialog::done(result);
}

// ---------------------------------------------------------------- states

void TJob_Title_Edit::btns_normal()
{
    m_ui->btn_edit->setEnabled(true);
    m_ui->btn_delete->setEnabled(true);
    m_ui->btn_exit->setEnabled(true);
    m_ui->btn_save->setEnabled(false);
    m_ui->btn_cancel->setEnabled(false);
    // Neither state function touches btn_add.
    m_ui->DBGrid1->setReadOnly(true);
}

void TJob_Title_Edit::btns_edit_add()
{
    m_ui->btn_edit->setEnabled(false);
    m_ui->btn_delete->setEnabled(false);
    m_ui->btn_exit->setEnabled(false);
    m_ui->btn_save->setEnabled(true);
    m_ui->btn_cancel->setEnabled(true);
    // Cells take typing only while a row is being added or edited.
    m_ui->DBGrid1->setReadOnly(false);
}

// lock() disables and paints the two given edits; unlock_all() undoes this for all four.
void TJob_Title_Edit::lock(QLineEdit *a, QLineEdit *b)
{
    for (QLineEdit *e : {a, b}) {
        e->setEnabled(false);
        e->setStyleSheet(QLatin1String(kLockedStyle));
    }
}

void TJob_Title_Edit::unlock_all()
{
    for (QLineEdit *e : {m_ui->Edit1, m_ui->Edit2, m_ui->Edit3, m_ui->Edit4}) {
        e->setEnabled(true);
        e->setStyleSheet(QString());
    }
}

// ---------------------------------------------------------------- handlers

void TJob_Title_Edit::FormActivate()
{
    m_ui->Panel1->setStyleSheet(QStringLiteral("QFrame#Panel1 { background-color: rgb(0, 255, 0); }"));
    for (QLineEdit *e : {m_ui->Edit1, m_ui->Edit2, m_ui->Edit3, m_ui->Edit4})
        e->clear();
    btns_normal();
}

void TJob_Title_Edit::btn_addClick()
{
    btns_edit_add();
    // The row is appended after the buttons switch, so Save or Cancel is offered for it.
    table()->append();
}

void TJob_Title_Edit::btn_editClick()
{
    btns_edit_add();
    table()->edit();
    // The list is reloaded on each Edit, so reasons added since then appear. Add does not reload
    // it and keeps whatever list the last Edit loaded, or none.
    add_reason_no_submit_pick_list();
}

void TJob_Title_Edit::add_reason_no_submit_pick_list()
{
    tk::Table *reasons = DataModule2->IBTable_reason;
    QStringList list;
    // Bound controls are paused during the walk and re-enabled on both the normal and the
    // exception path before rethrowing.
    reasons->disableControls();
    try {
        for (reasons->first(); !reasons->eof(); reasons->next())
            list << reasons->asString(QStringLiteral("REASON"));
        // Leaves the reasons table on its first row.
        reasons->first();
    } catch (...) {
        reasons->enableControls();
        throw;
    }
    reasons->enableControls();
    // Replaces all three columns, with the new list on the first.
    m_ui->DBGrid1->setColumns(gridColumns(list));
}

QStringList TJob_Title_Edit::reasonPickList() const
{
    // If the grid has no columns, value(0) gives a default column whose pick list is empty.
    return m_ui->DBGrid1->tableModel()->columns().value(0).pickList;
}

void TJob_Title_Edit::btn_deleteClick()
{
    // Deletes only on Yes; the buttons return to normal either way.
    if (tk::prompts().ask(QStringLiteral("RECORD DELETE REQUESTED"),
                          QStringLiteral("Do You Really Want to Delete The Record, It's permanent!!!!!!!"),
                          tk::Buttons::YesNo) == tk::Answer::Yes)
        table()->remove();
    btns_normal();
}

void TJob_Title_Edit::btn_saveClick()
{
    tk::Table *t = table();
    // Uppercases and posts only while a row is pending; otherwise only the buttons reset. For
    // example, "clerk" typed in CHANGE_TO is stored as "CLERK". The reason column is stored as
    // picked.
    if (t->isEditing()) {
        t->setAsString(QStringLiteral("CHANGE_FROM"), t->asString(QStringLiteral("CHANGE_FROM")).toUpper());
        t->setAsString(QStringLiteral("CHANGE_TO"), t->asString(QStringLiteral("CHANGE_TO")).toUpper());
        t->post();
    }
    btns_normal();
}

void TJob_Title_Edit::btn_cancelClick()
{
    table()->cancel();
    btns_normal();
}

void TJob_Title_Edit::btn_exitClick()
{
    close();
}

void TJob_Title_Edit::btn_show_new_recordsClick()
{
    tk::Table *t = table();
    // The filter is turned off before the string changes and on again after it.
    t->setFiltered(false);
    t->setFilter(QLatin1String(kNewRecordsFilter));
    t->setFiltered(true);
    t->first();
}

void TJob_Title_Edit::btn_show_all_recordsClick()
{
    tk::Table *t = table();
    // This is the same reset that done() performs on close.
    t->setFilter(QString());
    t->setFiltered(false);
    t->first();
}

void TJob_Title_Edit::Edit1Change()
{
    m_ui->cb_confirm->setChecked(true);
}

void TJob_Title_Edit::Edit1Enter()
{
    // Entering Edit1 or Edit2 locks Edit3 and Edit4, and Edit3 locks Edit1 and Edit2. They stay
    // locked until Reset or the end of a mass change.
    lock(m_ui->Edit3, m_ui->Edit4);
    m_ui->cb_confirm->setChecked(true);
}

void TJob_Title_Edit::Edit2Enter()
{
    Edit1Enter();
}

void TJob_Title_Edit::Edit3Enter()
{
    lock(m_ui->Edit1, m_ui->Edit2);
    m_ui->cb_confirm->setChecked(true);
}

void TJob_Title_Edit::btn_resetClick()
{
    unlock_all();
    m_ui->cb_confirm->setChecked(true);
}

void TJob_Title_Edit::btn_mass_changeClick()
{
    mass_change(m_ui->Edit1, m_ui->Edit2, QStringLiteral("CHANGE_FROM"), QStringLiteral("CHANGE_TO"));
}

void TJob_Title_Edit::btn_mass_change2Click()
{
    mass_change(m_ui->Edit3, m_ui->Edit4, QStringLiteral("CHANGE_TO"), QStringLiteral("REASON_NO_SUBMIT"));
    // Only this mass change ticks the confirm box again afterwards.
    m_ui->cb_confirm->setChecked(true);
}

void TJob_Title_Edit::mass_change(QLineEdit *searchEdit, QLineEdit *valueEdit, const QString &searchColumn,
                                  const QString &column)
{
    tk::Table *t = table();
    if (t->isEditing()) {
        // The walk would post the pending row as it stands.
        tk::prompts().ask(QStringLiteral("MESSAGE"),
                          QStringLiteral("Save or cancel the record being edited before a mass change."),
                          tk::Buttons::Ok);
        return;
    }
    // Read before the edits are disabled. While it is ticked, each matching row is asked about
    // with Yes, No or Cancel.
    const bool confirm = m_ui->cb_confirm->isChecked();
    searchEdit->setEnabled(false);
    valueEdit->setEnabled(false);
    const QString search = searchEdit->text();
    const QString value = valueEdit->text();
    // The current row's CHANGE_FROM is kept so that locateKey() can return to it after the walk.
    // An empty table leaves it invalid, and the walk ends on the first row.
    const QVariant remembered = t->isEmpty() ? QVariant() : t->value(QStringLiteral("CHANGE_FROM"));

    // size() counts every character typed: "CLK" is accepted and "CL" is refused. The edits are
    // re-enabled, but a pair locked by focus stays locked.
    if (search.size() < 3) {
        tk::prompts().ask(
            QStringLiteral("MESSAGE"),
            QStringLiteral("The \"change from\" string must be at a last 3 characters (no trailing spaces)"),
            tk::Buttons::Ok);
        searchEdit->setEnabled(true);
        valueEdit->setEnabled(true);
        return;
    }
    // Only an empty value is refused; a value made of spaces passes.
    if (value.isEmpty()) {
        tk::prompts().ask(QStringLiteral("MESSAGE"),
                          QStringLiteral("The \"change to\" string must have a value"), tk::Buttons::Ok);
        searchEdit->setEnabled(true);
        valueEdit->setEnabled(true);
        return;
    }

    // One transaction for the run, committed also when a row fails, so the
    // rows already changed stay changed. A silent run need not repaint per row;
    // a confirmed one shows the grid on the row being asked about.
    tk::Connection &conn = DataModule2->IBDatabase_quorvel_4;
    conn.startTransaction();
    if (!confirm)
        t->disableControls();
    // Cancels a row left pending by a failed post, commits, resumes controls paused for a silent
    // run, returns to the remembered row and unlocks the four edits. It runs on both the normal
    // and the error path.
    auto finish = [&] {
        if (t->isEditing())
            t->cancel();
        conn.commit();
        if (!confirm)
            t->enableControls();
        if (remembered.isValid())
            t->locateKey({remembered});
        else
            t->first();
        unlock_all();
    };
    try {
        for (t->first(); !t->eof(); t->next()) {
            // contains() is case sensitive, and the search is typed in upper case, so rows stored
            // in lower case are not matched.
            if (!t->asString(searchColumn).contains(search))
                continue;
            if (confirm) {
                const tk::Answer answer =
                    tk::prompts().ask(QStringLiteral("MESSAGE"), QStringLiteral("Change This Record??????"),
                                      tk::Buttons::YesNoCancel);
                // Cancel ends the walk and keeps the rows already changed; No skips only this row.
                if (answer == tk::Answer::Cancel)
                    break;
                if (answer != tk::Answer::Yes)
                    continue;
            }
            // The changed column is never the searched one, so a row's change does not alter
            // whether it matched.
            t->edit();
            t->setAsString(column, value);
            t->post();
        }
    } catch (...) {
        // A failure inside finish is dropped so that the walk's own exception is the one rethrown.
        try {
            finish();
        } catch (...) {
        }
        throw;
    }
    finish();
}
