/*
 * Holds the production connection with one table object per stored table, and keeps the name and
 * path of the database in use in the per-user settings. read_registration, register_firstdb and
 * register_database_file update the globals current_database and physical_file, and
 * open_production_connection then opens physical_file. Each database has its own settings group,
 * named after it beneath kRegistryKey, holding its PHYSICAL_FILE path.
 */
#include "app/Unit2.h"

#include "admin/dbcreate.h"
#include "app/ulib.h"

#include <QFileInfo>

QString current_database;
QString physical_file;
TDataModule2 *DataModule2 = nullptr;

const char *const kRegistryKey = "BRANNICK_ENTERPRISES\\QUORVEL4";
const char *const kRegistryRoot = "HKEY_CURRENT_USER";

namespace {

QString subKey(const QString &name)
{
    // For example, the name "live" gives kRegistryKey, a backslash and "live"; ulib splits that
    // path back into settings components.
    return QLatin1String(kRegistryKey) + QLatin1Char('\\') + name;
}

} // namespace

TDataModule2::TDataModule2(QObject *parent)
    : QObject(parent), IBDatabase_quorvel_4(QStringLiteral("IBDatabase_quorvel_4"))
{
    // Each table is a child of this module and bound to the connection member; only three of them
    // get a sort order by field name.
    auto make = [this](const char *table) { return new tk::Table(&IBDatabase_quorvel_4, QLatin1String(table), this); };
    IBTable_config = make("CONFIG_4");
    IBTable_payment_records = make("QUORVEL_4");
    IBTable_category = make("CATEGORY_4");
    IBTable_item = make("ITEM_4");
    IBTable_item->setIndexFieldNames(QStringLiteral("ITEM"));
    IBTable_carrier = make("CARRIER_4");
    IBTable_comment = make("COMMENT_4");
    IBTable_city = make("CITY_4");
    IBTable_contact_name = make("CONTACT_NAME_4");
    IBTable_comment_js = make("COMMENT_JS_4");
    IBTable_poscode = make("POSCODE_4");
    IBTable_postitle = make("POSTITLE_4");
    IBTable_postitle->setIndexFieldNames(QStringLiteral("POS_TITLE"));
    IBTable_reason = make("REASON_4");
    IBTable_time10 = make("TIME10_4");
    IBTable_job_search = make("JSEARCH_4");
    IBTable_stats_st = make("STATS_ST_4");
    IBTable_js_edit = make("JS_EDIT_4");
    IBTable_js_edit->setIndexFieldNames(QStringLiteral("CHANGE_FROM"));
    IBTable_stats_jt = make("STATS_JT_4");
}

TDataModule2::~TDataModule2()
{
    // Closing may throw, and an exception leaving a destructor would end the program, so any
    // failure is dropped here.
    try {
        close_production_connection();
    } catch (...) {
    }
    if (DataModule2 == this)
        DataModule2 = nullptr;
    // The tables must go before the connection member they unregister from.
    qDeleteAll(findChildren<tk::Table *>(Qt::FindDirectChildrenOnly));
}

QString TDataModule2::database_file(const QString &name)
{
    return ulib::databaseFolder() + name + QStringLiteral(".gdb");
}

void TDataModule2::close_production_connection()
{
    IBDatabase_quorvel_4.close();
}

void TDataModule2::open_production_connection()
{
    // Closing first lets this run on every activation check without leaving the previous file
    // open.
    close_production_connection();
    IBDatabase_quorvel_4.setCredentials(QLatin1String(dbcreate::kAdminUser),
                                        QLatin1String(dbcreate::kAdminPassword));
    IBDatabase_quorvel_4.setDatabaseName(physical_file);
    IBDatabase_quorvel_4.open();
    // Lists the same 17 table objects the constructor makes; a new table object must be added in
    // both places or it stays closed.
    for (tk::Table *t : {IBTable_payment_records, IBTable_carrier, IBTable_category, IBTable_city,
                         IBTable_comment, IBTable_comment_js, IBTable_config, IBTable_contact_name,
                         IBTable_item, IBTable_js_edit, IBTable_job_search, IBTable_poscode,
                         IBTable_postitle, IBTable_reason, IBTable_stats_jt, IBTable_stats_st,
                         IBTable_time10})
        t->open();
}

void read_registration()
{
    const QString root = QLatin1String(kRegistryRoot);
    current_database =
        ulib::_ulib_Registry_Read_SZ(root, QLatin1String(kRegistryKey), QStringLiteral("CURRENT_DATABASE"));
    // A missing name reads as "failed", so the path is then looked up under the subkey of that
    // text.
    physical_file = ulib::_ulib_Registry_Read_SZ(root, subKey(current_database), QStringLiteral("PHYSICAL_FILE"));
}

void register_firstdb()
{
    const QString root = QLatin1String(kRegistryRoot);
    const QString path = TDataModule2::database_file(QStringLiteral("firstdb"));
    // Only current_database is updated here; physical_file keeps its old value until the caller
    // reads the registration back.
    current_database = QStringLiteral("firstdb");
    ulib::_ulib_Registry_Write_SZ(root, QLatin1String(kRegistryKey), QStringLiteral("CURRENT_DATABASE"),
                                  current_database);
    ulib::_ulib_Registry_Write_SZ(root, subKey(current_database), QStringLiteral("PHYSICAL_FILE"), path);
}

void register_database_file(const QString &chosenPath)
{
    // The name is stored in lower case; the path stays as chosen, since a
    // case-sensitive file system would not find it lower-cased.
    physical_file = chosenPath;
    // For example, a chosen path ending in Live.GDB registers the name "live"; completeBaseName
    // drops only the last suffix.
    current_database = QFileInfo(chosenPath).completeBaseName().toLower();
    const QString root = QLatin1String(kRegistryRoot);
    ulib::_ulib_Registry_Write_SZ(root, QLatin1String(kRegistryKey), QStringLiteral("CURRENT_DATABASE"),
                                  current_database);
    ulib::_ulib_Registry_Write_SZ(root, subKey(current_database), QStringLiteral("PHYSICAL_FILE"),
                                  physical_file);
    read_registration();
}
