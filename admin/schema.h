#pragma once
// The stored format: every table, column, key and index, written once as data.
#include <QString>
#include <QStringList>
#include <vector>

namespace schema {

struct Column {
    const char *name;
    const char *type;          // as sent to the server, e.g. "CHAR(25)"
    bool notNull = false;
    const char *defaultValue = nullptr; // SQL literal, e.g. "'N/A'" or "0"
};

struct Table {
    const char *name;
    std::vector<Column> columns;
    std::vector<const char *> primaryKey; // empty: no primary key
};

struct Index {
    const char *name;
    bool descending;
    const char *table;
    std::vector<const char *> columns;
    const char *progressLine; // the line shown while it is created
};

// Tables in creation order.
const std::vector<Table> &tables();
const Table *findTable(const QString &name);
// Indexes in creation order.
const std::vector<Index> &indexes();

// The CREATE TABLE statement, one entry per line.
QStringList createTableLines(const Table &table);
QString createIndexStatement(const Index &index);

} // namespace schema
