/*
 * A dialog for browsing and editing the rows of the job-search table that lives in the global data
 * module, with each input field bound to one column of it. The constructor fills the fixed choice
 * lists, binds the fields and the read-only grid, and routes every button click through
 * tk::guarded. The window moves between a browse state (grid on, fields, Save and Cancel off) and
 * an edit state (fields on, a date picker laid over the date field). Save takes the picker's date,
 * posts the row so it has a PK and a chain number (REFNUM), and can push ACTIVE_ onto every row
 * with that REFNUM. The filter chosen in TFilter_Records lives in m_filter and is set again each
 * time the table is reopened.
 */
#include "jobsearch/Unit6.h"

#include "app/Unit2.h"
#include "app/artwork.h"
#include "app/ulib.h"
#include "payments/fieldkeys.h"
#include "toolkit/dbwidgets.h"
#include "toolkit/errors.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"
#include "ui_Unit6.h"

#include <QKeyEvent>
#include <QShowEvent>

namespace {

// Items of the three true/false combo boxes: email, active and submitted.
const QStringList kTruthItems = {QStringLiteral("TRUE"), QStringLiteral("FALSE")};

// Items of the state combo box, with "--" as the first item before the two-letter codes.
const QStringList kStates = {QStringLiteral("--"),
                             "AL",
                             "AK",
                             "AS",
                             "AZ",
                             "AR",
                             "CA",
                             "CO",
                             "CT",
                             "DE",
                             "DC",
                             "FM",
                             "FL",
                             "GA",
                             "GU",
                             "HI",
                             "ID",
                             "IL",
                             "IN",
                             "IA",
                             "KS",
                             "KY",
                             "LA",
                             "ME",
                             "MH",
                             "MD",
                             "MA",
                             "MI",
                             "MN",
                             "MS",
                             "MO",
                             "MT",
                             "NE",
                             "NV",
                             "NH",
                             "NJ",
                             "NM",
                             "NY",
                             "NC",
                             "ND",
                             "MP",
                             "OH",
                             "OK",
                             "OR",
                             "PA",
                             "PR",
                             "RI",
                             "SC",
                             "SD",
                             "TN",
                             "TX",
                             "UT",
                             "VT",
                             "VA",
                             "VI",
                             "WA",
                             "WV",
                             "WI",
                             "WY",
                             "AA",
                             "AE",
                             "AP"};

// Index name set by reopen_newest_first, so the grid's order after a save comes from this index.
const char *const kNewestFirst = "YYYYMMDD_TIME_DESCENDING";

// Columns a follow-up copies from the contact it follows.
const char *const kFollowupColumns[] = {"POS_CITY",  "COMMENT",   "CONTACT_NAME", "EMAIL",
                                        "ITEM_FILE", "POS_TYPE",  "POS_TITLE",    "REASON_NO_SUBMIT",
                                        "POS_STATE", "SUBMITTED", "TIME_"};

} // namespace

