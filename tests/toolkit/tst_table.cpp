#include "common/fixtures.h"
#include "common/testreg.h"
#include "toolkit/errors.h"
#include "toolkit/table.h"

#include <QtTest>

class TableTest : public QObject {
    Q_OBJECT
    QString m_path;
    std::unique_ptr<tk::Connection> m_conn;

private slots:
    void initTestCase()
    {
        m_path = fixtures::createDatabase();
        m_conn = fixtures::openConnection(m_path);
    }
    void cleanupTestCase() { m_conn.reset(); }

    void defaultsApplyWhenOnlyKeySet()
    {
        tk::Table t(m_conn.get(), QStringLiteral("QUORVEL_4"));
        t.open();
        t.append();
        t.setValue(QStringLiteral("PK"), 45000.25);
        t.post();
        QCOMPARE(t.asString(QStringLiteral("DATE_SENT")), QStringLiteral("1/1/1901"));
        QCOMPARE(t.asString(QStringLiteral("YYYYMMDD")), QStringLiteral("19010101"));
        QCOMPARE(t.asString(QStringLiteral("ITEM")), QStringLiteral("N/A"));
        QCOMPARE(t.asInteger(QStringLiteral("DAYS_SENT_TO_DEL")), 0);
        QVERIFY(t.isNull(QStringLiteral("CATEGORY")));
        QVERIFY(t.isNull(QStringLiteral("MEMO")));
        // Committed at once: a second connection sees it.
        auto other = fixtures::openConnection(m_path);
        tk::Table seen(other.get(), QStringLiteral("QUORVEL_4"));
        seen.open();
        QVERIFY(seen.locate(QStringLiteral("PK"), 45000.25));
    }

    // A table without defaults is not read back after an insert: the row kept
    // must be the row a fresh read finds.
    void insertedRowWithoutDefaultsMatchesTheStoredRow()
    {
        tk::Table t(m_conn.get(), QStringLiteral("JSEARCH_4"));
        t.open();
        t.append();
        t.setAsString(QStringLiteral("PK"), QStringLiteral("45992.4270138889"));
        t.setAsString(QStringLiteral("DATE_"), QStringLiteral("12/01/2003"));
        t.setValue(QStringLiteral("POS_CITY"), QStringLiteral("SAN JOSE  "));
        t.setValue(QStringLiteral("MEMO"), QStringLiteral("line 1\nline 2"));
        t.post();
        auto other = fixtures::openConnection(m_path);
        tk::Table seen(other.get(), QStringLiteral("JSEARCH_4"));
        seen.open();
        QVERIFY(seen.locate(QStringLiteral("PK"), 45992.4270138889));
        for (const tk::FieldInfo &f : seen.fields())
            QCOMPARE(t.value(f.name), seen.value(f.name));
        QCOMPARE(t.asString(QStringLiteral("POS_CITY")), QStringLiteral("SAN JOSE"));
        QVERIFY(t.isNull(QStringLiteral("POS_STATE")));
    }

    // An empty text is null: a NOT NULL column refuses it (insert and update)
    // instead of storing blanks, and a nullable column with a default stores null.
    void emptyTextIsNullNotBlanks()
    {
        tk::Table carriers(m_conn.get(), QStringLiteral("CARRIER_4"));
        carriers.open();
        const int before = carriers.recordCount();
        carriers.append();
        carriers.setAsString(QStringLiteral("CARRIER"), QString());
        QVERIFY_THROWS_EXCEPTION(tk::DatabaseError, carriers.post());
        QCOMPARE(carriers.state(), tk::Table::State::Insert);
        carriers.cancel();
        carriers.first();
        const QString kept = carriers.asString(QStringLiteral("CARRIER"));
        carriers.edit();
        carriers.setAsString(QStringLiteral("CARRIER"), QString());
        QVERIFY_THROWS_EXCEPTION(tk::DatabaseError, carriers.post());
        carriers.cancel();
        tk::Table seen(m_conn.get(), QStringLiteral("CARRIER_4"));
        seen.open();
        QCOMPARE(seen.recordCount(), before);
        QVERIFY(seen.locate(QStringLiteral("CARRIER"), kept));

        tk::Table pay(m_conn.get(), QStringLiteral("QUORVEL_4"));
        pay.open();
        pay.append();
        pay.setValue(QStringLiteral("PK"), 45001.5);
        pay.setAsString(QStringLiteral("ITEM"), QString()); // default 'N/A' must not apply
        pay.post();
        tk::Table payments(m_conn.get(), QStringLiteral("QUORVEL_4"));
        payments.open();
        QVERIFY(payments.locate(QStringLiteral("PK"), 45001.5));
        QVERIFY(payments.isNull(QStringLiteral("ITEM")));
        QCOMPARE(payments.asString(QStringLiteral("CARRIER")), QStringLiteral("N/A"));
    }
};
QUORVEL_TEST(TableTest)
#include "tst_table.moc"
