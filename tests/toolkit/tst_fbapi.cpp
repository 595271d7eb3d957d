/*
 * Checks fb::splitDatabaseString, which splits a connection string into host and path. Plain
 * paths, paths with a colon inside, and drive letters give an empty host and the whole string as
 * the path. A leading host, with or without a "/port" part, is split off at its colon, and a drive
 * letter after it stays in the path.
 */
#include "common/testreg.h"
#include "toolkit/fbapi.h"

#include <QtTest>

class FbApiTest : public QObject {
    Q_OBJECT

private slots:
    void splitDatabaseString_data()
    {
        QTest::addColumn<QString>("dbString");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain path") << "/home/u/db/LEDGER.gdb"
                                    << ""
                                    << "/home/u/db/LEDGER.gdb";
        QTest::newRow("path with colon") << "/home/u/a:b/LEDGER.gdb"
                                         << ""
                                         << "/home/u/a:b/LEDGER.gdb";
        QTest::newRow("drive letter") << "C:\\db\\LEDGER.gdb"
                                      << ""
                                      << "C:\\db\\LEDGER.gdb";
        QTest::newRow("host and path") << "localhost:/srv/db/x.gdb"
                                       << "localhost"
                                       << "/srv/db/x.gdb";
        QTest::newRow("host with port") << "db.example/3051:/srv/x.gdb"
                                        << "db.example/3051"
                                        << "/srv/x.gdb";
        QTest::newRow("host and drive") << "server:C:\\db\\x.gdb"
                                        << "server"
                                        << "C:\\db\\x.gdb";
    }
    void splitDatabaseString()
    {
        QFETCH(QString, dbString);
        QFETCH(QString, host);
        QFETCH(QString, path);
        // The host starts as "unset", so the rows without a host prove the function clears it
        // instead of leaving it.
        QString gotHost = QStringLiteral("unset"), gotPath;
        fb::splitDatabaseString(dbString, &gotHost, &gotPath);
        QCOMPARE(gotHost, host);
        QCOMPARE(gotPath, path);
    }
};
QUORVEL_TEST(FbApiTest)

#include "tst_fbapi.moc"
