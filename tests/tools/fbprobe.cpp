// Run by the tests as another user: prepares the engine as the program does,
// creates a database, writes and reads it. Prints the lock folder, then "OK".
#include "admin/dbcreate.h"
#include "toolkit/connection.h"
#include "toolkit/fbapi.h"
#include "toolkit/table.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    fb::prepareEnvironment();
    std::printf("%s\n", qgetenv("FIREBIRD_LOCK").constData());
    int rc = 0;
    try {
        dbcreate::createDatabaseBySql(QString::fromLocal8Bit(argv[1]), [](const QString &) {});
        tk::Connection conn(QStringLiteral("probe"));
        conn.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        conn.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("tollgates"));
        conn.open();
        tk::Table city(&conn, QStringLiteral("CITY_4"));
        city.open();
        city.append();
        city.setValue(QStringLiteral("CITY"), QStringLiteral("DALLAS"));
        city.post();
        city.refresh();
        std::printf("%s\n",
                    city.asString(QStringLiteral("CITY")) == QLatin1String("DALLAS") ? "OK" : "WRONG");
    } catch (const std::exception &e) {
        std::printf("ERROR %s\n", e.what());
        rc = 1;
    }
    fb::shutdown();
    return rc;
}