// m_ui is owned by the unique_ptr; setupUi must run before anything in the body touches m_ui.
TJob_Search::TJob_Search(QWidget *owner) : QDialog(owner), m_ui(std::make_unique<Ui::TJob_Search>())
{
    m_ui->setupUi(this);
    m_ui->Image1->setPixmap(quorvel_picture(QSize(170, 120)));

    // Every field is bound to IBTable_job_search; the other tables of the same data module only
    // feed the drop-down lists.
    TDataModule2 *dm = DataModule2;
    tk::Table *t = dm->IBTable_job_search;

    m_ui->fld_email->addItems(kTruthItems);
    m_ui->fld_active->addItems(kTruthItems);
    m_ui->fld_submitted->addItems(kTruthItems);
    m_ui->fld_state->addItems(kStates);

    m_ui->fld_date->setDataField(t, QStringLiteral("DATE_"));
    // The time drop-down takes its X24_HOUR values from IBTable_time10 and shows the X24_HOUR and
    // X12_HOUR columns; the chosen value goes to TIME_.
    m_ui->fld_time->setListSource(dm->IBTable_time10, QStringLiteral("X24_HOUR"),
                                  QStringLiteral("X24_HOUR;X12_HOUR"));
    m_ui->fld_time->setDropDownRows(15);
    m_ui->fld_time->setDataField(t, QStringLiteral("TIME_"));
    m_ui->fld_contact_name->setListSource(dm->IBTable_contact_name, QStringLiteral("CONTACT_NAME"));
    m_ui->fld_contact_name->setDropDownRows(7);
    m_ui->fld_contact_name->setDataField(t, QStringLiteral("CONTACT_NAME"));
    m_ui->fld_email->setDataField(t, QStringLiteral("EMAIL"));
    m_ui->fld_active->setDataField(t, QStringLiteral("ACTIVE_"));
    m_ui->fld_city->setListSource(dm->IBTable_city, QStringLiteral("CITY"));
    m_ui->fld_city->setDropDownRows(7);
    m_ui->fld_city->setDataField(t, QStringLiteral("POS_CITY"));
    m_ui->fld_state->setDataField(t, QStringLiteral("POS_STATE"));
    m_ui->fld_postitle->setListSource(dm->IBTable_postitle, QStringLiteral("POS_TITLE"));
    m_ui->fld_postitle->setDropDownRows(15);
    m_ui->fld_postitle->setDataField(t, QStringLiteral("POS_TITLE"));
    m_ui->fld_pos_type->setListSource(dm->IBTable_poscode, QStringLiteral("POS_CODE"),
                                      QStringLiteral("POS_CODE;POS_DESC"));
    m_ui->fld_pos_type->setDropDownRows(7);
    m_ui->fld_pos_type->setDataField(t, QStringLiteral("POS_TYPE"));
    m_ui->fld_submitted->setDataField(t, QStringLiteral("SUBMITTED"));
    m_ui->fld_reason->setListSource(dm->IBTable_reason, QStringLiteral("REASON"));
    m_ui->fld_reason->setDropDownRows(7);
    m_ui->fld_reason->setDataField(t, QStringLiteral("REASON_NO_SUBMIT"));
    m_ui->fld_item_file->setDataField(t, QStringLiteral("ITEM_FILE"));
    m_ui->fld_comment->setListSource(dm->IBTable_comment_js, QStringLiteral("COMMENT"));
    m_ui->fld_comment->setDropDownRows(7);
    m_ui->fld_comment->setDataField(t, QStringLiteral("COMMENT"));
    m_ui->fld_memo->setDataField(t, QStringLiteral("MEMO"));

    // The grid shows nine columns of the same table; being read-only, rows change only through the
    // bound fields and the buttons.
    m_ui->DBGrid1->setDataSource(
        t, {
               {QStringLiteral("ACTIVE_"), QStringLiteral("ACTIVE_"), 0, {}, true},
               {QStringLiteral("DATE_"), QStringLiteral("DATE"), 70, {}, true},
               {QStringLiteral("TIME_"), QStringLiteral("TIME"), 0, {}, true},
               {QStringLiteral("POS_TITLE"), QStringLiteral("TITLE"), 200, {}, true},
               {QStringLiteral("CONTACT_NAME"), QStringLiteral("CONTACT"), 175, {}, true},
               {QStringLiteral("EMAIL"), QStringLiteral("EMAIL"), 0, {}, true},
               {QStringLiteral("POS_TYPE"), QStringLiteral("TYPE"), 0, {}, true},
               {QStringLiteral("POS_CITY"), QStringLiteral("CITY"), 165, {}, true},
               {QStringLiteral("POS_STATE"), QStringLiteral("STATE"), 0, {}, true},
           });
    m_ui->DBGrid1->setReadOnly(true);
    // The fields keep their place when the check box comes and goes.
    QSizePolicy keep = m_ui->fld_related->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_ui->fld_related->setSizePolicy(keep);

    // Each handler runs inside tk::guarded. Several handlers restore the window state and then
    // rethrow, so the exception reaches that wrapper instead of the Qt event loop.
    auto wire = [this](QPushButton *button, void (TJob_Search::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { tk::guarded([&] { (this->*handler)(); }); });
    };
    wire(m_ui->btn_add, &TJob_Search::btn_addClick);
    wire(m_ui->btn_followup, &TJob_Search::btn_followupClick);
    wire(m_ui->btn_edit, &TJob_Search::btn_editClick);
    wire(m_ui->btn_delete, &TJob_Search::btn_deleteClick);
    wire(m_ui->btn_save, &TJob_Search::btn_saveClick);
    wire(m_ui->btn_cancel, &TJob_Search::btn_cancelClick);
    wire(m_ui->btn_filter_records, &TJob_Search::btn_filter_recordsClick);

    // These six fields send their key presses to eventFilter below, which hands them to the
    // matching KeyDown handler.
    for (QWidget *w :
         {static_cast<QWidget *>(m_ui->fld_contact_name), static_cast<QWidget *>(m_ui->fld_city),
          static_cast<QWidget *>(m_ui->fld_postitle), static_cast<QWidget *>(m_ui->fld_reason),
          static_cast<QWidget *>(m_ui->fld_comment), static_cast<QWidget *>(m_ui->fld_item_file)})
        w->installEventFilter(this);

    // At construction m_filter is still default-built, so the label shows that filter's describe()
    // text.
    show_filter_line();
}

