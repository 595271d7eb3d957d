/*
 * Edits payment records through field widgets and lookup combos bound to a shared table. During
 * Add or Edit, date pickers are laid over the eight date fields. Add and Edit set m_addEdit, load
 * the pickers (today for Add, stored dates with fallbacks for Edit) and switch the buttons and
 * fields. Save stores typed values, fills empty amounts with 0, writes every picker date into the
 * row, derives day counts, YYYYMMDD and a PK when missing, then posts. Cancel, Delete and closing
 * undo the pending row and return to browsing, and FormActivate restores a pending Add or Edit
 * after a pick list visit.
 */
#include "payments/Unit4.h"

#include "app/Unit2.h"
#include "app/artwork.h"
#include "app/ulib.h"
#include "payments/fieldkeys.h"
#include "toolkit/dbwidgets.h"
#include "toolkit/errors.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"
#include "ui_Unit4.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// A day count column and the two date columns whose difference it holds.
struct DayCount {
    const char *count;
    const char *earlier;
    const char *later;
};
const DayCount kDayCounts[] = {
    {"DAYS_SENT_TO_AVAIL", "DATE_SENT", "DATE_AVAIL"}, {"DAYS_AVAIL_TO_DEL", "DATE_AVAIL", "DATE_DEL"},
    {"DAYS_SENT_TO_DEL", "DATE_SENT", "DATE_DEL"},     {"DAYS_DEL_TO_CLEAR", "DATE_DEL", "DATE_CLEAR"},
    {"DAYS_SENT_TO_CLEAR", "DATE_SENT", "DATE_CLEAR"},
};

// Amount columns that Save sets to "0" when they are empty.
const char *const kAmounts[] = {"SS_AMT", "RP_AMT", "OTHER_AMT", "CS_AMT"};

const QString kDeleteText = QStringLiteral("Do You Really Want to Delete The Record, It's permanent!!!!!!!");
const QString kDeleteTitle = QStringLiteral("RECORD DELETE REQUESTED");

} // namespace

