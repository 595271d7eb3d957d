/*
 * Wraps the Firebird client API to create, attach and detach databases, run one statement in its
 * own committed transaction, and back up or restore through the services manager. Each API call
 * fills a status vector, and check() turns a reported error into a tk::DatabaseError carrying the
 * engine's interpreted text. ParamBlock builds the byte blocks handed to attach and service calls.
 * Transaction and ServiceHandle are scoped owners that roll back or detach when destroyed. Every
 * entry point calls prepareEnvironment first, so the lock folder is chosen before the client
 * library does any work.
 */
#include "toolkit/fbapi.h"

#include "toolkit/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <ibase.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fb {
namespace {

// Collects each message fb_interpret yields while it advances p through the vector, joined by
// newlines; a vector that yields none gives a fixed text.
QString statusText(const ISC_STATUS *status)
{
    QStringList parts;
    const ISC_STATUS *p = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &p))
        parts << QString::fromLocal8Bit(buffer);
    if (parts.isEmpty())
        return QStringLiteral("Unknown database error");
    return parts.join(QLatin1Char('\n'));
}

void check(const ISC_STATUS *status)
{
    // The vector reports an error when its first item is 1 and the second, the error code, is
    // nonzero; otherwise this returns quietly.
    if (status[0] == 1 && status[1] != 0)
        throw tk::DatabaseError(statusText(status));
}

