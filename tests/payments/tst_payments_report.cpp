/*
 * Drives the payments report window end to end against a fixture database. Each test builds its
 * own database and prompt recorder, fills the config table and, when asked, two payment rows,
 * activates the window, ticks or unticks columns, then presses Generate or Save. The generated
 * lines are compared with stored text files, and saved reports are checked on disk for name,
 * content and line endings. The table helpers write every row in the same append, setValue, post
 * order. A last test checks the banner and city-line builders directly, without a window.
 */
#include "app/Unit2.h"
#include "app/ulib.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "payments/Unitprpt.h"
#include "payments/reportconv.h"
#include "toolkit/prompts.h"
#include "toolkit/reportview.h"
#include "toolkit/table.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Sets each map entry as a field on the table's current row; QVariantMap iterates in key order, so
// fields are set alphabetically, not in the order they are written.
void setValues(tk::Table *t, const QVariantMap &values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        t->setValue(it.key(), it.value());
}

// Appends and posts one configuration row with name, address, city, state and zip for both
// parties; the stored expected reports are built from these exact values.
void fillConfig()
{
    tk::Table *c = DataModule2->IBTable_config;
    c->append();
    setValues(c, {{"MY_NAME", "JOHN Q PAYER"},
                  {"MY_ADDRESS", "12 ELM STREET"},
                  {"MY_CITY", "SPRINGFIELD"},
                  {"MY_STATE", "IL"},
                  {"MY_ZIP", "62701"},
                  {"EX_SPOUSE_NAME", "JANE R PAYEE"},
                  {"EX_SPOUSE_SSAN", "123-45-6789"},
                  {"EX_SPOUSE_ADDRESS", "400 OAK AVENUE APT 3"},
                  {"EX_SPOUSE_CITY", "DECATUR"},
                  {"EX_SPOUSE_STATE", "IL"},
                  {"EX_SPOUSE_ZIP", "62521"}});
    c->post();
}

// Midnight on the given day, so the stored date columns carry no time part.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// One payment with every column filled, one with most columns empty; their
// retired pay amounts 1234.5 and 0.25 must total 1234.75.
void addTwoPayments()
{
    tk::Table *t = DataModule2->IBTable_payment_records;
    t->append();
    setValues(t, {{"PK", 45296.5},
                  {"CATEGORY", "SPOUSAL SUPPORT"},
                  {"ITEM_DATE", day(2024, 1, 5)},
                  {"YYYYMMDD", "20240105"},
                  {"DATE_SENT", day(2024, 1, 6)},
                  {"DATE_AVAIL", day(2024, 1, 8)},
                  {"DATE_2ND_TRY", day(2024, 1, 9)},
                  {"DATE_3RD_TRY", day(2024, 1, 10)},
                  {"DATE_DEL", day(2024, 1, 11)},
                  {"DATE_RETURNED", day(2024, 1, 12)},
                  {"DATE_CLEAR", day(2024, 1, 20)},
                  {"DAYS_SENT_TO_AVAIL", 2},
                  {"DAYS_AVAIL_TO_DEL", 3},
                  {"DAYS_SENT_TO_DEL", 5},
                  {"DAYS_DEL_TO_CLEAR", 9},
                  {"DAYS_SENT_TO_CLEAR", 14},
                  {"CHECK_NBR", "001234"},
                  {"ITEM", "CHECK"},
                  {"SS_AMT", 1234.5},
                  {"RP_AMT", 1234.5},
                  {"CS_AMT", 100.0},
                  {"OTHER_AMT", 12.5},
                  {"CARRIER", "USPS CERTIFIED MAIL"},
                  {"CARR_NBR", "7001 2510 0003 1234 5678"},
                  {"ITEM_FILE", "/scans/pay 01.jpg"},
                  {"COMMENT", "ON TIME"},
                  {"MEMO", "Left at the front desk.\r\nSigned by the clerk."}});
    t->post();

    // On this row DAYS_SENT_TO_AVAIL holds -1, a negative day count, while other columns are
    // either nulled with QVariant() or not set at all.
    t->append();
    setValues(t, {{"PK", 45327.25},
                  {"ITEM_DATE", day(2024, 2, 1)},
                  {"CATEGORY", QVariant()},
                  {"CHECK_NBR", QVariant()},
                  {"SS_AMT", QVariant()},
                  {"RP_AMT", 0.25},
                  {"OTHER_AMT", QVariant()},
                  {"DATE_SENT", QVariant()},
                  {"DATE_AVAIL", QVariant()},
                  {"DATE_3RD_TRY", QVariant()},
                  {"DATE_DEL", QVariant()},
                  {"DATE_RETURNED", QVariant()},
                  {"DATE_CLEAR", QVariant()},
                  {"DAYS_SENT_TO_AVAIL", -1},
                  {"DAYS_AVAIL_TO_DEL", QVariant()},
                  {"CARR_NBR", QVariant()},
                  {"ITEM_FILE", QVariant()},
                  {"COMMENT", QVariant()},
                  // 80 characters: the column shows the first 70.
                  {"ITEM", "MONEY ORDER FROM THE DOWNTOWN BRANCH OF THE POST OFFICE, SENT BY EXPRESS MAIL"}});
    t->post();
}

} // namespace