Tpayment_records_form::Tpayment_records_form(QWidget *owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::Tpayment_records_form>())
{
    m_ui->setupUi(this);
    m_ui->Image1->setPixmap(quorvel_picture(QSize(180, 130)));

    // The pickers lie over the date fields while a row is added or edited.
    const struct {
        const char *name;
        tk::DBEdit *field;
    } pickers[] = {
        {"DateTimePicker_item_date", m_ui->fld_item_date},
        {"DateTimePicker_date_sent", m_ui->fld_date_sent},
        {"DateTimePicker_date_available", m_ui->fld_date_avail},
        {"DateTimePicker_date_2nd_try", m_ui->fld_date_2nd_try},
        {"DateTimePicker_date_3rd_try", m_ui->fld_date_3rd_try},
        {"DateTimePicker_date_delivered", m_ui->fld_date_del},
        {"DateTimePicker_date_returned", m_ui->fld_date_returned},
        {"DateTimePicker_date_cleared", m_ui->fld_date_cleared},
    };
    // Each picker is a sibling of its date field, so copying the field's geometry lines it up.
    // Pickers are found later by object name in datePairs(), and they start hidden and disabled.
    for (const auto &p : pickers) {
        auto *picker = new tk::DatePicker(p.field->parentWidget());
        picker->setObjectName(QLatin1String(p.name));
        picker->hide();
        picker->setEnabled(false);
    }

    tk::Table *t = table();
    const struct {
        tk::DBEdit *edit;
        const char *column;
    } edits[] = {
        {m_ui->fld_item_date, "ITEM_DATE"},
        {m_ui->fld_check_nbr, "CHECK_NBR"},
        {m_ui->fld_date_sent, "DATE_SENT"},
        {m_ui->fld_date_avail, "DATE_AVAIL"},
        {m_ui->fld_date_2nd_try, "DATE_2ND_TRY"},
        {m_ui->fld_date_3rd_try, "DATE_3RD_TRY"},
        {m_ui->fld_date_del, "DATE_DEL"},
        {m_ui->fld_date_returned, "DATE_RETURNED"},
        {m_ui->fld_date_cleared, "DATE_CLEAR"},
        {m_ui->fld_sent_to_avail, "DAYS_SENT_TO_AVAIL"},
        {m_ui->fld_sent_to_del, "DAYS_SENT_TO_DEL"},
        {m_ui->fld_avail_to_del, "DAYS_AVAIL_TO_DEL"},
        {m_ui->fld_del_to_clear, "DAYS_DEL_TO_CLEAR"},
        {m_ui->fld_sent_to_clear, "DAYS_SENT_TO_CLEAR"},
        {m_ui->fld_retired_pay_amt, "RP_AMT"},
        {m_ui->fld_spousal_support_amt, "SS_AMT"},
        {m_ui->fld_child_support_amt, "CS_AMT"},
        {m_ui->fld_other_amt, "OTHER_AMT"},
        {m_ui->fld_carrier_nbr, "CARR_NBR"},
        {m_ui->fld_item_file, "ITEM_FILE"},
    };
    // Every edit is bound to its column, and all but fld_avail_to_del type in upper case.
    for (const auto &e : edits) {
        e.edit->setDataField(t, QLatin1String(e.column));
        e.edit->setUpperCase(e.edit != m_ui->fld_avail_to_del);
    }
    m_ui->fld_memo->setDataField(t, QStringLiteral("MEMO"));

    const struct {
        tk::DBLookupCombo *combo;
        const char *column;
        tk::Table *list;
        int rows;
    } lookups[] = {
        {m_ui->fld_category, "CATEGORY", DataModule2->IBTable_category, 15},
        {m_ui->fld_item, "ITEM", DataModule2->IBTable_item, 15},
        {m_ui->fld_carrier, "CARRIER", DataModule2->IBTable_carrier, 7},
        {m_ui->fld_comment, "COMMENT", DataModule2->IBTable_comment, 7},
    };
    // Each combo lists and stores the same column name from its own list table. Its key presses go
    // to eventFilter().
    for (const auto &l : lookups) {
        l.combo->setListSource(l.list, QLatin1String(l.column), QLatin1String(l.column));
        l.combo->setDataField(t, QLatin1String(l.column));
        l.combo->setDropDownRows(l.rows);
        l.combo->installEventFilter(this);
    }
    m_ui->fld_item_file->installEventFilter(this);
    m_ui->fld_memo->installEventFilter(this);

    QList<tk::GridColumn> columns;
    for (const char *column :
         {"CATEGORY", "ITEM_DATE", "DATE_SENT", "CHECK_NBR", "SS_AMT", "RP_AMT", "CS_AMT", "OTHER_AMT"}) {
        tk::GridColumn c;
        c.field = c.title = QLatin1String(column);
        // CATEGORY is 180 pixels wide and the other columns are 95.
        c.width = qstrcmp(column, "CATEGORY") == 0 ? 180 : 95;
        columns << c;
    }
    m_ui->DBGrid1->setDataSource(t, columns);
    m_ui->DBGrid1->setReadOnly(true);
    // Unticked at start, so disable_date_pickers() clears the returned date from view.
    m_ui->cb_save_return_date->setChecked(false);

    const auto on = [this](QPushButton *button, void (Tpayment_records_form::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { tk::guarded([this, handler] { (this->*handler)(); }); });
    };
    on(m_ui->btn_add, &Tpayment_records_form::btn_addClick);
    on(m_ui->btn_edit, &Tpayment_records_form::btn_editClick);
    on(m_ui->btn_save, &Tpayment_records_form::btn_saveClick);
    on(m_ui->btn_delete, &Tpayment_records_form::btn_deleteClick);
    on(m_ui->btn_cancel, &Tpayment_records_form::btn_cancelClick);

    btns_normal_state();
    flds_normal_state();
}

Tpayment_records_form::~Tpayment_records_form() = default;

tk::Table *Tpayment_records_form::table() const
{
    return DataModule2->IBTable_payment_records;
}

QList<Tpayment_records_form::DatePair> Tpayment_records_form::datePairs() const
{
    // findChild() looks the pickers up by the object names given in the constructor, so those
    // names must match.
    auto picker = [this](const char *name) { return findChild<tk::DatePicker *>(QLatin1String(name)); };
    // In the order the Edit fallbacks need: each fallback is loaded before it is used.
    return {
        {picker("DateTimePicker_item_date"), m_ui->fld_item_date, "ITEM_DATE"},
        {picker("DateTimePicker_date_sent"), m_ui->fld_date_sent, "DATE_SENT"},
        {picker("DateTimePicker_date_available"), m_ui->fld_date_avail, "DATE_AVAIL"},
        {picker("DateTimePicker_date_2nd_try"), m_ui->fld_date_2nd_try, "DATE_2ND_TRY"},
        {picker("DateTimePicker_date_3rd_try"), m_ui->fld_date_3rd_try, "DATE_3RD_TRY"},
        {picker("DateTimePicker_date_delivered"), m_ui->fld_date_del, "DATE_DEL"},
        {picker("DateTimePicker_date_returned"), m_ui->fld_date_returned, "DATE_RETURNED"},
        {picker("DateTimePicker_date_cleared"), m_ui->fld_date_cleared, "DATE_CLEAR"},
    };
}

