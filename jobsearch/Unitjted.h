#pragma once
// The job title translation table: what each title as it arrived is to be
// read as, and the reason for not applying that goes with it; edited row by
// row in the grid or by two mass changes.
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TJob_Title_Edit;
}
namespace tk {
class Table;
}
class QLineEdit;

class TJob_Title_Edit : public QDialog {
    Q_OBJECT
public:
    explicit TJob_Title_Edit(QWidget *owner);
    ~TJob_Title_Edit() override;

    Ui::TJob_Title_Edit *ui() const { return m_ui.get(); }

    void FormActivate();
    void btn_addClick();
    void btn_editClick();
    void btn_deleteClick();
    void btn_saveClick();
    void btn_cancelClick();
    void btn_exitClick();
    void btn_show_new_recordsClick();
    void btn_show_all_recordsClick();
    void btn_mass_changeClick();
    void btn_mass_change2Click();
    void btn_resetClick();
    void Edit1Change();
    void Edit1Enter();
    void Edit2Enter();
    void Edit3Enter();

    void add_reason_no_submit_pick_list();
    QStringList reasonPickList() const;

    void btns_normal();
    void btns_edit_add();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    tk::Table *table() const;
    // Walks the rows shown; searchColumn containing search gets column = value.
    void mass_change(QLineEdit *searchEdit, QLineEdit *valueEdit, const QString &searchColumn,
                     const QString &column);
    void lock(QLineEdit *a, QLineEdit *b);
    void unlock_all();

    std::unique_ptr<Ui::TJob_Title_Edit> m_ui;
};
