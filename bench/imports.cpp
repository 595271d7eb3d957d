// Job-board import of a generated file of 20,000 jobs through the import
// window, beside a plain prepared INSERT loop of the same rows in one
// transaction on the same engine. Prints both throughputs and their ratio.
#include "admin/dbcreate.h"
#include "app/Unit2.h"
#include "app/ulib.h"
#include "imports/Unitjimp.h"
#include "imports/jimprules.h"
#include "toolkit/fbapi.h"
#include "toolkit/prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// This count sets the file size, the expected stored row count and the throughputs.
constexpr int kJobs = 20000;

// Writes messages of up to 100 jobs each (200 messages for 20,000 jobs) with CRLF line ends. Each
// job is a "state-City n" line followed by a three-word title. The same text is returned, so the
// plain loop parses exactly the file that the window imports.
QString generateFile(const QString &path)
{
    static const char *const states[] = {"CA", "TX", "NY", "WA", "IL", "MO", "NJ", "OR", "FL", "GA"};
    static const char *const words[] = {"Senior",  "Java",      "Developer", "Oracle", "DBA",
                                        "Network", "Engineer",  "Analyst",   "QA",     "Lead",
                                        "Web",     "Architect", "Support",   "Manager"};
    QString text;
    int job = 0;
    for (int mail = 0; job < kJobs; ++mail) {
        text += QStringLiteral("From: CareerBuilder Personal Search Agent [agent@careerbuilder.com]\r\n");
        // The day of the month cycles from 01 to 28 with the message number.
        text += QStringLiteral("Sent: %1 %2, 2003 10:15 AM\r\n")
                    .arg(QStringLiteral("December"))
                    .arg(1 + mail % 28, 2, 10, QLatin1Char('0'));
        text += QStringLiteral(
                    "Subject: new jobs\r\n\r\n\"Agent %1\" Personal Search Agent has found 100 new jobs\r\n")
                    .arg(mail % 7);
        for (int i = 0; i < 100 && job < kJobs; ++i, ++job) {
            text += QStringLiteral("%1-City %2\r\n").arg(QLatin1String(states[job % 10])).arg(job % 300);
            // Title words are chosen by job modulo 14 and by its quotients by 14 and 196, giving
            // 2,744 distinct titles; job 15 gives "Java Java Senior".
            text += QStringLiteral("%1 %2 %3\r\n")
                        .arg(QLatin1String(words[job % 14]), QLatin1String(words[(job / 14) % 14]),
                             QLatin1String(words[(job / 196) % 14]));
        }
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    return text;
}

// Each call creates a fresh, empty database in the temporary folder.
QString newDatabase(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name + QStringLiteral(".gdb"));
    dbcreate::createDatabase(path, [](const QString &) {});
    return path;
}

// The import window's run on a fresh database; seconds.
double timeImport(const QTemporaryDir &dir, const QString &file, int run)
{
    // The global file name is set to the fresh database before the data module opens its
    // connection.
    physical_file = newDatabase(dir, QStringLiteral("IMPORT%1").arg(run));
    TDataModule2 dm;
    DataModule2 = &dm;
    dm.open_production_connection();
    // The queued file name answers the window's file dialog.
    tk::ScriptedPrompts prompts;
    prompts.files << file;
    double seconds;
    {
        Tjob_search_import_edits_form w(nullptr);
        // The window is activated first, as when it is shown, and activation stays outside the
        // timed span.
        w.FormActivate();
        QElapsedTimer clock;
        clock.start();
        w.findChild<QPushButton *>(QStringLiteral("btn_cb_v7_01_december_2003"))->click();
        seconds = clock.nsecsElapsed() / 1e9;
        // Errors, and a stored row count other than 20,000, are printed but do not stop the
        // benchmark.
        if (!prompts.errors().isEmpty())
            std::printf("import error: %s\n", qPrintable(prompts.errors().join(QLatin1Char('\n'))));
    }
    const int rows = dm.IBTable_job_search->recordCount();
    if (rows != kJobs)
        std::printf("import stored %d rows, expected %d\n", rows, kJobs);
    // The global is cleared before dm is destroyed at the end of the function.
    DataModule2 = nullptr;
    return seconds;
}