void Tpayment_records_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Unlike a non-spontaneous-only check, this runs FormActivate on every show, restores
    // included.
    tk::guarded([this] { FormActivate(); });
}

void Tpayment_records_form::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Repositions only while the pickers are shown, after the layout has moved the fields.
    if (m_addEdit)
        enable_date_pickers_set_position();
}

void Tpayment_records_form::FormActivate()
{
    m_ui->Panel1->setStyleSheet(QStringLiteral("QFrame#Panel1 { background-color: rgb(0, 255, 0); }"));
    // Shows the table's filter string as it stands.
    m_ui->lbl_filter->setText(table()->filter());
    // A row still pending (back from the pick lists during Add or Edit) keeps
    // Save and Cancel offered and its picked dates.
    if (m_addEdit && table()->isEditing()) {
        btns_add_edit_state();
        flds_add_edit_state();
        enable_date_pickers_set_position();
        enable_date_pickers();
        return;
    }
    // m_addEdit alone is not enough: a row that is no longer pending falls back to the normal
    // state.
    m_addEdit = false;
    btns_normal_state();
    flds_normal_state();
    disable_date_pickers();
}

void Tpayment_records_form::btns_normal_state()
{
    m_ui->btn_add->setEnabled(true);
    m_ui->btn_edit->setEnabled(true);
    m_ui->btn_delete->setEnabled(true);
    m_ui->btn_save->setEnabled(false);
    m_ui->btn_cancel->setEnabled(false);
}

void Tpayment_records_form::btns_add_edit_state()
{
    m_ui->btn_add->setEnabled(false);
    m_ui->btn_edit->setEnabled(false);
    m_ui->btn_delete->setEnabled(false);
    m_ui->btn_save->setEnabled(true);
    m_ui->btn_cancel->setEnabled(true);
}

// The grid is enabled exactly when the fields are not, so the current row cannot change while a
// row is pending. The save-return box is visible only while editing.
void Tpayment_records_form::setFieldsEnabled(bool on)
{
    for (tk::DBEdit *edit : m_ui->fieldsPanel->findChildren<tk::DBEdit *>())
        edit->setEnabled(on);
    for (tk::DBLookupCombo *combo : m_ui->fieldsPanel->findChildren<tk::DBLookupCombo *>())
        combo->setEnabled(on);
    m_ui->fld_memo->setEnabled(true); // the memo can be typed into in both states
    m_ui->DBGrid1->setEnabled(!on);
    m_ui->cb_save_return_date->setVisible(on);
}

void Tpayment_records_form::flds_normal_state()
{
    setFieldsEnabled(false);
}

void Tpayment_records_form::flds_add_edit_state()
{
    setFieldsEnabled(true);
}

void Tpayment_records_form::enable_date_pickers_set_position()
{
    // Each picker takes its field's geometry, which works because both share a parent.
    for (const DatePair &p : datePairs())
        p.picker->setGeometry(p.field->geometry());
}

void Tpayment_records_form::enable_date_pickers()
{
    for (const DatePair &p : datePairs()) {
        p.picker->setEnabled(true);
        p.picker->show();
        p.picker->raise();
    }
}

void Tpayment_records_form::disable_date_pickers()
{
    for (const DatePair &p : datePairs()) {
        p.picker->setEnabled(false);
        p.picker->hide();
    }
    // The box starts unticked, so by default the returned date is blanked after every Save, Cancel
    // and Delete.
    if (!m_ui->cb_save_return_date->isChecked())
        m_ui->fld_date_returned->clear(); // only what is shown; the stored date stays
}

