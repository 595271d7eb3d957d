/*
 * Describes the database as data. Each table is a list of columns, each with a type, a NOT NULL
 * flag and an optional default, plus its primary-key columns. Each index has a name, a descending
 * flag, a table, columns and a progress line. makeTables and makeIndexes build the lists once into
 * function-local statics, and tables, indexes and findTable hand out references and pointers into
 * them that stay valid for the rest of the program. createTableLines and createIndexStatement turn
 * one entry into SQL text ending in a semicolon, and list order is creation order.
 */
#include "admin/schema.h"

namespace schema {
namespace {

// Already an SQL literal with its quotes, so it can go straight after DEFAULT.
const char *const kNoDate = "'01/01/1901'";

std::vector<Table> makeTables()
{
    // A pick list is one NOT NULL column that is also the whole primary key, so each value can
    // appear only once.
    auto pickList = [](const char *table, const char *column, const char *type) {
        return Table{table, {{column, type, true}}, {column}};
    };
    // Every primary-key column below is also marked NOT NULL.
    std::vector<Table> all;
    all.push_back(pickList("CONTACT_NAME_4", "CONTACT_NAME", "CHAR(50)"));
    all.push_back(pickList("CARRIER_4", "CARRIER", "CHAR(40)"));
    all.push_back(pickList("CATEGORY_4", "CATEGORY", "CHAR(25)"));
    all.push_back(pickList("CITY_4", "CITY", "CHAR(50)"));
    all.push_back(pickList("COMMENT_JS_4", "COMMENT", "CHAR(80)"));
    all.push_back(pickList("COMMENT_4", "COMMENT", "CHAR(80)"));
    // No primary key and no NOT NULL column, so createTableLines ends the table at the last
    // column, and every column may stay empty.
    all.push_back(Table{"CONFIG_4",
                        {{"SIDE_BAR_COLOR", "CHAR(15)"},
                         {"BROWSE_START_HERE", "CHAR(80)"},
                         {"AUTO_ZIP", "INTEGER"},
                         {"MY_NAME", "CHAR(80)"},
                         {"MY_ADDRESS", "CHAR(80)"},
                         {"MY_CITY", "CHAR(80)"},
                         {"MY_STATE", "CHAR(2)"},
                         {"MY_ZIP", "CHAR(5)"},
                         {"EX_SPOUSE_NAME", "CHAR(80)"},
                         {"EX_SPOUSE_SSAN", "CHAR(11)"},
                         {"EX_SPOUSE_ADDRESS", "CHAR(80)"},
                         {"EX_SPOUSE_CITY", "CHAR(80)"},
                         {"EX_SPOUSE_STATE", "CHAR(80)"},
                         {"EX_SPOUSE_ZIP", "CHAR(5)"}},
                        {}});
    // Default values are written as SQL: text in its own quotes, such as 'N/A', and numbers bare;
    // columns without one get no DEFAULT clause.
    all.push_back(Table{"QUORVEL_4",
                        {{"PK", "NUMERIC(18,12)", true},
                         {"CATEGORY", "CHAR(25)"},
                         {"ITEM_DATE", "DATE"},
                         {"YYYYMMDD", "CHAR(8)", false, "'19010101'"},
                         {"DATE_SENT", "DATE", false, kNoDate},
                         {"DATE_AVAIL", "DATE", false, kNoDate},
                         {"DATE_1ST_TRY", "DATE", false, kNoDate},
                         {"DATE_2ND_TRY", "DATE", false, kNoDate},
                         {"DATE_3RD_TRY", "DATE", false, kNoDate},
                         {"DATE_DEL", "DATE", false, kNoDate},
                         {"DATE_RETURNED", "DATE", false, kNoDate},
                         {"DATE_CLEAR", "DATE", false, kNoDate},
                         {"DAYS_SENT_TO_AVAIL", "INTEGER", false, "0"},
                         {"DAYS_SENT_TO_DEL", "INTEGER", false, "0"},
                         {"DAYS_AVAIL_TO_DEL", "INTEGER", false, "0"},
                         {"DAYS_DEL_TO_CLEAR", "INTEGER", false, "0"},
                         {"DAYS_SENT_TO_CLEAR", "INTEGER", false, "0"},
                         {"CHECK_NBR", "CHAR(6)"},
                         {"ITEM", "CHAR(80)", false, "'N/A'"},
                         {"SS_AMT", "NUMERIC(10,2)", false, "0"},
                         {"RP_AMT", "NUMERIC(10,2)", false, "0"},
                         {"CS_AMT", "NUMERIC(10,2)", false, "0"},
                         {"OTHER_AMT", "NUMERIC(10,2)", false, "0"},
                         {"CARRIER", "CHAR(40)", false, "'N/A'"},
                         {"CARR_NBR", "CHAR(40)", false, "'N/A'"},
                         {"ITEM_FILE", "CHAR(255)", false, "'N/A'"},
                         {"SHIP_FILE", "CHAR(255)", false, "'N/A'"},
                         {"SIG_FILE", "CHAR(255)", false, "'N/A'"},
                         {"CHK_STMT", "CHAR(255)", false, "'N/A'"},
                         {"COMMENT", "CHAR(80)", false, "'N/A'"},
                         {"MEMO", "BLOB SUB_TYPE TEXT SEGMENT SIZE 1"}},
                        {"PK"}});
    all.push_back(pickList("ITEM_4", "ITEM", "VARCHAR(80)"));
    all.push_back(Table{"JS_EDIT_4",
                        {{"CHANGE_FROM", "CHAR(132)", true},
                         {"CHANGE_TO", "CHAR(132)"},
                         {"REASON_NO_SUBMIT", "CHAR(132)"}},
                        {"CHANGE_FROM"}});
    all.push_back(Table{"JSEARCH_4",
                        {{"PK", "NUMERIC(18,12)", true},
                         {"ACTIVE_", "CHAR(5)"},
                         {"ACTIVE_CHANGED", "DATE"},
                         {"REFNUM", "NUMERIC (18,12)"},
                         {"DATE_", "DATE"},
                         {"YYYYMMDD", "CHAR(8)"},
                         {"TIME_", "CHAR(5)"},
                         {"CONTACT_NAME", "CHAR(50)"},
                         {"EMAIL", "CHAR(5)"},
                         {"POS_TYPE", "CHAR(2)"},
                         {"POS_CITY", "CHAR(50)"},
                         {"POS_STATE", "CHAR(2)"},
                         {"POS_TITLE", "CHAR(80)"},
                         {"POS_TITLE_ORIGINAL", "CHAR(80)"},
                         {"SUBMITTED", "CHAR(5)"},
                         {"REASON_NO_SUBMIT", "CHAR(132)"},
                         {"ITEM_FILE", "CHAR(255)"},
                         {"COMMENT", "CHAR(80)"},
                         {"MEMO", "BLOB SUB_TYPE TEXT SEGMENT SIZE 10"},
                         {"FINALIZED", "CHAR(5)"},
                         {"FINAL_COMMENT", "CHAR(50)"}},
                        {"PK"}});
    all.push_back(Table{"POSCODE_4",
                        {{"POS_CODE", "VARCHAR(2)", true}, {"POS_DESC", "VARCHAR(20)", true}},
                        {"POS_CODE", "POS_DESC"}});
    all.push_back(pickList("POSQUAL_4", "POSQUAL", "CHAR(20)"));
    all.push_back(pickList("POSTITLE_4", "POS_TITLE", "CHAR(80)"));
    all.push_back(pickList("REASON_4", "REASON", "CHAR(132)"));
    all.push_back(Table{"STATS_JT_4",
                        {{"ORDER_", "INTEGER", true},
                         {"CATEGORY", "CHAR(50)", true},
                         {"COUNT_", "NUMERIC(10,3)"},
                         {"PERCENTAGE", "NUMERIC(10,3)"},
                         {"REASON_NOT_SUBMITTED", "CHAR(80)"},
                         {"AS_OF_DATE", "DATE"}},
                        {"ORDER_", "CATEGORY"}});
    // dbcreate fills STATS_ST_4 with four values per state, matching these four columns in order.
    all.push_back(Table{"STATS_ST_4",
                        {{"STATE", "CHAR(2)", true},
                         {"COUNT_", "NUMERIC(10,3)"},
                         {"PERCENTAGE", "NUMERIC(10,3)"},
                         {"AS_OF_DATE", "DATE"}},
                        {"STATE"}});
    // TIME10_4 receives the ten-minute rows from dbcreate::defaultRows, keyed on both spellings of
    // each time.
    all.push_back(Table{"TIME10_4",
                        {{"X24_HOUR", "VARCHAR(5)", true}, {"X12_HOUR", "VARCHAR(8)", true}},
                        {"X24_HOUR", "X12_HOUR"}});
    return all;
}

std::vector<Index> makeIndexes()
{
    // Field order is name, descending flag, table, columns and progress line; the progress line is
    // printed as written, not built from the other fields.
    return {
        {"CATEGORY_", false, "QUORVEL_4", {"CATEGORY"},
         "Attempting to create table index QUORVEL_4(CATEGORY)"},
        {"DATE_SENT_", false, "QUORVEL_4", {"DATE_SENT"},
         "Attempting to create table index QUORVEL_4(DATE_SENT)"},
        {"ITEM_DATE_", true, "QUORVEL_4", {"ITEM_DATE"},
         "Attempting to create table index QUORVEL_4(ITEM_DATE)"},
        {"YYYYMMDD_", false, "QUORVEL_4", {"YYYYMMDD"},
         "Attempting to create table index QUORVEL_4(YYYYMMDD)"},
        {"CONTACT_NAME_", false, "JSEARCH_4", {"CONTACT_NAME"},
         "Attempting to create table index JSEARCH_4(CONTACT_NAME)"},
        {"POS_STATE_", false, "JSEARCH_4", {"POS_STATE"},
         "Attempting to create table index JSEARCH_4(POS_STATE)"},
        {"POS_STATE_CITY_", false, "JSEARCH_4", {"POS_STATE", "POS_CITY"},
         "Attempting to create table index JSEARCH_4(POS_STATE, POS_CITY)"},
        {"REFNUM_YYYYMMDD_POS_TITLE", true, "JSEARCH_4", {"REFNUM", "YYYYMMDD", "POS_TITLE"},
         "Attempting to create table index JSEARCH_4(REFNUM, YYYYMMDD, POS_TITLE)"},
        {"YYYYMMDD_TIME_ASCENDING", false, "JSEARCH_4", {"YYYYMMDD", "TIME_"},
         "Attempting to create table index ASCENDING JSEARCH_4(YYYYMMDD, TIME_)"},
        {"YYYYMMDD_TIME_DESCENDING", true, "JSEARCH_4", {"YYYYMMDD", "TIME_"},
         "Attempting to create table index DECSENDING JSEARCH_4(YYYYMMDD, TIME_)"},
    };
}

} // namespace

const std::vector<Table> &tables()
{
    // The vector is built on the first call only; later calls return the same vector.
    static const std::vector<Table> all = makeTables();
    return all;
}

const Table *findTable(const QString &name)
{
    // A linear, case-insensitive match on the table name: findTable("config_4") finds CONFIG_4,
    // and an unknown name gives nullptr.
    for (const Table &t : tables())
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const std::vector<Index> &indexes()
{
    static const std::vector<Index> all = makeIndexes();
    return all;
}

QStringList createTableLines(const Table &table)
{
    QStringList lines;
    lines << QStringLiteral("CREATE TABLE ") + QLatin1String(table.name) << QStringLiteral("(");
    // With a key, every column line takes a comma because the PRIMARY KEY line follows; without
    // one, the last column has none.
    const bool hasKey = !table.primaryKey.empty();
    // Columns are written in declaration order, which is the column order the INSERT statements in
    // dbcreate rely on, since they list no column names.
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const Column &c = table.columns[i];
        QString line = QLatin1String(c.name) + QLatin1Char(' ') + QLatin1String(c.type);
        if (c.notNull)
            line += QStringLiteral(" NOT NULL");
        // defaultValue is a C string that stays null when the column has no default.
        if (c.defaultValue)
            line += QStringLiteral(" DEFAULT ") + QLatin1String(c.defaultValue);
        if (hasKey || i + 1 < table.columns.size())
            line += QLatin1Char(',');
        lines << line;
    }
    if (hasKey) {
        QStringList key;
        for (const char *k : table.primaryKey)
            key << QLatin1String(k);
        // For CARRIER_4 the lines are "CREATE TABLE CARRIER_4", "(", "CARRIER CHAR(40) NOT NULL,",
        // "PRIMARY KEY (CARRIER)" and ");", which dbcreate joins with newlines.
        lines << QStringLiteral("PRIMARY KEY (") + key.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    lines << QStringLiteral(");");
    return lines;
}

QString createIndexStatement(const Index &index)
{
    QStringList cols;
    for (const char *c : index.columns)
        cols << QLatin1String(c);
    // The flag adds the DESCENDING keyword: ITEM_DATE_ becomes CREATE DESCENDING INDEX ITEM_DATE_
    // ON QUORVEL_4(ITEM_DATE); the columns of a multi-column index are joined by a comma and a
    // space.
    return QStringLiteral("CREATE %1INDEX %2 ON %3(%4);")
        .arg(index.descending ? QStringLiteral("DESCENDING ") : QString(), QLatin1String(index.name),
             QLatin1String(index.table), cols.join(QStringLiteral(", ")));
}

} // namespace schema