// Defined here, where ui_Unit6.h makes Ui::TJob_Search complete, because the unique_ptr's deleter
// needs the complete type.
TJob_Search::~TJob_Search() = default;

// Looked up on every call rather than stored.
tk::Table *TJob_Search::table() const
{
    return DataModule2->IBTable_job_search;
}

void TJob_Search::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows requested by the program reset the window through FormActivate. Spontaneous shows
    // from the window system, such as restoring a minimised window, leave an edit in progress as
    // it is.
    if (!event->spontaneous())
        tk::guarded([this] { FormActivate(); });
}

// done() handles accept, reject and close alike. The cleanup runs inside tk::guarded before
// QDialog::done closes the dialog.
void TJob_Search::done(int result)
{
    // The table object is shared: a row left pending or a filter left on would
    // be posted or walked by the next window that uses it.
    tk::guarded([this] {
        tk::Table *t = table();
        if (t->isEditing())
            t->cancel();
        // Resetting m_filter and calling set_user_filter gives an empty condition, which turns
        // filtering off; the close and open around it re-read the rows.
        if (!m_filter.isEmpty()) {
            m_filter = JobSearchFilter();
            t->close();
            set_user_filter();
            t->open();
        }
    });
    QDialog::done(result);
}

bool TJob_Search::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // Only key presses are passed on; any other event type goes straight to QDialog's filter.
        const int key = static_cast<QKeyEvent *>(event)->key();
        bool handled = false;
        tk::guarded([&] {
            if (watched == m_ui->fld_contact_name)
                handled = fld_contact_nameKeyDown(key);
            else if (watched == m_ui->fld_city)
                handled = fld_cityKeyDown(key);
            else if (watched == m_ui->fld_postitle)
                handled = fld_postitleKeyDown(key);
            else if (watched == m_ui->fld_reason)
                handled = fld_reasonKeyDown(key);
            else if (watched == m_ui->fld_comment)
                handled = fld_commentKeyDown(key);
            else if (watched == m_ui->fld_item_file)
                handled = fld_item_fileKeyDown(key);
        });
        // A consumed key is swallowed, so the field never sees it.
        if (handled)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- states

void TJob_Search::btns_normal()
{
    // Browse state. Filter stays enabled in both states because btn_filter_recordsClick itself
    // refuses to filter while a row is pending.
    m_ui->btn_add->setEnabled(true);
    m_ui->btn_edit->setEnabled(true);
    m_ui->btn_delete->setEnabled(true);
    m_ui->btn_save->setEnabled(false);
    m_ui->btn_cancel->setEnabled(false);
    m_ui->btn_filter_records->setEnabled(true);
}

void TJob_Search::btns_edit_add()
{
    // Edit state: only Save, Cancel and Filter can be pressed.
    m_ui->btn_add->setEnabled(false);
    m_ui->btn_edit->setEnabled(false);
    m_ui->btn_delete->setEnabled(false);
    m_ui->btn_save->setEnabled(true);
    m_ui->btn_cancel->setEnabled(true);
    m_ui->btn_filter_records->setEnabled(true);
}

// The fourteen bound fields that are enabled and disabled together; the grid and fld_related are
// switched separately because they go the opposite way or also change visibility.
static QList<QWidget *> dataFields(Ui::TJob_Search *ui)
{
    return {ui->fld_date,   ui->fld_time,      ui->fld_contact_name, ui->fld_email,    ui->fld_active,
            ui->fld_city,   ui->fld_state,     ui->fld_postitle,     ui->fld_pos_type, ui->fld_submitted,
            ui->fld_reason, ui->fld_item_file, ui->fld_comment,      ui->fld_memo};
}

void TJob_Search::flds_normal()
{
    for (QWidget *w : dataFields(m_ui.get()))
        w->setEnabled(false);
    m_ui->DBGrid1->setEnabled(true);
    // In browse state the related-records box is both disabled and hidden; the retained size
    // policy keeps the other fields in place.
    m_ui->fld_related->setEnabled(false);
    m_ui->fld_related->setVisible(false);
}

