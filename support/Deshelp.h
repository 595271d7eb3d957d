#pragma once
// The support information window: shows the program's description, version
// and the date, and the same text encrypted for a support request.
#include <QDialog>
#include <QStringList>
#include <memory>

class TDES;

namespace Ui {
class Tdeshelp;
}

class Tdeshelp : public QDialog {
    Q_OBJECT
public:
    explicit Tdeshelp(QWidget *owner = nullptr);
    ~Tdeshelp() override;

    Ui::Tdeshelp *ui() const { return m_ui.get(); }

    // Encrypts the text of Memo1 into Memo2 between the marker lines.
    void Button1Click();

    // The eleven lines of the information block.
    static QStringList infoLines(const QString &fileDescription, const QString &fileVersion,
                                 const QDate &today);

    TDES *DES1 = nullptr;

private:
    std::unique_ptr<Ui::Tdeshelp> m_ui;
};
