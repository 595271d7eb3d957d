/*
 * Exercises tk::Table writes against a database that init creates with fixtures::createDatabase
 * and opens on m_conn; cleanup drops the connection after each test. Each test fills a table
 * through append, setValue and post inside one startTransaction/commit pair. It then writes either
 * while the table holds only part of its rows, or through storeColumn. Each test checks the rows
 * held in memory and also what a second connection on the same file reads. The second connection
 * sees only committed data, so its counts show what reached the file.
 */
#include "common/fixtures.h"
#include "common/testreg.h"
#include "toolkit/errors.h"
#include "toolkit/table.h"

#include <QSet>
#include <QtTest>

// Writes through a table object whose rows are only partly read.
class TableWritesTest : public QObject {
    Q_OBJECT
    QString m_path;
    // Reset in cleanup, before the next init opens another database, so no connection outlives its
    // test.
    std::unique_ptr<tk::Connection> m_conn;

private slots:
    void init()
    {
        m_path = fixtures::createDatabase();
        m_conn = fixtures::openConnection(m_path);
    }
    void cleanup() { m_conn.reset(); }

    // Runs the half-read test twice: with bulk false each post commits on its own, with bulk true
    // the three writes share one transaction that is committed before the remaining rows are read.
    void writesWhileHalfReadKeepEveryRowOnce_data()
    {
        QTest::addColumn<bool>("bulk");
        QTest::newRow("each post commits") << false;
        QTest::newRow("one bulk transaction") << true;
    }
    void writesWhileHalfReadKeepEveryRowOnce()
    {
        QFETCH(bool, bulk);
        tk::Table t(m_conn.get(), QStringLiteral("JSEARCH_4"));
        t.open();
        m_conn->startTransaction();
        // 600 rows are enough that a reopened table has not read them all, which the fetchedCount
        // check after the reopen requires.
        for (int i = 0; i < 600; ++i) {
            t.append();
            t.setValue(QStringLiteral("PK"), 40000.0 + i);
            t.post();
        }
        m_conn->commit();
        t.close();
        // Reopening discards the rows read while appending, so the table again holds only a first
        // part of the rows.
        t.open();
        QVERIFY(t.fetchedCount() < 600);
        if (bulk)
            m_conn->startTransaction();
        // The new row's key, 30000, is below every existing key; if later fetches met it again,
        // the duplicate check below would fail.
        t.append();
        t.setValue(QStringLiteral("PK"), 30000.0);
        t.post();
        t.first();
        t.edit();
        t.setValue(QStringLiteral("MEMO"), QStringLiteral("changed"));
        t.post();
        // Removes a row posted before the reopen; it must not reappear among the rows read
        // afterwards.
        QVERIFY(t.locate(QStringLiteral("PK"), 40001.0));
        t.remove();
        if (bulk)
            m_conn->commit();
        // Reads every remaining row so the checks below cover the whole table.
        t.fetchMore(INT_MAX);
        QSet<double> seen;
        // A key seen twice fails the test with that key as the message.
        for (int r = 0; r < t.fetchedCount(); ++r) {
            const double key = t.rowValue(r, t.columnIndex(QStringLiteral("PK"))).toDouble();
            QVERIFY2(!seen.contains(key), qPrintable(QString::number(key)));
            seen.insert(key);
        }
        // 600 appended, plus 1 new, minus 1 removed, gives 600; the edit changes no count.
        QCOMPARE(t.fetchedCount(), 600);
        QVERIFY(seen.contains(30000.0) && !seen.contains(40001.0));
        // What a fresh read finds agrees.
        auto other = fixtures::openConnection(m_path);
        // A second connection reads only committed rows, so this shows the writes reached the file
        // in both modes.
        tk::Table fresh(other.get(), QStringLiteral("JSEARCH_4"));
        fresh.open();
        QCOMPARE(fresh.recordCount(), 600);
        QVERIFY(fresh.locate(QStringLiteral("PK"), 40000.0));
        // Passes only if first() on the half-read table was the row with key 40000, not the newly
        // appended 30000.
        QCOMPARE(fresh.asString(QStringLiteral("MEMO")), QStringLiteral("changed"));
    }

