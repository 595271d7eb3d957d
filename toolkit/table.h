#pragma once
// The counterpart of a dataset on one table: a current row, a state (inactive,
// browse, insert, edit), navigation, editing and ordering by index or columns.
// Rows are fetched lazily; posts insert only the columns that were set, so the
// column defaults apply, and read the stored row back.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tk {

class Connection;

enum class FieldKind { Char, VarChar, Integer, Float, DateTime, Memo, Other };

struct FieldInfo {
    QString name;
    FieldKind kind = FieldKind::Other;
    int length = 0; // characters, for text columns
    bool notNull = false;
};

class Table : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Insert, Edit };

    Table(Connection *connection, const QString &tableName, QObject *parent = nullptr);
    ~Table() override;

    QString tableName() const { return m_tableName; }
    Connection *connection() const { return m_connection; }

    // Ordering: a named index of the database, a column list ("A;B" or "A,B";
    // "A DESC" allowed), or the primary key when both are empty.
    void setIndexName(const QString &indexName);
    QString indexName() const { return m_indexName; }
    void setIndexFieldNames(const QString &columns);
    QString indexFieldNames() const { return m_indexFieldNames; }

    // SQL condition applied while filtered is on; params fill its "?" marks in
    // order (keys and typed text are bound, never pasted into the text).
    void setFilter(const QString &condition, const QVariantList &params = {});
    QString filter() const { return m_filter; }
    QVariantList filterParams() const { return m_filterParams; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    void open();
    void close();
    bool active() const { return m_state != State::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    // Re-reads the rows, keeping the current row where its key still exists.
    void refresh();

    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Insert || m_state == State::Edit; }

    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty();
    int recordCount();
    // 0-based place of the current row; -1 when empty.
    int recNo() const { return m_current; }
    void setRecNo(int row);
    // Moves to the first row whose column equals value (trimmed text compare
    // for text columns); false leaves the current row in place.
    bool locate(const QString &column, const QVariant &value);
    bool locateKey(const QVariantList &keyValues);

    void append();
    void insert() { append(); }
    void edit();
    void post();
    void cancel();
    void remove(); // the current row

    // Writes new values of one column into rows given by place, as edit and
    // post of each row in turn would, but with one statement per value and
    // batch of keys (a bulk walk writing thousands of rows). Inside a bulk
    // transaction only. Should a batch fail, the rows are written again one by
    // one, so the rows before a failing one stay written and the error is the
    // one its post gives. The current row does not move.
    void storeColumn(const QString &column, const std::vector<std::pair<int, QVariant>> &changes);

    // Reads the given columns of every row, in the table's order and filter,
    // without buffering the rows or moving the current one: a report over many
    // thousand rows reads only what it prints. visit gets the row's values in
    // the order of columns, as value() would give them. A pending row is posted
    // first, as moving would.
    void scan(const QStringList &columns, const std::function<void(const QVariant *values)> &visit);

    // Field access by column name.
    const QList<FieldInfo> &fields() const { return m_fields; }
    const FieldInfo &field(const QString &column) const;
    bool hasField(const QString &column) const;
    QVariant value(const QString &column) const;
    bool isNull(const QString &column) const;
    QString asString(const QString &column) const;
    double asFloat(const QString &column) const;
    int asInteger(const QString &column) const;
    QDateTime asDateTime(const QString &column) const;
    QDate asDate(const QString &column) const { return asDateTime(column).date(); }

    // Writes into the pending row (insert or edit state).
    void setValue(const QString &column, const QVariant &value);
    void setAsString(const QString &column, const QString &text);
    void setNull(const QString &column) { setValue(column, QVariant()); }

    // Row values by place, for grids (no move of the current row).
    int fetchedCount() const { return int(m_rows.size()); }
    bool fetchMore(int atLeast); // fetches until at least that many rows are buffered
    bool allFetched() const { return !m_cursor; }
    QVariant rowValue(int row, int column) const;
    QString rowText(int row, int column) const;
    int columnIndex(const QString &column) const;

    // Quiet mode for bulk walks: no notifications until enabled again.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_quiet > 0; }

    // The text a grid or edit shows for a value of this column.
    static QString displayText(const FieldInfo &info, const QVariant &value);

signals:
    // Bound widgets store what is still only in their text (numbers, dates).
    void aboutToPost();
    void currentChanged(); // current row moved or rows re-read
    void stateChanged();
    void fieldChanged(const QString &column); // a value of the pending row changed
    void rowsReset();                         // the row set was re-read or closed
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowUpdated(int row);

private:
    friend class Connection;
    using Row = std::vector<QVariant>;

    void postPending();
    void checkLengths() const;
    void finishPost();
    void deleteRow(const Row &row);
    void loadMetadata();
    QString orderClause();
    QString selectSql(const QStringList &columns);
    // Prepares and runs the SELECT of these columns, the filter's values bound.
    void execSelect(QSqlQuery &query, const QStringList &columns);
    void startCursor();
    void finishCursor(); // fetch remaining rows and drop the cursor
    bool fetchOne();
    void setCurrent(int row);
    void checkActive() const;
    void checkBrowse(const char *what);
    Row readRecord(const QSqlQuery &query) const;
    QVariant normalise(const FieldInfo &info, const QVariant &raw) const;
    QVariant toStorage(const FieldInfo &info, const QVariant &value) const;
    QString keyCondition(const Row &row, QVariantList *params) const;
    const Row *currentRow() const;
    void notifyCurrent();
    void notifyState();
    void transactionEnding();

    Connection *m_connection;
    QString m_tableName;
    QString m_indexName;
    QString m_indexFieldNames;
    QString m_filter;
    QVariantList m_filterParams;
    bool m_filtered = false;
    State m_state = State::Inactive;

    QList<FieldInfo> m_fields;
    std::vector<int> m_keyColumns;
    bool m_metadataLoaded = false;
    QString m_metadataFor;   // the database the columns were read from
    QString m_indexOrderFor; // the index m_indexOrder was read for
    QStringList m_indexOrder;
    bool m_readBack = true; // defaults or triggers: read the inserted row back

    std::vector<Row> m_rows;
    std::unique_ptr<QSqlQuery> m_cursor;
    bool m_cursorInTransaction = false;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;

    std::map<QString, std::unique_ptr<QSqlQuery>> m_insertCache;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_updateCache;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_batchCache;
    Row m_pending;
    int m_posted = -1;
    bool m_postedNew = false;
    std::vector<bool> m_assigned;
    int m_quiet = 0;
};

} // namespace tk
