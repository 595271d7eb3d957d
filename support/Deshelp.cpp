/*
 * Builds the support information window: fills the first memo with fixed notice lines, the
 * program's description and version and today's date, then puts that text, encrypted with a
 * built-in key and IV, into the second memo between marker lines. The constructor creates the TDES
 * component, fills Memo1 and calls Button1Click once, so the encrypted block is already there when
 * the window opens. Button1Click reloads the IV and key on each call, encrypts and then calls Burn
 * on the component.
 */
#include "support/Deshelp.h"

#include "app/ulib.h"
#include "support/Des.h"
#include "toolkit/prompts.h"
#include "ui_Deshelp.h"

#include <QDate>
#include <QFontDatabase>

namespace {
// The support desk decrypts with the same texts.
const QByteArray kKeyText = "19970823";
const QByteArray kIVText = "Blue Harbor";
} // namespace

Tdeshelp::Tdeshelp(QWidget *owner) : QDialog(owner), m_ui(std::make_unique<Ui::Tdeshelp>())
{
    m_ui->setupUi(this);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_ui->Memo1->setFont(fixed);
    m_ui->Memo2->setFont(fixed);

    DES1 = new TDES(this);
    DES1->setObjectName(QStringLiteral("DES1"));
    DES1->setCipherMode(TDES::CBC);
    DES1->setStringMode(TDES::smEncode);

    // The click handler runs inside tk::guarded.
    connect(m_ui->Button1, &QPushButton::clicked, this, [this] { tk::guarded([this] { Button1Click(); }); });

    m_ui->Memo1->clear();
    m_ui->Memo2->clear();
    const QStringList lines =
        infoLines(ulib::_ulib_Get_Versioning_Info(QStringLiteral("FileDescription")),
                  ulib::_ulib_Get_Versioning_Info(QStringLiteral("FileVersion")), QDate::currentDate());
    for (const QString &line : lines)
        m_ui->Memo1->appendPlainText(line);
    // Runs once here so Memo2 holds the encrypted block without a click; each later click appends
    // another marked block below it instead of replacing it.
    Button1Click();
}

Tdeshelp::~Tdeshelp() = default;

QStringList Tdeshelp::infoLines(const QString &fileDescription, const QString &fileVersion,
                                const QDate &today)
{
    return {
        QStringLiteral("The following information is what's being encrypted."),
        QStringLiteral("The information from block 2 must be copied into the TOP"),
        QStringLiteral("of the e-mail message requesting assistance.  If this"),
        QStringLiteral("this information isn't provided, or doesn't decrypt correctly"),
        QStringLiteral("no assistance will be provided.  Also the version requirements"),
        QStringLiteral("outlined in the EULA applies."),
        QString(),
        QStringLiteral("File Description: ") + fileDescription,
        QStringLiteral("File Version:     ") + fileVersion,
        QString(),
        QStringLiteral("DATE: ") + ulib::shortDateText(today),
    };
}

void Tdeshelp::Button1Click()
{
    // ECB replaces the CBC mode set in the constructor; loading the IV on every call restarts the
    // chaining register, so equal memo text gives equal output on every click.
    DES1->setCipherMode(TDES::ECB);
    DES1->LoadIVString(kIVText);
    DES1->InitialiseString(kKeyText);

    // The memo's text as the support desk gets it back: every line ends in CR LF.
    QByteArray plain;
    // Memo1 has no trailing newline, so each of the eleven lines gets exactly one CR LF, the last
    // one too; an empty memo still gives a single "\r\n" to encrypt.
    const QStringList lines = m_ui->Memo1->toPlainText().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        plain += line.toUtf8() + "\r\n";

    QByteArray encrypted;
    DES1->EncString(plain, encrypted);
    m_ui->Memo2->appendPlainText(QStringLiteral(">>>>> Begin encrypted info <<<<<"));
    m_ui->Memo2->appendPlainText(QString::fromLatin1(encrypted));
    m_ui->Memo2->appendPlainText(QStringLiteral(">>>>> End encrypted info <<<<<"));
    DES1->Burn();
}
