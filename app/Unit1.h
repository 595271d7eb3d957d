#pragma once
// The main window: the program's picture, the database in use, and the menu
// from which every other window is opened.
#include <QMainWindow>
#include <memory>

namespace Ui {
class TMain_Screen2;
}

class TMain_Screen2 : public QMainWindow {
    Q_OBJECT
public:
    explicit TMain_Screen2(QWidget *parent = nullptr);
    ~TMain_Screen2() override;

    Ui::TMain_Screen2 *ui() const { return m_ui.get(); }

    // The activation check: keeps the scratch database fresh, opens the
    // registered database and locks the menus while the scratch one is in use.
    void FormActivate();

    // Menu handlers.
    void Exit1Click();
    void MaintainPaymentRecords1Click();
    void MaintainJobSearchRecords1Click();
    void JobSearchEditsImports1Click();
    void JobTitleEdits1Click();
    void PickLists1Click();
    void Payments1Click();
    void DisqualifiedByState1Click();
    void DisqualifiedByTitle1Click();
    void Configuration1Click();
    void CreateDatabases1Click();
    void ChangeDatabases1Click();
    void BackupAndRestore1Click();
    void RequestHelp1Click();

    // True once the program was asked to end (Exit, Change Databases).
    bool terminationRequested() const { return m_terminated; }

    // Shows a window modally with this window as owner, destroys it when it
    // closes, then runs the activation check again.
    template <class Window> void openModal()
    {
        {
            Window window(this);
            window.exec();
        }
        activateAgain();
    }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void activateAgain();
    void terminateProgram();
    void wireMenu();
    std::unique_ptr<Ui::TMain_Screen2> m_ui;
    bool m_firstShow = true;
    bool m_terminated = false;
};

extern TMain_Screen2 *Main_Screen2;