void TJob_Search::flds_edit()
{
    for (QWidget *w : dataFields(m_ui.get()))
        w->setEnabled(true);
    m_ui->DBGrid1->setEnabled(false);
    m_ui->fld_related->setEnabled(true);
    m_ui->fld_related->setVisible(true);
}

void TJob_Search::show_picker()
{
    // The picker shares fld_date's cell; raising it puts it exactly over the field.
    m_ui->DateTimePicker_date->setGeometry(m_ui->fld_date->geometry());
    m_ui->DateTimePicker_date->setEnabled(true);
    m_ui->DateTimePicker_date->setVisible(true);
    m_ui->DateTimePicker_date->raise();
}

void TJob_Search::hide_picker()
{
    m_ui->DateTimePicker_date->setVisible(false);
    m_ui->DateTimePicker_date->setEnabled(false);
}

// ---------------------------------------------------------------- handlers

void TJob_Search::FormActivate()
{
    // Brings the window back to browse state; it does not cancel a row that may still be pending
    // in the table.
    btns_normal();
    flds_normal();
    hide_picker();
    m_ui->Panel1->setStyleSheet(QStringLiteral("QFrame#Panel1 { background-color: rgb(0, 255, 0); }"));
    show_filter_line();
}

void TJob_Search::btn_addClick()
{
    btns_edit_add();
    flds_edit();
    show_picker();
    // The appended row stays pending until Save posts it or Cancel drops it.
    table()->append();
}

void TJob_Search::btn_editClick()
{
    tk::Table *t = table();
    // The active flag as it stood before editing, which Save compares against to decide whether to
    // stamp ACTIVE_CHANGED. Add never sets it, and Save only checks it in Edit state.
    m_active_at_edit = ulib::isTrueText(t->asString(QStringLiteral("ACTIVE_")));
    btns_edit_add();
    flds_edit();
    show_picker();
    t->edit();
    // A record without a date starts from today's date.
    const QString shown = m_ui->fld_date->text().trimmed();
    m_ui->DateTimePicker_date->setDate(shown.isEmpty() ? QDate::currentDate()
                                                       : ulib::parseShortDateTime(shown).date());
}

void TJob_Search::btn_deleteClick()
{
    // The row is removed only on Yes; the window returns to browse state whatever the answer.
    if (tk::prompts().ask(QStringLiteral("RECORD DELETE REQUESTED"),
                          QStringLiteral("Do You Really Want to Delete The Record, It's permanent!!!!!!!"),
                          tk::Buttons::YesNo) == tk::Answer::Yes)
        table()->remove();
    btns_normal();
    flds_normal();
    hide_picker();
}

void TJob_Search::btn_cancelClick()
{
    table()->cancel();
    btns_normal();
    flds_normal();
    hide_picker();
}

void TJob_Search::btn_saveClick()
{
    tk::Table *t = table();
    // The saved date comes from the picker, not from fld_date. DATE_, YYYYMMDD and the field all
    // get the same text, so the two columns always agree.
    const QString dateText = ulib::shortDateText(m_ui->DateTimePicker_date->date());
    m_ui->fld_date->setText(dateText);
    t->setAsString(QStringLiteral("DATE_"), dateText);
    t->setAsString(QStringLiteral("YYYYMMDD"), ulib::_ulib_Date_To_YYYYMMDD(ulib::parseShortDate(dateText)));

    // Browse state is set before posting; the catch below returns to edit state if the post leaves
    // the row pending.
    btns_normal();
    flds_normal();
    try {
        // ACTIVE_CHANGED is stamped with today only when an existing row is edited and its active
        // flag now differs from m_active_at_edit.
        if (t->state() == tk::Table::State::Edit &&
            ulib::isTrueText(t->asString(QStringLiteral("ACTIVE_"))) != m_active_at_edit)
            t->setValue(QStringLiteral("ACTIVE_CHANGED"), QDate::currentDate());
        // A blank PK gets a key built from the current date and time; an existing PK is kept.
        if (t->asString(QStringLiteral("PK")).trimmed().isEmpty())
            t->setAsString(QStringLiteral("PK"), ulib::keyText(ulib::_ulib_refnum_from_tdatetime()));
        // The row is posted, then edited again, so REFNUM is written as a second change to the
        // stored row. A blank REFNUM gets a new time-based number; an existing one is stored again
        // after conversion from its text form.
        t->post();
        t->edit();
        const QString refnum = t->asString(QStringLiteral("REFNUM"));
        if (refnum.trimmed().isEmpty())
            t->setValue(QStringLiteral("REFNUM"),
                        ulib::keyFromText(ulib::keyText(ulib::_ulib_refnum_from_tdatetime())));
        else
            t->setValue(QStringLiteral("REFNUM"), ulib::keyFromText(refnum));
        t->post();
    } catch (...) {
        // A refused row stays pending: give the user the fields back to mend it or cancel.
        if (t->isEditing()) {
            btns_edit_add();
            flds_edit();
        }
        // Rethrown so the wrapper from the constructor receives the error.
        throw;
    }
    // The picker is hidden only once both posts have succeeded.
    hide_picker();

    // Whether or not the chain update fails, the box is cleared and the table is reopened with the
    // user's filter and the index.
    try {
        if (m_ui->fld_related->isChecked())
            update_related_records();
    } catch (...) {
        m_ui->fld_related->setChecked(false);
        reopen_newest_first();
        throw;
    }
    m_ui->fld_related->setChecked(false);
    reopen_newest_first();
}

