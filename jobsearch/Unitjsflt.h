#pragma once
// The job search window's record filter: which rows the grid shows, chosen in a
// small dialog, so the user can show an agency the contacts of a period.
#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariantList>
#include <memory>

namespace Ui {
class TFilter_Records;
}

struct JobSearchFilter {
    enum class Active { Any, ActiveOnly, InactiveOnly };
    QDate from; // null: no lower bound
    QDate to;   // null: no upper bound
    Active active = Active::Any;
    QString text; // found in the contact, the title or the city, any case

    bool isEmpty() const;
    // The condition for the table object, with its bound values.
    QString condition(QVariantList *params) const;
    // The line shown under the grid.
    QString describe() const;
    bool operator==(const JobSearchFilter &) const = default;
};

class TFilter_Records : public QDialog {
    Q_OBJECT
public:
    // exec() results besides Rejected (Cancel).
    enum { Applied = 1, Cleared = 2 };

    explicit TFilter_Records(QWidget *owner, const JobSearchFilter &current);
    ~TFilter_Records() override;

    Ui::TFilter_Records *ui() const { return m_ui.get(); }
    JobSearchFilter filter() const;

    void btn_applyClick();
    void btn_clearClick();

private:
    std::unique_ptr<Ui::TFilter_Records> m_ui;
};
