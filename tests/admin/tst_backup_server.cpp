// The same pieces against a Firebird server on localhost: creation, tables,
// backup and restore through the server's services manager.
#include "admin/dbcreate.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "dbcompare.h"
#include "toolkit/errors.h"
#include "toolkit/fbapi.h"
#include "toolkit/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class ServerBackupTest : public QObject {
    Q_OBJECT
    QString m_host;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_database; // path on the server's side

    // Prefixes the path with the host and a colon, so "localhost" and "/tmp/q/SERVER.gdb" give
    // "localhost:/tmp/q/SERVER.gdb", a path the server resolves on its own side.
    QString dbString(const QString &path) const { return m_host + QLatin1Char(':') + path; }
    // The password can be overridden so the failure table can pass a wrong one while keeping the
    // host and the user.
    fb::ServiceParams service(const QString &password = QLatin1String(dbcreate::kAdminPassword)) const
    {
        fb::ServiceParams params;
        params.host = m_host;
        params.user = QStringLiteral("sysdba");
        params.password = password;
        return params;
    }
    // Opens a fresh connection to the given server-side path with the admin credentials; the
    // caller owns it and the connection closes when the pointer goes out of scope.
    std::unique_ptr<tk::Connection> connect(const QString &path)
    {
        // A static counter gives each connection a distinct name, so the second call yields
        // "server_2", and two connections can be open at once, as the writer and reader are.
        static int counter = 0;
        auto c = std::make_unique<tk::Connection>(QStringLiteral("server_%1").arg(++counter));
        c->setDatabaseName(dbString(path));
        c->setCredentials(QLatin1String(dbcreate::kAdminUser), QLatin1String(dbcreate::kAdminPassword));
        c->open();
        return c;
    }

