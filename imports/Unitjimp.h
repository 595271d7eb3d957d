#pragma once
// The import window: the importers of saved job-board and recruiter e-mails,
// the numbered bulk edits of the job search data and the statistics updates.
#include "imports/jimpedits.h"
#include "imports/jimprules.h"

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class Tjob_search_import_edits_form;
}
namespace tk {
class Table;
}
class QStatusBar;

class Tjob_search_import_edits_form : public QDialog {
    Q_OBJECT
public:
    explicit Tjob_search_import_edits_form(QWidget *owner);
    ~Tjob_search_import_edits_form() override;

    Ui::Tjob_search_import_edits_form *ui() const { return m_ui.get(); }

    void FormActivate();

    // Importers.
    void btn_cb_v7_01_december_2003Click();
    void btn_recruiter_messagesClick();
    void btn_my_mail_namesClick();
    void btn_process_imported_recordsClick() {} // kept for its name; wired to nothing

    // Bulk edits.
    void btn_update_job_title_editClick();
    void update_jt();
    void btn_open_modify_job_title_edits_tableClick();
    void btn_update_job_titleClick();
    void btn_update_position_title_tableClick();
    void btn_update_status_table_with_new_import_valuesClick();
    void btn_update_reason_not_submitted_tableClick();
    void btn_update_cityClick();
    void btn_update_contact_nameClick();
    void btn_update_job_search_reason_not_submittedClick();
    void btn_picklistsClick();
    void btn_reset_pkClick();

    // Statistics updates.
    void btn_update_reason_not_submitted_in_stats_tableClick();
    void btn_update_job_title_stats_tableClick();
    void update_job_title_stats_zerolize_totals();
    // True when the title counts under a category (and counts it there).
    bool update_job_title_stats_compare_jsearch_and_stats_jt_record(const jimp::CategoryMatcher &matcher,
                                                                    const QString &title);
    void update_job_title_stats_compute_percentage();

    // The names that mark the user as the sender of a recruiter message, kept
    // in the per-user settings.
    static jimp::MyNames myNames();
    static void setMyNames(const jimp::MyNames &names);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void memo(const QString &line);
    // Shows text on a status line; repaints the window at most every 100 ms so
    // that a long run shows progress without being slowed by painting.
    void showStatus(QStatusBar *bar, const QString &text);
    bool progressDue() const;
    void repaintProgress();
    // Runs body as one bulk transaction, committed at its end and also when it
    // stops on an error (rows posted before stay); no row is left pending.
    void bulkRun(const std::function<void()> &body);
    QString chooseTextFile(const QString &initialDir, QString *path);
    bool askStatisticsUpdate();
    // The first job search row of a walk: the first row, or the current one
    // (none when the table stands past its end).
    int startRow(bool fromCurrent);
    // Adds to list every value of jobColumn, from row start on, that it lacks;
    // fill sets the columns of the pending list row.
    void completeList(tk::Table *list, const QString &listColumn, const QString &jobColumn, int start,
                      const std::function<void(const QString &)> &fill);
    void openJobTitleEdits();
    void openPickLists();

    std::unique_ptr<Ui::Tjob_search_import_edits_form> m_ui;
    QElapsedTimer m_paintClock;
    std::vector<int> m_counts; // recount: job search rows per category
};
