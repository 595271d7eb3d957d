/*
 * Checks reportconv::addColumn row by row against the utility library's formatter, each row giving
 * the line so far, the text, width, gap, fill character, alignment and the expected result.
 */
#include "app/ulib.h"
#include "common/testreg.h"
#include "payments/reportconv.h"

#include <QtTest>

// The column builder every report uses: its layout must stay the utility
// library's, cut, fill, alignment and gap alike.
class ReportColumnsTest : public QObject {
    Q_OBJECT

private slots:
    void columnLayout_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QChar>("fill");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("expected");
        const QChar u = QLatin1Char('_'), b = QLatin1Char(' '), m = QLatin1Char('-');
        // Text longer than width is cut to its first width characters even when right-aligned;
        // shorter text is filled on the side away from the alignment, then gap blanks follow, so
        // "12.50" right-aligned in 8 gives three fills, the text and two blanks.
        QTest::newRow("left filled") << ""
                                     << "ABC" << 6 << 2 << u << false << "ABC___  ";
        QTest::newRow("right filled") << ""
                                      << "12.50" << 8 << 2 << u << true << "___12.50  ";
        QTest::newRow("longer text cut") << ""
                                         << "ABCDEFGH" << 5 << 2 << u << false << "ABCDE  ";
        QTest::newRow("longer text cut, right") << ""
                                                << "ABCDEFGH" << 5 << 1 << b << true << "ABCDE ";
        QTest::newRow("exact width") << ""
                                     << "ABCDE" << 5 << 2 << u << true << "ABCDE  ";
        QTest::newRow("empty text") << ""
                                    << "" << 4 << 2 << m << false << "----  ";
        QTest::newRow("no gap") << ""
                                << "A" << 3 << 0 << b << true << "  A";
        QTest::newRow("appended to a line") << "XY  "
                                            << "Z" << 2 << 2 << u << false << "XY  Z_  ";
        // A zero width drops the text entirely and leaves only the gap.
        QTest::newRow("zero width") << ""
                                    << "ABC" << 0 << 2 << u << false << "  ";
    }
    void columnLayout()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, gap);
        QFETCH(QChar, fill);
        QFETCH(bool, right);
        QFETCH(QString, expected);
        QString built = line;
        reportconv::addColumn(built, text, width, gap, fill, right);
        QCOMPARE(built, expected);
        QString library = line;
        // The library takes the alignment as a 'Y' or 'N' character instead of a bool.
        ulib::_ulib_format_output(text, library, width, gap, fill,
                                  right ? QLatin1Char('Y') : QLatin1Char('N'));
        QCOMPARE(built, library);
    }
};
QUORVEL_TEST(ReportColumnsTest)
#include "tst_reportconv.moc"
