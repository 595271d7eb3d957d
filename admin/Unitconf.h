#pragma once
// The configuration window: edits the single settings row of CONFIG_4 (names
// and addresses for the reports, the folder where file browsing starts).
#include <QDialog>
#include <memory>

namespace Ui {
class TConfiguration;
}

class TConfiguration : public QDialog {
    Q_OBJECT
public:
    explicit TConfiguration(QWidget *owner = nullptr);
    ~TConfiguration() override;

    Ui::TConfiguration *ui() const { return m_ui.get(); }

    void FormActivate();
    void btn_addClick();
    void btn_editClick();
    void btn_deleteClick();
    void btn_saveClick();
    void btn_cancelClick();
    void btn_exitClick();
    // Any key in the start-folder field opens the folder browser.
    void fld_file_browse_startKeyDown(int key);

    void btns_normal();
    void btns_edit_add();
    void flds_normal();
    void flds_edit();

    // Not while a row is pending: the window is left from the normal state only.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QWidget *> dataFields() const;
    std::unique_ptr<Ui::TConfiguration> m_ui;
};
