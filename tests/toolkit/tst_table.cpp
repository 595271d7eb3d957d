/*
 * Tests tk::Table against a fixture database: defaults on insert, a posted row matching a fresh
 * read, empty text as null, and closely spaced floating keys. It also covers ordering by index,
 * columns or primary key with filters, scan, a keyless table, the types of fetched values and text
 * bytes that are not UTF-8. What is committed is checked through a second connection or a second
 * table object. Several tests delete the rows they added, so later tests on the same tables see no
 * leftovers.
 */
#include "app/ulib.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "toolkit/errors.h"
#include "toolkit/fbapi.h"
#include "toolkit/table.h"

#include <QSqlQuery>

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
        // Only PK is set; after post the table holds the stored row, so the column defaults show:
        // 1/1/1901, 19010101, N/A and 0, while CATEGORY and MEMO have none and stay null.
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
        // PK from its text form, DATE_ from padded month-first text.
        t.setAsString(QStringLiteral("PK"), QStringLiteral("45992.4270138889"));
        t.setAsString(QStringLiteral("DATE_"), QStringLiteral("12/01/2003"));
        // The trailing blanks are gone both from the kept row and from the stored one.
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
        // The empty text is null, so the NOT NULL column refuses it; the table stays in Insert,
        // which is why cancel follows.
        QVERIFY_THROWS_EXCEPTION(tk::DatabaseError, carriers.post());
        QCOMPARE(carriers.state(), tk::Table::State::Insert);
        carriers.cancel();
        carriers.first();
        const QString kept = carriers.asString(QStringLiteral("CARRIER"));
        carriers.edit();
        carriers.setAsString(QStringLiteral("CARRIER"), QString());
        // The same refusal on update of the first row.
        QVERIFY_THROWS_EXCEPTION(tk::DatabaseError, carriers.post());
        carriers.cancel();
        tk::Table seen(m_conn.get(), QStringLiteral("CARRIER_4"));
        seen.open();
        // Neither failed post changed the table: same count and the first row still has its value.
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
        // CARRIER was not set, so its default applies; ITEM was set empty and stays null.
        QCOMPARE(payments.asString(QStringLiteral("CARRIER")), QStringLiteral("N/A"));
    }

    // A bulk run's keys, one step of 1e-10 apart from one key value, survive
    // the text form and the database unchanged and stay in order.
    void steppedKeysRoundTrip()
    {
        // The base is a key for the current time; the first loop checks that each of the 100000
        // keys, 1e-10 apart, comes back from its text form strictly greater than the one before.
        const double base = ulib::_ulib_refnum_from_tdatetime();
        const int n = 100000;
        double previous = 0;
        for (int i = 0; i < n; ++i) {
            const double k = base + i * 1e-10;
            const double back = ulib::keyFromText(ulib::keyText(k));
            QVERIFY2(back > previous, qPrintable(ulib::keyText(k)));
            previous = back;
        }
        tk::Table t(m_conn.get(), QStringLiteral("JSEARCH_4"));
        t.open();
        // All inserts run in one transaction, between disableControls and enableControls.
        m_conn->startTransaction();
        t.disableControls();
        for (int i = 0; i < n; ++i) {
            t.append();
            t.setValue(QStringLiteral("PK"), ulib::keyFromText(ulib::keyText(base + i * 1e-10)));
            // With integer division each run of four rows shares a REFNUM: i from 2000 to 2003 all
            // give 2000 / 4 × 4e-10 = 500 × 4e-10.
            t.setValue(QStringLiteral("REFNUM"), ulib::keyFromText(ulib::keyText(base + (i / 4) * 4e-10)));
            t.post();
        }
        t.enableControls();
        m_conn->commit();

        tk::Table read(m_conn.get(), QStringLiteral("JSEARCH_4"));
        // Starting just below the base, so the read finds exactly this run's n rows.
        read.setFilter(QStringLiteral("PK >= ") + ulib::keyText(base - 1e-9));
        read.setFiltered(true);
        read.open();
        QCOMPARE(read.recordCount(), n);
        read.first();
        // Rows come in PK order, each as the key text of base + i × 1e-10.
        for (int i = 0; i < n; ++i, read.next())
            QCOMPARE(read.asString(QStringLiteral("PK")), ulib::keyText(base + i * 1e-10));

        // A chain found by its REFNUM holds exactly its four rows.
        const double chain = ulib::keyFromText(ulib::keyText(base + 500 * 4e-10));
        QSqlQuery q(m_conn->db());
        q.prepare(QStringLiteral("SELECT PK FROM JSEARCH_4 WHERE REFNUM = ? ORDER BY PK"));
        q.addBindValue(chain);
        QVERIFY(q.exec());
        QStringList pks;
        while (q.next())
            pks << ulib::keyText(q.value(0).toDouble());
        QCOMPARE(pks, (QStringList{ulib::keyText(base + 2000e-10), ulib::keyText(base + 2001e-10),
                                   ulib::keyText(base + 2002e-10), ulib::keyText(base + 2003e-10)}));
        // Removes the run so later tests on JSEARCH_4 do not see it.
        m_conn->exec(QStringLiteral("DELETE FROM JSEARCH_4 WHERE PK >= ?"), {base - 1e-9});
    }

    // Ordering by a named index (read from the database), by columns, and by
    // the primary key when nothing is chosen; filters as WHERE.
    void orderingAndFilter()
    {
        tk::Table t(m_conn.get(), QStringLiteral("QUORVEL_4"));
        t.open();
        const struct {
            double pk;
            const char *category, *ymd;
        } rows[] = {{3, "B", "20040102"}, {1, "C", "20040101"}, {2, "A", "20040103"}};
        for (const auto &r : rows) {
            t.append();
            t.setValue(QStringLiteral("PK"), r.pk);
            t.setValue(QStringLiteral("CATEGORY"), QLatin1String(r.category));
            t.setValue(QStringLiteral("YYYYMMDD"), QLatin1String(r.ymd));
            t.setValue(
                QStringLiteral("ITEM_DATE"),
                QDateTime(QDate::fromString(QLatin1String(r.ymd), QStringLiteral("yyyyMMdd")), QTime(0, 0)));
            t.post();
        }
        // The walk and a scan of one column must list the same rows alike.
        auto order = [&t](const QString &column) {
            QStringList out;
            for (t.first(); !t.eof(); t.next())
                out << t.asString(column);
            QStringList scanned;
            t.scan({column},
                   [&](const QVariant *v) { scanned << tk::Table::displayText(t.field(column), v[0]); });
            return out == scanned ? out.join(QLatin1Char(','))
                                  : QStringLiteral("scan gave ") + scanned.join(',');
        };
        // Only the three rows above have PK below 10; refresh applies the filter.
        t.setFilter(QStringLiteral("PK < 10"));
        t.setFiltered(true);
        t.refresh();
        QCOMPARE(order(QStringLiteral("PK")), QStringLiteral("1,2,3"));
        t.setIndexName(QStringLiteral("CATEGORY_"));
        QCOMPARE(order(QStringLiteral("CATEGORY")), QStringLiteral("A,B,C"));
        t.setIndexName(QStringLiteral("ITEM_DATE_")); // descending
        QCOMPARE(order(QStringLiteral("YYYYMMDD")), QStringLiteral("20040103,20040102,20040101"));
        t.setIndexFieldNames(QStringLiteral("YYYYMMDD"));
        // Ordered by YYYYMMDD ascending: 20040101 is C, 20040102 B, 20040103 A.
        QCOMPARE(order(QStringLiteral("CATEGORY")), QStringLiteral("C,B,A"));
        t.setFilter(QStringLiteral("CATEGORY <> 'B' AND PK < 10"));
        // Changing the filter while filtering is on takes effect without refresh.
        QCOMPARE(order(QStringLiteral("CATEGORY")), QStringLiteral("C,A"));
        t.setFiltered(false);
        QVERIFY(t.locate(QStringLiteral("CATEGORY"), QStringLiteral("B")));
        // Deletes B with the filter off; only A and C of these rows remain.
        t.remove();
        QVERIFY(!t.locate(QStringLiteral("CATEGORY"), QStringLiteral("B")));
        // Index names are read from the database, so an unknown name throws.
        QVERIFY_THROWS_EXCEPTION(tk::DatabaseError, t.setIndexName(QStringLiteral("NO_SUCH_INDEX")));
    }

    // A scan reads the chosen columns in the order asked, typed as value()
    // gives them, posts a pending row first and leaves the current row alone.
    void scanReadsChosenColumns()
    {
        tk::Table t(m_conn.get(), QStringLiteral("QUORVEL_4"));
        t.open();
        for (double pk : {7001.5, 7002.5}) {
            t.append();
            t.setValue(QStringLiteral("PK"), pk);
            t.setValue(QStringLiteral("CATEGORY"), QStringLiteral("  SCAN"));
            t.post();
        }
        // The filter takes bound values for its placeholders.
        t.setFilter(QStringLiteral("PK BETWEEN ? AND ?"), {7000.0, 7003.0});
        t.setFiltered(true);
        t.last();
        // The last row is left in edit with SS_AMT 12.5 pending; scan posts it first, so the table
        // returns to Browse on row 1, counted from 0.
        t.edit();
        t.setValue(QStringLiteral("SS_AMT"), 12.5);
        QList<QVariantList> seen;
        // Lower-case "ss_amt" still matches the column; values come in the order asked: 0.0
        // default and 12.5, the leading blanks kept, the keys, and the 1901 date default.
        t.scan({QStringLiteral("ss_amt"), QStringLiteral("CATEGORY"), QStringLiteral("PK"),
                QStringLiteral("DATE_SENT")},
               [&seen](const QVariant *v) {
                   seen.append({v[0], v[1], v[2], v[3]});
               });
        QCOMPARE(t.state(), tk::Table::State::Browse);
        QCOMPARE(t.recNo(), 1);
        const QDateTime noDate(QDate(1901, 1, 1), QTime(0, 0));
        const QList<QVariantList> expected = {{0.0, QStringLiteral("  SCAN"), 7001.5, noDate},
                                              {12.5, QStringLiteral("  SCAN"), 7002.5, noDate}};
        QCOMPARE(seen, expected);
        // An unknown column throws.
        QVERIFY_THROWS_EXCEPTION(tk::DatabaseError,
                                 t.scan({QStringLiteral("NO_SUCH")}, [](const QVariant *) {}));
        t.setFiltered(false);
        m_conn->exec(QStringLiteral("DELETE FROM QUORVEL_4 WHERE PK BETWEEN ? AND ?"), {7000.0, 7003.0});
    }

    // The keyless settings table: a row is found again by its old values.
    void keylessRowIsEditedAndDeletedByItsValues()
    {
        // CONFIG_4 has no key; edit and remove find the row by the values it had.
        tk::Table c(m_conn.get(), QStringLiteral("CONFIG_4"));
        c.open();
        for (const char *name : {"ANN", "BOB"}) {
            c.append();
            c.setValue(QStringLiteral("MY_NAME"), QLatin1String(name));
            c.post();
        }
        QVERIFY(c.locate(QStringLiteral("MY_NAME"), QStringLiteral("BOB")));
        c.edit();
        c.setValue(QStringLiteral("MY_CITY"), QStringLiteral("AUSTIN"));
        // Empty text leaves the column null.
        c.setValue(QStringLiteral("MY_STATE"), QString()); // stays null
        c.post();
        tk::Table seen(m_conn.get(), QStringLiteral("CONFIG_4"));
        seen.open();
        QVERIFY(seen.locate(QStringLiteral("MY_NAME"), QStringLiteral("BOB")));
        QCOMPARE(seen.asString(QStringLiteral("MY_CITY")), QStringLiteral("AUSTIN"));
        QVERIFY(seen.locate(QStringLiteral("MY_NAME"), QStringLiteral("ANN")));
        QVERIFY(seen.isNull(QStringLiteral("MY_CITY")));
        // c is still on BOB, so that row goes; after refresh ANN is the only row, and removing it
        // empties the table.
        c.remove();
        c.refresh();
        QCOMPARE(c.recordCount(), 1);
        QCOMPARE(c.asString(QStringLiteral("MY_NAME")), QStringLiteral("ANN"));
        c.remove();
        QVERIFY(c.isEmpty());
    }

    // Values come back in the column's own type whichever way the driver hands
    // them over: CHAR without its padding (leading blanks kept, blanks only
    // give an empty text), VARCHAR as stored, numbers and dates typed.
    void fetchedValuesKeepTheirColumnTypes()
    {
        const double key = 45003.125;
        // Raw SQL inserts values without Table's conversions: CATEGORY with leading and trailing
        // blanks, ITEM with blanks only.
        m_conn->exec(QStringLiteral("INSERT INTO QUORVEL_4 (PK, CATEGORY, ITEM, CHECK_NBR, DAYS_SENT_TO_DEL, "
                                    "SS_AMT, ITEM_DATE) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {key, QStringLiteral("  LEAD  "), QStringLiteral("   "), QStringLiteral("123456"), -1,
                      12.5, QDateTime(QDate(2003, 12, 1), QTime(0, 0))});
        m_conn->exec(QStringLiteral("INSERT INTO ITEM_4 (ITEM) VALUES (?)"), {QStringLiteral("PAD  ")});
        tk::Table pay(m_conn.get(), QStringLiteral("QUORVEL_4"));
        pay.open();
        QVERIFY(pay.locate(QStringLiteral("PK"), key));
        struct Case {
            const char *column;
            QVariant expected;
        };
        // The CHAR column loses its trailing blanks but keeps the leading ones; blanks alone give
        // empty text; numbers and dates keep their types, and the unset columns get their
        // defaults.
        const Case cases[] = {
            {"CATEGORY", QStringLiteral("  LEAD")},
            {"ITEM", QString()},
            {"CHECK_NBR", QStringLiteral("123456")},
            {"YYYYMMDD", QStringLiteral("19010101")},
            {"DAYS_SENT_TO_DEL", -1},
            {"SS_AMT", 12.5},
            {"PK", key},
            {"ITEM_DATE", QDateTime(QDate(2003, 12, 1), QTime(0, 0))},
            {"DATE_SENT", QDateTime(QDate(1901, 1, 1), QTime(0, 0))},
        };
        for (const Case &c : cases) {
            const QVariant v = pay.value(QLatin1String(c.column));
            // The type must match, not only the value; a failure names the column.
            QVERIFY2(v.typeId() == c.expected.typeId(), c.column);
            if (c.expected.typeId() == QMetaType::QString)
                QCOMPARE(v.toString(), c.expected.toString()); // empty and null text read alike
            else
                QCOMPARE(v, c.expected);
        }
        // Dates come back in local time.
        QCOMPARE(pay.asDateTime(QStringLiteral("ITEM_DATE")).timeSpec(), Qt::LocalTime);
        // ITEM holds only blanks and reads as empty text, yet it is not null.
        QVERIFY(!pay.isNull(QStringLiteral("ITEM")));
        QVERIFY(pay.isNull(QStringLiteral("MEMO")));

        tk::Table items(m_conn.get(), QStringLiteral("ITEM_4"));
        items.open();
        QVERIFY(items.locate(QStringLiteral("ITEM"), QStringLiteral("PAD")));
        // Locating "PAD" finds the row, while value still gives "PAD  " with its blanks.
        QCOMPARE(items.value(QStringLiteral("ITEM")), QVariant(QStringLiteral("PAD  ")));
        m_conn->exec(QStringLiteral("DELETE FROM QUORVEL_4 WHERE PK = ?"), {key});
        m_conn->exec(QStringLiteral("DELETE FROM ITEM_4 WHERE ITEM = ?"), {QStringLiteral("PAD  ")});
    }

    // Bytes stored by another program that are not UTF-8 give an error or a
    // readable text, never a crash.
    void undecodableTextIsAnError()
    {
        {
            // A raw attachment stores bytes marked as octets, outside tk's text handling; the
            // block closes it before reading.
            fb::Attachment raw;
            raw.attach(m_path, QStringLiteral("SYSDBA"), QStringLiteral("tollgates"));
            raw.executeCommitted(QStringLiteral("INSERT INTO CITY_4 VALUES (_OCTETS x'C3284142')"));
        }
        tk::Table city(m_conn.get(), QStringLiteral("CITY_4"));
        // Either outcome passes: open throws DatabaseError with a message, or the single row reads
        // as text ending in "AB".
        try {
            city.open();
            QCOMPARE(city.recordCount(), 1);
            QVERIFY2(city.asString(QStringLiteral("CITY")).endsWith(QLatin1String("AB")),
                     qPrintable(city.asString(QStringLiteral("CITY"))));
        } catch (const tk::DatabaseError &e) {
            QVERIFY2(!e.message().isEmpty(), "no text");
        }
        city.close();
        // Empties CITY_4 again.
        m_conn->exec(QStringLiteral("DELETE FROM CITY_4"));
    }
};
QUORVEL_TEST(TableTest)
#include "tst_table.moc"
