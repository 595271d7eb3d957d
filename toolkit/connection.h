#pragma once
// A database connection through Qt SQL (QIBASE). Outside a bulk transaction
// every write commits at once; a bulk run begins one transaction and commits it
// at its end.
#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace tk {

class Table;

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(const QString &name, QObject *parent = nullptr);
    ~Connection() override;

    // "path" (embedded engine) or "host:path" (server).
    void setDatabaseName(const QString &dbString) { m_dbString = dbString; }
    QString databaseName() const { return m_dbString; }
    void setCredentials(const QString &user, const QString &password);

    void open();
    // Ends a pending bulk transaction with commit, closes every table, detaches.
    void close();
    bool isOpen() const;

    QSqlDatabase &db() { return m_db; }

    // Bulk transaction: writes in between become durable together at commit.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Runs one statement; throws DatabaseError with the server's message.
    void exec(const QString &sql, const QVariantList &params = {});

    void registerTable(Table *table);
    void unregisterTable(Table *table);

signals:
    void aboutToEndTransaction();

private:
    QString m_connectionName;
    QString m_dbString;
    QString m_user = QStringLiteral("SYSDBA");
    QString m_password;
    QSqlDatabase m_db;
    bool m_inTransaction = false;
    QList<Table *> m_tables;
};

// The server's text of a failed query or driver call.
QString sqlErrorText(const class QSqlError &error);

} // namespace tk
