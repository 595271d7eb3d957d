/*
 * Implements Table, a dataset over one database table read through Qt SQL. loadMetadata reads
 * column kinds, lengths and the primary key from the system tables, and notes whether the server
 * may change a written row; open and refresh start a forward-only cursor whose rows are copied
 * into m_rows only as far as navigation needs. Edits collect in m_pending, with m_assigned marking
 * the columns set; post writes them through prepared INSERT or UPDATE statements cached by a
 * per-column mask, in a transaction of its own unless one is running. Signals are held back while
 * disableControls calls outnumber enableControls.
 */
#include "toolkit/table.h"

#include "app/ulib.h"
#include "toolkit/connection.h"
#include "toolkit/errors.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>

namespace tk {
namespace {

QString quoteText(const QString &text)
{
    QString copy = text;
    copy.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + copy + QLatin1Char('\'');
}

// Maps the type and subtype codes read from RDB$FIELDS onto the kinds that normalise and toStorage
// convert by; code 261 counts as Memo only with subtype 1, and any code not listed becomes Other.
FieldKind kindOf(int type, int subType)
{
    switch (type) {
    case 14:
        return FieldKind::Char;
    case 37:
        return FieldKind::VarChar;
    case 7:
    case 8:
        return FieldKind::Integer;
    case 10:
    case 11:
    case 16:
    case 27:
        return FieldKind::Float;
    case 12:
    case 35:
        return FieldKind::DateTime;
    case 261:
        return subType == 1 ? FieldKind::Memo : FieldKind::Other;
    default:
        return FieldKind::Other;
    }
}

// Turns a failed prepare or exec into a DatabaseError carrying the driver's message.
void throwIf(bool failed, const QSqlQuery &query)
{
    if (failed)
        throw DatabaseError(sqlErrorText(query.lastError()));
}

} // namespace

Table::Table(Connection *connection, const QString &tableName, QObject *parent)
    : QObject(parent), m_connection(connection), m_tableName(tableName)
{
    // The connection keeps track of its tables while they live; the destructor undoes this.
    m_connection->registerTable(this);
}

Table::~Table()
{
    // The cursor's query is freed first, while this table is still registered with the connection.
    m_cursor.reset();
    m_connection->unregisterTable(this);
}

void Table::setIndexName(const QString &indexName)
{
    // A named index and a field list exclude each other: setting one clears the other, and an open
    // table is read again in the new order.
    m_indexName = indexName;
    m_indexFieldNames.clear();
    if (active())
        refresh();
}

void Table::setIndexFieldNames(const QString &columns)
{
    m_indexFieldNames = columns;
    m_indexName.clear();
    if (active())
        refresh();
}

void Table::setFilter(const QString &condition, const QVariantList &params)
{
    m_filter = condition;
    m_filterParams = params;
    // A new condition is only applied at once when filtering is on; otherwise it waits for
    // setFiltered(true).
    if (active() && m_filtered)
        refresh();
}

void Table::setFiltered(bool on)
{
    // Setting the same state again does not refetch.
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (active())
        refresh();
}

// Reads the columns in position order, upper-casing the table name before matching it; column 6 of
// the first query is 1 when the column or its domain has a default.
void Table::loadMetadata()
{
    m_fields.clear();
    m_keyColumns.clear();
    const QString name = m_tableName.toUpper();
    {
        QSqlQuery q(m_connection->db());
        q.setForwardOnly(true);
        throwIf(
            !q.prepare(QStringLiteral(
                "SELECT rf.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, "
                "f.RDB$FIELD_LENGTH, f.RDB$CHARACTER_LENGTH, rf.RDB$NULL_FLAG, "
                "CASE WHEN rf.RDB$DEFAULT_VALUE IS NULL AND f.RDB$DEFAULT_VALUE IS NULL THEN 0 ELSE 1 END "
                "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                "WHERE rf.RDB$RELATION_NAME = ? ORDER BY rf.RDB$FIELD_POSITION")),
            q);
        q.addBindValue(name);
        throwIf(!q.exec(), q);
        // m_readBack ends up true when any column has a default or the table has a user trigger;
        // postPending then reads the inserted row back with RETURNING.
        m_readBack = false;
        while (q.next()) {
            m_readBack = m_readBack || q.value(6).toInt() == 1;
            FieldInfo info;
            // Names from the system tables carry trailing blanks, which are trimmed so later
            // case-insensitive lookups match.
            info.name = q.value(0).toString().trimmed();
            info.kind = kindOf(q.value(1).toInt(), q.value(2).toInt());
            // The character length is preferred over the byte length when the system tables give
            // one.
            info.length = q.value(4).isNull() ? q.value(3).toInt() : q.value(4).toInt();
            info.notNull = q.value(5).toInt() == 1;
            m_fields.append(info);
        }
    }
    // No columns means no such table, reported with the upper-cased name.
    if (m_fields.isEmpty())
        throw DatabaseError(QStringLiteral("Table unknown\n%1").arg(name));
    {
        QSqlQuery q(m_connection->db());
        q.setForwardOnly(true);
        // Only triggers whose system flag is 0 or null count, so system triggers never turn on
        // read-back.
        throwIf(!q.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = ? "
                                          "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0")),
                q);
        q.addBindValue(name);
        throwIf(!q.exec(), q);
        if (q.next() && q.value(0).toInt() > 0)
            m_readBack = true;
    }
    QSqlQuery q(m_connection->db());
    q.setForwardOnly(true);
    throwIf(
        !q.prepare(QStringLiteral("SELECT s.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS c "
                                  "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                                  "WHERE c.RDB$RELATION_NAME = ? AND c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                  "ORDER BY s.RDB$FIELD_POSITION")),
        q);
    q.addBindValue(name);
    throwIf(!q.exec(), q);
    // Primary key segments become column places in segment order; columnIndex throws if a name
    // matches no loaded field.
    while (q.next())
        m_keyColumns.push_back(columnIndex(q.value(0).toString().trimmed()));
    m_metadataLoaded = true;
    // The database name is kept so open reloads the columns after the connection moves to another
    // database.
    m_metadataFor = m_connection->databaseName();
    // The cached index order was read for the old columns, so it is looked up again on next use.
    m_indexOrderFor.clear();
}

// Order comes from the named index first (looked up once and cached per index name), then from the
// field list, then from the primary key, and otherwise there is no ORDER BY.
QString Table::orderClause()
{
    QStringList parts;
    if (!m_indexName.isEmpty() && m_indexOrderFor == m_indexName) {
        parts = m_indexOrder;
    } else if (!m_indexName.isEmpty()) {
        QSqlQuery q(m_connection->db());
        q.setForwardOnly(true);
        throwIf(!q.prepare(QStringLiteral(
                    "SELECT s.RDB$FIELD_NAME, i.RDB$INDEX_TYPE FROM RDB$INDICES i "
                    "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                    "WHERE i.RDB$INDEX_NAME = ? AND i.RDB$RELATION_NAME = ? ORDER BY s.RDB$FIELD_POSITION")),
                q);
        q.addBindValue(m_indexName.toUpper());
        q.addBindValue(m_tableName.toUpper());
        throwIf(!q.exec(), q);
        while (q.next()) {
            // Index type 1 marks a descending index, so each of its columns gets DESC.
            const bool descending = q.value(1).toInt() == 1;
            parts << q.value(0).toString().trimmed() + (descending ? QStringLiteral(" DESC") : QString());
        }
        // An index that is missing or belongs to another table yields no segments and is reported
        // by name.
        if (parts.isEmpty())
            throw DatabaseError(QStringLiteral("Index '%1' not found").arg(m_indexName));
        m_indexOrder = parts;
        m_indexOrderFor = m_indexName;
    } else if (!m_indexFieldNames.isEmpty()) {
        // Fields may be separated by ';' or ',': "NAME; ID" gives " ORDER BY NAME, ID".
        for (const QString &part :
             m_indexFieldNames.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
            parts << part.trimmed();
    } else {
        for (int k : m_keyColumns)
            parts << m_fields[k].name;
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

QString Table::selectSql(const QStringList &columns)
{
    QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                  m_tableName;
    // The filter text is inserted as written; a blank filter adds no WHERE.
    if (m_filtered && !m_filter.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + m_filter;
    return sql + orderClause();
}

void Table::execSelect(QSqlQuery &query, const QStringList &columns)
{
    query.setForwardOnly(true);
    bool ok = query.prepare(selectSql(columns));
    // Filter parameters are bound only when the WHERE was added, so they line up with the '?'
    // marks in the filter text.
    if (ok && m_filtered && !m_filter.trimmed().isEmpty())
        for (const QVariant &p : std::as_const(m_filterParams))
            query.addBindValue(p);
    if (!ok || !query.exec())
        throw DatabaseError(sqlErrorText(query.lastError()));
}

// Selects every loaded field, so rows hold values in the same places as m_fields.
void Table::startCursor()
{
    m_rows.clear();
    QStringList columns;
    for (const FieldInfo &f : std::as_const(m_fields))
        columns << f.name;
    auto cursor = std::make_unique<QSqlQuery>(m_connection->db());
    // The old cursor is freed before the new query runs; the new one is kept only after exec
    // succeeded, so on failure m_cursor stays empty and m_rows is already cleared.
    m_cursor.reset();
    execSelect(*cursor, columns);
    m_cursor = std::move(cursor);
    // Whether the cursor shares the connection's running transaction decides whether writes and
    // transaction ends must read it to the end first.
    m_cursorInTransaction = m_connection->inTransaction();
}

// Runs a query of its own over just the named columns, leaving m_rows and the cursor alone, and
// hands visit one value per requested column in the order given, in an array reused for every row.
void Table::scan(const QStringList &columns, const std::function<void(const QVariant *values)> &visit)
{
    // A pending edit is posted first, so the scan sees it.
    checkBrowse("scan");
    std::vector<int> places;
    QStringList names;
    for (const QString &column : columns) {
        places.push_back(columnIndex(column));
        names << m_fields[places.back()].name;
    }
    // With no columns the first field is selected so rows still come back; visit then gets an
    // empty array, once per row.
    if (names.isEmpty())
        names << m_fields.first().name; // rows still counted by visit
    QSqlQuery query(m_connection->db());
    execSelect(query, names);
    std::vector<QVariant> values(places.size());
    while (query.next()) {
        for (size_t i = 0; i < places.size(); ++i)
            values[i] = normalise(m_fields[places[i]], query.value(int(i)));
        visit(values.data());
    }
    // next() returns false on a fetch error as at the end, so the error is checked afterwards.
    if (query.lastError().isValid())
        throw DatabaseError(sqlErrorText(query.lastError()));
}

// Appends one row from the cursor. At the end the cursor is dropped, so every later call returns
// false at once, and an error met instead of the end is thrown.
bool Table::fetchOne()
{
    if (!m_cursor)
        return false;
    if (m_cursor->next()) {
        m_rows.push_back(readRecord(*m_cursor));
        return true;
    }
    const QSqlError error = m_cursor->lastError();
    m_cursor.reset();
    if (error.isValid())
        throw DatabaseError(sqlErrorText(error));
    return false;
}

// True once m_rows holds atLeast rows: with one row fetched, fetchMore(3) reads at most two more
// and returns false if the cursor ends first.
bool Table::fetchMore(int atLeast)
{
    while (int(m_rows.size()) < atLeast)
        if (!fetchOne())
            return false;
    return true;
}

void Table::finishCursor()
{
    while (fetchOne()) {
    }
}

void Table::transactionEnding()
{
    // Cached statements are dropped with the transaction they were prepared in.
    m_insertCache.clear();
    m_updateCache.clear();
    m_batchCache.clear();
    // A cursor running in the ending transaction is read to its end first, so its remaining rows
    // are kept in m_rows.
    if (m_cursor && m_cursorInTransaction)
        finishCursor();
}

Table::Row Table::readRecord(const QSqlQuery &query) const
{
    // Values by place: the driver's record() looks up every scaled numeric
    // column in the system tables, two extra statements per row here.
    Row row;
    row.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        row.push_back(normalise(m_fields[i], query.value(i)));
    return row;
}

// Gives each kind one value type: Char loses trailing blanks ("AB  " becomes "AB"), Memo bytes are
// read as UTF-8, a plain date becomes a date-time at midnight, and an invalid or null value
// becomes a null QVariant.
QVariant Table::normalise(const FieldInfo &info, const QVariant &raw) const
{
    if (!raw.isValid() || raw.isNull())
        return QVariant();
    // A value the driver already gives in the stored type is kept as it is
    // (shared, not converted again): the common case on every fetched row.
    const int type = raw.typeId();
    switch (info.kind) {
    case FieldKind::Char: {
        if (type == QMetaType::QString) {
            const QString &text = *static_cast<const QString *>(raw.constData());
            qsizetype end = text.size();
            while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
                --end;
            // Text with no trailing blanks is returned as the original variant.
            return end == text.size() ? raw : QVariant(text.left(end));
        }
        QString text = raw.toString();
        int end = text.size();
        while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
            --end;
        text.truncate(end);
        return text;
    }
    case FieldKind::VarChar:
        return type == QMetaType::QString ? raw : QVariant(raw.toString());
    case FieldKind::Memo:
        return type == QMetaType::QByteArray ? QString::fromUtf8(raw.toByteArray()) : raw.toString();
    case FieldKind::Integer:
        return type == QMetaType::Int ? raw : QVariant(raw.toInt());
    case FieldKind::Float:
        return type == QMetaType::Double ? raw : QVariant(raw.toDouble());
    case FieldKind::DateTime:
        if (type == QMetaType::QDateTime)
            return raw;
        if (type == QMetaType::QDate)
            return QDateTime(raw.toDate(), QTime(0, 0));
        return raw.toDateTime();
    case FieldKind::Other:
        return raw;
    }
    return raw;
}

// Converts a value into what is bound to a statement: empty text in Char, VarChar or Memo becomes
// null, Memo text is sent as UTF-8 bytes, and a text date-time is parsed with
// ulib::parseShortDateTime.
QVariant Table::toStorage(const FieldInfo &info, const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (info.kind) {
    case FieldKind::Char:
    case FieldKind::VarChar: {
        const QString text = value.toString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case FieldKind::Memo: {
        const QString text = value.toString();
        return text.isEmpty() ? QVariant() : QVariant(text.toUtf8());
    }
    case FieldKind::Integer:
        return value.toInt();
    case FieldKind::Float:
        return value.toDouble();
    case FieldKind::DateTime:
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        if (value.typeId() == QMetaType::QString)
            return ulib::parseShortDateTime(value.toString());
        return value.toDateTime();
    case FieldKind::Other:
        return value;
    }
    return value;
}

void Table::open()
{
    // Opening an open table does nothing, keeping the current row and any edit.
    if (active())
        return;
    // The columns of a table do not change while the program uses a database;
    // reading them for every open would cost more than the first rows.
    if (!m_metadataLoaded || m_metadataFor != m_connection->databaseName())
        loadMetadata();
    startCursor();
    m_state = State::Browse;
    m_pending.clear();
    // Only the first row is fetched; the current row is 0, or -1 for an empty result.
    fetchMore(1);
    setCurrent(m_rows.empty() ? -1 : 0);
    // While controls are disabled the signals are skipped; enableControls sends a full reset
    // later.
    if (!m_quiet) {
        emit rowsReset();
        emit stateChanged();
    }
}

void Table::close()
{
    // Caches, rows and position are cleared even on a closed table, but signals go out only on a
    // real change from active to closed.
    m_insertCache.clear();
    m_updateCache.clear();
    m_batchCache.clear();
    m_cursor.reset();
    m_rows.clear();
    m_pending.clear();
    m_current = -1;
    m_eof = m_bof = true;
    if (m_state == State::Inactive)
        return;
    m_state = State::Inactive;
    if (!m_quiet) {
        emit rowsReset();
        emit stateChanged();
        emit currentChanged();
    }
}

// Reads the table again and tries to stay on the same row: first by its primary key, which
// locateKey searches for by reading forward, then by its old place clamped to the last row (old
// place 5 with only 3 rows now gives row 2).
void Table::refresh()
{
    checkActive();
    // A pending edit is dropped, not posted.
    if (isEditing())
        cancel();
    QVariantList key;
    if (const Row *row = currentRow())
        for (int k : m_keyColumns)
            key << (*row)[k];
    const int oldPlace = m_current;
    startCursor();
    fetchMore(1);
    m_current = m_rows.empty() ? -1 : 0;
    // The place fallback runs only when the key was not found and the old place was past the first
    // row; otherwise the table stays on row 0 or on the found row.
    if (!(key.size() && locateKey(key)) && oldPlace > 0) {
        fetchMore(oldPlace + 1);
        m_current = m_rows.empty() ? -1 : std::min(oldPlace, int(m_rows.size()) - 1);
    }
    m_eof = m_bof = m_rows.empty();
    if (!m_quiet) {
        emit rowsReset();
        emit currentChanged();
    }
}

void Table::checkActive() const
{
    if (!active())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Every navigation and scan posts a pending edit first, so a failed post throws before the move.
void Table::checkBrowse(const char *)
{
    checkActive();
    if (isEditing())
        post();
}

void Table::setCurrent(int row)
{
    m_current = row;
    // bof and eof are both true only when there is no row; callers that move to an end set them
    // afterwards.
    m_eof = m_bof = (row < 0);
    notifyCurrent();
}

void Table::notifyCurrent()
{
    if (!m_quiet)
        emit currentChanged();
}

void Table::notifyState()
{
    if (!m_quiet)
        emit stateChanged();
}

const Table::Row *Table::currentRow() const
{
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return nullptr;
    return &m_rows[m_current];
}

void Table::first()
{
    checkBrowse("first");
    fetchMore(1);
    setCurrent(m_rows.empty() ? -1 : 0);
    // bof is set even on a non-empty table, since the move went to the start.
    m_bof = true;
    m_eof = m_rows.empty();
}

void Table::last()
{
    checkBrowse("last");
    // The last row is only known after reading the cursor to its end.
    finishCursor();
    setCurrent(int(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.empty();
}

void Table::next()
{
    checkBrowse("next");
    // With no current row there is nothing after it.
    if (m_current < 0) {
        m_eof = true;
        return;
    }
    // Needs the row after the current one, so m_current + 2 rows; at the last row eof is set and
    // the position stays.
    if (fetchMore(m_current + 2)) {
        setCurrent(m_current + 1);
        m_bof = false;
    } else {
        m_eof = true;
        m_bof = false;
    }
}

void Table::prior()
{
    checkBrowse("prior");
    // Earlier rows are always held in m_rows, so moving back fetches nothing.
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    setCurrent(m_current - 1);
    m_eof = false;
}

bool Table::isEmpty()
{
    checkActive();
    fetchMore(1);
    return m_rows.empty();
}

int Table::recordCount()
{
    checkActive();
    // Counting reads every remaining row into memory.
    finishCursor();
    return int(m_rows.size());
}

void Table::setRecNo(int row)
{
    checkBrowse("recno");
    // A place beyond the rows or negative leaves the current row as it was.
    fetchMore(row + 1);
    if (row >= 0 && row < int(m_rows.size()))
        setCurrent(row);
}

// Searches from the first row, fetching as it goes. Text columns match when both sides are equal
// after trimming; others match after the sought value is converted as for storage, with null
// matching only null. When no row matches, false is returned and the position is unchanged.
bool Table::locate(const QString &column, const QVariant &value)
{
    checkBrowse("locate");
    const int c = columnIndex(column);
    const FieldInfo &info = m_fields[c];
    const bool text =
        info.kind == FieldKind::Char || info.kind == FieldKind::VarChar || info.kind == FieldKind::Memo;
    const QVariant wanted = toStorage(info, value);
    for (int i = 0;; ++i) {
        if (i >= int(m_rows.size()) && !fetchMore(i + 1))
            return false;
        const QVariant &have = m_rows[i][c];
        bool match;
        if (text)
            match = have.toString().trimmed() == value.toString().trimmed();
        else
            match = have.isNull() == wanted.isNull() && (have.isNull() || have == wanted);
        if (match) {
            setCurrent(i);
            return true;
        }
    }
}

bool Table::locateKey(const QVariantList &keyValues)
{
    // Without a primary key, or with the wrong number of values, nothing is searched.
    if (m_keyColumns.empty() || int(m_keyColumns.size()) != keyValues.size())
        return false;
    for (int i = 0;; ++i) {
        if (i >= int(m_rows.size()) && !fetchMore(i + 1))
            return false;
        bool match = true;
        for (size_t k = 0; k < m_keyColumns.size() && match; ++k)
            match = m_rows[i][m_keyColumns[k]] == normalise(m_fields[m_keyColumns[k]], keyValues[k]);
        if (match) {
            setCurrent(i);
            return true;
        }
    }
}

void Table::append()
{
    checkBrowse("append");
    // The new row exists only in m_pending until post; every column starts null and unassigned.
    m_pending.assign(m_fields.size(), QVariant());
    m_assigned.assign(m_fields.size(), false);
    m_state = State::Insert;
    notifyState();
    notifyCurrent();
}

void Table::edit()
{
    checkActive();
    if (isEditing())
        return;
    const Row *row = currentRow();
    // Editing with no current row starts an insert instead.
    if (!row) {
        append();
        return;
    }
    m_pending = *row;
    // The row's values are copied so value() shows them, but only columns later set through
    // setValue are written.
    m_assigned.assign(m_fields.size(), false);
    m_state = State::Edit;
    notifyState();
}

void Table::cancel()
{
    if (!isEditing())
        return;
    m_pending.clear();
    m_state = State::Browse;
    notifyState();
    notifyCurrent();
}

// Builds the WHERE text that finds row in the table and appends its parameters to params in the
// order of the '?' marks. With a primary key only the key columns are matched; otherwise every
// column but Memo ones is compared with IS NOT DISTINCT FROM, so nulls match nulls.
QString Table::keyCondition(const Row &row, QVariantList *params) const
{
    QStringList parts;
    if (!m_keyColumns.empty()) {
        for (int k : m_keyColumns) {
            parts << m_fields[k].name + QStringLiteral(" = ?");
            *params << toStorage(m_fields[k], row[k]);
        }
        return parts.join(QStringLiteral(" AND "));
    }
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].kind == FieldKind::Memo)
            continue;
        parts << m_fields[i].name + QStringLiteral(" IS NOT DISTINCT FROM ?");
        *params << toStorage(m_fields[i], row[i]);
    }
    return parts.join(QStringLiteral(" AND "));
}

void Table::post()
{
    checkActive();
    if (!isEditing())
        return;
    // Sent before the transaction starts, while the table is still in its edit state.
    emit aboutToPost();
    // Outside a bulk run every write is its own committed transaction.
    const bool own = !m_connection->inTransaction();
    if (own)
        m_connection->startTransaction();
    try {
        postPending();
        if (own)
            m_connection->commit();
    } catch (...) {
        // A failing rollback is ignored so the original error reaches the caller; the table stays
        // in its edit state with its pending values.
        if (own)
            try {
                m_connection->rollback();
            } catch (...) {
            }
        throw;
    }
    // Reached only after a successful write and commit.
    finishPost();
}

// Only assigned Char and VarChar columns with a known length are checked, by the UTF-8 byte size
// of the text without trailing blanks: with length 3, "abc  " passes and "abcd" throws.
void Table::checkLengths() const
{
    // The driver cuts a text to its column's size without a word; refuse it
    // instead, as the server would, so nothing typed is silently lost.
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldInfo &f = m_fields[i];
        if (!m_assigned[i] || (f.kind != FieldKind::Char && f.kind != FieldKind::VarChar) || f.length <= 0)
            continue;
        const QVariant v = toStorage(f, m_pending[i]);
        if (v.isNull())
            continue;
        QString text = v.toString();
        while (text.endsWith(QLatin1Char(' '))) // blanks past the end may be dropped
            text.chop(1);
        if (text.toUtf8().size() > f.length)
            throw DatabaseError(
                QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                               "string right truncation\n%1.%2 holds %3 characters: \"%4\"")
                    .arg(m_tableName, f.name)
                    .arg(f.length)
                    .arg(text));
    }
}

void Table::postPending()
{
    // Runs before anything is written, so a too-long text leaves the table untouched.
    checkLengths();
    // A cursor inside the writing transaction would meet the rows written here;
    // one in its own transaction reads a snapshot taken when it was opened, so
    // its unread rows can wait (reading 60,000 rows before every post would not).
    if (m_cursorInTransaction)
        finishCursor();
    // A null goes into the statement text as NULL: the driver would send a null
    // for a NOT NULL column as an empty text, which CHAR stores as blanks.
    QString mask;
    // One character per column: '0' unassigned, 'N' assigned null, '1' assigned a value; with A
    // set to 5, B untouched and C set to null the mask is "10N". Each distinct mask gets its own
    // cached statement.
    for (int i = 0; i < m_fields.size(); ++i)
        mask += !m_assigned[i]          ? QLatin1Char('0')
                : m_pending[i].isNull() ? QLatin1Char('N')
                                        : QLatin1Char('1');
    if (m_state == State::Insert) {
        auto &query = m_insertCache[mask];
        if (!query) {
            QStringList cols, marks, all;
            for (int i = 0; i < m_fields.size(); ++i) {
                all << m_fields[i].name;
                if (m_assigned[i]) {
                    cols << m_fields[i].name;
                    // Null columns are written as the literal NULL, so only '1' columns take a
                    // placeholder and a binding.
                    marks << (mask[i] == QLatin1Char('N') ? QStringLiteral("NULL") : QStringLiteral("?"));
                }
            }
            query = std::make_unique<QSqlQuery>(m_connection->db());
            // Without defaults or triggers the stored row is the row sent.
            const QString sql =
                QStringLiteral("INSERT INTO ") + m_tableName +
                (cols.isEmpty()
                     ? QStringLiteral(" DEFAULT VALUES")
                     : QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                           marks.join(QStringLiteral(", ")) + QLatin1Char(')')) +
                (m_readBack ? QStringLiteral(" RETURNING ") + all.join(QStringLiteral(", ")) : QString());
            if (!query->prepare(sql)) {
                const QString text = sqlErrorText(query->lastError());
                // A statement that failed is dropped from the cache so the next post prepares it
                // again.
                m_insertCache.erase(mask);
                throw DatabaseError(text);
            }
        }
        int place = 0;
        for (int i = 0; i < m_fields.size(); ++i)
            if (mask[i] == QLatin1Char('1'))
                query->bindValue(place++, toStorage(m_fields[i], m_pending[i]));
        if (!query->exec()) {
            const QString text = sqlErrorText(query->lastError());
            m_insertCache.erase(mask);
            throw DatabaseError(text);
        }
        Row stored;
        // With read-back the row the server stored, defaults and trigger changes included, is what
        // the table keeps.
        if (m_readBack && query->next()) {
            stored = readRecord(*query);
        } else {
            // Otherwise the kept row is the values sent, with unassigned columns null.
            stored.resize(m_fields.size());
            for (int i = 0; i < m_fields.size(); ++i)
                if (m_assigned[i])
                    stored[i] = normalise(m_fields[i], toStorage(m_fields[i], m_pending[i]));
        }
        // Releases the result so the cached statement can run again.
        query->finish();
        // The new row goes to the end of m_rows whatever the table's order.
        m_rows.push_back(std::move(stored));
        m_posted = int(m_rows.size()) - 1;
        m_postedNew = true;
        return;
    }
    // Edit: write the changed columns, found by the old key (or old values).
    // The statement depends only on which columns changed, so a bulk walk
    // prepares it once.
    const Row &old = m_rows[m_current];
    // The SET values come first and keyCondition appends the key values after them, matching the
    // order of the marks in the statement.
    QVariantList params;
    for (int i = 0; i < m_fields.size(); ++i)
        if (mask[i] == QLatin1Char('1'))
            params << toStorage(m_fields[i], m_pending[i]);
    // When no column was assigned nothing is sent, and the post still succeeds.
    if (mask.contains(QLatin1Char('1')) || mask.contains(QLatin1Char('N'))) {
        const QString where = keyCondition(old, &params);
        auto &query = m_updateCache[mask];
        if (!query) {
            QStringList sets;
            for (int i = 0; i < m_fields.size(); ++i)
                if (m_assigned[i])
                    sets << m_fields[i].name + (mask[i] == QLatin1Char('N') ? QStringLiteral(" = NULL")
                                                                            : QStringLiteral(" = ?"));
            QString sql = QStringLiteral("UPDATE ") + m_tableName + QStringLiteral(" SET ") +
                          sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where;
            // Without a key the match covers all columns, and ROWS 1 limits the change to one of
            // several identical rows.
            if (m_keyColumns.empty())
                sql += QStringLiteral(" ROWS 1");
            query = std::make_unique<QSqlQuery>(m_connection->db());
            if (!query->prepare(sql)) {
                const QString text = sqlErrorText(query->lastError());
                m_updateCache.erase(mask);
                throw DatabaseError(text);
            }
        }
        for (int i = 0; i < params.size(); ++i)
            query->bindValue(i, params[i]);
        if (!query->exec()) {
            const QString text = sqlErrorText(query->lastError());
            m_updateCache.erase(mask);
            throw DatabaseError(text);
        }
        // No row changed means the row was deleted, or its key or values changed, since it was
        // read.
        if (query->numRowsAffected() == 0)
            throw DatabaseError(QStringLiteral("Record not found or changed by another user"));
        // The kept row is rebuilt from the pending values, which edit copied from the old row, not
        // read back from the server.
        Row stored(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            stored[i] = normalise(m_fields[i], toStorage(m_fields[i], m_pending[i]));
        m_rows[m_current] = std::move(stored);
    }
    m_posted = m_current;
    m_postedNew = false;
}

void Table::finishPost()
{
    m_pending.clear();
    m_state = State::Browse;
    if (!m_quiet)
        emit m_postedNew ? rowInserted(m_posted) : rowUpdated(m_posted);
    setCurrent(m_posted);
    notifyState();
}

void Table::remove()
{
    checkActive();
    // Removing a row that is still being inserted only drops the insert.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (isEditing())
        cancel();
    const Row *row = currentRow();
    if (!row)
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // As in postPending, a cursor in the running transaction is read to its end before the delete.
    if (m_cursorInTransaction)
        finishCursor();
    const bool own = !m_connection->inTransaction();
    if (own)
        m_connection->startTransaction();
    try {
        deleteRow(m_rows[m_current]);
        if (own)
            m_connection->commit();
    } catch (...) {
        if (own)
            try {
                m_connection->rollback();
            } catch (...) {
            }
        throw;
    }
    const int removed = m_current;
    // The row leaves m_rows only after the delete was committed or joined the running transaction.
    m_rows.erase(m_rows.begin() + removed);
    if (!m_quiet)
        emit rowRemoved(removed);
    // The current row stays at the same place, or moves to the new last row when the last one was
    // removed.
    setCurrent(m_rows.empty() ? -1 : std::min(removed, int(m_rows.size()) - 1));
}

// Writes new values of one column into the rows at the given places. Inside a transaction, with a
// one-column key that is not the column written, rows are updated in batches under a savepoint;
// otherwise, or when a batch fails, each row is edited and posted in turn.
void Table::storeColumn(const QString &column, const std::vector<std::pair<int, QVariant>> &changes)
{
    checkBrowse("storeColumn");
    if (changes.empty())
        return;
    const int c = columnIndex(column);
    const FieldInfo &f = m_fields[c];
    const int kept = m_current;
    auto oneByOne = [&] {
        for (const auto &[row, value] : changes) {
            setRecNo(row);
            edit();
            setValue(column, value);
            post();
        }
        // The walk moves the current row, so it is put back to where it was.
        if (kept >= 0 && kept < int(m_rows.size()))
            setCurrent(kept);
    };
    // Batches need one key column, and a transaction to undo them in.
    if (m_keyColumns.size() != 1 || !m_connection->inTransaction() || m_keyColumns[0] == c)
        return oneByOne();
    if (m_cursorInTransaction)
        finishCursor();

    // The value each row ends with (a row named twice keeps its last value),
    // and the rows grouped by the value they receive.
    std::map<int, QVariant> finalValue;
    for (const auto &[row, value] : changes) {
        if (row < 0 || row >= int(m_rows.size()))
            return oneByOne(); // lets setRecNo report it
        // The value is converted as setValue and post would, so it equals what a single post would
        // store.
        const QVariant stored = toStorage(f, normalise(f, toStorage(f, value)));
        if ((f.kind == FieldKind::Char || f.kind == FieldKind::VarChar) && !stored.isNull() && f.length > 0) {
            QString text = stored.toString();
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            if (text.toUtf8().size() > f.length)
                return oneByOne(); // its post refuses it after writing the rows before it
        }
        // The map keeps one value per row, the last one given, and is walked in ascending row
        // order.
        finalValue[row] = stored;
    }
    struct Group {
        QVariant value;
        QVariantList keys;
    };
    std::vector<Group> groups;
    std::map<QString, size_t> groupOf;
    const int k = m_keyColumns[0];
    // Rows are grouped within windows of consecutive places: one group per
    // value over the whole table would sweep the engine's page cache once per
    // value (several times slower than single-row writes).
    constexpr int kWindow = 8192;
    int inWindow = 0;
    // Groups restart every 8192 rows in place order: 10,000 rows given one value make two groups,
    // one of 8192 keys and one of 1808.
    for (const auto &[row, stored] : finalValue) {
        if (++inWindow > kWindow) {
            groupOf.clear();
            inWindow = 1;
        }
        // Nulls share one group; other values are told apart by type and text.
        const QString id = stored.isNull()
                               ? QStringLiteral("N")
                               : QString::number(stored.typeId()) + QLatin1Char(':') + stored.toString();
        auto found = groupOf.find(id);
        if (found == groupOf.end()) {
            found = groupOf.emplace(id, groups.size()).first;
            groups.push_back({stored, {}});
        }
        // The key is taken from the cached row, converted as for binding.
        groups[found->second].keys << toStorage(m_fields[k], m_rows[row][k]);
    }

    const QString savepoint = QStringLiteral("TK_STORE_COLUMN");
    // Any failure rolls back to this savepoint, undoing only the batches, and then redoes the rows
    // one by one so their errors surface as single posts.
    m_connection->exec(QStringLiteral("SAVEPOINT ") + savepoint);
    try {
        // Statements of a few fixed sizes (the last key repeated to fill one)
        // are prepared once each; longer lists were slower, as every row found
        // is compared with the whole list.
        static const int kSizes[] = {1, 8, 64};
        for (const Group &group : groups) {
            for (qsizetype from = 0; from < group.keys.size();) {
                // At most 64 keys per statement, run in the smallest of 1, 8 or 64 marks that
                // fits: 5 keys use the 8-mark statement with the fifth key repeated three more
                // times, and 10 keys use the 64-mark one.
                const int take = int(std::min<qsizetype>(group.keys.size() - from, 64));
                int size = 1;
                for (int s : kSizes)
                    if (s >= take) {
                        size = s;
                        break;
                    }
                const bool null = group.value.isNull();
                // One cached statement per column, null or value, and size.
                const QString cacheKey = column + QLatin1Char(null ? 'N' : 'V') + QString::number(size);
                auto &query = m_batchCache[cacheKey];
                if (!query) {
                    QStringList marks;
                    for (int i = 0; i < size; ++i)
                        marks << QStringLiteral("?");
                    const QString sql = QStringLiteral("UPDATE ") + m_tableName + QStringLiteral(" SET ") +
                                        f.name + (null ? QStringLiteral(" = NULL") : QStringLiteral(" = ?")) +
                                        QStringLiteral(" WHERE ") + m_fields[k].name +
                                        QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) +
                                        QLatin1Char(')');
                    query = std::make_unique<QSqlQuery>(m_connection->db());
                    if (!query->prepare(sql)) {
                        const QString text = sqlErrorText(query->lastError());
                        m_batchCache.erase(cacheKey);
                        throw DatabaseError(text);
                    }
                }
                int place = 0;
                if (!null)
                    query->bindValue(place++, group.value);
                // Repeated keys match the same row again, so the affected count still equals take.
                for (int i = 0; i < size; ++i)
                    query->bindValue(place++, group.keys[from + std::min(i, take - 1)]);
                if (!query->exec()) {
                    const QString text = sqlErrorText(query->lastError());
                    m_batchCache.erase(cacheKey);
                    throw DatabaseError(text);
                }
                // A row gone or changed by someone else: the single posts say which.
                if (query->numRowsAffected() != take)
                    throw DatabaseError(QStringLiteral("Record not found or changed by another user"));
                from += take;
            }
        }
    } catch (...) {
        m_connection->exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
        m_connection->exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
        return oneByOne();
    }
    m_connection->exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
    // The cached rows take the new values only once every batch has run and the savepoint is
    // released.
    for (const auto &[row, stored] : finalValue) {
        m_rows[row][c] = normalise(f, stored);
        if (!m_quiet)
            emit rowUpdated(row);
    }
}

// Deletes the one row found by keyCondition; without a key ROWS 1 removes only one of several
// identical rows.
void Table::deleteRow(const Row &row)
{
    QVariantList params;
    QString sql =
        QStringLiteral("DELETE FROM ") + m_tableName + QStringLiteral(" WHERE ") + keyCondition(row, &params);
    if (m_keyColumns.empty())
        sql += QStringLiteral(" ROWS 1");
    QSqlQuery query(m_connection->db());
    throwIf(!query.prepare(sql), query);
    for (const QVariant &p : std::as_const(params))
        query.addBindValue(p);
    throwIf(!query.exec(), query);
}

const FieldInfo &Table::field(const QString &column) const
{
    return m_fields[columnIndex(column)];
}

bool Table::hasField(const QString &column) const
{
    // Names compare without regard to case, as in columnIndex.
    for (const FieldInfo &f : m_fields)
        if (f.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int Table::columnIndex(const QString &column) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    // An unknown name throws, naming the table and the name asked for.
    throw DatabaseError(QStringLiteral("%1: Field '%2' not found").arg(m_tableName, column));
}

QVariant Table::value(const QString &column) const
{
    checkActive();
    const int c = columnIndex(column);
    // While editing, values come from the pending row, including columns not yet assigned.
    if (isEditing())
        return m_pending[c];
    const Row *row = currentRow();
    // No current row gives a null value.
    return row ? (*row)[c] : QVariant();
}

bool Table::isNull(const QString &column) const
{
    const QVariant v = value(column);
    return !v.isValid() || v.isNull();
}

// Dates and floating values go through the ulib formatters; a null or invalid value shows as empty
// text.
QString Table::displayText(const FieldInfo &info, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (info.kind) {
    case FieldKind::DateTime:
        return ulib::shortDateTimeText(value.toDateTime());
    case FieldKind::Float:
        return ulib::keyText(value.toDouble());
    default:
        return value.toString();
    }
}

QString Table::asString(const QString &column) const
{
    return displayText(field(column), value(column));
}

double Table::asFloat(const QString &column) const
{
    return value(column).toDouble();
}

int Table::asInteger(const QString &column) const
{
    const QVariant v = value(column);
    // A Float column is truncated toward zero: 2.7 gives 2.
    return field(column).kind == FieldKind::Float ? int(v.toDouble()) : v.toInt();
}

QDateTime Table::asDateTime(const QString &column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return QDateTime();
    return v.toDateTime();
}

void Table::setValue(const QString &column, const QVariant &value)
{
    checkActive();
    if (!isEditing())
        throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    const int c = columnIndex(column);
    // The value is stored as it would read back after a write, so empty text in a Char column
    // becomes null.
    m_pending[c] = normalise(m_fields[c], toStorage(m_fields[c], value));
    m_assigned[c] = true;
    if (!m_quiet)
        emit fieldChanged(m_fields[c].name);
}

void Table::setAsString(const QString &column, const QString &text)
{
    const FieldInfo &info = field(column);
    // Integer, Float and DateTime columns read the text trimmed, and blank text sets null; other
    // kinds get the text as typed.
    const QString t = text.trimmed();
    switch (info.kind) {
    case FieldKind::Integer: {
        if (t.isEmpty())
            return setValue(column, QVariant());
        bool ok = false;
        const int v = t.toInt(&ok);
        // Only integers report bad text here; Float and DateTime text goes to the ulib parsers as
        // is.
        if (!ok)
            throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return setValue(column, v);
    }
    case FieldKind::Float: {
        if (t.isEmpty())
            return setValue(column, QVariant());
        return setValue(column, ulib::keyFromText(t));
    }
    case FieldKind::DateTime:
        if (t.isEmpty())
            return setValue(column, QVariant());
        return setValue(column, ulib::parseShortDateTime(t));
    default:
        return setValue(column, text);
    }
}

QVariant Table::rowValue(int row, int column) const
{
    // Reads a fetched row by place without moving the current row; a place outside the fetched
    // rows gives a null value.
    if (row < 0 || row >= int(m_rows.size()))
        return QVariant();
    return m_rows[row][column];
}

QString Table::rowText(int row, int column) const
{
    return displayText(m_fields[column], rowValue(row, column));
}

void Table::disableControls()
{
    // Calls nest: each disableControls needs one enableControls.
    ++m_quiet;
}

void Table::enableControls()
{
    // An unbalanced enable is ignored; only the outermost one sends the full reset, state and
    // current signals.
    if (m_quiet > 0 && --m_quiet == 0) {
        emit rowsReset();
        emit stateChanged();
        emit currentChanged();
    }
}

} // namespace tk
