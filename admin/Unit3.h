#pragma once
// Database creation: a new file with every table, index and default row.
#include <QDialog>
#include <memory>

namespace Ui {
class TCreate_Tables;
}

class TCreate_Tables : public QDialog {
    Q_OBJECT
public:
    explicit TCreate_Tables(QWidget *owner = nullptr);
    ~TCreate_Tables() override;

    Ui::TCreate_Tables *ui() const { return m_ui.get(); }

    // Puts name into fld_database_name, as the user would type it.
    void setDatabaseName(const QString &name);
    // The create command; reads the name from fld_database_name.
    void btn_create_tablesClick();
    void ExitClick();

private:
    void addLine(const QString &line);
    std::unique_ptr<Ui::TCreate_Tables> m_ui;
};

extern TCreate_Tables *Create_Tables;
