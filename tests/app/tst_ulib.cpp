// The utility library and the per-user registration of the database in use.
#include "app/Unit2.h"
#include "app/ulib.h"
#include "common/testreg.h"
#include "toolkit/errors.h"

#include <QtTest>

using namespace ulib;

// Checks ulib's date, text, key and settings helpers against fixed inputs; no slot opens a
// database.
class UlibTest : public QObject {
    Q_OBJECT
private slots:
    void dateTexts()
    {
        // 1 December 2003 has a two-digit month and a one-digit day, so the padded forms give
        // "12/01" while the short form drops the day's zero, giving "12/1".
        const QDate d(2003, 12, 1);
        QCOMPARE(_ulib_Date_To_YYYYMMDD(d), QStringLiteral("20031201"));
        QCOMPARE(_ulib_Date_To_MM_DD_YYYY(d), QStringLiteral("12/01/2003"));
        QCOMPARE(shortDateText(d), QStringLiteral("12/1/2003"));
        // parseShortDate accepts both zero-padded and unpadded month and day.
        QCOMPARE(parseShortDate(QStringLiteral("12/01/2003")), d);
        QCOMPARE(parseShortDate(QStringLiteral("2/9/2004")), QDate(2004, 2, 9));
        // The parts recombined as 2003*10000 + 12*100 + 1 must equal 20031201, the number in the
        // YYYYMMDD text.
        QCOMPARE(_ulib_YearOf(d) * 10000 + _ulib_MonthOf(d) * 100 + _ulib_DayOf(d), 20031201);
        // 30 February has the right shape but does not exist; it must throw rather than roll over
        // into March.
        QVERIFY_THROWS_EXCEPTION(tk::ConversionError, parseShortDate(QStringLiteral("2/30/2004")));
        // The message is checked too, so a try/catch is used; QFAIL is reached only when no
        // exception is thrown.
        try {
            parseShortDate(QStringLiteral("soon"));
            QFAIL("accepted");
        } catch (const tk::ConversionError &e) {
            QCOMPARE(e.message(), QStringLiteral("'soon' is not a valid date"));
        }
        // 12-hour text with AM/PM: 1 PM parses to hour 13.
        QCOMPARE(parseShortDateTime(QStringLiteral("1/5/2004 1:05:09 PM")),
                 QDateTime(QDate(2004, 1, 5), QTime(13, 5, 9)));
        // Hour 0 is written as 12 AM, and the seconds are always shown.
        QCOMPARE(shortDateTimeText(QDateTime(QDate(2004, 1, 5), QTime(0, 5))),
                 QStringLiteral("1/5/2004 12:05:00 AM"));
        // The stamp follows the clock, so only its shape is checked: four digits, then five
        // dash-separated pairs.
        const QString stamp = _ulib_yyyy_mm_dd_hh_mm_ss();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d$"))
                     .match(stamp)
                     .hasMatch(),
                 qPrintable(stamp));
    }

    // Each row gives two date texts plus the flag and the signed day count expected; rows where
    // both texts parse have flag 1, and rows where one does not have flag 0 and count -1.
    void dateDiffs_data()
    {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("later");
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("count");
        QTest::newRow("same day") << "1/1/2004"
                                  << "1/1/2004" << 1 << 0;
        // 2004 is a leap year, so 28 February to 1 March is two days, and reversed it is -2.
        QTest::newRow("over a leap day") << "2/28/2004"
                                         << "3/1/2004" << 1 << 2;
        QTest::newRow("backwards") << "3/1/2004"
                                   << "2/28/2004" << 1 << -2;
        QTest::newRow("empty later") << "1/1/2004"
                                     << "" << 0 << -1;
        QTest::newRow("garbage earlier") << "x"
                                         << "1/1/2004" << 0 << -1;
    }
    void dateDiffs()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, later);
        // The outputs start at 0 and -1, which are the values the failing rows expect.
        int flag = 0, count = -1;
        _ulib_verify_date_diffs(earlier, later, flag, count);
        QTEST(flag, "flag");
        QTEST(count, "count");
    }

    // Rows for _ulib_format_output: the text is padded to width with the fill character, aligned
    // right for "Y" and left for "N", cut to width when longer, and then followed by gap spaces;
    // for example "12.5" with width 8 and gap 5 gives "----12.5" plus five spaces.
    void formatOutput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("align");
        QTest::addColumn<QString>("expected");
        QTest::newRow("left, spaces") << "ABC" << 5 << 2 << " "
                                      << "N"
                                      << "ABC    ";
        QTest::newRow("right, dashes") << "12.5" << 8 << 5 << "-"
                                       << "Y"
                                       << "----12.5     ";
        QTest::newRow("underscores") << "" << 5 << 2 << "_"
                                     << "N"
                                     << "_____  ";
        QTest::newRow("exact width") << QString(80, 'x') << 80 << 2 << " "
                                     << "N" << QString(80, 'x') + "  ";
        // Even when right aligned, a text that is too long keeps its first width characters:
        // "ABCDEFGH" at width 5 gives "ABCDE".
        QTest::newRow("too long is cut") << "ABCDEFGH" << 5 << 2 << " "
                                         << "Y"
                                         << "ABCDE  ";
    }
    void formatOutput()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, gap);
        QFETCH(QString, fill);
        QFETCH(QString, align);
        // The ">" marker shows the result is appended to line rather than replacing it; mid(1)
        // removes the marker again.
        QString line = QStringLiteral(">");
        // Fill and alignment are passed as single characters, taken from the first character of
        // each column.
        _ulib_format_output(text, line, width, gap, fill.at(0), align.at(0));
        QTEST(line.mid(1), "expected");
    }

    void replaceChar()
    {
        // Every apostrophe is replaced, not only the first.
        QCOMPARE(
            _ulib_replace_char_in_string(QStringLiteral("O'Fallon's"), QLatin1Char('\''), QLatin1Char(' ')),
            QStringLiteral("O Fallon s"));
    }

    void keysIncreaseAndSurviveText()
    {
        double last = 0;
        // A thousand calls in quick succession must still give strictly increasing keys, each
        // surviving an exact round trip through keyText and keyFromText.
        for (int i = 0; i < 1000; ++i) {
            const double k = _ulib_refnum_from_tdatetime();
            QVERIFY(k > last);
            QCOMPARE(keyFromText(keyText(k)), k);
            last = k;
        }
        // Whole days form the integer part and the time of day the fraction, so noon on this date
        // is 37956.5.
        const double now = refnumFromDateTime(QDateTime(QDate(2003, 12, 1), QTime(12, 0)));
        QCOMPARE(keyText(now), QStringLiteral("37956.5"));
        // After a thousand keys the last is still within 0.01 of the current date-time value,
        // which is 14.4 minutes, so each step stays tiny.
        QVERIFY(std::abs(last - refnumFromDateTime(QDateTime::currentDateTime())) < 0.01);
    }

    void truthTexts()
    {
        // Lower case "t" and "yes" count as true; the empty text and a single space do not.
        for (const char *t : {"TRUE", "T", "t", "yes", "Y"})
            QVERIFY2(isTrueText(QLatin1String(t)), t);
        for (const char *f : {"FALSE", "F", "", "N", " "})
            QVERIFY2(!isTrueText(QLatin1String(f)), f);
    }

    void settingsReadAndWrite()
    {
        const QString root = QLatin1String(kRegistryRoot);
        // Reading a value that was never written gives the text "failed", not an empty text.
        QCOMPARE(_ulib_Registry_Read_SZ(root, QStringLiteral("BRANNICK_ENTERPRISES\\QUORVEL4"),
                                        QStringLiteral("NOTHING_HERE")),
                 QStringLiteral("failed"));
        // A value written under a sub-key is read back unchanged, including its space.
        _ulib_Registry_Write_SZ(root, QStringLiteral("BRANNICK_ENTERPRISES\\QUORVEL4\\abc"),
                                QStringLiteral("V"), QStringLiteral("x y"));
        QCOMPARE(_ulib_Registry_Read_SZ(root, QStringLiteral("BRANNICK_ENTERPRISES\\QUORVEL4\\abc"),
                                        QStringLiteral("V")),
                 QStringLiteral("x y"));
        // The folder path has no trailing slash, so a separator must be added before a file name.
        QVERIFY(!_ulib_Get_Special_Folder_Location(QStringLiteral("PERSONAL")).endsWith(QLatin1Char('/')));
        // The file version has four dot-separated parts.
        QCOMPARE(_ulib_Get_Versioning_Info(QStringLiteral("FileVersion")).count(QLatin1Char('.')), 3);
        for (const char *item : {"CompanyName", "FileDescription", "InternalName", "LegalCopyright"})
            QVERIFY(!_ulib_Get_Versioning_Info(QLatin1String(item)).isEmpty());
    }
};
// Registers the class with the common test main under the name UlibTest.
QUORVEL_TEST(UlibTest)

