/*
 * Edits the settings row of CONFIG_4 through data-aware fields bound to
 * DataModule2->IBTable_config. The window has two states. In the normal state every field is
 * disabled, and only Edit, Exit and, for an empty table, Add are on. The add/edit state is entered
 * by append or edit on the table and left by post or cancel; in it the fields are on and Exit is
 * off. Each command calls a btns_ and a flds_ method to set the state, and reject and the
 * destructor keep a pending row from outliving the add/edit state.
 */
#include "admin/Unitconf.h"

#include "app/Unit2.h"
#include "app/artwork.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"
#include "ui_Unitconf.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStandardPaths>

namespace {

const QStringList &stateCodes()
{
    static const QStringList codes = {
        "AL", "AK", "AS", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FM", "FL", "GA", "GU", "HI", "ID",
        "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MH", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE",
        "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "MP", "OH", "OK", "OR", "PA", "PR", "RI", "SC", "SD",
        "TN", "TX", "UT", "VT", "VA", "VI", "WA", "WV", "WI", "WY", "AA", "AE", "AP"};
    return codes;
}

} // namespace

TConfiguration::TConfiguration(QWidget *owner) : QDialog(owner), m_ui(std::make_unique<Ui::TConfiguration>())
{
    m_ui->setupUi(this);
    // Fixed size, no caption-bar buttons: the window is left through Exit only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(753, 353);
    m_ui->Image1->setPixmap(quorvel_picture(QSize(150, 110)));
    // The window is centred on the primary screen's available area; with no screen it keeps its
    // default place.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    tk::Table *config = DataModule2->IBTable_config;
    // Each entry pairs a line edit with its CONFIG_4 column; every one is typed in capitals and
    // bound to the same table.
    struct Bound {
        tk::DBEdit *edit;
        const char *column;
    };
    const Bound edits[] = {{m_ui->fld_my_name, "MY_NAME"},
                           {m_ui->fld_my_address, "MY_ADDRESS"},
                           {m_ui->fld_my_city, "MY_CITY"},
                           {m_ui->fld_my_zip, "MY_ZIP"},
                           {m_ui->fld_ex_spouse_name, "EX_SPOUSE_NAME"},
                           {m_ui->fld_ex_spouse_address, "EX_SPOUSE_ADDRESS"},
                           {m_ui->fld_ex_spouse_city, "EX_SPOUSE_CITY"},
                           {m_ui->fld_ex_spouse_zip, "EX_SPOUSE_ZIP"},
                           {m_ui->fld_ex_spouse_ssan, "EX_SPOUSE_SSAN"},
                           {m_ui->fld_file_browse_start, "BROWSE_START_HERE"},
                           {m_ui->fld_sidebar_color, "SIDE_BAR_COLOR"}};
    for (const Bound &b : edits) {
        b.edit->setUpperCase(true);
        b.edit->setDataField(config, QLatin1String(b.column));
    }
    for (tk::DBComboBox *state : {m_ui->fld_my_state, m_ui->fld_ex_spouse_state}) {
        state->addItems(stateCodes());
        state->setUpperCase(true);
    }
    m_ui->fld_my_state->setDataField(config, QStringLiteral("MY_STATE"));
    m_ui->fld_ex_spouse_state->setDataField(config, QStringLiteral("EX_SPOUSE_STATE"));
    // AUTO_ZIP is a number column: offer only its two values.
    m_ui->fld_auto_zip->addItems({QStringLiteral("1"), QStringLiteral("0")});
    m_ui->fld_auto_zip->setEditable(false);
    m_ui->fld_auto_zip->setDataField(config, QStringLiteral("AUTO_ZIP"));

    // The folder is chosen by browsing, never typed; keys still reach the filter.
    m_ui->fld_file_browse_start->setReadOnly(true);
    m_ui->fld_file_browse_start->installEventFilter(this);

    // wire routes a button's click through tk::guarded to a member handler, so an error thrown in
    // any handler goes to that wrapper.
    auto wire = [this](QPushButton *button, void (TConfiguration::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { tk::guarded([&] { (this->*handler)(); }); });
    };
    wire(m_ui->btn_add, &TConfiguration::btn_addClick);
    wire(m_ui->btn_edit, &TConfiguration::btn_editClick);
    wire(m_ui->btn_delete, &TConfiguration::btn_deleteClick);
    wire(m_ui->btn_save, &TConfiguration::btn_saveClick);
    wire(m_ui->btn_cancel, &TConfiguration::btn_cancelClick);
    wire(m_ui->btn_exit, &TConfiguration::btn_exitClick);

    // Start in the normal state; FormActivate repeats this on each show and also decides whether
    // Add is on.
    btns_normal();
    flds_normal();
}

TConfiguration::~TConfiguration()
{
    // A row still pending when the window goes (it cannot be closed from the
    // add/edit state, but the program may end) is dropped, as Cancel would.
    if (DataModule2 && DataModule2->IBTable_config->isEditing())
        DataModule2->IBTable_config->cancel();
}

