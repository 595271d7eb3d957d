#pragma once
// Thin owners of Firebird C-API handles for what Qt SQL cannot do: creating a
// dialect-1 database, running DDL and plain statements in dialect 1, and the
// services manager (backup and restore with verbose output).
#include <QString>
#include <QStringList>
#include <functional>

namespace fb {

// Per-user lock folder and a private configuration, set before the first
// database call of the process (unless FIREBIRD_LOCK is already set).
void prepareEnvironment();

// Calls fb_shutdown(); safe to call more than once.
void shutdown();

// True when some engine (this process included) holds the file open.
bool isFileInUse(const QString &path);

// One attachment to a database; detaches in its destructor.
class Attachment {
public:
    Attachment() = default;
    ~Attachment();
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;

    // CREATE DATABASE '<dbString>' <params...> in dialect 1; the attachment is
    // open on the new file afterwards.
    void create(const QString &dbString, const QStringList &createParams);
    void attach(const QString &dbString, const QString &user, const QString &password);
    void detach();
    bool isAttached() const { return m_handle != 0; }

    // Runs one statement in dialect 1 in a transaction of its own, committed at once.
    void executeCommitted(const QString &sql);

private:
    unsigned int m_handle = 0;
};

struct ServiceParams {
    QString host; // empty: the embedded engine in this process
    QString user = QStringLiteral("SYSDBA");
    QString password;
};

// Splits "host:path" into host and path; a drive letter ("C:") is no host.
void splitDatabaseString(const QString &dbString, QString *host, QString *path);

using LineSink = std::function<void(const QString &)>;

// The database may be given as "host:path": its host's services then run it
// (when params names no host). Other paths are read on the service's side.
// Backup with the ignore-limbo and non-transportable options, verbose.
void backupDatabase(const ServiceParams &params, const QString &databasePath,
                    const QString &backupPath, const LineSink &sink);
// Restore with replace, create, use all space, page size 4096 and 3000 buffers.
void restoreDatabase(const ServiceParams &params, const QString &backupPath,
                     const QString &databasePath, const LineSink &sink);

} // namespace fb