class RegistrationTest : public QObject {
    Q_OBJECT
    static QString read(const QString &key, const QString &value)
    {
        return _ulib_Registry_Read_SZ(QLatin1String(kRegistryRoot), key, value);
    }

private slots:
    // Runs before each slot. It clears the settings stored under the same organization and
    // application names that the registry keys below use, so every slot starts with nothing
    // registered.
    void init() { QSettings(QStringLiteral("BRANNICK_ENTERPRISES"), QStringLiteral("QUORVEL4")).clear(); }

    void nothingRegisteredReadsFailed()
    {
        // read_registration fills the globals current_database and physical_file; with nothing
        // stored, both take the read failure value "failed".
        read_registration();
        QCOMPARE(current_database, QStringLiteral("failed"));
        QCOMPARE(physical_file, QStringLiteral("failed"));
    }

    void firstdbRegistration()
    {
        register_firstdb();
        read_registration();
        QCOMPARE(current_database, QStringLiteral("firstdb"));
        // The first database's file is firstdb.gdb directly inside databaseFolder().
        QCOMPARE(physical_file, databaseFolder() + QStringLiteral("firstdb.gdb"));
    }

    // The name is lower-cased; the path stays as chosen, since this file system
    // tells letter cases apart. Earlier sub-keys stay.
    void chosenFilesAreRegistered()
    {
        register_database_file(QStringLiteral("/data/MyRecs.GDB"));
        QCOMPARE(current_database, QStringLiteral("myrecs"));
        QCOMPARE(physical_file, QStringLiteral("/data/MyRecs.GDB"));
        // Registering also stores the lower-cased name as CURRENT_DATABASE under the application
        // key.
        QCOMPARE(read(QStringLiteral("BRANNICK_ENTERPRISES\\QUORVEL4"), QStringLiteral("CURRENT_DATABASE")),
                 QStringLiteral("myrecs"));
        // A 25-character name is kept whole.
        register_database_file(QStringLiteral("/elsewhere/A_Very_Long_Database_Name.gdb"));
        QCOMPARE(current_database, QStringLiteral("a_very_long_database_name"));
        QCOMPARE(physical_file, QStringLiteral("/elsewhere/A_Very_Long_Database_Name.gdb"));
        QCOMPARE(
            read(QStringLiteral("BRANNICK_ENTERPRISES\\QUORVEL4\\myrecs"), QStringLiteral("PHYSICAL_FILE")),
            QStringLiteral("/data/MyRecs.GDB"));
        // Any case of the file name lower-cases to firstdb, the same name register_firstdb uses.
        register_database_file(QStringLiteral("/x/FIRSTDB.GDB"));
        QCOMPARE(current_database, QStringLiteral("firstdb"));
    }
};
// Registers the class under the name RegistrationTest.
QUORVEL_TEST(RegistrationTest)

#include "tst_ulib.moc"
