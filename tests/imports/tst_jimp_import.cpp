// The import window's two importers on a real database.
#include "app/Unit2.h"
#include "app/ulib.h"
#include "common/fixtures.h"
#include "common/testreg.h"
#include "imports/Unitjimp.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>

namespace {
// Writes the lines joined with newlines, plus one final newline, to /tmp/dump_<name>, replacing
// any earlier contents. None of the assertions read these files back.
void dumpTo(const QString &name, const QStringList &lines)
{
    QFile f("/tmp/dump_" + name);
    f.open(QIODevice::WriteOnly);
    f.write(lines.join("\n").toUtf8() + "\n");
}

// Renders one column for a row line. A SQL null becomes the text <null>, so it stays distinct from
// an empty string in the expected files.
QString shown(const tk::Table &t, const char *column)
{
    return t.isNull(QLatin1String(column)) ? QStringLiteral("<null>") : t.asString(QLatin1String(column));
}

// Every job search row in key order, as committed (read on a second connection):
// keys as steps of 1e-10 from the first, then the other columns.
QStringList committedJobs(const QString &dbPath, const QString &importedPath)
{
    auto connection = fixtures::openConnection(dbPath);
    tk::Table t(connection.get(), QStringLiteral("JSEARCH_4"));
    t.open();
    QStringList lines;
    // first holds the first row's key. Each later key is written as its distance from it in units
    // of 1e-10, so the expected files don't depend on the starting key: keys 45000.5 and
    // 45000.5000000002 give k+0 and k+2.
    double first = 0;
    for (t.first(); !t.eof(); t.next()) {
        const double pk = t.asFloat(QStringLiteral("PK"));
        if (lines.isEmpty())
            first = pk;
        // llround rather than truncation. Near 45000 one step of 1e-10 is only a few ulps of a
        // double, so a difference of 2 steps can come out as 1.9999… and must still read 2.
        const long long step = std::llround((pk - first) * 1e10);
        QString line = QStringLiteral("k+%1").arg(step);
        // REFNUM is expected to equal the key. A mismatch is marked in the line rather than
        // failing here, so the expected file decides.
        if (t.asFloat(QStringLiteral("REFNUM")) != pk)
            line += QStringLiteral(" REFNUM DIFFERS");
        for (const char *c : {"DATE_", "YYYYMMDD", "TIME_", "CONTACT_NAME", "EMAIL", "ACTIVE_", "POS_TYPE",
                              "POS_CITY", "POS_STATE", "POS_TITLE", "SUBMITTED", "REASON_NO_SUBMIT",
                              "COMMENT", "ITEM_FILE", "ACTIVE_CHANGED", "POS_TITLE_ORIGINAL", "MEMO"})
            line += QLatin1Char('|') + shown(t, c);
        lines << line.replace(importedPath, QStringLiteral("<file>"));
    }
    return lines;
}

// Lists every value of one column, in the table's own order. Brackets make leading and trailing
// blanks visible: [san jose] versus [san jose ].
QStringList tableColumn(const QString &dbPath, const char *table, const char *column)
{
    auto connection = fixtures::openConnection(dbPath);
    tk::Table t(connection.get(), QLatin1String(table));
    t.open();
    QStringList values;
    for (t.first(); !t.eof(); t.next())
        values << QLatin1Char('[') + t.asString(QLatin1String(column)) + QLatin1Char(']');
    return values;
}

// An empty memo yields a single empty string. The tests use that value to mean nothing was
// written.
QStringList memoLines(Tjob_search_import_edits_form &w)
{
    return w.findChild<QPlainTextEdit *>(QStringLiteral("fld_memo"))->toPlainText().split(QLatin1Char('\n'));
}

// Clicks a button found by object name. The tests check results right after the click, so the
// import runs to completion inside it.
void click(Tjob_search_import_edits_form &w, const char *button)
{
    w.findChild<QPushButton *>(QLatin1String(button))->click();
}

// Writes the bytes unchanged under name in dir and returns the full path. m_dir is shared by every
// test function, so a later call with the same name overwrites the file.
QString copyTo(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Returns a fixture from the imports data folder as raw bytes, so callers can rewrite line endings
// or cut lines before copying.
QByteArray dataBytes(const char *name)
{
    QFile f(fixtures::dataFile(QStringLiteral("imports/") + QLatin1String(name)));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// m_dir lives as long as the test object. Every slot writes its input files into that one
// temporary folder.
class JimpImportTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void formLayout()
    {
        fixtures::AppDatabase db;
        Tjob_search_import_edits_form w(nullptr);
        // The memo is given text before FormActivate so the memoLines check below shows activation
        // clears it.
        w.findChild<QPlainTextEdit *>(QStringLiteral("fld_memo"))->setPlainText(QStringLiteral("old"));
        w.FormActivate();
        QCOMPARE(w.windowTitle(), QStringLiteral("JOB SEARCH PICKLISTS, IMPORTING, EDITS AND PROCESSING"));
        QCOMPARE(w.size(), QSize(955, 601));
        QCOMPARE(memoLines(w), QStringList{QString()});
        // Expected top-left pixel positions of the import buttons, in three columns at x 11, 323
        // and 635.
        const QList<QPair<const char *, QPoint>> places{
            {"btn_cb_v7_01_december_2003", {11, 360}},
            {"btn_recruiter_messages", {11, 388}},
            {"btn_picklists", {11, 444}},
            {"btn_reset_pk", {11, 500}},
            {"btn_update_job_title_edit", {323, 360}},
            {"btn_update_reason_not_submitted_table", {323, 500}},
            {"btn_update_city", {635, 360}},
            {"btn_update_job_search_reason_not_submitted", {635, 472}}};
        for (const auto &[name, at] : places) {
            auto *b = w.findChild<QPushButton *>(QLatin1String(name));
            QVERIFY2(b, name);
            QCOMPARE(b->pos(), at);
            // Uses isHidden rather than isVisible because the window is never shown, and isVisible
            // would be false for every child.
            QVERIFY(b->isEnabled() && !b->isHidden());
        }
        QCOMPARE(w.findChild<QPushButton *>("btn_cb_v7_01_december_2003")->text(),
                 QStringLiteral("CB V7 (Since 01 Dec 03)"));
    }

    // The mixed fixture: orphan job, CRLF or LF, names, a city already listed,
    // 'O'Fallon', a consumed title, a long line, a line of exactly 131, two
    // e-mails, a location at the end of the file.
    void agentFile_data()
    {
        // Both rows use the same fixture and the same expected files. The crlf row turns each LF
        // into CRLF, so output must not depend on line endings.
        QTest::addColumn<bool>("crlf");
        QTest::newRow("lf") << false;
        QTest::newRow("crlf") << true;
    }
    void agentFile()
    {
        QFETCH(bool, crlf);
        fixtures::AppDatabase db;
        // Sets the browse start folder to the temporary folder, so the dialog request can be
        // checked against it below.
        tk::Table *config = DataModule2->IBTable_config;
        config->edit();
        config->setValue(QStringLiteral("BROWSE_START_HERE"), m_dir.path());
        config->post();
        // The fixture's city-already-listed case depends on this lower-case row with a trailing
        // blank. Afterwards the list holds it as [san jose] and no upper-case copy.
        tk::Table *cities = DataModule2->IBTable_city;
        cities->append();
        cities->setValue(QStringLiteral("CITY"), QStringLiteral("san jose "));
        cities->post();

        QByteArray bytes = dataBytes("agent_mixed.txt");
        if (crlf)
            bytes.replace("\n", "\r\n");
        const QString path = copyTo(m_dir, QStringLiteral("Agent Mail.txt"), bytes);
        // prompts.files queues the file names the dialog returns, one per dialog shown. shown
        // records each dialog request, and errors() collects the error messages raised.
        tk::ScriptedPrompts prompts;
        prompts.files << path;
        Tjob_search_import_edits_form w(nullptr);
        w.FormActivate();
        click(w, "btn_cb_v7_01_december_2003");

        QCOMPARE(prompts.errors(), QStringList());
        QCOMPARE(prompts.shown.size(), 1);
        // The dialog opens in the configured folder with '*' as default extension and '*.*' as the
        // initial file name.
        QCOMPARE(prompts.shown[0].request.initialDir, m_dir.path());
        QCOMPARE(prompts.shown[0].request.defaultExt, QStringLiteral("*"));
        QCOMPARE(prompts.shown[0].request.fileName, QStringLiteral("*.*"));
        dumpTo("agent_rows", committedJobs(db.path(), path));
        dumpTo("agent_memo", memoLines(w));
        // compareWithFile returns an empty string when the lines match the expected file.
        QCOMPARE(fixtures::compareWithFile(committedJobs(db.path(), path),
                                           fixtures::dataFile("imports/agent_mixed.rows.txt")),
                 QString());
        QCOMPARE(fixtures::compareWithFile(memoLines(w), fixtures::dataFile("imports/agent_mixed.memo.txt")),
                 QString());
        QCOMPARE(tableColumn(db.path(), "CITY_4", "CITY"),
                 (QStringList{"[AUSTIN]", "[FRESNO]", "[NEW YORK]", "[NEWARK]", "[O FALLON]",
                              "[RANCHO SANTA MARGARITA DEL NORTE VILLAGE TOWNSHIP]", "[SACRAMENTO]",
                              "[san jose]"}));
        QCOMPARE(w.findChild<QStatusBar *>("StatusBar1")->currentMessage(),
                 QStringLiteral("25")); // 35 pieces, 10 of them titles
        // The import must not leave the job search table in edit mode.
        QVERIFY(!DataModule2->IBTable_job_search->isEditing());
    }

    void importingTwiceDoublesTheJobs()
    {
        fixtures::AppDatabase db;
        // Keeps only the first five lines of the weekday fixture, which give two jobs and no
        // error, so both runs complete.
        const QString path = copyTo(m_dir, QStringLiteral("twice.txt"),
                                    dataBytes("agent_weekday_stops.txt").split('\n').mid(0, 5).join('\n'));
        tk::ScriptedPrompts prompts;
        // One queued answer for each of the two clicks.
        prompts.files << path << path;
        Tjob_search_import_edits_form w(nullptr);
        w.FormActivate();
        click(w, "btn_cb_v7_01_december_2003");
        click(w, "btn_cb_v7_01_december_2003");
        QCOMPARE(prompts.errors(), QStringList());
        const QStringList rows = committedJobs(db.path(), path);
        QCOMPARE(rows.size(), 4);
        // section('|', 1) drops the k+step field, so every other column must match between the two
        // runs.
        QCOMPARE(rows[0].section('|', 1), rows[2].section('|', 1));
        QCOMPARE(rows[1].section('|', 1), rows[3].section('|', 1));
        // New keys from a later value, still ascending.
        QVERIFY(rows[2].section('|', 0, 0).mid(2).toLongLong() > 1);
        const QStringList memo = memoLines(w);
        // The second run finds both jobs already on record by date, state, city and title, yet
        // inserts them again; that is why four rows exist.
        QCOMPARE(
            memo.filter("jobs imported"),
            (QStringList{
                "2 jobs imported; 0 of them were already on record (same date, state, city and title).",
                "2 jobs imported; 2 of them were already on record (same date, state, city and title)."}));
        // Each city appears once even though both runs import the same locations.
        QCOMPARE(tableColumn(db.path(), "CITY_4", "CITY"), (QStringList{"[PORTLAND]", "[SAN JOSE]"}));
    }

    void weekdaySentLineEndsTheRunKeepingEarlierRows()
    {
        fixtures::AppDatabase db;
        const QString path =
            copyTo(m_dir, QStringLiteral("weekday.txt"), dataBytes("agent_weekday_stops.txt"));
        tk::ScriptedPrompts prompts;
        prompts.files << path;
        Tjob_search_import_edits_form w(nullptr);
        w.FormActivate();
        click(w, "btn_cb_v7_01_december_2003");
        // The weekday-first Sent form is passed through unconverted (see sentDates in the rules
        // tests), so turning it into a row fails and the run stops there.
        QCOMPARE(prompts.errors(), QStringList{"'Monday,/December 08/2003' is not a valid date"});
        QCOMPARE(committedJobs(db.path(), path).size(), 2);
        QVERIFY(!DataModule2->IBTable_job_search->isEditing());
        // Jobs before the failure stay committed, the app's own table agrees with the second
        // connection, and no transaction is left open.
        QCOMPARE(DataModule2->IBTable_job_search->recordCount(), 2);
        QVERIFY(!DataModule2->IBDatabase_quorvel_4.inTransaction());
        // The failing job added no city; Tacoma was never reached.
        QCOMPARE(tableColumn(db.path(), "CITY_4", "CITY"), (QStringList{"[PORTLAND]", "[SAN JOSE]"}));
    }

    void nothingReadOrChanged_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        // An empty name stands for a cancelled dialog, which raises no error. "." names the
        // temporary folder itself, which cannot be read as a file.
        QTest::newRow("cancelled") << QString() << QString();
        QTest::newRow("missing") << "missing.txt"
                                 << "cannot be read";
        QTest::newRow("binary") << "binary.bin"
                                << "is not a text file";
        QTest::newRow("folder") << "."
                                << "cannot be read";
    }
    void nothingReadOrChanged()
    {
        QFETCH(QString, file);
        QFETCH(QString, error);
        fixtures::AppDatabase db;
        // The explicit length 10 keeps the embedded zero bytes. Valid job lines are appended after
        // them, yet the whole file must still be rejected as not text.
        QByteArray binary("\x7f"
                          "ELF\x02\x01\x01\0\0\0",
                          10);
        binary += "\nSent: December 01, 2003\nCA-San Jose\nEngineer\n";
        copyTo(m_dir, QStringLiteral("binary.bin"), binary);
        // Each case runs through both importers, each time with a fresh prompt script and a fresh
        // window.
        for (const char *button : {"btn_cb_v7_01_december_2003", "btn_recruiter_messages"}) {
            tk::ScriptedPrompts prompts;
            prompts.files << (file.isEmpty() ? QString() : m_dir.filePath(file));
            Tjob_search_import_edits_form w(nullptr);
            w.FormActivate();
            click(w, button);
            if (error.isEmpty()) {
                QCOMPARE(prompts.errors(), QStringList());
            } else {
                QCOMPARE(prompts.errors().size(), 1);
                QVERIFY2(prompts.errors()[0].contains(error), qPrintable(prompts.errors()[0]));
                // Every rejection also says nothing was imported. The memo, jobs and cities checks
                // below confirm that.
                QVERIFY(prompts.errors()[0].contains("Nothing was imported."));
            }
            QCOMPARE(memoLines(w), QStringList{QString()});
        }
        QCOMPARE(committedJobs(db.path(), QString()), QStringList());
        QCOMPARE(tableColumn(db.path(), "CITY_4", "CITY"), QStringList());
    }

    void recruiterFile_data()
    {
        QTest::addColumn<bool>("withNames");
        QTest::newRow("names set") << true;
        QTest::newRow("names empty") << false;
    }
    void recruiterFile()
    {
        QFETCH(bool, withNames);
        fixtures::AppDatabase db;
        // The names are stored by a static setter, so they outlive the window and carry into later
        // tests. They are reset at the end; the early return below skips that reset, but that row
        // has already set empty names.
        Tjob_search_import_edits_form::setMyNames(
            withNames ? jimp::MyNames{"public", "John Q Public", "JQP Mail", ""} : jimp::MyNames{});
        const QString path =
            copyTo(m_dir, QStringLiteral("Recruiters.txt"), dataBytes("recruiter_mixed.txt"));
        tk::ScriptedPrompts prompts;
        prompts.files << path;
        Tjob_search_import_edits_form w(nullptr);
        w.FormActivate();
        click(w, "btn_recruiter_messages");
        QCOMPARE(prompts.errors(), QStringList());
        QCOMPARE(prompts.shown[0].request.initialDir, QString());
        QStringList rows = committedJobs(db.path(), path);
        if (!withNames) {
            // The sender is kept as written and nothing is marked as the user's.
            QVERIFY(rows.filter("FROM ME").isEmpty());
            // Field 4 of a row line is CONTACT_NAME. With no names set, the senders stay as
            // written, only upper-cased.
            QCOMPARE(rows[3].section('|', 4, 4), QStringLiteral("JOHN Q PUBLIC"));
            QCOMPARE(rows[4].section('|', 4, 4), QStringLiteral("JQP MAIL"));
            return;
        }
        dumpTo("rec_rows", rows);
        dumpTo("rec_memo", memoLines(w));
        QCOMPARE(fixtures::compareWithFile(rows, fixtures::dataFile("imports/recruiter_mixed.rows.txt")),
                 QString());
        QCOMPARE(
            fixtures::compareWithFile(memoLines(w), fixtures::dataFile("imports/recruiter_mixed.memo.txt")),
            QString());
        // The recruiter importer adds no cities.
        QCOMPARE(tableColumn(db.path(), "CITY_4", "CITY"), QStringList());
        Tjob_search_import_edits_form::setMyNames({});
    }

    void recruiterBadNumericDateEndsTheRun()
    {
        fixtures::AppDatabase db;
        // The second message's numeric date names a day its month does not have.
        const QString path = copyTo(m_dir, QStringLiteral("bad.txt"),
                                    "From: A\nSent: 1/7/2004 9:00\nSubject: one\n"
                                    "From: B\nSent: 2/30/2004 9:00\nSubject: two\n");
        tk::ScriptedPrompts prompts;
        prompts.files << path;
        Tjob_search_import_edits_form w(nullptr);
        w.FormActivate();
        click(w, "btn_recruiter_messages");
        QCOMPARE(prompts.errors(), QStringList{"'2/30/2004' is not a valid date"});
        const QStringList rows = committedJobs(db.path(), path);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].section('|', 4, 4), QStringLiteral("A"));
        // The failing Sent line is already in the memo, upper-cased, when the conversion fails.
        QCOMPARE(memoLines(w).last(), QStringLiteral("SENT: 2/30/2004 9:00"));
    }

    void myNamesWindowStoresTheSettings()
    {
        fixtures::AppDatabase db;
        Tjob_search_import_edits_form w(nullptr);
        // The click below blocks inside the modal names window, so this zero-delay callback runs
        // from that window's event loop and fills it in.
        QTimer::singleShot(0, [] {
            auto *names = QApplication::activeModalWidget();
            QVERIFY(names);
            names->findChild<QLineEdit *>("fld_surname")->setText(" roe ");
            names->findChild<QLineEdit *>("fld_full_name")->setText("Jane Roe");
            names->findChild<QPushButton *>("btn_save")->click();
        });
        click(w, "btn_my_mail_names");
        const jimp::MyNames names = Tjob_search_import_edits_form::myNames();
        // The surname is trimmed and upper-cased, the full name is upper-cased, and a mail name
        // left blank is stored empty.
        QCOMPARE(names.surname, QStringLiteral("ROE"));
        QCOMPARE(names.fullName, QStringLiteral("JANE ROE"));
        QCOMPARE(names.mailName1, QString());
        Tjob_search_import_edits_form::setMyNames({});
    }
};
QUORVEL_TEST(JimpImportTest)
#include "tst_jimp_import.moc"
