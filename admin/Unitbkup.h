#pragma once
// Backup and restore of database files through the engine's services: one
// chosen database, every database in the database folder, or one backup
// restored into the restored folder.
#include <QDialog>
#include <memory>

namespace Ui {
class Tbackup_restore_form;
}

class Tbackup_restore_form : public QDialog {
    Q_OBJECT
public:
    explicit Tbackup_restore_form(QWidget *owner = nullptr);
    ~Tbackup_restore_form() override;

    Ui::Tbackup_restore_form *ui() const { return m_ui.get(); }

    void FormActivate();
    void btn_single_db_backupClick();
    void btn_all_db_backupClick();
    void btn_restoreClick();

    // True while a service runs (the commands are locked meanwhile).
    bool isBusy() const { return m_busy; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void runBackup(const QString &source, const QString &target);
    void runRestore(const QString &backup, const QString &target);
    // Locks the commands, shows each verbose line while the service runs and
    // clears the verbose area afterwards, also when the service fails.
    void runService(const std::function<void(const std::function<void(const QString &)> &)> &service);
    void clearMemos();
    void addSummary(const QString &line);

    std::unique_ptr<Ui::Tbackup_restore_form> m_ui;
    bool m_busy = false;
};
