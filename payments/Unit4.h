#pragma once
// Payment records: one row of QUORVEL_4 per support payment, with its dates
// entered through date pickers and its day counts, date text and key computed
// on Save.
#include <QDialog>
#include <memory>

namespace Ui {
class Tpayment_records_form;
}
namespace tk {
class DatePicker;
class DBEdit;
class Table;
} // namespace tk

class Tpayment_records_form : public QDialog {
    Q_OBJECT
public:
    explicit Tpayment_records_form(QWidget *owner = nullptr);
    ~Tpayment_records_form() override;

    Ui::Tpayment_records_form *ui() const { return m_ui.get(); }

    void FormActivate();
    void btn_addClick();
    void btn_editClick();
    void btn_saveClick();
    void btn_deleteClick();
    void btn_cancelClick();

    void btns_normal_state();
    void btns_add_edit_state();
    void flds_normal_state();
    void flds_add_edit_state();
    void enable_date_pickers_set_position();
    void enable_date_pickers();
    void disable_date_pickers();
    void date_pickers_set_date_on_edit();
    void date_pickers_save_date_to_fields();

    // F2 in a lookup field opens the pick lists; in the file field, a file
    // chooser. True when the key was taken.
    bool fld_categoryKeyDown(int key);
    bool fld_itemKeyDown(int key);
    bool fld_carrierKeyDown(int key);
    bool fld_commentKeyDown(int key);
    bool fld_item_fileKeyDown(int key);

    // Closing without Save ends a pending Add or Edit as Cancel does.
    void reject() override;

    // True while a row is being added or edited through Add or Edit.
    bool inAddEditState() const { return m_addEdit; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct DatePair {
        tk::DatePicker *picker;
        tk::DBEdit *field;
        const char *column;
    };
    tk::Table *table() const;
    QList<DatePair> datePairs() const;
    void storeTypedValues();
    void setFieldsEnabled(bool on);
    void afterPickListVisit();
    void finishPendingOnClose();

    std::unique_ptr<Ui::Tpayment_records_form> m_ui;
    bool m_addEdit = false;
};
