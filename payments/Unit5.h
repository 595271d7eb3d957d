#pragma once
// The pick-list window: one page per pick-list table, edited in its grid.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <memory>

namespace Ui {
class Tpick_list_form;
}
namespace tk {
class DBGrid;
class Table;
} // namespace tk
class QAbstractButton;

class Tpick_list_form : public QDialog {
    Q_OBJECT
public:
    explicit Tpick_list_form(QWidget *owner = nullptr);
    ~Tpick_list_form() override;

    Ui::Tpick_list_form *ui() const { return m_ui.get(); }

    void FormActivate();
    void btn_addClick();
    void btn_editClick();
    void btn_deleteClick();
    void btn_saveClick();
    void btn_cancelClick();

    void btns_normal_state();
    void btns_add_edit_state();
    void flds_normal_state();
    void flds_add_edit_state();

    // The grid and table object of the page shown.
    tk::DBGrid *active_grid() const;
    tk::Table *active_table() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Page {
        tk::DBGrid *grid;
        QPointer<tk::Table> table;
    };
    // A row left pending on any page but keep is discarded, never posted.
    void discard_pending(tk::Table *keep = nullptr);
    void layout_tab_rows();

    std::unique_ptr<Ui::Tpick_list_form> m_ui;
    QList<Page> m_pages; // in tab order
    QList<QAbstractButton *> m_tabs;
    int m_tabColumns = 0;
};
