#pragma once
// The data module: the production connection with one table object per table,
// and the per-user registration of the database in use.
#include "toolkit/connection.h"
#include "toolkit/table.h"

#include <QObject>
#include <QString>

// Name and full path of the database in use: the last values read from or
// written to the registration.
extern QString current_database;
extern QString physical_file;

class TDataModule2 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule2(QObject *parent = nullptr);
    ~TDataModule2() override;

    tk::Connection IBDatabase_quorvel_4;

    tk::Table *IBTable_config;
    tk::Table *IBTable_payment_records;
    tk::Table *IBTable_category;
    tk::Table *IBTable_item;
    tk::Table *IBTable_carrier;
    tk::Table *IBTable_comment;
    tk::Table *IBTable_city;
    tk::Table *IBTable_contact_name;
    tk::Table *IBTable_comment_js;
    tk::Table *IBTable_poscode;
    tk::Table *IBTable_postitle;
    tk::Table *IBTable_reason;
    tk::Table *IBTable_time10;
    tk::Table *IBTable_job_search;
    tk::Table *IBTable_stats_st;
    tk::Table *IBTable_js_edit;
    tk::Table *IBTable_stats_jt;

    // Closes (committing) and opens physical_file with every table object.
    void open_production_connection();
    void close_production_connection();

    // The database named name lives in databaseFolder() + name + ".gdb".
    static QString database_file(const QString &name);
};

extern TDataModule2 *DataModule2;

// Registration in the per-user settings.
void read_registration();
void register_firstdb();
// Registers the chosen file as the database in use (name lower-cased, path as
// chosen) and reads the registration back.
void register_database_file(const QString &chosenPath);

// The texts of the registry keys.
extern const char *const kRegistryKey;     // "BRANNICK_ENTERPRISES\QUORVEL4"
extern const char *const kRegistryRoot;    // the current user