// Builds a parameter block: version byte, then tagged items.
class ParamBlock {
public:
    explicit ParamBlock(char version) { m_bytes.append(version); }
    void add(char tag) { m_bytes.append(tag); }
    void addString(char tag, const QByteArray &value)
    {
        // A single length byte holds at most 255, so longer values are refused rather than having
        // their length cut short by char().
        if (value.size() > 255)
            throw tk::DatabaseError(
                QStringLiteral("Parameter too long: %1").arg(QString::fromLocal8Bit(value)));
        m_bytes.append(tag);
        // For example, a 5-byte user name adds the tag, the byte 5, then the five bytes.
        m_bytes.append(char(value.size()));
        m_bytes.append(value);
    }
    // Services use two-byte lengths for strings and four-byte integers.
    void addSvcString(char tag, const QByteArray &value)
    {
        if (value.size() > 0xffff)
            throw tk::DatabaseError(QStringLiteral("Path too long: %1").arg(QString::fromLocal8Bit(value)));
        m_bytes.append(tag);
        // Low byte first: a 300-byte path (0x012C) writes 0x2C and then 0x01.
        m_bytes.append(char(value.size() & 0xff));
        m_bytes.append(char((value.size() >> 8) & 0xff));
        m_bytes.append(value);
    }
    void addSvcInt(char tag, unsigned value)
    {
        m_bytes.append(tag);
        // Also low byte first: the value 0x102 gives the bytes 02 01 00 00.
        for (int i = 0; i < 4; ++i)
            m_bytes.append(char((value >> (8 * i)) & 0xff));
    }
    const char *data() const { return m_bytes.constData(); }
    short size() const { return short(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

// A transaction that rolls back unless committed.
class Transaction {
public:
    // Starts a transaction on one database with no parameter block. If it cannot start, it throws
    // with m_handle still zero, so no rollback is attempted.
    explicit Transaction(isc_db_handle *db)
    {
        ISC_STATUS_ARRAY status;
        isc_start_transaction(status, &m_handle, 1, db, 0, nullptr);
        check(status);
    }
    ~Transaction()
    {
        // Rollback errors are ignored because a destructor must not throw.
        if (m_handle) {
            ISC_STATUS_ARRAY status;
            isc_rollback_transaction(status, &m_handle);
        }
    }
    void commit()
    {
        ISC_STATUS_ARRAY status;
        isc_commit_transaction(status, &m_handle);
        check(status);
        // Zeroed only after check() passes, so a failed commit leaves the handle set and the
        // destructor then rolls it back.
        m_handle = 0;
    }
    isc_tr_handle *handle() { return &m_handle; }

private:
    isc_tr_handle m_handle = 0;
};

class ServiceHandle {
public:
    ServiceHandle(const ServiceParams &params)
    {
        // An empty host uses the local services manager; otherwise the name is "host:service_mgr".
        QByteArray name = params.host.isEmpty()
                              ? QByteArray("service_mgr")
                              : (params.host + QStringLiteral(":service_mgr")).toLocal8Bit();
        ParamBlock spb(isc_spb_version);
        spb.add(isc_spb_current_version);
        spb.addString(isc_spb_user_name, params.user.toUtf8());
        spb.addString(isc_spb_password, params.password.toUtf8());
        ISC_STATUS_ARRAY status;
        isc_service_attach(status, 0, name.constData(), &m_handle, spb.size(), spb.data());
        check(status);
    }
    ~ServiceHandle()
    {
        if (m_handle) {
            ISC_STATUS_ARRAY status;
            isc_service_detach(status, &m_handle);
        }
    }
    void start(const ParamBlock &request)
    {
        ISC_STATUS_ARRAY status;
        isc_service_start(status, &m_handle, nullptr, request.size(), request.data());
        check(status);
    }
    // Reads the verbose output line by line until the service ends.
    void drainLines(const LineSink &sink)
    {
        // Each query asks for one line of verbose output.
        const char request[] = {isc_info_svc_line};
        char buffer[8192];
        for (;;) {
            ISC_STATUS_ARRAY status;
            isc_service_query(status, &m_handle, nullptr, 0, nullptr, sizeof request, request, sizeof buffer,
                              buffer);
            check(status);
            const char *p = buffer;
            if (*p++ != isc_info_svc_line)
                throw tk::DatabaseError(QStringLiteral("Unexpected answer from the services manager"));
            // The two-byte length is in the engine's byte order, so it is read with
            // isc_vax_integer.
            const int length = isc_vax_integer(p, 2);
            p += 2;
            // No text: the output is over, unless the service still runs (an
            // empty line of output); stopping early would report an
            // unfinished run as done.
            if (length == 0) {
                if (!isRunning())
                    return;
                continue;
            }
            if (sink)
                sink(QString::fromLocal8Bit(p, length));
        }
    }
    bool isRunning()
    {
        const char request[] = {isc_info_svc_running};
        char buffer[16] = {};
        ISC_STATUS_ARRAY status;
        isc_service_query(status, &m_handle, nullptr, 0, nullptr, sizeof request, request,
                          sizeof buffer, buffer);
        check(status);
        // An answer that does not start with the running tag counts as stopped.
        if (buffer[0] != isc_info_svc_running)
            return false;
        return isc_vax_integer(buffer + 1, 4) != 0;
    }

private:
    isc_svc_handle m_handle = 0;
};

} // namespace

void prepareEnvironment()
{
    static bool done = false;
    // Only the first call does any work.
    if (done)
        return;
    done = true;
    // A FIREBIRD_LOCK already set in the environment is left as it is.
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        // A lock folder shared with other users (/tmp/firebird) can lock us out:
        // keep one of our own, private to this user.
        QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (base.isEmpty() || !QFileInfo(base).isDir() || !QFileInfo(base).isWritable()) {
            base = QDir::tempPath() + QStringLiteral("/quorvel4-") + QString::number(getuid());
            QDir().mkpath(base);
            // mkpath leaves an existing folder alone. If that folder belongs to another user, a
            // fresh uniquely named folder from QTemporaryDir is used instead and kept after this
            // function returns.
            if (QFileInfo(base).ownerId() != getuid()) { // someone else's: take a fresh one
                QTemporaryDir fresh(base + QStringLiteral("-XXXXXX"));
                fresh.setAutoRemove(false);
                base = fresh.path();
            }
            // Restricts the folder to the owner only.
            QFile::setPermissions(base,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        const QString lockDir = base + QStringLiteral("/firebird-lock");
        QDir().mkpath(lockDir);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));
    }
}

void shutdown()
{
    fb_shutdown(0, fb_shutrsn_app_stopped);
}

bool isFileInUse(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The file counts as busy only when the exclusive non-blocking lock fails because someone else
    // holds it. A file that cannot be opened, or any other flock error, counts as not in use.
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also drops our lock when we got it
    return busy;
}

Attachment::~Attachment()
{
    try {
        // Errors from detaching are swallowed so that destruction never throws.
        detach();
    } catch (...) {
    }
}

void Attachment::detach()
{
    if (!m_handle)
        return;
    ISC_STATUS_ARRAY status;
    // The member is cleared before detaching, so even a failed detach leaves the object detached,
    // and a later detach() does nothing.
    isc_db_handle h = m_handle;
    m_handle = 0;
    isc_detach_database(status, &h);
    check(status);
}

void Attachment::create(const QString &dbString, const QStringList &createParams)
{
    prepareEnvironment();
    detach();
    // The database string is quoted as given, and each create parameter follows on its own line
    // after it.
    QString sql = QStringLiteral("CREATE DATABASE '") + dbString + QLatin1Char('\'');
    for (const QString &param : createParams)
        sql += QLatin1Char('\n') + param;
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // CREATE DATABASE runs with no attachment and no transaction; the engine returns the handle of
    // the new attachment in db.
    isc_dsql_execute_immediate(status, &db, &tr, 0, text.constData(), 1, nullptr);
    check(status);
    m_handle = db;
}

void Attachment::attach(const QString &dbString, const QString &user, const QString &password)
{
    prepareEnvironment();
    detach();
    ParamBlock dpb(isc_dpb_version1);
    dpb.addString(isc_dpb_user_name, user.toUtf8());
    dpb.addString(isc_dpb_password, password.toUtf8());
    const QByteArray name = dbString.toLocal8Bit();
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_attach_database(status, 0, name.constData(), &db, dpb.size(), dpb.data());
    check(status);
    m_handle = db;
}

void Attachment::executeCommitted(const QString &sql)
{
    if (!m_handle)
        throw tk::DatabaseError(QStringLiteral("Database is not attached"));
    isc_db_handle db = m_handle;
    // The transaction works on a local copy of the handle, so m_handle itself is never passed to
    // the API here.
    Transaction tr(&db);
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_dsql_execute_immediate(status, &db, tr.handle(), 0, text.constData(), 1, nullptr);
    check(status);
    tr.commit();
}

void splitDatabaseString(const QString &dbString, QString *host, QString *path)
{
    const int colon = dbString.indexOf(QLatin1Char(':'));
    // "C:\x" and plain paths have no host; "host:/path" has one.
    if (colon > 1 && !dbString.startsWith(QLatin1Char('/'))) {
        *host = dbString.left(colon);
        *path = dbString.mid(colon + 1);
    } else {
        host->clear();
        *path = dbString;
    }
}

namespace {

// A database string naming a host ("localhost:/x.gdb") is served by that host
// unless the parameters already name one.
ServiceParams serviceOn(const ServiceParams &params, const QString &host)
{
    ServiceParams effective = params;
    if (effective.host.isEmpty())
        effective.host = host;
    return effective;
}

} // namespace

void backupDatabase(const ServiceParams &params, const QString &databasePath,
                    const QString &backupPath, const LineSink &sink)
{
    prepareEnvironment();
    QString host, path;
    splitDatabaseString(databasePath, &host, &path);
    // The host taken from the database string is used only when params names none.
    ServiceHandle service(serviceOn(params, host));
    ParamBlock request(isc_action_svc_backup);
    request.addSvcString(isc_spb_dbname, path.toLocal8Bit());
    request.addSvcString(isc_spb_bkp_file, backupPath.toLocal8Bit());
    request.add(isc_spb_verbose);
    request.addSvcInt(isc_spb_options, isc_spb_bkp_ignore_limbo | isc_spb_bkp_non_transportable);
    service.start(request);
    // Starts the backup and then drains its output, so the call returns only after the service
    // reports that it has ended.
    service.drainLines(sink);
}

void restoreDatabase(const ServiceParams &params, const QString &backupPath, const QString &databasePath,
                     const LineSink &sink)
{
    prepareEnvironment();
    QString host, path;
    splitDatabaseString(databasePath, &host, &path);
    ServiceHandle service(serviceOn(params, host));
    ParamBlock request(isc_action_svc_restore);
    request.addSvcString(isc_spb_bkp_file, backupPath.toLocal8Bit());
    request.addSvcString(isc_spb_dbname, path.toLocal8Bit());
    request.add(isc_spb_verbose);
    request.addSvcInt(isc_spb_options, isc_spb_res_replace | isc_spb_res_create | isc_spb_res_use_all_space);
    // Restores always use this fixed page size and buffer count, whatever the original database
    // used.
    request.addSvcInt(isc_spb_res_page_size, 4096);
    request.addSvcInt(isc_spb_res_buffers, 3000);
    service.start(request);
    service.drainLines(sink);
}

} // namespace fb
