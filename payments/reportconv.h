#pragma once
// What every text report of the program shares: where its files go, how they
// are named and written, the banner box, column building and the personal
// heading taken from the configuration record.
#include <QFont>
#include <QString>
#include <QStringList>

namespace tk {
class Table;
}

namespace reportconv {

// The reports folder with a trailing "/", created with every missing parent.
// Throws tk::Exception when it cannot be created.
QString ensureReportsFolder();

// reports folder + prefix + time stamp of now + extension ("PAYMENTS___", ".TXT").
QString timestampedFileName(const QString &prefix, const QString &extension);

// Three lines of exactly 80 characters naming the program as the source.
QStringList bannerBox();

// Appends one column to line: text in a field of width characters filled with
// fill, right-aligned when rightAligned, then gap blanks. A longer text is cut.
void addColumn(QString &line, const QString &text, int width, int gap, QChar fill, bool rightAligned);

// "city, state zip", the values as given (untrimmed).
QString cityLine(const QString &city, const QString &state, const QString &zip);

// The user's and the other party's names and addresses from the current row of
// the configuration table (empty texts when it has no row).
struct PersonalHeading {
    QString myName, myAddress, myCity, myState, myZip;
    QString exName, exSsan, exAddress, exCity, exState, exZip;
};
PersonalHeading readPersonalHeading(tk::Table *config);

// Writes lines with CR LF line ends (UTF-8), replacing an existing file.
// Throws tk::Exception naming the path when the file cannot be written.
void writeReportFile(const QString &path, const QStringList &lines);

// "Courier New" where installed, else the platform's fixed-pitch font.
QFont reportFont();

} // namespace reportconv
