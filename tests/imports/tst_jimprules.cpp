// The importers' line rules, without a window or a database.
#include "common/testreg.h"
#include "imports/jimprules.h"
#include "toolkit/errors.h"

#include <QtTest>

namespace {

// Builds a string of n copies of c.
QString repeat(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

// Feeds a text through the reader and the job-board parser; one line per job:
// line|state|city|title|date|agent (no date: "-"; no title: "<none>").
QStringList agentJobs(const QString &text, int *counted = nullptr)
{
    // Feeds every piece from the reader to the parser in order. feed returns a job once one is
    // complete, and finish returns a job still pending at the end, such as a location on the last
    // line.
    jimp::LineReader reader(text);
    jimp::JobBoardParser parser;
    QStringList out;
    auto add = [&](const jimp::AgentJob &job) {
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(job.line)
                   .arg(job.state, job.city, job.hasTitle ? job.title : QStringLiteral("<none>"),
                        job.dated ? job.dateText() : QStringLiteral("-"), job.agent);
    };
    while (!reader.atEnd())
        if (auto job = parser.feed(reader.next()))
            add(*job);
    if (auto job = parser.finish())
        add(*job);
    // linesCounted is reported only when the caller asks for it.
    if (counted)
        *counted = parser.linesCounted();
    return out;
}

} // namespace

class JimpRulesTest : public QObject {
    Q_OBJECT
private slots:
    void pieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Each piece ends in "\n" when its line did; CRLF becomes LF.
        QTest::newRow("lf") << "a\nb\n" << QStringList{"a\n", "b\n"};
        QTest::newRow("crlf") << "a\r\nb\r\n" << QStringList{"a\n", "b\n"};
        QTest::newRow("no final end of line") << "a\nb" << QStringList{"a\n", "b"};
        QTest::newRow("empty lines") << "\n\r\n" << QStringList{"\n", "\n"};
        // A CR not followed by LF is kept as ordinary text.
        QTest::newRow("lone CR stays inside") << "a\rb\n" << QStringList{"a\rb\n"};
        // At most 131 characters per piece, not counting the line end. The 131 x's plus CRLF
        // arrive as one piece.
        QTest::newRow("exactly 131 arrives whole") << repeat('x', 131) + "\r\ny\n"
                                                   << QStringList{repeat('x', 131) + "\n", "y\n"};
        // Longer lines are cut into 131-character pieces, and the line end goes with the last
        // piece. 262 splits into 131 + 131 + "\n" with no empty third piece; 263 without a line
        // end gives 131, 131 and "x".
        QTest::newRow("132 arrives in two pieces") << repeat('x', 132) + "\n"
                                                   << QStringList{repeat('x', 131), "x\n"};
        QTest::newRow("262 arrives in two pieces") << repeat('x', 262) + "\n"
                                                   << QStringList{repeat('x', 131), repeat('x', 131) + "\n"};
        QTest::newRow("263 arrives in three pieces")
            << repeat('x', 263) << QStringList{repeat('x', 131), repeat('x', 131), "x"};
    }
    void pieces()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        jimp::LineReader reader(text);
        QStringList got;
        while (!reader.atEnd())
            got << reader.next();
        QCOMPARE(got, expected);
        // piecesRead counts each piece returned.
        QCOMPARE(reader.piecesRead(), expected.size());
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isText");
        QTest::addColumn<QString>("expected");
        // Bytes that are not valid UTF-8 fall back to Latin-1, so a lone 0xE9 still reads as é.
        QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9\n") << true << QStringLiteral("caf\u00e9\n");
        QTest::newRow("latin-1") << QByteArray("caf\xe9\n") << true << QStringLiteral("caf\u00e9\n");
        // A UTF-8 or UTF-16LE byte order mark is removed and not returned as text.
        QTest::newRow("utf-8 bom") << QByteArray("\xef\xbb\xbfSent:") << true << QStringLiteral("Sent:");
        QTest::newRow("utf-16le bom")
            << QByteArray("\xff\xfeS\0e\0n\0t\0:\0", 12) << true << QStringLiteral("Sent:");
        // The explicit length keeps the zero bytes. decodeText rejects this input as not text and
        // returns no value.
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\x02\x01\x01\0\0\0CA-San Jose\n",
                                              22)
                                << false << QString();
    }
    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, isText);
        QFETCH(QString, expected);
        const std::optional<QString> text = jimp::decodeText(bytes);
        QCOMPARE(text.has_value(), isText);
        if (isText)
            QCOMPARE(*text, expected);
    }

    void sentDates_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("date");
        // Results read month/day/year. A capitalised full or short month name becomes two digits,
        // while the day stays as written, so a one-digit day stays one digit.
        QTest::newRow("month name") << "Sent: December 01, 2003 10:15 AM"
                                    << "12/01/2003";
        QTest::newRow("short month") << "Sent: Jan 5, 2004 9:00 AM"
                                     << "01/5/2004";
        // A numeric month is kept as it is.
        QTest::newRow("numeric month stays") << "Sent: 12 01, 2003"
                                             << "12/01/2003";
        QTest::newRow("ends after the year") << "Sent: December 01, 2003"
                                             << "12/01/2003";
        // The year stops before the trailing CR.
        QTest::newRow("ends after the year crlf") << "Sent: May 31, 2004\r"
                                                  << "05/31/2004";
        // A weekday-first line, or a lower-case month, is passed through unconverted: the text up
        // to the first blank lands in the month slot.
        QTest::newRow("weekday first") << "Sent: Monday, December 01, 2003 10:15 AM"
                                       << "Monday,/December 01/2003";
        QTest::newRow("lower-case month stays") << "Sent: december 01, 2003 1:00 PM"
                                                << "december/01/2003";
    }
    void sentDates()
    {
        QFETCH(QString, line);
        QFETCH(QString, date);
        // Adds a location line and a title line so that exactly one job comes out; field 4 is its
        // date text.
        const QStringList jobs = agentJobs(line + "\nCA-San Jose\nEngineer\n");
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs[0].section('|', 4, 4), date);
    }

    void locationLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("job"); // state|city, empty: no job
        // A location needs a listed upper-case two-letter code at column 0, then a hyphen. The
        // city is upper-cased and its trailing blanks trimmed.
        QTest::newRow("code") << "CA-San Jose"
                              << "CA|SAN JOSE";
        // A leading "US-" is accepted and skipped.
        QTest::newRow("already prefixed") << "US-TX-Austin"
                                          << "TX|AUSTIN";
        QTest::newRow("prefixed by the rule") << "TX-Austin"
                                              << "TX|AUSTIN";
        QTest::newRow("last code") << "WY-Casper "
                                   << "WY|CASPER";
        // The apostrophe survives parsing; agentJobRow turns it into a blank.
        QTest::newRow("apostrophe kept until the row") << "MO-O'Fallon"
                                                       << "MO|O'FALLON";
        // Lines failing any of these rules give no job, and the title line after them gives none
        // either.
        QTest::newRow("code not listed") << "ON-Toronto"
                                         << "";
        QTest::newRow("lower-case code") << "ca-San Jose"
                                         << "";
        QTest::newRow("no hyphen") << "CA San Jose"
                                   << "";
        QTest::newRow("indented") << " CA-San Jose"
                                  << "";
        // The city is cut to 100 characters: 120 c's leave 100 C's.
        QTest::newRow("long city cut at 100") << "CA-" + repeat('c', 120) << "CA|" + repeat('C', 100);
    }
    void locationLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, job);
        const QStringList jobs = agentJobs("Sent: December 01, 2003\n" + line + "\nTitle\n");
        if (job.isEmpty()) {
            QVERIFY2(jobs.isEmpty(), qPrintable(jobs.join(';')));
        } else {
            QCOMPARE(jobs.size(), 1);
            QCOMPARE(jobs[0].section('|', 1, 2), job);
        }
    }

    void agentNames_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("agent");
        // The name is the text between the first quote and the character two before the phrase.
        // With exactly one blank, that is the closing quote. With two blanks the cut lands one
        // character late, and leading blanks are trimmed.
        QTest::newRow("quoted name") << "\"Java Jobs\" Personal Search Agent has found 12 new jobs"
                                     << "Java Jobs";
        // The count assumes one blank between the closing quote and the phrase.
        QTest::newRow("quoted name, two blanks") << "\" Java Jobs \"  Personal Search Agent has found 3"
                                                 << "Java Jobs \"";
        // A quote only after the phrase gives an empty name.
        QTest::newRow("quote after the phrase") << "Personal Search Agent has found \"x\""
                                                << "";
        // Without a quote the earlier name "before" stays.
        QTest::newRow("no quote: name kept") << "Personal Search Agent has found 3 jobs"
                                             << "before";
        // A SEARCH AGENT: label takes the text up to " Refine". Without that word the name becomes
        // empty.
        QTest::newRow("label up to Refine") << "QA SEARCH AGENT: Refine | Delete"
                                            << "QA SEARCH AGENT:";
        QTest::newRow("label without Refine") << "QA SEARCH AGENT: nightly"
                                              << "";
        // "SEARCH" must follow a blank, otherwise the line is no label and the earlier name stays.
        QTest::newRow("label needs the blank") << "QASEARCH AGENT: Refine"
                                               << "before";
    }
    void agentNames()
    {
        QFETCH(QString, line);
        QFETCH(QString, agent);
        // The prefix sets the agent to "before", so rows whose line leaves the name alone show
        // that value.
        const QStringList jobs =
            agentJobs("Sent: December 01, 2003\n\"before\" Personal Search Agent has found\n" + line +
                      "\nCA-San Jose\nEngineer\n");
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs[0].section('|', 5), agent);
    }

    void titleLineIsConsumedAndNotCounted()
    {
        int counted = 0;
        const QStringList jobs = agentJobs(
            "Sent: December 01, 2003\nCA-Sacramento\nCA-Fresno Field Technician\nTX-Waco\n", &counted);
        // The line after a location is always its title, even when it looks like a location. That
        // line starts no job and isn't counted, so 4 lines count as 3. Waco is the last line, has
        // no title, and comes from finish. Each job's number is its location line.
        QCOMPARE(jobs, (QStringList{"2|CA|SACRAMENTO|CA-Fresno Field Technician|12/01/2003|",
                                    "4|TX|WACO|<none>|12/01/2003|"}));
        QCOMPARE(counted, 3);
    }

    void secondPieceOfALongLineIsALineOfItsOwn()
    {
        const QStringList jobs =
            agentJobs("Sent: December 01, 2003\n" + repeat('-', 131) + "CA-Fresno\r\nTechnician\r\n");
        QCOMPARE(jobs, QStringList{"3|CA|FRESNO|Technician|12/01/2003|"});
    }

    void jobBeforeAnySentLineHasNoDate()
    {
        const QStringList jobs = agentJobs("CA-Modesto\nClerk\nSent: December 01, 2003\nCA-Napa\nCook\n");
        // A job before any Sent line has no date. A later Sent line dates only the jobs after it.
        QCOMPARE(jobs, (QStringList{"1|CA|MODESTO|Clerk|-|", "4|CA|NAPA|Cook|12/01/2003|"}));
    }

    void agentRowValues()
    {
        jimp::AgentJob job;
        // The title has surrounding blanks so the test can show trimming and upper-casing, and the
        // city has an apostrophe.
        job.state = "MO";
        job.city = "O'FALLON";
        job.title = "  Build engineer ";
        job.dated = true;
        job.month = "12";
        job.day = "01";
        job.year = "2003";
        job.agent = "Java Jobs";
        const auto row = jimp::agentJobRow(job, "45000.5", "/home/me/Agent Mail.txt");
        QMap<QString, QString> values;
        for (const auto &[column, value] : row)
            values[column] = value.toString();
        // The apostrophe becomes a blank. YYYYMMDD is year, month and day joined; DATE_ is
        // month/day/year.
        QCOMPARE(values.value("POS_CITY"), QStringLiteral("O FALLON"));
        QCOMPARE(values.value("POS_TITLE"), QStringLiteral("BUILD ENGINEER"));
        QCOMPARE(values.value("YYYYMMDD"), QStringLiteral("20031201"));
        QCOMPARE(values.value("DATE_"), QStringLiteral("12/01/2003"));
        QCOMPARE(values.value("COMMENT"), QStringLiteral("SEARCH AGENT NAME: Java Jobs"));
        // On a path without a drive letter, ITEM_FILE keeps the full path.
        QCOMPARE(values.value("ITEM_FILE"), QStringLiteral("/home/me/Agent Mail.txt"));
        QVERIFY(!values.contains("ACTIVE_CHANGED") && !values.contains("MEMO"));
        // Day 32 cannot be converted, so building the row throws instead of returning values.
        job.day = "32";
        QVERIFY_THROWS_EXCEPTION(tk::ConversionError, jimp::agentJobRow(job, "1", ""));
    }

    void itemFilePaths()
    {
        // A drive letter and its colon are removed, and a POSIX path is kept whole. A
        // 1201-character path is cut to 1000.
        QCOMPARE(jimp::itemFilePath("C:\\Mail\\Agent.txt"), QStringLiteral("\\Mail\\Agent.txt"));
        QCOMPARE(jimp::itemFilePath("/home/Me/Agent.txt"), QStringLiteral("/home/Me/Agent.txt"));
        QCOMPARE(jimp::itemFilePath("/" + repeat('a', 1200)).size(), 1000);
    }

    void keysStepByOneTenBillionth()
    {
        // Every step must add 1e-10 within 1e-11. 20000 steps move the tenth decimal by 20000,
        // from ...0138889 to ...0158889.
        QString key = "45992.4270138889";
        double previous = key.toDouble();
        for (int i = 0; i < 20000; ++i) {
            const QString next = jimp::nextKeyText(key);
            const double value = next.toDouble();
            QVERIFY2(value > previous, qPrintable(key + " -> " + next));
            QVERIFY2(qAbs((value - previous) - 1e-10) < 1e-11, qPrintable(key + " -> " + next));
            previous = value;
            key = next;
        }
        QCOMPARE(key, QStringLiteral("45992.4270158889"));
    }

    void fitColumns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // The width counts UTF-8 bytes. é takes two, so a width of 5 holds only two of them.
        QTest::newRow("fits") << "SAN JOSE" << 50 << "SAN JOSE";
        QTest::newRow("100 into 50") << repeat('C', 100) << 50 << repeat('C', 50);
        QTest::newRow("two-byte letters")
            << QStringLiteral("\u00e9\u00e9\u00e9") << 5 << QStringLiteral("\u00e9\u00e9");
        // The emoji is a four-byte surrogate pair. After "ab" only three bytes remain, so the
        // whole pair is dropped rather than half of it.
        QTest::newRow("no half surrogate") << QStringLiteral("ab\U0001F600") << 5 << "ab";
    }
    void fitColumns()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(jimp::fitColumn(text, width), expected);
    }

    void recruiterDates_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("date");
        // A written date skips the weekday and turns a capitalised month name into two digits.
        QTest::newRow("written with weekday") << "Sent: Tuesday, January 06, 2004 9:02 AM"
                                              << "01/06/2004";
        QTest::newRow("written, ends after the year") << "Sent: Tuesday, January 06, 2004"
                                                      << "01/06/2004";
        // In a numeric date, one or more blanks after "Sent:" are accepted, and a leading zero in
        // the day is dropped.
        QTest::newRow("numeric, one blank") << "Sent: 12/1/2003 10:15 AM"
                                            << "12/1/2003";
        QTest::newRow("numeric, two blanks") << "Sent:  12/01/2003 10:15 AM"
                                             << "12/1/2003";
        QTest::newRow("numeric, date only") << "sent: 1/7/2004"
                                            << "1/7/2004";
        // A month name written in capitals is not converted and stays in the month slot.
        QTest::newRow("written, upper-case month stays") << "SENT: MONDAY, DECEMBER 01, 2003"
                                                         << "DECEMBER/01/2003";
    }
    void recruiterDates()
    {
        QFETCH(QString, line);
        QFETCH(QString, date);
        // The first argument is the trimmed upper-case line and the second the raw line with its
        // newline. Month names are matched in the raw line's own case.
        QCOMPARE(jimp::recruiterDateText(jimp::trimText(line.toUpper()), line + "\n"), date);
    }

    void recruiterNumericDateThatIsNoDate()
    {
        QStringList memo;
        jimp::RecruiterParser parser({}, [&](const QString &l) { memo << l; });
        // The upper-cased Sent line, without its newline, reaches the memo before the conversion
        // throws.
        QVERIFY_THROWS_EXCEPTION(tk::ConversionError, parser.feed("Sent: 13/45/2003 10:15 AM\n"));
        QCOMPARE(memo, QStringList{"SENT: 13/45/2003 10:15 AM"});
    }

    void recruiterMessages()
    {
        QStringList memo;
        // Each Subject line ends a message, and its line number is the Subject's. The sender comes
        // from a From line since the previous Subject. A Sent date carries on to later messages
        // until the next Sent line.
        jimp::RecruiterParser parser({"public", "John Q Public", "jqp mail", ""},
                                     [&](const QString &l) { memo << l; });
        QStringList got;
        const QString text = "Subject: early\n"
                             "Sent: Monday, December 01, 2003 10:15 AM\n"
                             "Subject: no sender\n"
                             "  from:   Jane Roe [jroe at example]\n"
                             "To: someone@example.com\n"
                             "Subject: one\n"
                             "From: John Public [me at home]\n"
                             "Sent: 1/7/2004 8:00 AM\n"
                             "Subject: two\n"
                             "From: JQP Mail\n"
                             "Subject: three\n"
                             "From: Bob Agent\n"
                             "Subject: four\n";
        jimp::LineReader reader(text);
        while (!reader.atEnd())
            if (auto m = parser.feed(reader.next()))
                got << QStringLiteral("%1|%2|%3|%4")
                           .arg(m->line)
                           .arg(m->sender, m->dated ? m->dateText : QStringLiteral("-"),
                                m->fromMe ? QStringLiteral("me") : QString());
        QCOMPARE(got, (QStringList{"1||-|", "3||12/01/2003|", "6|JANE ROE|12/01/2003|",
                                   "9|JOHN Q PUBLIC|1/7/2004|me", "11|JQP MAIL|1/7/2004|me",
                                   "13|BOB AGENT|1/7/2004|"}));
        // Memo lines are upper-cased, and the To line contributes only its address.
        QCOMPARE(memo.mid(0, 6), (QStringList{"SUBJECT: EARLY", "SENT: MONDAY, DECEMBER 01, 2003 10:15 AM",
                                              "SUBJECT: NO SENDER", "FROM:   JANE ROE [JROE AT EXAMPLE]",
                                              "SOMEONE@EXAMPLE.COM", "SUBJECT: ONE"}));
    }

    void emptyNamesMatchNoSender()
    {
        // Empty or blank names never match. The sender is stored upper-cased and is not marked as
        // the user's.
        jimp::RecruiterParser parser({"", "", " ", ""}, [](const QString &) {});
        parser.feed("From: Anyone At All\n");
        parser.feed("Sent: 1/7/2004\n");
        const auto m = parser.feed("Subject: x\n");
        QVERIFY(m.has_value());
        QCOMPARE(m->sender, QStringLiteral("ANYONE AT ALL"));
        QVERIFY(!m->fromMe);
    }
};
QUORVEL_TEST(JimpRulesTest)
#include "tst_jimprules.moc"