private slots:
    // Skips the whole class when no server host is found, before any folder is made, which is why
    // m_dir is created here rather than as a plain member.
    void initTestCase()
    {
        QString why;
        m_host = dbcompare::testServerHost(&why);
        if (m_host.isEmpty())
            QSKIP(qPrintable(why));
        // Outside the test home (private to this user): the server runs as its own user.
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorvel-server-XXXXXX"));
        QVERIFY(m_dir->isValid());
        // Opening the folder to every user lets the server process, running under another account,
        // create the database and backup files inside it.
        QVERIFY(QFile::setPermissions(
            m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                               QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                               QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
        m_database = m_dir->path() + QStringLiteral("/SERVER.gdb");
    }

    // The server creates the file (as its own user), and what one connection
    // posts another one reads.
    void createWriteAndReadThroughServer()
    {
        QStringList progress;
        // Creation goes through the host-prefixed string, so the server, not this process, writes
        // the file; the callback just collects the progress lines.
        dbcreate::createDatabase(dbString(m_database), [&](const QString &line) { progress << line; });
        QVERIFY(!progress.isEmpty());
        QVERIFY(QFileInfo::exists(m_database));
        // When the test runs as root and the file is owned by root, a server running as root would
        // leave the same owner, so the ownership check only applies when the two can be told
        // apart.
        if (::getuid() != 0 || QFileInfo(m_database).owner() != QLatin1String("root"))
            QVERIFY2(QFileInfo(m_database).ownerId() != ::getuid(), "the file was not made by the server");

        // The writer's table goes out of scope before the reader opens, so the reader sees only
        // what the post sent to the server.
        auto writer = connect(m_database);
        {
            tk::Table payments(writer.get(), QStringLiteral("QUORVEL_4"));
            payments.open();
            payments.append();
            payments.setValue(QStringLiteral("PK"), 43210.1234567891);
            payments.setAsString(QStringLiteral("ITEM_DATE"), QStringLiteral("2/29/2004"));
            payments.setValue(QStringLiteral("CATEGORY"), QStringLiteral("CHILD SUPPORT"));
            payments.setValue(QStringLiteral("CS_AMT"), 412.37);
            payments.post();
        }
        auto reader = connect(m_database);
        tk::Table seen(reader.get(), QStringLiteral("QUORVEL_4"));
        seen.open();
        QCOMPARE(seen.recordCount(), 1);
        QVERIFY(seen.locate(QStringLiteral("PK"), 43210.1234567891));
        QCOMPARE(seen.asString(QStringLiteral("ITEM_DATE")), QStringLiteral("2/29/2004"));
        QCOMPARE(seen.asString(QStringLiteral("CATEGORY")), QStringLiteral("CHILD SUPPORT"));
        QCOMPARE(seen.asFloat(QStringLiteral("CS_AMT")), 412.37);
        QCOMPARE(seen.asString(QStringLiteral("ITEM")),
                 QStringLiteral("N/A")); // default applied by the server
        tk::Table times(reader.get(), QStringLiteral("TIME10_4"));
        times.open();
        QVERIFY(times.recordCount() > 0); // default rows went in too
    }

    // Backup and restore by the server's services: the restored file holds
    // every row, and a second restore replaces the first.
    void backupAndRestoreThroughServer()
    {
        // Depends on the earlier test leaving the database behind, so the test functions must run
        // in their declared order.
        if (!QFileInfo::exists(m_database))
            QSKIP("needs the database of createWriteAndReadThroughServer");
        QMap<QString, QStringList> original;
        {
            auto connection = connect(m_database);
            // Rows are added and dumped inside their own block, so the connection is closed before
            // the server backs up the file.
            dbcompare::addSampleRows(*connection, 50, 80);
            original = dbcompare::dumpTables(*connection);
        }
        const QString backup = m_dir->path() + QStringLiteral("/SERVER_2024-01-02-03-04-05.gdk");
        QStringList lines;
        fb::backupDatabase(service(), m_database, backup, [&](const QString &line) { lines << line; });
        // A real backup reports many progress lines; more than ten separates a working run from
        // one that ended at once.
        QVERIFY(lines.size() > 10);
        QVERIFY(QFileInfo(backup).size() > 0);

        const QString restored = m_dir->path() + QStringLiteral("/SERVER_RESTORED.gdb");
        // Round 0 passes the host in the service parameters and a bare path; round 1 clears the
        // host and puts it in the target string, so both ways of naming the server are exercised
        // against the same restored file.
        for (int round = 0; round < 2; ++round) {
            lines.clear();
            // Second round: no host in the parameters, the database string names it.
            fb::ServiceParams params = service();
            QString target = restored;
            if (round == 1) {
                params.host.clear();
                target = dbString(restored);
            }
            fb::restoreDatabase(params, backup, target, [&](const QString &line) { lines << line; });
            QVERIFY(lines.size() > 10);
            auto connection = connect(restored);
            QCOMPARE(dbcompare::dumpTables(*connection), original);
            // Emptying JSEARCH_4 after the first comparison means the second round only matches
            // the original if its restore overwrote the first restored file.
            if (round == 0)
                connection->exec(QStringLiteral("DELETE FROM JSEARCH_4"));
        }
    }

    void serverFailuresRaiseTheServersText_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong password") << "backup"
                                        << "wrong"
                                        << "SERVER.gdb"
                                        << "X.gdk"
                                        << "user name and password are not defined";
        QTest::newRow("no such database") << "backup"
                                          << "tollgates"
                                          << "MISSING.gdb"
                                          << "X.gdk"
                                          << "MISSING.gdb";
        QTest::newRow("target folder missing") << "backup"
                                               << "tollgates"
                                               << "SERVER.gdb"
                                               << "nowhere/X.gdk"
                                               << "nowhere/X.gdk";
        QTest::newRow("restore of no backup") << "restore"
                                              << "tollgates"
                                              << "SERVER.gdb"
                                              << "Y.gdb"
                                              << "expected backup description record";
    }
    // Each row starts one backup or restore that must throw tk::DatabaseError whose message holds
    // the row's text regardless of case; the row "no such database", for example, must name
    // MISSING.gdb.
    void serverFailuresRaiseTheServersText()
    {
        QFETCH(QString, action);
        QFETCH(QString, password);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, text);
        if (!QFileInfo::exists(m_database))
            QSKIP("needs the database of createWriteAndReadThroughServer");
        // Both names are taken inside the test folder, so "nowhere/X.gdk" points into a subfolder
        // that does not exist.
        const QString source = m_dir->path() + QLatin1Char('/') + from;
        const QString target = m_dir->path() + QLatin1Char('/') + to;
        QStringList lines;
        try {
            if (action == QLatin1String("backup"))
                fb::backupDatabase(service(password), source, target, [&](const QString &l) { lines << l; });
            else
                fb::restoreDatabase(service(password), source, target, [&](const QString &l) { lines << l; });
            QFAIL("no failure raised");
        } catch (const tk::DatabaseError &e) {
            QVERIFY2(e.message().contains(text, Qt::CaseInsensitive), qPrintable(e.message()));
        }
        // A failed call must not leave a partial target behind in the folder.
        QVERIFY(!QFileInfo::exists(target));
    }

    // Resetting the pointer destroys the QTemporaryDir, which removes the folder along with the
    // database, backup and restored files.
    void cleanupTestCase() { m_dir.reset(); }
};
QUORVEL_TEST(ServerBackupTest)

#include "tst_backup_server.moc"
