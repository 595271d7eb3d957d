#pragma once
// The program's utility library: date texts, day counts, record keys, report
// columns, per-user settings, the personal folder and version information.
// Short dates are month first (M/d/yyyy) whatever the locale.
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace ulib {

// Record keys: days since 30 December 1899 with the time of day as fraction,
// rounded to 1e-10; never at or below the value returned last in this process.
double _ulib_refnum_from_tdatetime();
double refnumFromDateTime(const QDateTime &when); // the same, without the monotonic rule

QString _ulib_Date_To_YYYYMMDD(const QDate &date);
QString _ulib_Date_To_MM_DD_YYYY(const QDate &date); // MM/DD/YYYY
int _ulib_YearOf(const QDate &date);
int _ulib_MonthOf(const QDate &date);
int _ulib_DayOf(const QDate &date);

// Callers preset flag 0 and count -1; both are set only when both texts are dates.
void _ulib_verify_date_diffs(const QString &earlier, const QString &later, int &flag, int &count);

// Current local date and time, year to second, zero-padded, safe in file names:
// yyyy-MM-dd-hh-mm-ss (no "_", so a restored name cut at the first "_" keeps the name).
QString _ulib_yyyy_mm_dd_hh_mm_ss();

// Appends text in a field of `width` filled with `fill`, right-aligned for 'Y',
// left-aligned for 'N', then `gap` spaces. A longer text is cut to the width so
// that the columns after it stay in place.
void _ulib_format_output(const QString &text, QString &line, int width, int gap, QChar fill,
                         QChar alignRight);

QString _ulib_replace_char_in_string(const QString &text, QChar from, QChar to);

// Per-user settings. keyPath is "BRANNICK_ENTERPRISES\QUORVEL4[\sub...]"; the
// root is always the current user. Unreadable values come back as "failed".
QString _ulib_Registry_Read_SZ(const QString &root, const QString &keyPath, const QString &valueName);
void _ulib_Registry_Write_SZ(const QString &root, const QString &keyPath, const QString &valueName,
                             const QString &value);

// "PERSONAL": the documents folder, no trailing separator.
QString _ulib_Get_Special_Folder_Location(const QString &which);

// "CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright".
QString _ulib_Get_Versioning_Info(const QString &item);

// --- Conversions shared by every window ---

// M/d/yyyy; reading accepts one or two digits for month and day.
QString shortDateText(const QDate &date);
// Date, then " h:mm:ss AP" when the time of day is not midnight.
QString shortDateTimeText(const QDateTime &when);
// Throws tk::ConversionError naming the text when it is not a date.
QDate parseShortDate(const QString &text);
QDateTime parseShortDateTime(const QString &text);
bool isShortDate(const QString &text);

// Keys travel as their 15-significant-digit text.
QString keyText(double key);
double keyFromText(const QString &text); // throws tk::ConversionError

// A truth-valued text column is true when its first letter is T, t, Y or y.
bool isTrueText(const QString &text);

// The folders beneath the personal folder, each with a trailing "/".
QString databaseFolder();
QString backupFolder();
QString restoredFolder();
QString reportsFolder();

} // namespace ulib
