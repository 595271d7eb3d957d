/*
 * Collects the helpers shared across the program: date reference numbers used as keys, date and
 * text formatting, short-date parsing, per-user settings access under a registry-style key path,
 * and the folders for databases, backups and reports. The settings reads and writes ignore their
 * root argument and map the key path onto a QSettings organisation, application and group. One
 * matcher serves parseShortDate, parseShortDateTime and isShortDate; the two parse functions throw
 * tk::ConversionError on bad text, while isShortDate only tests.
 */
#include "app/ulib.h"

#include "toolkit/errors.h"
#include "version.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTime>
#include <cmath>

namespace ulib {
namespace {

const QDate kKeyEpoch(1899, 12, 30);

// Maps "BRANNICK_ENTERPRISES\QUORVEL4\sub" to the settings of that organisation
// and application, and the remaining components to a group path.
struct SettingsPath {
    QString organisation, application, group;
};

// For example, "A\B\c\d" gives organisation A, application B and group c/d; either kind of slash
// splits, and empty pieces are skipped.
SettingsPath splitKeyPath(const QString &keyPath)
{
    QStringList parts = keyPath.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    SettingsPath path;
    if (!parts.isEmpty())
        path.organisation = parts.takeFirst();
    if (!parts.isEmpty())
        path.application = parts.takeFirst();
    path.group = parts.join(QLatin1Char('/'));
    return path;
}

QString personalSubfolder(const char *name)
{
    return _ulib_Get_Special_Folder_Location(QStringLiteral("PERSONAL")) +
           QStringLiteral("/be-db/intrbase/quorvel4/") + QLatin1String(name) + QLatin1Char('/');
}

} // namespace

double refnumFromDateTime(const QDateTime &when)
{
    // Whole days from kKeyEpoch plus the elapsed part of the day: noon, ten days after the epoch,
    // gives 10.5.
    const double days = double(kKeyEpoch.daysTo(when.date()));
    const double fraction = double(when.time().msecsSinceStartOfDay()) / 86400000.0;
    // Rounding to ten decimals drops binary noise finer than the text form keeps.
    return std::round((days + fraction) * 1e10) / 1e10;
}

double _ulib_refnum_from_tdatetime()
{
    // Remembers the last key handed out in this process, so keys from two calls in the same
    // millisecond still rise.
    static double last = 0;
    // If the clock gives last or less, the key becomes last plus 1e-10 read back through its text:
    // 45000.1234567890 becomes 45000.1234567891.
    double key = refnumFromDateTime(QDateTime::currentDateTime());
    // The 15-digit text keeps ten decimals while the key stays below 100000 days.
    if (key <= last)
        key = keyFromText(keyText(last + 1e-10));
    if (key <= last) // rounding of the text may land on the old value
        key = keyFromText(keyText(last + 2e-10));
    last = key;
    return key;
}

QString _ulib_Date_To_YYYYMMDD(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString _ulib_Date_To_MM_DD_YYYY(const QDate &date)
{
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

int _ulib_YearOf(const QDate &date) { return date.year(); }
int _ulib_MonthOf(const QDate &date) { return date.month(); }
int _ulib_DayOf(const QDate &date) { return date.day(); }

void _ulib_verify_date_diffs(const QString &earlier, const QString &later, int &flag, int &count)
{
    // flag and count keep their previous values when either text is not a valid date.
    if (!isShortDate(earlier) || !isShortDate(later))
        return;
    flag = 1;
    count = int(parseShortDate(earlier).daysTo(parseShortDate(later)));
}

QString _ulib_yyyy_mm_dd_hh_mm_ss()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"));
}

void _ulib_format_output(const QString &text, QString &line, int width, int gap, QChar fill,
                         QChar alignRight)
{
    // Longer text is cut and shorter text padded: "abc" at width 5 with fill '.' becomes "..abc"
    // when right-aligned and "abc.." otherwise, then gap spaces follow.
    const QString cut = text.left(width);
    if (alignRight == QLatin1Char('Y'))
        line += cut.rightJustified(width, fill);
    else
        line += cut.leftJustified(width, fill);
    line += QString(gap, QLatin1Char(' '));
}

QString _ulib_replace_char_in_string(const QString &text, QChar from, QChar to)
{
    QString result = text;
    result.replace(from, to);
    return result;
}

QString _ulib_Registry_Read_SZ(const QString &, const QString &keyPath, const QString &valueName)
{
    const SettingsPath path = splitKeyPath(keyPath);
    QSettings settings(path.organisation, path.application);
    if (!path.group.isEmpty())
        settings.beginGroup(path.group);
    const QVariant value = settings.value(valueName);
    // A missing value or a settings error returns the text "failed" rather than an empty string,
    // and callers test for that text.
    if (!value.isValid() || settings.status() != QSettings::NoError)
        return QStringLiteral("failed");
    return value.toString();
}

void _ulib_Registry_Write_SZ(const QString &, const QString &keyPath, const QString &valueName,
                             const QString &value)
{
    const SettingsPath path = splitKeyPath(keyPath);
    QSettings settings(path.organisation, path.application);
    if (!path.group.isEmpty())
        settings.beginGroup(path.group);
    settings.setValue(valueName, value);
    // sync writes at once, so a registration made just before the program stops is kept.
    settings.sync();
}

QString _ulib_Get_Special_Folder_Location(const QString &which)
{
    if (which.compare(QStringLiteral("PERSONAL"), Qt::CaseInsensitive) != 0)
        return QString();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // Trailing slashes are removed but a lone "/" stays, so callers can append "/sub" paths.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString _ulib_Get_Versioning_Info(const QString &item)
{
    if (item == QLatin1String("CompanyName"))
        return QStringLiteral(QUORVEL_COMPANY_NAME);
    if (item == QLatin1String("FileDescription"))
        return QStringLiteral(QUORVEL_FILE_DESCRIPTION);
    if (item == QLatin1String("FileVersion"))
        return QStringLiteral(QUORVEL_FILE_VERSION);
    if (item == QLatin1String("InternalName"))
        return QStringLiteral(QUORVEL_INTERNAL_NAME);
    if (item == QLatin1String("LegalCopyright"))
        return QStringLiteral(QUORVEL_LEGAL_COPYRIGHT);
    return QString();
}

QString shortDateText(const QDate &date)
{
    return date.toString(QStringLiteral("M/d/yyyy"));
}

QString shortDateTimeText(const QDateTime &when)
{
    const QString date = shortDateText(when.date());
    // Midnight counts as no time, so a date-only value prints without a time part.
    if (when.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + when.time().toString(QStringLiteral("h:mm:ss AP"));
}

namespace {
const QRegularExpression &dateRe()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?"
                       "\\s*([AaPp][Mm])?)?\\s*$"));
    return re;
}

bool parse(const QString &text, QDateTime *out)
{
    const QRegularExpressionMatch m = dateRe().match(text);
    if (!m.hasMatch())
        return false;
    // The captures are month, day and year, so text is read as M/d/yyyy; an impossible date such
    // as 2/30 fails.
    const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    if (m.capturedLength(4)) {
        int hour = m.captured(4).toInt();
        const QString ampm = m.captured(7).toUpper();
        if (!ampm.isEmpty()) {
            if (hour < 1 || hour > 12)
                return false;
            // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13; without AM or PM the hour is
            // taken as written, and QTime rejects anything above 23.
            hour = hour % 12 + (ampm == QLatin1String("PM") ? 12 : 0);
        }
        time = QTime(hour, m.captured(5).toInt(), m.capturedLength(6) ? m.captured(6).toInt() : 0);
        if (!time.isValid())
            return false;
    }
    *out = QDateTime(date, time);
    return true;
}
} // namespace

QDate parseShortDate(const QString &text)
{
    return parseShortDateTime(text).date();
}

QDateTime parseShortDateTime(const QString &text)
{
    QDateTime when;
    if (!parse(text, &when))
        throw tk::ConversionError(QStringLiteral("'%1' is not a valid date").arg(text));
    return when;
}

bool isShortDate(const QString &text)
{
    QDateTime when;
    return parse(text, &when);
}

QString keyText(double key)
{
    return QString::number(key, 'g', 15);
}

double keyFromText(const QString &text)
{
    bool ok = false;
    const double key = text.trimmed().toDouble(&ok);
    if (!ok)
        throw tk::ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return key;
}

bool isTrueText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Only the first non-blank character counts: "yes", "True" and "t" are true, and anything
    // else, empty text included, is false.
    const QChar c = t.at(0).toUpper();
    return c == QLatin1Char('T') || c == QLatin1Char('Y');
}

QString databaseFolder() { return personalSubfolder("db"); }
QString backupFolder() { return personalSubfolder("db-backups"); }
QString restoredFolder() { return personalSubfolder("db-restored"); }
QString reportsFolder() { return personalSubfolder("reports"); }

} // namespace ulib