void TJob_Search::update_related_records()
{
    tk::Table *t = table();
    // Read from the just-saved row before the table is closed and filtered by chain.
    const bool active = ulib::isTrueText(t->asString(QStringLiteral("ACTIVE_")));
    const QString text =
        QStringLiteral("You have asked me to update related records to the status of ") +
        m_ui->fld_active->currentText() + QStringLiteral(".\n") +
        QStringLiteral("If you answer \"OK\", it could take awhile to update, depending on the amount of\n") +
        QStringLiteral("data you have.  If you answer \"CANCEL\", the related records will not be changed\n");
    // Any answer other than OK leaves the chain untouched; the caller still reopens the table.
    if (tk::prompts().ask(QStringLiteral("RELATED RECORDS WARNING"), text, tk::Buttons::OkCancel) !=
        tk::Answer::Ok)
        return;

    // The chain number must be read before close; the filter below replaces the user's filter
    // until reopen_newest_first sets it again.
    const double refnum = t->asFloat(QStringLiteral("REFNUM"));
    t->close();
    t->setFilter(QStringLiteral("REFNUM = ?"), {refnum});
    t->setFiltered(true);
    // The chain index finds the rows without reading the whole table.
    t->setIndexName(QStringLiteral("REFNUM_YYYYMMDD_POS_TITLE"));
    t->open();

    // One transaction for the chain, committed also when a row fails, so the
    // rows already changed stay changed.
    tk::Connection &conn = DataModule2->IBDatabase_quorvel_4;
    // The transaction starts before the walk, and controls are disabled so bound widgets are not
    // refreshed for each row.
    conn.startTransaction();
    t->disableControls();
    try {
        const QDate today = QDate::currentDate();
        // Every row with this REFNUM is rewritten, the row just saved included, each with its own
        // edit and post.
        for (t->first(); !t->eof(); t->next()) {
            t->edit();
            t->setValue(QStringLiteral("ACTIVE_"), active ? QStringLiteral("T") : QStringLiteral("F"));
            t->setValue(QStringLiteral("ACTIVE_CHANGED"), today);
            t->post();
        }
    } catch (...) {
        // The failed row's pending edit is dropped before the commit, so only completed posts are
        // committed.
        if (t->isEditing())
            t->cancel();
        conn.commit();
        t->enableControls();
        throw;
    }
    conn.commit();
    t->enableControls();

    // The chain filter is removed here; the caller then sets the user's filter again.
    t->close();
    t->setFilter(QString());
    t->open();
    t->setFiltered(false);
}

