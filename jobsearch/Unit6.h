#pragma once
// The job search records: each contact with a prospective employer, its
// follow-ups (chained by a shared reference number) and the update of a whole
// chain's active flag.
#include "jobsearch/Unitjsflt.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TJob_Search;
}
namespace tk {
class Table;
}

class TJob_Search : public QDialog {
    Q_OBJECT
public:
    explicit TJob_Search(QWidget *owner = nullptr);
    ~TJob_Search() override;

    Ui::TJob_Search *ui() const { return m_ui.get(); }

    void FormActivate();
    void btn_addClick();
    void btn_editClick();
    void btn_deleteClick();
    void btn_saveClick();
    void btn_cancelClick();
    void btn_followupClick();
    void btn_filter_recordsClick();

    // Key handlers of the fields; true when the key was handled (F2).
    bool fld_contact_nameKeyDown(int key);
    bool fld_cityKeyDown(int key);
    bool fld_postitleKeyDown(int key);
    bool fld_reasonKeyDown(int key);
    bool fld_commentKeyDown(int key);
    bool fld_item_fileKeyDown(int key);

    // The grid shows only the rows the filter lets through, until cleared.
    void apply_filter(const JobSearchFilter &filter);
    void clear_filter() { apply_filter(JobSearchFilter()); }
    const JobSearchFilter &current_filter() const { return m_filter; }

    void btns_normal();
    void btns_edit_add();
    void flds_normal();
    void flds_edit();

    // The state of ACTIVE_ when Edit was pressed.
    bool activeAtEdit() const { return m_active_at_edit; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    tk::Table *table() const;
    void show_picker();
    void hide_picker();
    void update_related_records();
    // Re-opens the table on the newest-first index with the user's filter.
    void reopen_newest_first();
    void set_user_filter();
    void show_filter_line();

    std::unique_ptr<Ui::TJob_Search> m_ui;
    bool m_active_at_edit = false;
    JobSearchFilter m_filter;
};