void Tpayment_records_form::date_pickers_set_date_on_edit()
{
    // The stored dates, not the displayed texts: the returned date's text may
    // have been cleared from view, and that must not replace a stored date.
    tk::Table *t = table();
    const QList<DatePair> pairs = datePairs();
    auto pickerOf = [&pairs](const char *column) {
        for (const DatePair &p : pairs)
            if (qstrcmp(p.column, column) == 0)
                return p.picker;
        return static_cast<tk::DatePicker *>(nullptr);
    };
    const struct {
        const char *column;
        const char *fallback; // its picker was loaded before
    } order[] = {
        {"ITEM_DATE", nullptr},        {"DATE_SENT", "ITEM_DATE"},       {"DATE_AVAIL", "DATE_SENT"},
        {"DATE_2ND_TRY", "DATE_SENT"}, {"DATE_3RD_TRY", "DATE_2ND_TRY"}, {"DATE_DEL", "DATE_AVAIL"},
        {"DATE_RETURNED", "DATE_DEL"}, {"DATE_CLEAR", "DATE_DEL"},
    };
    // With no current row and no pending row, every picker takes its fallback. For example, a row
    // with DATE_SENT 1 March and no DATE_AVAIL gives 1 March to the available picker. DATE_DEL
    // falls back to that, and DATE_RETURNED and DATE_CLEAR fall back to DATE_DEL, so all are 1
    // March. A missing ITEM_DATE gives today.
    const bool hasRow = t->recNo() >= 0 || t->isEditing();
    for (const auto &o : order) {
        tk::DatePicker *picker = pickerOf(o.column);
        const QDate own = hasRow ? t->asDate(QLatin1String(o.column)) : QDate();
        if (own.isValid())
            picker->setDate(own);
        else if (o.fallback)
            picker->setDate(pickerOf(o.fallback)->date());
        else
            picker->setDate(QDate::currentDate()); // a row without an item date
    }
}

void Tpayment_records_form::date_pickers_save_date_to_fields()
{
    tk::Table *t = table();
    // All eight dates are written, so Save stores each picker's date in every date column,
    // including ones the user never touched.
    for (const DatePair &p : datePairs())
        t->setAsString(QLatin1String(p.column), ulib::shortDateText(p.picker->date()));
}

void Tpayment_records_form::btn_addClick()
{
    // Inserts before the state switch, so a failed insert leaves the form in the normal state.
    table()->insert();
    m_addEdit = true;
    btns_add_edit_state();
    flds_add_edit_state();
    enable_date_pickers_set_position();
    enable_date_pickers();
    const QDate today = QDate::currentDate();
    // A new row's pickers all show today, and Save stores today in every date column unless it is
    // changed.
    for (const DatePair &p : datePairs())
        p.picker->setDate(today);
}

void Tpayment_records_form::btn_editClick()
{
    enable_date_pickers_set_position();
    enable_date_pickers();
    // The pickers are loaded from the stored row before edit() puts it in edit.
    date_pickers_set_date_on_edit();
    table()->edit();
    m_addEdit = true;
    btns_add_edit_state();
    flds_add_edit_state();
}

void Tpayment_records_form::storeTypedValues()
{
    // Numbers typed into a field reach the row when typing ends; Save may come first.
    for (tk::DBEdit *edit : m_ui->fieldsPanel->findChildren<tk::DBEdit *>())
        edit->link()->store();
}

void Tpayment_records_form::btn_saveClick()
{
    tk::Table *t = table();
    // Without a pending row, Save does nothing, not even reset the buttons.
    if (!t->isEditing())
        return;
    storeTypedValues();

    // For example, a blank RP_AMT is saved as "0".
    for (const char *amount : kAmounts)
        if (t->asString(QLatin1String(amount)).isEmpty())
            t->setAsString(QLatin1String(amount), QStringLiteral("0"));

    // The counts are made from the dates being saved, so the picked dates go in first.
    date_pickers_save_date_to_fields();

    // count starts at -1. A flag of 1 stores the computed count. Otherwise -1 is stored if the
    // call left count at -1, and any other outcome leaves the column as it was.
    for (const DayCount &d : kDayCounts) {
        int flag = 0;
        int count = -1;
        ulib::_ulib_verify_date_diffs(t->asString(QLatin1String(d.earlier)),
                                      t->asString(QLatin1String(d.later)), flag, count);
        if (flag == 1)
            t->setValue(QLatin1String(d.count), count);
        else if (count == -1)
            t->setValue(QLatin1String(d.count), -1);
    }

    // ITEM_DATE was just written from its picker, so YYYYMMDD follows the picked item date.
    const QDate itemDate = ulib::parseShortDateTime(t->asString(QStringLiteral("ITEM_DATE"))).date();
    t->setAsString(QStringLiteral("YYYYMMDD"), ulib::_ulib_Date_To_YYYYMMDD(itemDate));

    // A key is made only when PK is blank, so an edited row keeps its key.
    if (t->asString(QStringLiteral("PK")).trimmed().isEmpty())
        t->setAsString(QStringLiteral("PK"), ulib::keyText(ulib::_ulib_refnum_from_tdatetime()));

    // If the post throws, the lines below do not run: m_addEdit stays set and the pickers stay
    // shown.
    t->post();

    m_addEdit = false;
    disable_date_pickers();
    btns_normal_state();
    flds_normal_state();
}

