// The stored format of a fresh database, read back from the system tables,
// its default rows, and the creation command's trace.
#include "admin/Unit3.h"
#include "admin/dbcreate.h"
#include "admin/schema.h"
#include "app/Unit2.h"
#include "app/ulib.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "toolkit/errors.h"
#include "toolkit/fbapi.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Runs sql on the connection and flattens the result into one string, so a test can compare a
// whole result set at once. Within a row, columns are trimmed and joined by '|'; rows are joined
// by newlines. A failed query returns an "<error ...>" text instead of throwing, and that text
// then fails whatever comparison it feeds. An empty result gives an empty string.
QString rows(tk::Connection &c, const QString &sql)
{
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return QStringLiteral("<error %1>").arg(tk::sqlErrorText(q.lastError()));
    QStringList out;
    while (q.next()) {
        QStringList cols;
        // Trimming removes the blank padding that fixed-length CHAR columns read back with, so
        // expected strings carry no trailing spaces. Inner blanks are kept, as in "UPS   - 2ND DAY
        // AIR".
        for (int i = 0; i < q.record().count(); ++i)
            cols << q.value(i).toString().trimmed();
        out << cols.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

// Counts a table's rows through rows(). A query error turns into text that toInt reads as 0, so a
// missing table looks empty here; it does not fail.
int count(tk::Connection &c, const QString &table)
{
    return rows(c, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

} // namespace

// Runs every slot against one database that initTestCase creates once for the class, through the
// shared m_conn. QtTest runs slots in declaration order, so rows posted by a slot stay visible to
// the slots after it. defaultRows must therefore stay ahead of jsearchRowsHaveNoDefaults and
// statsCategoriesMayRepeatUnderOtherOrders, which leave rows in JSEARCH_4 and STATS_JT_4 that its
// empty-table checks would catch.
class SchemaTest : public QObject {
    Q_OBJECT
    QString m_path;
    std::unique_ptr<tk::Connection> m_conn;

private slots:
    void initTestCase()
    {
        // m_path is kept so that templateEqualsStatements can put its second file in the same
        // folder.
        m_path = fixtures::createDatabase();
        m_conn = fixtures::openConnection(m_path);
    }
    void cleanupTestCase() { m_conn.reset(); }

    // Checks the text the schema module emits: the header, "(", one clause per line, and ");"
    // alone on the last line. In POSCODE_4 the key comes last as a PRIMARY KEY clause, so both
    // column lines end with a comma.
    void createStatementsAreLineByLine()
    {
        // findTable's result is dereferenced unchecked, so both names must be present in the
        // schema list.
        const QStringList config = schema::createTableLines(*schema::findTable(QStringLiteral("CONFIG_4")));
        QCOMPARE(config.first(), QStringLiteral("CREATE TABLE CONFIG_4"));
        QCOMPARE(config.at(1), QStringLiteral("("));
        // The line before ");" is CONFIG_4's last column and has no comma, which shows that no key
        // clause follows it in this table.
        QCOMPARE(config.at(config.size() - 2), QStringLiteral("EX_SPOUSE_ZIP CHAR(5)"));
        QCOMPARE(config.last(), QStringLiteral(");"));
        const QStringList poscode = schema::createTableLines(*schema::findTable(QStringLiteral("POSCODE_4")));
        QCOMPARE(poscode,
                 (QStringList{QStringLiteral("CREATE TABLE POSCODE_4"), QStringLiteral("("),
                              QStringLiteral("POS_CODE VARCHAR(2) NOT NULL,"),
                              QStringLiteral("POS_DESC VARCHAR(20) NOT NULL,"),
                              QStringLiteral("PRIMARY KEY (POS_CODE,POS_DESC)"), QStringLiteral(");")}));
        // Position 7 of the index list is REFNUM_YYYYMMDD_POS_TITLE, the order that
        // indexesMatchTheSchema pins. A descending index is emitted as "CREATE DESCENDING INDEX",
        // with its columns listed in the schema's order.
        QCOMPARE(
            schema::createIndexStatement(schema::indexes().at(7)),
            QStringLiteral("CREATE DESCENDING INDEX REFNUM_YYYYMMDD_POS_TITLE ON JSEARCH_4(REFNUM, YYYYMMDD, "
                           "POS_TITLE);"));
    }

    // Every column as the server stored it: type code, length, scale, NOT NULL, default.
    void columnsMatchTheSchema()
    {
        // For each schema table, reads its columns from the system tables in field-position order
        // and checks each against the schema's declared type text. It then checks the primary key
        // segments.
        for (const schema::Table &t : schema::tables()) {
            const QStringList stored =
                rows(*m_conn, QStringLiteral(
                                  "SELECT rf.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, f.RDB$FIELD_LENGTH, "
                                  "f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION, COALESCE(rf.RDB$NULL_FLAG, 0), "
                                  "f.RDB$FIELD_SUB_TYPE, f.RDB$SEGMENT_LENGTH, "
                                  "CAST(rf.RDB$DEFAULT_SOURCE AS VARCHAR(100)) "
                                  "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
                                  "rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = '%1' ORDER BY "
                                  "rf.RDB$FIELD_POSITION")
                                  .arg(QLatin1String(t.name)))
                    .split(QLatin1Char('\n'));
            // The sizes are compared first, and QCOMPARE returns on failure, so stored[i] below
            // cannot run past the list.
            QCOMPARE(stored.size(), int(t.columns.size()));
            for (size_t i = 0; i < t.columns.size(); ++i) {
                const schema::Column &c = t.columns[i];
                // Fields follow the SELECT list: 0 name, 1 type code, 2 length, 3 scale, 4
                // precision, 5 not-null flag, 6 subtype, 7 segment length, 8 default source.
                const QStringList f = stored[i].split(QLatin1Char('|'));
                QCOMPARE(f[0], QLatin1String(c.name));
                // Spaces are removed so the prefix tests below match however the declaration is
                // spaced. "NUMERIC(15, 2)" becomes "NUMERIC(15,2)"; section(',',1) gives "2)",
                // chopped(1) gives "2", and the expected scale is "-2".
                const QString type = QString::fromLatin1(c.type).remove(QLatin1Char(' '));
                QString expectType, expectLen, expectScale;
                // Each branch derives the expected type code and byte length from the declared
                // text. For example, "CHAR(5)": mid(5) is "5)", chopped(1) is "5", and the code is
                // 14; "VARCHAR(20)" gives 37 and "20".
                if (type.startsWith(QLatin1String("CHAR(")))
                    expectType = QStringLiteral("14"), expectLen = type.mid(5).chopped(1);
                else if (type.startsWith(QLatin1String("VARCHAR(")))
                    expectType = QStringLiteral("37"), expectLen = type.mid(8).chopped(1);
                else if (type == QLatin1String("INTEGER"))
                    expectType = QStringLiteral("8"), expectLen = QStringLiteral("4");
                else if (type == QLatin1String("DATE"))
                    expectType = QStringLiteral("35"),
                    expectLen = QStringLiteral("8"); // dialect 1: timestamp
                else if (type.startsWith(QLatin1String("NUMERIC(")))
                    expectType = QStringLiteral("27"), expectLen = QStringLiteral("8"), // stored as double
                        expectScale = QStringLiteral("-") + type.section(QLatin1Char(','), 1).chopped(1);
                else if (type.startsWith(QLatin1String("BLOBSUB_TYPETEXT")))
                    expectType = QStringLiteral("261"), expectLen = QStringLiteral("8");
                // A declared type that no branch above matches leaves expectType empty and fails
                // here, with the type text as the message.
                QVERIFY2(!expectType.isEmpty(), c.type);
                QCOMPARE(f[1], expectType);
                QCOMPARE(f[2], expectLen);
                // Scale is compared only for NUMERIC columns; the scale field of other types goes
                // unchecked.
                if (!expectScale.isEmpty())
                    QCOMPARE(f[3], expectScale);
                QCOMPARE(f[5], c.notNull ? QStringLiteral("1") : QStringLiteral("0"));
                // A text blob must have subtype 1, and its segment length must equal whatever
                // follows "SIZE" in the space-free declaration.
                if (expectType == QLatin1String("261")) {
                    QCOMPARE(f[6], QStringLiteral("1"));
                    QCOMPARE(f[7], type.section(QStringLiteral("SIZE"), 1));
                }
                // The stored default source holds the whole clause, so a schema default must read
                // back prefixed with "DEFAULT ". A column with no default has a null source, which
                // reads as an empty string.
                QCOMPARE(f[8], c.defaultValue ? QStringLiteral("DEFAULT ") + QLatin1String(c.defaultValue)
                                              : QString());
            }
            // The expected key columns, in declared order, are compared with the key index's
            // segments by position. A table without a key expects an empty result.
            QStringList key;
            for (const char *k : t.primaryKey)
                key << QLatin1String(k);
            QCOMPARE(rows(*m_conn,
                          QStringLiteral("SELECT s.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS c JOIN "
                                         "RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME WHERE "
                                         "c.RDB$RELATION_NAME = '%1' AND c.RDB$CONSTRAINT_TYPE = 'PRIMARY "
                                         "KEY' ORDER BY s.RDB$FIELD_POSITION")
                              .arg(QLatin1String(t.name))),
                     key.join(QLatin1Char('\n')));
        }
        // Counting the non-system relations ensures the database holds no table beyond the schema
        // list.
        QCOMPARE(
            rows(*m_conn, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0")),
            QString::number(schema::tables().size()));
    }

    void indexesMatchTheSchema()
    {
        // Gives one row per index column. Indices whose names start with 'RDB$' are left out. A
        // null index type is read as 0, matching the 0/1 direction written into the expected lines
        // below.
        const QString stored =
            rows(*m_conn, QStringLiteral("SELECT i.RDB$INDEX_NAME, i.RDB$RELATION_NAME, "
                                         "COALESCE(i.RDB$INDEX_TYPE, 0), s.RDB$FIELD_NAME FROM RDB$INDICES i "
                                         "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                                         "WHERE i.RDB$SYSTEM_FLAG = 0 AND i.RDB$INDEX_NAME NOT STARTING "
                                         "WITH 'RDB$' ORDER BY i.RDB$INDEX_ID, i.RDB$RELATION_NAME, "
                                         "s.RDB$FIELD_POSITION"));
        QStringList expected;
        // Pins the order of the schema's index list; createStatementsAreLineByLine depends on it
        // when it picks position 7.
        const char *const order[] = {"CATEGORY_",
                                     "DATE_SENT_",
                                     "ITEM_DATE_",
                                     "YYYYMMDD_",
                                     "CONTACT_NAME_",
                                     "POS_STATE_",
                                     "POS_STATE_CITY_",
                                     "REFNUM_YYYYMMDD_POS_TITLE",
                                     "YYYYMMDD_TIME_ASCENDING",
                                     "YYYYMMDD_TIME_DESCENDING"};
        QCOMPARE(int(schema::indexes().size()), 10);
        for (size_t i = 0; i < schema::indexes().size(); ++i)
            QCOMPARE(QLatin1String(schema::indexes()[i].name), QLatin1String(order[i]));
        // Both lists are sorted, so only the set of name|table|direction|column lines counts, not
        // the order the server returns them in.
        QStringList got = stored.split(QLatin1Char('\n'));
        got.sort();
        for (const schema::Index &ix : schema::indexes())
            for (const char *c : ix.columns)
                expected << QStringLiteral("%1|%2|%3|%4")
                                .arg(QLatin1String(ix.name), QLatin1String(ix.table))
                                .arg(ix.descending ? 1 : 0)
                                .arg(QLatin1String(c));
        expected.sort();
        QCOMPARE(got, expected);
    }

    // A new local file is copied from a template made once; it must hold what
    // the statements themselves make.
    void templateEqualsStatements()
    {
        // Builds a second file next to the shared one by running the creation statements directly.
        // It then runs each probe on both connections, so any difference in columns, indexes,
        // dialect, page size or default rows fails.
        const QString dir = QFileInfo(m_path).absolutePath();
        const QString bySql = dir + QStringLiteral("/bysql.gdb");
        dbcreate::createDatabaseBySql(bySql, [](const QString &) {});
        auto other = fixtures::openConnection(bySql);
        const QStringList probes = {
            QStringLiteral("SELECT RDB$RELATION_NAME, RDB$FIELD_NAME, RDB$FIELD_POSITION, RDB$NULL_FLAG, "
                           "CAST(RDB$DEFAULT_SOURCE AS VARCHAR(100)) FROM RDB$RELATION_FIELDS WHERE "
                           "RDB$SYSTEM_FLAG = 0 ORDER BY 1, 2"),
            QStringLiteral(
                "SELECT RDB$INDEX_NAME, RDB$RELATION_NAME, RDB$INDEX_TYPE, RDB$UNIQUE_FLAG FROM "
                "RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0 AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$' "
                "ORDER BY 1"),
            QStringLiteral("SELECT MON$SQL_DIALECT, MON$PAGE_SIZE FROM MON$DATABASE"),
            QStringLiteral("SELECT * FROM CARRIER_4"),
            QStringLiteral("SELECT * FROM CATEGORY_4"),
            QStringLiteral("SELECT * FROM TIME10_4"),
            QStringLiteral("SELECT * FROM STATS_ST_4")};
        for (const QString &probe : probes)
            QCOMPARE(rows(*m_conn, probe), rows(*other, probe));
        // Beyond equality, probe 2 fixes the dialect and page size at "1|4096".
        QCOMPARE(rows(*m_conn, probes[2]), QStringLiteral("1|4096"));
    }

    void defaultRows()
    {
        // The counts of the four pick-list tables that creation fills. Every other schema table
        // listed below must start empty.
        QCOMPARE(count(*m_conn, QStringLiteral("CARRIER_4")), 23);
        QCOMPARE(count(*m_conn, QStringLiteral("CATEGORY_4")), 18);
        QCOMPARE(count(*m_conn, QStringLiteral("TIME10_4")), 144);
        QCOMPARE(count(*m_conn, QStringLiteral("STATS_ST_4")), 53);
        for (const char *empty : {"QUORVEL_4", "JSEARCH_4", "CONFIG_4", "ITEM_4", "JS_EDIT_4", "STATS_JT_4",
                                  "CITY_4", "POSQUAL_4", "REASON_4"})
            QCOMPARE(count(*m_conn, QLatin1String(empty)), 0);
        // Spot-checks the 12-hour column: "00:00" maps to "12:00 AM", "12:00" to "12:00 PM", and
        // "13:40" to "1:40 PM".
        QCOMPARE(
            rows(*m_conn, QStringLiteral("SELECT X12_HOUR FROM TIME10_4 WHERE X24_HOUR IN ('00:00', '12:00', "
                                         "'13:40', '23:50') ORDER BY X24_HOUR")),
            QStringLiteral("12:00 AM\n12:00 PM\n1:40 PM\n11:50 PM"));
        QCOMPARE(rows(*m_conn,
                      QStringLiteral("SELECT CARRIER FROM CARRIER_4 WHERE CARRIER STARTING WITH 'U' ORDER "
                                     "BY CARRIER ROWS 1")),
                 QStringLiteral("UPS   - 2ND DAY AIR"));
        // section(0, 2) keeps STATE, COUNT_ and PERCENTAGE and drops AS_OF_DATE, whose text form
        // is checked through the table below instead.
        QCOMPARE(rows(*m_conn, QStringLiteral("SELECT STATE, COUNT_, PERCENTAGE, AS_OF_DATE FROM STATS_ST_4 "
                                              "WHERE STATE = 'WY'"))
                     .section(QLatin1Char('|'), 0, 2),
                 QStringLiteral("WY|0|0"));
        // Reads the first row through tk::Table so AS_OF_DATE is checked as a date value,
        // 1900-01-01, rather than as driver text.
        tk::Table st(m_conn.get(), QStringLiteral("STATS_ST_4"));
        st.open();
        QCOMPARE(st.asString(QStringLiteral("STATE")), QStringLiteral("AK")); // key order
        QCOMPARE(st.asDate(QStringLiteral("AS_OF_DATE")), QDate(1900, 1, 1));
    }

    // A row posted with only PK set must read back with every other field null, so adding a
    // default to any JSEARCH_4 column fails here.
    void jsearchRowsHaveNoDefaults()
    {
        tk::Table js(m_conn.get(), QStringLiteral("JSEARCH_4"));
        js.open();
        js.append();
        js.setValue(QStringLiteral("PK"), 40000.5);
        js.post();
        for (const tk::FieldInfo &f : js.fields())
            if (f.name != QLatin1String("PK"))
                QVERIFY2(js.isNull(f.name), qPrintable(f.name));
    }

    // Both rows must be refused. The second differs only by trailing blanks, so the key comparison
    // has to treat them as equal.
    void duplicatePickListValuesAreRefused_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("same text") << QStringLiteral("USPS  - CERTIFIED");
        QTest::newRow("trailing blanks") << QStringLiteral("USPS  - CERTIFIED   ");
    }
    // A refused post throws tk::DatabaseError and leaves the row pending in insert state. cancel
    // discards it, and the count stays at the 23 default carriers.
    void duplicatePickListValuesAreRefused()
    {
        QFETCH(QString, value);
        tk::Table carrier(m_conn.get(), QStringLiteral("CARRIER_4"));
        carrier.open();
        carrier.append();
        carrier.setValue(QStringLiteral("CARRIER"), value);
        try {
            carrier.post();
            QFAIL("duplicate accepted");
        } catch (const tk::DatabaseError &e) {
            // Either wording of the key violation is accepted; any other message fails and is
            // shown.
            QVERIFY2(e.message().contains(QLatin1String("PRIMARY")) ||
                         e.message().contains(QLatin1String("unique")),
                     qPrintable(e.message()));
        }
        QCOMPARE(carrier.state(), tk::Table::State::Insert); // still pending
        carrier.cancel();
        QCOMPARE(count(*m_conn, QStringLiteral("CARRIER_4")), 23);
    }

    void emptyPickListValueIsRefused()
    {
        // An empty CATEGORY must be rejected by the database. After the throw the table is still
        // editing, and cancel drops the pending row.
        tk::Table category(m_conn.get(), QStringLiteral("CATEGORY_4"));
        category.open();
        category.append();
        category.setAsString(QStringLiteral("CATEGORY"), QString());
        QVERIFY_THROWS_EXCEPTION(tk::DatabaseError, category.post());
        QVERIFY(category.isEditing());
        category.cancel();
    }

    void statsCategoriesMayRepeatUnderOtherOrders()
    {
        // Uniqueness in STATS_JT_4 covers the pair ORDER_ and CATEGORY. "DBA" posts under orders 1
        // and 2, but a second (1, "DBA") row throws.
        tk::Table jt(m_conn.get(), QStringLiteral("STATS_JT_4"));
        jt.open();
        for (int order : {1, 2}) {
            jt.append();
            jt.setValue(QStringLiteral("ORDER_"), order);
            jt.setValue(QStringLiteral("CATEGORY"), QStringLiteral("DBA"));
            jt.post();
        }
        QCOMPARE(jt.recordCount(), 2);
        jt.append();
        jt.setValue(QStringLiteral("ORDER_"), 1);
        jt.setValue(QStringLiteral("CATEGORY"), QStringLiteral("DBA"));
        QVERIFY_THROWS_EXCEPTION(tk::DatabaseError, jt.post());
    }
};
QUORVEL_TEST(SchemaTest)

// The create command of the database-creation window.
class CreateTablesTest : public QObject {
    Q_OBJECT

    static QStringList memo(TCreate_Tables &w)
    {
        // Splits Memo1's text into lines. findChild's result is used unchecked, so the form must
        // contain a Memo1.
        return w.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText().split(QLatin1Char('\n'));
    }

private slots:
    // With no name, the click shows one message with an empty title, and nothing is written to the
    // memo.
    void emptyNameShowsMessageAndTouchesNothing()
    {
        tk::ScriptedPrompts prompts;
        TCreate_Tables w(nullptr);
        w.setDatabaseName(QString());
        w.findChild<QPushButton *>(QStringLiteral("btn_create_tables"))->click();
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("No database name...can't create tables..")});
        QCOMPARE(prompts.titles(), QStringList{QString()});
        QVERIFY(w.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText().isEmpty());
    }

    void createsTheFileWithItsTrace()
    {
        tk::ScriptedPrompts prompts;
        TCreate_Tables w(nullptr);
        // Any earlier TRACE.gdb is removed, so the run starts with no file and asks no question.
        QFile::remove(ulib::databaseFolder() + QStringLiteral("TRACE.gdb"));
        w.setDatabaseName(QStringLiteral("TRACE"));
        w.btn_create_tablesClick();
        QVERIFY(QFile::exists(ulib::databaseFolder() + QStringLiteral("TRACE.gdb")));
        const QStringList lines = memo(w);
        const QString rule(48, QLatin1Char('-'));
        QCOMPARE(lines.mid(0, 7),
                 (QStringList{rule, QStringLiteral("Checking for database, and creating if necessary"),
                              QStringLiteral("If destination database exits, I will delete it."), rule, rule,
                              QStringLiteral("Creating tables"), rule}));
        QCOMPARE(lines.at(7), QStringLiteral("Attempting to create table CONTACT_NAME_4"));
        QVERIFY(lines.contains(
            QStringLiteral("Attempting to create table index DECSENDING JSEARCH_4(YYYYMMDD, TIME_)")));
        QCOMPARE(lines.last(),
                 QStringLiteral("Adding default values into stats_st_4 [CURRENTLY NOT ACTIVELY USED]"));
        // 4 + 3 + 18 + 3 + 10 + 4 makes 42, the same total firstdbIsReplacedWithoutAsking expects.
        // The 10 equals the number of schema indexes pinned in indexesMatchTheSchema.
        QCOMPARE(lines.size(), 4 + 3 + 18 + 3 + 10 + 4);
        QVERIFY(prompts.shown.isEmpty());
    }

    // An unused file is replaced by a new, empty database (after a Yes for a
    // typed name); the file in use is never touched.
    void replacesUnusedFileButNeverTheOpenOne()
    {
        tk::ScriptedPrompts prompts;
        // COURIER is posted through the application's own open connection, so the LIVE file is in
        // use. A create for LIVE then stops after the four header lines, asks nothing, and leaves
        // the row in place.
        fixtures::AppDatabase app(QStringLiteral("LIVE"));
        {
            tk::Table *carrier = app.dm()->IBTable_carrier;
            carrier->append();
            carrier->setValue(QStringLiteral("CARRIER"), QStringLiteral("COURIER"));
            carrier->post();
        }
        TCreate_Tables w(nullptr);
        w.setDatabaseName(QStringLiteral("LIVE"));
        w.btn_create_tablesClick();
        QCOMPARE(memo(w).size(), 4); // only the header lines
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(app.dm()->IBTable_carrier->locate(QStringLiteral("CARRIER"), QStringLiteral("COURIER")));

        // Once closed, the same name replaces it after the user agrees.
        app.dm()->close_production_connection();
        // Once the file is closed, a No leaves only the header in the memo. A Yes recreates the
        // file and writes the full trace.
        prompts.answers = {tk::Answer::No};
        w.btn_create_tablesClick();
        QCOMPARE(memo(w).size(), 4);
        prompts.answers = {tk::Answer::Yes};
        w.btn_create_tablesClick();
        QCOMPARE(memo(w).last(),
                 QStringLiteral("Adding default values into stats_st_4 [CURRENTLY NOT ACTIVELY USED]"));
        // Reopening reads the new file: COURIER is gone and only the 23 default carriers remain.
        app.dm()->open_production_connection();
        QVERIFY(!app.dm()->IBTable_carrier->locate(QStringLiteral("CARRIER"), QStringLiteral("COURIER")));
        QCOMPARE(app.dm()->IBTable_carrier->recordCount(), 23);
    }

    void firstdbIsReplacedWithoutAsking()
    {
        // A second create for firstdb replaces the file without a prompt, so the DALLAS row is
        // lost. The memo then holds 42 lines rather than 84, so each run's trace replaces the one
        // before it.
        tk::ScriptedPrompts prompts;
        TCreate_Tables w(nullptr);
        w.setDatabaseName(QStringLiteral("firstdb"));
        w.btn_create_tablesClick();
        const QString path = ulib::databaseFolder() + QStringLiteral("firstdb.gdb");
        {
            // The block closes this connection before the second create runs.
            auto conn = fixtures::openConnection(path);
            conn->exec(QStringLiteral("INSERT INTO CITY_4 VALUES ('DALLAS')"));
        }
        w.btn_create_tablesClick();
        QVERIFY(prompts.shown.isEmpty());
        auto conn = fixtures::openConnection(path);
        tk::Table city(conn.get(), QStringLiteral("CITY_4"));
        city.open();
        QVERIFY(city.isEmpty());
        QCOMPARE(memo(w).size(), 42);
    }
};
QUORVEL_TEST(CreateTablesTest)

#include "tst_schema.moc"
