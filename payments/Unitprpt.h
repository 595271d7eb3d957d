#pragma once
// The payments report: every payment as one fixed-width line with the ticked
// columns, under the banner and both parties' names, ending in the totals.
// The conventions shared with other reports live in payments/reportconv.h.
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TPayments_Report;
}

class TPayments_Report : public QDialog {
    Q_OBJECT
public:
    explicit TPayments_Report(QWidget *owner = nullptr);
    ~TPayments_Report() override;

    Ui::TPayments_Report *ui() const { return m_ui.get(); }

    // Item indexes of CheckListBox1, in its (alphabetical) order.
    enum Item {
        Carrier = 0,
        CarrierNumber,
        Category,
        CheckNumber,
        ChildSupportAmount,
        Comment,
        Date2ndTry,
        Date3rdTry,
        DateAvailable,
        DateCleared,
        DateDelivered,
        DateReturned,
        DateSent,
        DaysAvailToDel,
        DaysDelToCleared,
        DaysSentToAvail,
        DaysSentToCleared,
        DaysSentToDelivered,
        ItemText,
        ItemDate,
        ItemFilename,
        Memo,
        OtherAmount,
        RetiredPayAmount,
        SpousalSupportAmount,
        ItemCount
    };

    void FormActivate();
    void set_initial_status();
    void btn_generateClick();
    void btn_saveClick();

    // The lines the text panel holds.
    const QStringList &lines() const { return m_lines; }
    // Ticks or unticks an item of the column list (the locked item stays ticked).
    void setTicked(int item, bool on);
    bool ticked(int item) const;
    // The file written by the last Save.
    QString lastSavedFile() const { return m_lastSaved; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showLines();
    std::unique_ptr<Ui::TPayments_Report> m_ui;
    QStringList m_lines;
    QString m_lastSaved;
};