void TJob_Search::btn_followupClick()
{
    tk::Table *t = table();
    if (t->isEditing()) {
        // Starting a new row would post the pending one without Save's work.
        tk::prompts().ask(
            QStringLiteral("FOLLOW-UP"),
            QStringLiteral("Save or cancel the record being edited before starting a follow-up."),
            tk::Buttons::Ok);
        return;
    }
    // The values are read as text before anything is posted or appended, because btn_addClick
    // moves the current row to the new one.
    QStringList texts;
    for (const char *column : kFollowupColumns)
        texts << t->asString(QLatin1String(column));
    QString refnum = t->asString(QStringLiteral("REFNUM"));
    // On an empty table there is no contact to copy from, so refnum stays blank and the follow-up
    // gets its REFNUM only when Save runs.
    if (refnum.trimmed().isEmpty() && !t->isEmpty()) {
        // A contact without a chain number gets one now, so that it and its
        // follow-ups can be updated together.
        t->edit();
        t->setValue(QStringLiteral("REFNUM"),
                    ulib::keyFromText(ulib::keyText(ulib::_ulib_refnum_from_tdatetime())));
        t->post();
        refnum = t->asString(QStringLiteral("REFNUM"));
    }
    const QString today = ulib::shortDateText(QDate::currentDate());

    // btn_addClick appends the new row and enters edit state. The saved texts are then written
    // back in kFollowupColumns order, so index i matches the column read above.
    btn_addClick();
    if (!refnum.trimmed().isEmpty())
        t->setValue(QStringLiteral("REFNUM"), ulib::keyFromText(refnum));
    int i = 0;
    for (const char *column : kFollowupColumns)
        t->setAsString(QLatin1String(column), texts.at(i++));
    // A follow-up starts dated today with an empty memo; the picker is set as well, because Save
    // takes the date from it.
    t->setAsString(QStringLiteral("DATE_"), today);
    t->setValue(QStringLiteral("MEMO"), QString());
    m_ui->DateTimePicker_date->setDate(QDate::currentDate());
}

void TJob_Search::btn_filter_recordsClick()
{
    if (table()->isEditing()) {
        // Re-reading the rows would drop the pending one.
        tk::prompts().ask(
            QStringLiteral("FILTER RECORDS"),
            QStringLiteral("Save or cancel the record being edited before filtering the records."),
            tk::Buttons::Ok);
        return;
    }
    // The dialog is destroyed at the end of this block, so its result and filter are copied out
    // first. A result other than Applied or Cleared leaves the filter as it was.
    int result = 0;
    JobSearchFilter chosen;
    {
        // The dialog starts from the filter now in force.
        TFilter_Records dialog(this, m_filter);
        result = dialog.exec();
        chosen = dialog.filter();
    }
    if (result == TFilter_Records::Applied)
        apply_filter(chosen);
    else if (result == TFilter_Records::Cleared)
        clear_filter();
}

void TJob_Search::apply_filter(const JobSearchFilter &filter)
{
    tk::Table *t = table();
    // Unlike the button handler, this throws rather than prompting when a row is pending.
    if (t->isEditing())
        throw tk::Exception(
            QStringLiteral("Save or cancel the record being edited before filtering the records."));
    // The label is updated before the reopen, so it shows the new filter even if opening fails.
    m_filter = filter;
    show_filter_line();
    t->close();
    set_user_filter();
    t->open();
}

// condition() fills params for its placeholders; an empty condition switches filtering off.
void TJob_Search::set_user_filter()
{
    tk::Table *t = table();
    QVariantList params;
    const QString condition = m_filter.condition(&params);
    t->setFilter(condition, params);
    t->setFiltered(!condition.isEmpty());
}

// The filter and index are set while the table is closed, and open applies both.
void TJob_Search::reopen_newest_first()
{
    tk::Table *t = table();
    t->close();
    set_user_filter();
    t->setIndexName(QLatin1String(kNewestFirst));
    t->open();
}

void TJob_Search::show_filter_line()
{
    // The label text comes from the filter itself.
    m_ui->lbl_current_filter->setText(m_filter.describe());
}

// ---------------------------------------------------------------- F2 keys

bool TJob_Search::fld_contact_nameKeyDown(int key)
{
    // Each KeyDown handler returns whether the key was consumed, which eventFilter uses to swallow
    // it.
    return lookup_field_key(this, key, m_ui->fld_contact_name);
}

bool TJob_Search::fld_cityKeyDown(int key)
{
    return lookup_field_key(this, key, m_ui->fld_city);
}

bool TJob_Search::fld_postitleKeyDown(int key)
{
    return lookup_field_key(this, key, m_ui->fld_postitle);
}

bool TJob_Search::fld_reasonKeyDown(int key)
{
    return lookup_field_key(this, key, m_ui->fld_reason);
}

bool TJob_Search::fld_commentKeyDown(int key)
{
    return lookup_field_key(this, key, m_ui->fld_comment);
}

bool TJob_Search::fld_item_fileKeyDown(int key)
{
    // The item-file field goes to file_field_key, while the other five fields use
    // lookup_field_key.
    return file_field_key(this, key, m_ui->fld_item_file, false);
}