    // Rows written through storeColumn end as single posts would leave them,
    // in memory and in the file: several values, a value needing more than one
    // batch of keys, an empty text stored as null, a row named twice.
    void storeColumnWritesEveryChange()
    {
        tk::Table t(m_conn.get(), QStringLiteral("JSEARCH_4"));
        t.open();
        const QString title = QStringLiteral("POS_TITLE");
        m_conn->startTransaction();
        for (int i = 0; i < 200; ++i) {
            t.append();
            t.setValue(QStringLiteral("PK"), 40000.0 + i);
            t.setValue(title, QStringLiteral("OLD"));
            t.post();
        }
        m_conn->commit();
        std::vector<std::pair<int, QVariant>> changes;
        QStringList expected;
        // i%4==3 keeps OLD and is left out of changes, 0 gives A, 1 and 2 give B; for example i=3
        // stays OLD, i=4 becomes A, i=5 becomes B.
        for (int i = 0; i < 200; ++i) {
            QString v = i % 4 == 3   ? QStringLiteral("OLD")
                        : i % 4 == 0 ? QStringLiteral("A")
                                     : QStringLiteral("B");
            // Row 7 would otherwise keep OLD; its null QString differs from OLD, so it is sent and
            // must be stored as NULL.
            if (i == 7)
                v = QString();
            if (v != QLatin1String("OLD"))
                changes.emplace_back(i, v);
            expected << v;
        }
        // Row 9 already has a B entry and is named twice more; the last value must win.
        changes.emplace_back(9, QStringLiteral("FIRST"));
        changes.emplace_back(9, QStringLiteral("LAST"));
        expected[9] = QStringLiteral("LAST");
        // storeColumn must leave the current row where it was, so 42 is checked after the commit.
        t.setRecNo(42);
        m_conn->startTransaction();
        t.storeColumn(title, changes);
        m_conn->commit();
        QCOMPARE(t.recNo(), 42);
        auto other = fixtures::openConnection(m_path);
        tk::Table fresh(other.get(), QStringLiteral("JSEARCH_4"));
        fresh.open();
        QCOMPARE(fresh.recordCount(), 200);
        // The index from t is also used on fresh; both open JSEARCH_4, so the column positions
        // match.
        const int c = t.columnIndex(title);
        for (int i = 0; i < 200; ++i) {
            QCOMPARE(t.rowValue(i, c).toString(), expected[i]);
            QCOMPARE(fresh.rowValue(i, c).toString(), expected[i]);
            // Only row 7 may be NULL; every other row holds A, B or OLD.
            QCOMPARE(fresh.rowValue(i, c).isNull(), i == 7);
        }
    }

    // A failing row stops the writes as its post would: the rows before it
    // are written, the rest are not, and the error is the post's.
    void storeColumnStopsAtAFailingRow_data()
    {
        // rowGone deletes row 4 through the second connection; otherwise row 4 gets a value one
        // character longer than the column.
        QTest::addColumn<bool>("rowGone");
        QTest::addColumn<QString>("error");
        QTest::newRow("row deleted elsewhere") << true << QStringLiteral("Record not found");
        QTest::newRow("value too long") << false << QStringLiteral("string right truncation");
    }
    void storeColumnStopsAtAFailingRow()
    {
        QFETCH(bool, rowGone);
        QFETCH(QString, error);
        tk::Table t(m_conn.get(), QStringLiteral("JSEARCH_4"));
        t.open();
        const QString title = QStringLiteral("POS_TITLE");
        m_conn->startTransaction();
        for (int i = 0; i < 10; ++i) {
            t.append();
            t.setValue(QStringLiteral("PK"), 40000.0 + i);
            t.setValue(title, QStringLiteral("OLD"));
            t.post();
        }
        m_conn->commit();
        auto other = fixtures::openConnection(m_path);
        // t still holds row 4 in memory, so storeColumn reaches it and its write finds no row.
        if (rowGone)
            other->exec(QStringLiteral("DELETE FROM JSEARCH_4 WHERE PK = ?"), {40004.0});
        std::vector<std::pair<int, QVariant>> changes;
        // Every row gets NEW, except that row 4 without rowGone gets length + 1 X characters, for
        // example 41 for a 40-character column.
        for (int i = 0; i < 10; ++i)
            changes.emplace_back(i, i == 4 && !rowGone ? QString(t.field(title).length + 1, QLatin1Char('X'))
                                                       : QStringLiteral("NEW"));
        m_conn->startTransaction();
        try {
            // storeColumn must throw; reaching QFAIL means it went past the bad row.
            t.storeColumn(title, changes);
            QFAIL("no error");
        } catch (const tk::DatabaseError &e) {
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        }
        // The rows written before the failure are committed; the failing row and the rows after it
        // stay OLD.
        t.cancel();
        m_conn->commit();
        tk::Table fresh(other.get(), QStringLiteral("JSEARCH_4"));
        fresh.open();
        QStringList stored;
        // Reads the rows in table order; expected assumes they come back in the order they were
        // appended.
        for (fresh.first(); !fresh.eof(); fresh.next())
            stored << fresh.asString(title);
        QStringList expected{QStringLiteral("NEW"), QStringLiteral("NEW"), QStringLiteral("NEW"),
                             QStringLiteral("NEW")};
        // With rowGone, row 4 is gone, so five OLD rows (5 to 9) follow four NEW; otherwise six
        // OLD rows (4 to 9) follow.
        for (int i = rowGone ? 5 : 4; i < 10; ++i)
            expected << QStringLiteral("OLD");
        QCOMPARE(stored, expected);
    }

    // A null CHANGE_FROM must make post throw and leave the new row in edit so it can be corrected
    // or cancelled.
    void nullInRequiredColumnIsRefused()
    {
        tk::Table t(m_conn.get(), QStringLiteral("JS_EDIT_4"));
        t.open();
        t.append();
        t.setValue(QStringLiteral("CHANGE_FROM"), QString());
        t.setValue(QStringLiteral("CHANGE_TO"), QStringLiteral("X"));
        QVERIFY_THROWS_EXCEPTION(tk::DatabaseError, t.post());
        // A failed post keeps the insert pending instead of dropping it.
        QVERIFY(t.isEditing());
        t.cancel();
        t.close();
        // Reopening reads from the file; an empty table shows cancel discarded the row and nothing
        // was written.
        t.open();
        QVERIFY(t.isEmpty());
    }
};
QUORVEL_TEST(TableWritesTest)
#include "tst_table_writes.moc"
