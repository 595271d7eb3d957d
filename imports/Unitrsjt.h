#pragma once
// The statistics reports: positions not qualified for by job title category
// (from the recounted title statistics) and, the same way, by state.
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TJob_Search_Stats_Job_Title;
}

class TJob_Search_Stats_Job_Title : public QDialog {
    Q_OBJECT
public:
    explicit TJob_Search_Stats_Job_Title(QWidget *owner);
    ~TJob_Search_Stats_Job_Title() override;

    void FormActivate();
    void set_initial_status();
    void btn_resetClick() { set_initial_status(); } // kept for its name; wired to nothing
    void btn_generateClick();
    void btn_select_monthClick() { btn_generateClick(); }
    void btn_saveClick();

    // The report text as shown.
    QStringList lines() const { return m_lines; }

protected:
    enum class Kind { Title, State };
    TJob_Search_Stats_Job_Title(QWidget *owner, Kind kind);
    void showEvent(QShowEvent *event) override;

private:
    void showLines();
    void add(const QString &line);
    QStringList headingLines(const QString &title) const;
    void generateTitles();
    void generateStates();
    // Counts the job search rows not submitted per state into the state table.
    void countStates();

    Kind m_kind;
    std::unique_ptr<Ui::TJob_Search_Stats_Job_Title> m_ui;
    QStringList m_lines;
};

// Reports > Job Search > Disqualified By State: the same report by state.
class TJob_Search_Stats_State : public TJob_Search_Stats_Job_Title {
    Q_OBJECT
public:
    explicit TJob_Search_Stats_State(QWidget *owner);
};
