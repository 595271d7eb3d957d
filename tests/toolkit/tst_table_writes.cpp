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
    std::unique_ptr<tk::Connection> m_conn;

private slots:
    void init()
    {
        m_path = fixtures::createDatabase();
        m_conn = fixtures::openConnection(m_path);
    }
    void cleanup() { m_conn.reset(); }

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
        for (int i = 0; i < 600; ++i) {
            t.append();
            t.setValue(QStringLiteral("PK"), 40000.0 + i);
            t.post();
        }
        m_conn->commit();
        t.close();
        t.open();
        QVERIFY(t.fetchedCount() < 600);
        if (bulk)
            m_conn->startTransaction();
        t.append();
        t.setValue(QStringLiteral("PK"), 30000.0);
        t.post();
        t.first();
        t.edit();
        t.setValue(QStringLiteral("MEMO"), QStringLiteral("changed"));
        t.post();
        QVERIFY(t.locate(QStringLiteral("PK"), 40001.0));
        t.remove();
        if (bulk)
            m_conn->commit();
        t.fetchMore(INT_MAX);
        QSet<double> seen;
        for (int r = 0; r < t.fetchedCount(); ++r) {
            const double key = t.rowValue(r, t.columnIndex(QStringLiteral("PK"))).toDouble();
            QVERIFY2(!seen.contains(key), qPrintable(QString::number(key)));
            seen.insert(key);
        }
        QCOMPARE(t.fetchedCount(), 600);
        QVERIFY(seen.contains(30000.0) && !seen.contains(40001.0));
        // What a fresh read finds agrees.
        auto other = fixtures::openConnection(m_path);
        tk::Table fresh(other.get(), QStringLiteral("JSEARCH_4"));
        fresh.open();
        QCOMPARE(fresh.recordCount(), 600);
        QVERIFY(fresh.locate(QStringLiteral("PK"), 40000.0));
        QCOMPARE(fresh.asString(QStringLiteral("MEMO")), QStringLiteral("changed"));
    }

    void nullInRequiredColumnIsRefused()
    {
        tk::Table t(m_conn.get(), QStringLiteral("JS_EDIT_4"));
        t.open();
        t.append();
        t.setValue(QStringLiteral("CHANGE_FROM"), QString());
        t.setValue(QStringLiteral("CHANGE_TO"), QStringLiteral("X"));
        QVERIFY_THROWS_EXCEPTION(tk::DatabaseError, t.post());
        QVERIFY(t.isEditing());
        t.cancel();
        t.close();
        t.open();
        QVERIFY(t.isEmpty());
    }
};
QUORVEL_TEST(TableWritesTest)
#include "tst_table_writes.moc"
