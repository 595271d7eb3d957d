/*
 * Builds and writes the program's fixed-width text reports. The reports folder and time-stamped
 * file names come from ulib. bannerBox and addColumn build 80-column lines, and
 * readPersonalHeading copies both parties' names and addresses from the configuration row. A
 * report builds all its lines first and then hands them to writeReportFile. ensureReportsFolder
 * belongs before that write whenever the folder may be missing, since saving the file does not
 * create folders.
 */
#include "payments/reportconv.h"

#include "app/ulib.h"
#include "toolkit/errors.h"
#include "toolkit/table.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QSaveFile>

#include <algorithm>

namespace reportconv {

QString ensureReportsFolder()
{
    const QString folder = ulib::reportsFolder();
    // mkpath also succeeds when the folder already exists, so only a real failure to create it
    // throws.
    if (!QDir().mkpath(folder))
        throw tk::Exception(QStringLiteral("Cannot create the folder %1").arg(folder));
    return folder;
}

QString timestampedFileName(const QString &prefix, const QString &extension)
{
    // The folder is not created here. The parts are joined with nothing between them, so the
    // reports folder must already end in its separator.
    return ulib::reportsFolder() + prefix + ulib::_ulib_yyyy_mm_dd_hh_mm_ss() + extension;
}

QStringList bannerBox()
{
    // 78 dashes between two corners make an edge exactly 80 characters wide.
    const QString edge = QLatin1Char('+') + QString(78, QLatin1Char('-')) + QLatin1Char('+');
    const QString source = QStringLiteral("Output of QUORVEL 4, the support payment and job search records");
    // With truncate set, leftJustified pads or cuts the source to exactly 76 characters, so "| " +
    // 76 + " |" is also 80 wide.
    const QString middle =
        QStringLiteral("| ") + source.leftJustified(76, QLatin1Char(' '), true) + QStringLiteral(" |");
    return {edge, middle, edge};
}

void addColumn(QString &line, const QString &text, int width, int gap, QChar fill, bool rightAligned)
{
    // The layout of ulib::_ulib_format_output, written straight into the line:
    // a report calls this for every column of every row.
    const QStringView cut = QStringView(text).left(width);
    // Grows the line once and fills the new tail, instead of appending a character at a time; a
    // zero or negative count adds nothing.
    const auto pad = [&line](qsizetype count, QChar with) {
        if (count <= 0)
            return;
        const qsizetype at = line.size();
        line.resize(at + count);
        std::fill(line.begin() + at, line.end(), with);
    };
    // Example: text "12.50", width 8, gap 2, right-aligned with blanks: room is 3, giving "
    // 12.50" and then two blanks, 10 characters in all. The text was cut to width above, so room
    // is never negative.
    const qsizetype room = width - cut.size();
    if (rightAligned)
        pad(room, fill);
    line.append(cut);
    if (!rightAligned)
        pad(room, fill);
    pad(gap, QLatin1Char(' '));
}

QString cityLine(const QString &city, const QString &state, const QString &zip)
{
    return city + QStringLiteral(", ") + state + QLatin1Char(' ') + zip;
}

PersonalHeading readPersonalHeading(tk::Table *config)
{
    PersonalHeading h;
    // A null, closed or empty table leaves every text empty instead of reading a row that is not
    // there.
    if (!config || !config->active() || config->isEmpty())
        return h;
    auto text = [config](const char *column) { return config->asString(QLatin1String(column)); };
    h.myName = text("MY_NAME");
    h.myAddress = text("MY_ADDRESS");
    h.myCity = text("MY_CITY");
    h.myState = text("MY_STATE");
    h.myZip = text("MY_ZIP");
    h.exName = text("EX_SPOUSE_NAME");
    h.exSsan = text("EX_SPOUSE_SSAN");
    h.exAddress = text("EX_SPOUSE_ADDRESS");
    h.exCity = text("EX_SPOUSE_CITY");
    h.exState = text("EX_SPOUSE_STATE");
    h.exZip = text("EX_SPOUSE_ZIP");
    return h;
}

void writeReportFile(const QString &path, const QStringList &lines)
{
    // Written aside and renamed, so a failure never leaves half a report behind.
    QSaveFile file(path);
    // QSaveFile writes to a temporary file; path itself changes only at commit.
    if (!file.open(QIODevice::WriteOnly))
        throw tk::Exception(QStringLiteral("Cannot create file %1: %2").arg(path, file.errorString()));
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    // A short write or a failed commit throws, the uncommitted temporary file is dropped, and any
    // earlier report at path stays as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw tk::Exception(QStringLiteral("Cannot write file %1: %2").arg(path, file.errorString()));
}

QFont reportFont()
{
    const QString courier = QStringLiteral("Courier New");
    // The fallback is still fixed-pitch, so the columns built by addColumn line up on screen.
    if (QFontDatabase::families().contains(courier))
        return QFont(courier);
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

} // namespace reportconv