void TConfiguration::reject()
{
    // This covers Escape too; when DataModule2 is gone, the dialog closes as usual.
    if (DataModule2 && DataModule2->IBTable_config->isEditing())
        return;
    QDialog::reject();
}

void TConfiguration::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    tk::guarded([this] { FormActivate(); });
}

bool TConfiguration::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the start-folder field are taken over; every other event goes the usual
    // way.
    if (watched == m_ui->fld_file_browse_start && event->type() == QEvent::KeyPress) {
        // A disabled field takes no keys.
        if (!m_ui->fld_file_browse_start->isEnabled())
            return true;
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Focus keys keep moving between fields.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return false;
        // The field is enabled only in the add/edit state, so the browser runs only while a row is
        // appended or edited, and setAsString writes into that pending row.
        tk::guarded([this, key] { fld_file_browse_startKeyDown(key); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QList<QWidget *> TConfiguration::dataFields() const
{
    // fld_sidebar_color is left out, because flds_normal and flds_edit keep it and its label
    // hidden and disabled in both states.
    return {m_ui->fld_my_name,           m_ui->fld_my_address,     m_ui->fld_my_city,
            m_ui->fld_my_state,          m_ui->fld_my_zip,         m_ui->fld_ex_spouse_name,
            m_ui->fld_ex_spouse_address, m_ui->fld_ex_spouse_city, m_ui->fld_ex_spouse_state,
            m_ui->fld_ex_spouse_zip,     m_ui->fld_ex_spouse_ssan, m_ui->fld_file_browse_start,
            m_ui->fld_auto_zip};
}

void TConfiguration::btns_normal()
{
    // Add and Delete stay off in the normal state; FormActivate and btn_cancelClick turn Add on
    // when the table is empty.
    m_ui->btn_add->setEnabled(false);
    m_ui->btn_edit->setEnabled(true);
    m_ui->btn_delete->setEnabled(false);
    m_ui->btn_save->setEnabled(false);
    m_ui->btn_cancel->setEnabled(false);
    m_ui->btn_exit->setEnabled(true);
}

void TConfiguration::btns_edit_add()
{
    m_ui->btn_add->setEnabled(false);
    m_ui->btn_edit->setEnabled(false);
    m_ui->btn_save->setEnabled(true);
    m_ui->btn_cancel->setEnabled(true);
    m_ui->btn_exit->setEnabled(false);
}

void TConfiguration::flds_normal()
{
    for (QWidget *w : dataFields())
        w->setEnabled(false);
    m_ui->fld_sidebar_color->setEnabled(false);
    m_ui->fld_sidebar_color->setVisible(false);
    m_ui->lbl_sidebar_color->setVisible(false);
}

void TConfiguration::flds_edit()
{
    for (QWidget *w : dataFields())
        w->setEnabled(true);
    m_ui->fld_sidebar_color->setEnabled(false);
    m_ui->fld_sidebar_color->setVisible(false);
    m_ui->lbl_sidebar_color->setVisible(false);
}

void TConfiguration::FormActivate()
{
    btns_normal();
    flds_normal();
    // Add is offered only while the table has no row, so a second settings row is not created from
    // this window.
    if (DataModule2->IBTable_config->isEmpty())
        m_ui->btn_add->setEnabled(true);
}

void TConfiguration::btn_addClick()
{
    btns_edit_add();
    flds_edit();
    DataModule2->IBTable_config->append();
}

void TConfiguration::btn_editClick()
{
    btns_edit_add();
    flds_edit();
    DataModule2->IBTable_config->edit();
}

void TConfiguration::btn_deleteClick() {}

void TConfiguration::btn_saveClick()
{
    // post writes the pending row; if it throws, the lines after it do not run, and the buttons
    // and fields stay in the add/edit state.
    DataModule2->IBTable_config->post();
    btns_normal();
    flds_normal();
}

void TConfiguration::btn_cancelClick()
{
    tk::Table *config = DataModule2->IBTable_config;
    // cancel drops the pending row; after a cancelled Add on an empty table, Add is offered again.
    config->cancel();
    btns_normal();
    flds_normal();
    if (config->isEmpty())
        m_ui->btn_add->setEnabled(true);
}

void TConfiguration::btn_exitClick()
{
    close();
}

void TConfiguration::fld_file_browse_startKeyDown(int)
{
    // The browser starts at the desktop, not at the stored folder, and the key code is not used.
    const QString folder =
        tk::prompts().chooseFolder(QStringLiteral("Choose the folder:"),
                                   QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // A cancelled browser leaves the stored folder unchanged.
    if (folder.isEmpty())
        return;
    // Stored as the file system spells it: a path in capitals names nothing here.
    DataModule2->IBTable_config->setAsString(QStringLiteral("BROWSE_START_HERE"), folder);
}
