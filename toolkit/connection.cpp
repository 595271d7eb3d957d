/*
 * Wraps one named QIBASE QSqlDatabase. open applies the path and credentials and opens it;
 * startTransaction, commit and rollback bracket a bulk transaction tracked in m_inTransaction;
 * exec runs one prepared statement. Registered tables receive aboutToEndTransaction before any
 * transaction starts or ends, so they can drop cached statements. close commits a pending bulk
 * transaction and closes every table before the driver connection. Driver failures are thrown as
 * DatabaseError with sqlErrorText's message.
 */
#include "toolkit/connection.h"

#include "toolkit/errors.h"
#include "toolkit/fbapi.h"
#include "toolkit/table.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tk {

// Prefers the server's own message, falls back to Qt's combined text, and is never empty, so a
// thrown DatabaseError always has a message.
QString sqlErrorText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Unknown database error");
    return text;
}

Connection::Connection(const QString &name, QObject *parent)
    : QObject(parent), m_connectionName(name)
{
}

Connection::~Connection()
{
    // close can throw from commit; a destructor must not, so that error is dropped.
    try {
        close();
    } catch (...) {
    }
    // The handle is released before removeDatabase, which Qt expects to find no QSqlDatabase still
    // using that name.
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

void Connection::setCredentials(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

void Connection::open()
{
    close();
    fb::prepareEnvironment();
    // Reuses a connection already registered under this name rather than adding a second one with
    // the same name.
    if (!m_db.isValid()) {
        m_db = QSqlDatabase::contains(m_connectionName)
                   ? QSqlDatabase::database(m_connectionName, false)
                   : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    }
    m_db.setDatabaseName(m_dbString);
    m_db.setUserName(m_user);
    m_db.setPassword(m_password);
    if (!m_db.open())
        throw DatabaseError(sqlErrorText(m_db.lastError()));
}

void Connection::close()
{
    // Committing first means closing never loses a bulk run's writes.
    if (m_inTransaction)
        commit();
    for (Table *table : std::as_const(m_tables))
        table->close();
    if (m_db.isValid() && m_db.isOpen())
        m_db.close();
}

bool Connection::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

void Connection::startTransaction()
{
    if (m_inTransaction)
        return;
    emit aboutToEndTransaction(); // cached statements must not straddle the boundary
    if (!m_db.transaction())
        throw DatabaseError(sqlErrorText(m_db.lastError()));
    m_inTransaction = true;
}

void Connection::commit()
{
    if (!m_inTransaction)
        return;
    emit aboutToEndTransaction();
    // Cleared before the driver call, so a failed commit still leaves the connection outside the
    // transaction and a second commit returns at once.
    m_inTransaction = false;
    if (!m_db.commit())
        throw DatabaseError(sqlErrorText(m_db.lastError()));
}

void Connection::rollback()
{
    if (!m_inTransaction)
        return;
    emit aboutToEndTransaction();
    m_inTransaction = false;
    if (!m_db.rollback())
        throw DatabaseError(sqlErrorText(m_db.lastError()));
}

void Connection::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery query(m_db);
    if (!query.prepare(sql))
        throw DatabaseError(sqlErrorText(query.lastError()));
    for (const QVariant &p : params)
        query.addBindValue(p);
    if (!query.exec())
        throw DatabaseError(sqlErrorText(query.lastError()));
}

void Connection::registerTable(Table *table)
{
    // A table registered twice is connected to the signal only once.
    if (!m_tables.contains(table)) {
        m_tables.append(table);
        connect(this, &Connection::aboutToEndTransaction, table, &Table::transactionEnding);
    }
}

void Connection::unregisterTable(Table *table)
{
    m_tables.removeAll(table);
    // Removes every connection from this object to the table, not only aboutToEndTransaction.
    disconnect(this, nullptr, table, nullptr);
}

} // namespace tk