void Tpayment_records_form::btn_deleteClick()
{
    tk::Table *t = table();
    if (tk::prompts().ask(kDeleteTitle, kDeleteText, tk::Buttons::YesNo) == tk::Answer::Yes) {
        // The current row is removed only if there is one, so an empty table is never asked to
        // remove.
        t->cancel(); // a memo change of the row goes with it
        if (t->recNo() >= 0)
            t->remove();
    }
    m_addEdit = false;
    disable_date_pickers();
    btns_normal_state();
    flds_normal_state();
}

void Tpayment_records_form::btn_cancelClick()
{
    table()->cancel();
    m_addEdit = false;
    disable_date_pickers();
    btns_normal_state();
    flds_normal_state();
}

bool Tpayment_records_form::fld_categoryKeyDown(int key)
{
    return lookup_field_key(this, key, m_ui->fld_category);
}

bool Tpayment_records_form::fld_itemKeyDown(int key)
{
    return lookup_field_key(this, key, m_ui->fld_item);
}

bool Tpayment_records_form::fld_carrierKeyDown(int key)
{
    return lookup_field_key(this, key, m_ui->fld_carrier);
}

bool Tpayment_records_form::fld_commentKeyDown(int key)
{
    return lookup_field_key(this, key, m_ui->fld_comment);
}

bool Tpayment_records_form::fld_item_fileKeyDown(int key)
{
    return file_field_key(this, key, m_ui->fld_item_file, true);
}

void Tpayment_records_form::afterPickListVisit()
{
    // The window becomes active again on return from the pick lists.
    FormActivate();
}

// Only key presses are handled here; every other event goes to the base class.
bool Tpayment_records_form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_ui->fld_memo) {
        // Typing into the memo while browsing edits the current row; it is
        // stored when the row is left.
        tk::Table *t = table();
        // Applies only to keys that produce text, while browsing and with a current row. The row
        // goes into edit and the caret is put back where it was.
        if (!key->text().isEmpty() && t->state() == tk::Table::State::Browse && t->recNo() >= 0) {
            const int position = m_ui->fld_memo->textCursor().position();
            tk::guarded([t] { t->edit(); });
            QTextCursor cursor = m_ui->fld_memo->textCursor();
            // characterCount() includes the final paragraph separator, so one less is the last
            // valid position.
            cursor.setPosition(std::min(position, m_ui->fld_memo->document()->characterCount() - 1));
            m_ui->fld_memo->setTextCursor(cursor);
        }
        // Returns false, so the key still reaches the memo.
        return false;
    }
    bool taken = false;
    // The item file field is not a lookup, so no afterPickListVisit() follows it.
    bool lookup = true;
    tk::guarded([&] {
        if (watched == m_ui->fld_category)
            taken = fld_categoryKeyDown(key->key());
        else if (watched == m_ui->fld_item)
            taken = fld_itemKeyDown(key->key());
        else if (watched == m_ui->fld_carrier)
            taken = fld_carrierKeyDown(key->key());
        else if (watched == m_ui->fld_comment)
            taken = fld_commentKeyDown(key->key());
        else if (watched == m_ui->fld_item_file) {
            lookup = false;
            taken = fld_item_fileKeyDown(key->key());
        }
    });
    if (taken && lookup)
        tk::guarded([this] { afterPickListVisit(); });
    // A key the handlers took is consumed; any other goes on to the base filter.
    return taken || QDialog::eventFilter(watched, event);
}

void Tpayment_records_form::finishPendingOnClose()
{
    tk::Table *t = table();
    // Run by both closeEvent() and reject(), so the window's close button and Escape finish the
    // row the same way.
    if (m_addEdit) {
        // Closing without Save is a Cancel.
        t->cancel();
        m_addEdit = false;
    } else if (t->isEditing()) {
        // A memo typed while browsing is stored, as when the row is left.
        if (!tk::guarded([t] { t->post(); }))
            t->cancel();
    }
}

void Tpayment_records_form::closeEvent(QCloseEvent *event)
{
    finishPendingOnClose();
    QDialog::closeEvent(event);
}

void Tpayment_records_form::reject()
{
    finishPendingOnClose();
    QDialog::reject();
}