// The same rows, parsed beforehand, through one prepared INSERT in one transaction.
double timePlainLoop(const QTemporaryDir &dir, const QString &text, int run)
{
    QList<QList<QPair<QString, QVariant>>> rows;
    {
        jimp::LineReader reader(text);
        jimp::JobBoardParser parser;
        // Parsing happens before the clock starts. Keys start at the current record key and
        // advance with nextKeyText once per parsed job.
        QString key = ulib::keyText(ulib::_ulib_refnum_from_tdatetime());
        while (!reader.atEnd())
            if (auto job = parser.feed(reader.next())) {
                key = jimp::nextKeyText(key);
                rows << jimp::agentJobRow(*job, key, QStringLiteral("/bench/agent.txt"));
            }
    }
    tk::Connection connection(QStringLiteral("plain"));
    connection.setDatabaseName(newDatabase(dir, QStringLiteral("PLAIN%1").arg(run)));
    connection.setCredentials(QLatin1String(dbcreate::kAdminUser), QLatin1String(dbcreate::kAdminPassword));
    connection.open();
    QStringList columns, marks;
    // Column names and placeholders come from the first row, so at least one job must be parsed
    // and every row must list the same columns in the same order.
    for (const auto &[column, value] : rows.first()) {
        columns << column;
        marks << QStringLiteral("?");
    }
    QElapsedTimer clock;
    // The timed span covers starting the transaction, every insert and the commit, but not parsing
    // or opening the connection.
    clock.start();
    connection.startTransaction();
    {
        QSqlQuery insert(connection.db());
        insert.prepare(QStringLiteral("INSERT INTO JSEARCH_4 (%1) VALUES (%2)")
                           .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (const auto &row : std::as_const(rows)) {
            int i = 0;
            for (const auto &[column, value] : row) {
                // Keys bind as numbers, and the date binds as a midnight timestamp parsed from its
                // M/d/yyyy text; every other value binds as text.
                if (column == QLatin1String("PK") || column == QLatin1String("REFNUM"))
                    insert.bindValue(i++, ulib::keyFromText(value.toString()));
                else if (column == QLatin1String("DATE_"))
                    insert.bindValue(i++, QDateTime(ulib::parseShortDate(value.toString()), QTime(0, 0)));
                else
                    insert.bindValue(i++, value.toString());
            }
            // The first failed insert stops the loop, and the rows inserted so far are still
            // committed.
            if (!insert.exec()) {
                std::printf("plain insert failed\n");
                break;
            }
        }
    }
    connection.commit();
    const double seconds = clock.nsecsElapsed() / 1e9;
    connection.close();
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("agent.txt"));
    const QString text = generateFile(file);
    std::printf("job-board import of %d jobs (%lld bytes)\n", kJobs, (long long)text.toUtf8().size());
    // Starts far above any real time, so the first run always replaces it.
    double bestImport = 1e9, bestPlain = 1e9;
    // Two runs, each on new databases, with the plain loop before the import in each.
    for (int run = 1; run <= 2; ++run) {
        const double plain = timePlainLoop(dir, text, run);
        const double import = timeImport(dir, file, run);
        std::printf("run %d: import %.3f s (%.0f rows/s), plain INSERT loop %.3f s (%.0f rows/s)\n", run,
                    import, kJobs / import, plain, kJobs / plain);
        bestImport = std::min(bestImport, import);
        bestPlain = std::min(bestPlain, plain);
    }
    // Plain time over import time equals import throughput over plain throughput, so 0.70 means
    // the window reaches 70% of the plain loop's rows per second.
    std::printf("best: import %.0f rows/s, plain %.0f rows/s, ratio %.2f (target >= 0.70)\n",
                kJobs / bestImport, kJobs / bestPlain, bestPlain / bestImport);
    fb::shutdown();
    return 0;
}