// Every test creates its own AppDatabase and ScriptedPrompts, so no table state carries from one
// test to the next.
class PaymentsReportTest : public QObject {
    Q_OBJECT

private slots:
    // Each row names an expected file relative to the test data folder; tick and untick hold
    // column indices applied after activation, ticks first.
    void generate_data()
    {
        QTest::addColumn<bool>("withPayments");
        QTest::addColumn<QList<int>>("tick");
        QTest::addColumn<QList<int>>("untick");
        QTest::addColumn<QString>("expected");
        using R = TPayments_Report;
        // Every column index from 0 to ItemCount - 1, used to tick all columns at once.
        QList<int> every;
        for (int i = 0; i < R::ItemCount; ++i)
            every << i;
        QTest::newRow("empty table") << false << QList<int>{} << QList<int>{} << "payments/empty.txt";
        QTest::newRow("two payments, default columns")
            << true << QList<int>{} << QList<int>{} << "payments/two_default.txt";
        QTest::newRow("two payments, every column")
            << true << every << QList<int>{} << "payments/two_every.txt";
        // The item date stays although asked to go: it cannot be unticked.
        QTest::newRow("two payments, spousal support and item date unticked")
            << true << QList<int>{} << QList<int>{R::SpousalSupportAmount, R::ItemDate}
            << "payments/two_no_spousal.txt";
    }
    void generate()
    {
        QFETCH(bool, withPayments);
        QFETCH(QList<int>, tick);
        QFETCH(QList<int>, untick);
        QFETCH(QString, expected);

        // fillConfig and addTwoPayments write through DataModule2, so they run only after the
        // database fixture exists.
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        fillConfig();
        if (withPayments)
            addTwoPayments();

        TPayments_Report w(nullptr);
        // FormActivate resets the ticks to their defaults, as activationRestoresDefaults checks,
        // so ticking and unticking must come after it.
        w.FormActivate();
        for (int i : tick)
            w.setTicked(i, true);
        for (int i : untick)
            w.setTicked(i, false);
        // Generation goes through the button here; the direct call further down must then give the
        // same lines.
        w.findChild<QPushButton *>(QStringLiteral("btn_generate"))->click();

        // Any prompted error fails the test, with all messages joined one per line in the failure
        // text.
        QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join(u'\n')));
        // compareWithFile returns an empty string on a match, otherwise a text describing the
        // difference.
        const QString diff = fixtures::compareWithFile(w.lines(), fixtures::dataFile(expected));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // The panel shows exactly the report's lines.
        QCOMPARE(w.findChild<tk::ReportView *>(QStringLiteral("Memo1"))->toPlainText(),
                 w.lines().join(u'\n'));
        // The table is left on its first row.
        tk::Table *t = DataModule2->IBTable_payment_records;
        // Only checked with payments: an empty table has no row to stand on.
        if (withPayments)
            QCOMPARE(t->recNo(), 0);
        // A second run starts afresh: same lines, totals from zero.
        const QStringList first = w.lines();
        // A second run with equal lines shows the totals were reset, not carried over; with two
        // payments the retired pay total stays 1234.5 + 0.25 = 1234.75 instead of doubling.
        w.btn_generateClick();
        QCOMPARE(w.lines(), first);
    }

    // Save writes the panel's lines to a timestamped file in the reports folder, then adds a blank
    // line and a note naming that file to the panel.
    void saveWritesTimestampedFile()
    {
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        fillConfig();
        addTwoPayments();
        QDir(ulib::reportsFolder()).removeRecursively(); // Save makes the folder

        TPayments_Report w(nullptr);
        w.FormActivate();
        w.btn_generateClick();
        const QStringList generated = w.lines();
        w.findChild<QPushButton *>(QStringLiteral("btn_save"))->click();
        QVERIFY2(prompts.errors().isEmpty(), qPrintable(prompts.errors().join(u'\n')));

        const QString path = w.lastSavedFile();
        // Anchored, the whole path must be the reports folder followed by PAYMENTS___, a
        // year-month-day-hour-minute-second stamp and .TXT; escape keeps the folder's characters
        // literal.
        const QRegularExpression name(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(ulib::reportsFolder()) +
            QStringLiteral("PAYMENTS___\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}\\.TXT")));
        QVERIFY2(name.match(path).hasMatch(), qPrintable(path));
        QVERIFY(path.contains(QStringLiteral("/be-db/intrbase/quorvel4/reports/")));

        const QStringList lines = fixtures::readLines(path);
        // Two more lines than generated: an empty line, then the note naming the saved file.
        QCOMPARE(lines.size(), generated.size() + 2);
        QCOMPARE(lines.mid(0, generated.size()), generated);
        QCOMPARE(lines.at(lines.size() - 2), QString());
        QCOMPARE(lines.last(), QStringLiteral("Saved to file: ") + path);
        QCOMPARE(w.lines(), lines); // the panel was told too

        // Every line ends in CR LF.
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // As many CR LF pairs as lines and as many LF bytes as lines means no bare LF is present,
        // and the last line is terminated too.
        QCOMPARE(bytes.count("\r\n"), qsizetype(lines.size()));
        QCOMPARE(bytes.count('\n'), qsizetype(lines.size()));
        QVERIFY(bytes.endsWith("\r\n"));

        // A second Save writes what the panel holds, the first note included.
        QTest::qWait(1100);
        w.btn_saveClick();
        QVERIFY(w.lastSavedFile() != path);
        const QStringList second = fixtures::readLines(w.lastSavedFile());
        // The panel now holds lines.size() lines (report, blank, first note), and the second file
        // adds another blank and note, giving lines.size() + 2.
        QCOMPARE(second.size(), lines.size() + 2);
        // Index lines.size() - 1 is where the first note sat as the last line of the first file.
        QCOMPARE(second.at(lines.size() - 1), QStringLiteral("Saved to file: ") + path);
    }

    // A file under the folder's own name stops Save from creating the folder; exactly one error
    // naming that path is expected, and no saved file is recorded.
    void saveIntoUnwritableFolderFails()
    {
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        // A plain file where the reports folder should be.
        QDir(ulib::reportsFolder()).removeRecursively();
        QString folder = ulib::reportsFolder();
        // The reports folder path ends in a separator, since the file name is appended to it
        // directly; chop(1) gives the path of the folder itself.
        folder.chop(1);
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        TPayments_Report w(nullptr);
        w.FormActivate();
        w.findChild<QPushButton *>(QStringLiteral("btn_save"))->click();
        QCOMPARE(prompts.errors().size(), 1);
        QVERIFY(prompts.errors().first().contains(folder));
        QVERIFY(w.lastSavedFile().isEmpty());
        // Removes the blocking file so later tests can create the folder.
        QFile::remove(folder);
    }

    // Activation ticks ten of the 25 columns, disables the item-date entry, and clears both
    // earlier ticks and earlier output.
    void activationRestoresDefaults()
    {
        fixtures::AppDatabase db;
        tk::ScriptedPrompts prompts;
        TPayments_Report w(nullptr);
        w.FormActivate();
        using R = TPayments_Report;
        const QList<int> defaults{
            R::Carrier,  R::Category, R::CheckNumber, R::DateCleared,      R::DateDelivered,
            R::DateSent, R::ItemText, R::ItemDate,    R::RetiredPayAmount, R::SpousalSupportAmount};
        auto tickedItems = [&w] {
            QList<int> on;
            for (int i = 0; i < R::ItemCount; ++i)
                if (w.ticked(i))
                    on << i;
            return on;
        };
        QList<int> sorted = defaults;
        // tickedItems collects indices in ascending order, so the defaults are sorted before
        // comparing.
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(tickedItems(), sorted);
        QListWidget *list = w.findChild<QListWidget *>(QStringLiteral("CheckListBox1"));
        QCOMPARE(list->count(), 25);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Carrier"));
        QCOMPARE(list->item(24)->text(), QStringLiteral("Spousal Support Amount"));
        // The item-date entry is shown disabled; the last row of generate_data expects it to stay
        // ticked when asked to untick.
        QVERIFY(!(list->item(R::ItemDate)->flags() & Qt::ItemIsEnabled));

        // Changing two ticks and generating output first shows that the next FormActivate undoes
        // both.
        w.setTicked(R::Memo, true);
        w.setTicked(R::Carrier, false);
        w.btn_generateClick();
        QVERIFY(!w.lines().isEmpty());
        w.FormActivate();
        QCOMPARE(tickedItems(), sorted);
        QVERIFY(w.lines().isEmpty());
        QVERIFY(w.findChild<tk::ReportView *>(QStringLiteral("Memo1"))->toPlainText().isEmpty());
    }

    // The banner is three lines of 80 characters: a rule of 78 dashes between two '+' corners, a
    // text line framed by '| ' and ' |', and the same rule again.
    void bannerAndColumns()
    {
        const QStringList banner = reportconv::bannerBox();
        QCOMPARE(banner.size(), 3);
        for (const QString &line : banner)
            QCOMPARE(line.size(), 80);
        QCOMPARE(banner[0], QLatin1Char('+') + QString(78, QLatin1Char('-')) + QLatin1Char('+'));
        QCOMPARE(banner[2], banner[0]);
        QVERIFY(banner[1].startsWith(QStringLiteral("| ")) && banner[1].endsWith(QStringLiteral(" |")));
        QVERIFY(banner[1].contains(QStringLiteral("QUORVEL")));
        // cityLine builds "city, state zip" and keeps a trailing blank in the city as given, hence
        // the blank before the comma.
        QCOMPARE(
            reportconv::cityLine(QStringLiteral("DECATUR "), QStringLiteral("IL"), QStringLiteral("62521")),
            QStringLiteral("DECATUR , IL 62521"));
    }
};
QUORVEL_TEST(PaymentsReportTest)
#include "tst_payments_report.moc"
