#pragma once
// The line rules of the two importers of the import window, as plain code that
// knows nothing of windows or tables: reading a saved e-mail text in pieces,
// recognising its header and job lines, and building the values of one row.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace jimp {

// One read takes at most this many characters of a line.
constexpr int kPieceLength = 131;

// The text of a file's bytes: UTF-16 and UTF-8 byte-order marks are honoured,
// otherwise UTF-8 when the bytes are valid UTF-8, else Latin-1. Nothing (no
// value) for a file that holds NUL bytes outside UTF-16, i.e. not a text file.
std::optional<QString> decodeText(const QByteArray &bytes);

// Hands out a text in the pieces the importers read: a line of up to 131
// characters arrives whole with its end of line ("\n"; a CR before it is
// dropped); a longer line arrives in pieces of 131, the last with the end of line.
class LineReader {
public:
    explicit LineReader(QString text) : m_text(std::move(text)) {}
    bool atEnd() const { return m_pos >= m_text.size(); }
    QString next();
    int piecesRead() const { return m_pieces; }

private:
    QString m_text;
    qsizetype m_pos = 0;
    int m_pieces = 0;
};

// Removes leading and trailing blanks and control characters.
QString trimText(const QString &text);

// The text cut so that its UTF-8 form fits maxBytes (the column's width on a
// database that stores bytes), never splitting a character.
QString fitColumn(const QString &text, int maxBytes);

// Cuts a text the way a tokenizer that skips leading delimiters does: each call
// skips the delimiters at the start, then takes everything up to the next
// delimiter (which is consumed). Empty when nothing is left.
class Tokenizer {
public:
    explicit Tokenizer(QString text) : m_text(std::move(text)) {}
    QString next(const QString &delimiters);

private:
    QString m_text;
    qsizetype m_pos = 0;
};

// "01" to "12" when the token's first three characters are "Jan" .. "Dec"
// (exact case); the token unchanged otherwise.
QString monthNumber(const QString &token);

// The location codes recognised at the start of a job line, in testing order.
const QStringList &locationCodes();

// The key after keyText: its number plus 1e-10, in the 15-digit text form.
QString nextKeyText(const QString &keyText);

// The path stored as a job's item file: a leading drive ("X:") dropped when
// there is one, at most 1000 characters, its case kept.
QString itemFilePath(const QString &chosenPath);

// ------------------------------------------------------------------ job board

// The web domain of the job board, stored as every agent job's contact.
inline constexpr const char *kJobBoardContact = "CAREERBUILDER.COM";

struct AgentJob {
    int line = 0;  // piece number of the location line, from 1
    QString state; // trimmed, upper case
    QString city;  // trimmed, upper case (apostrophes still in)
    QString title; // trimmed
    bool hasTitle = true;
    bool dated = false; // a "Sent:" line came before it
    QString month, day, year;
    QString agent;
    QString location; // the location line as read, trimmed, for messages

    QString dateText() const { return month + QLatin1Char('/') + day + QLatin1Char('/') + year; }
};

// Applies the job-board rules to the pieces of one file, in order.
class JobBoardParser {
public:
    // Handles one piece. Returns the job it completes: the piece after a
    // location line is that job's title and no rule is applied to it.
    std::optional<AgentJob> feed(const QString &piece);
    // At the end of the file: a location line still waiting for its title.
    std::optional<AgentJob> finish();
    // Lines handled by the rules (a consumed title line is not counted).
    int linesCounted() const { return m_counted; }
    QString agent() const { return m_agent; }

private:
    void applyRules(QString line);
    int m_pieces = 0;
    int m_counted = 0;
    QString m_agent;
    bool m_dated = false;
    QString m_month, m_day, m_year;
    std::optional<AgentJob> m_waiting;
};

// The agent name of the first agent-name rule, or nothing when the line does
// not carry it.
std::optional<QString> agentFromFoundLine(const QString &line);
// The agent name of the second agent-name rule, or nothing.
std::optional<QString> agentFromLabelLine(const QString &line);
// The line with "US-" in front when it starts with a location code and "-".
QString withCountryPrefix(const QString &line);

// Column values of the row one agent job makes (dateText must be a date).
QList<QPair<QString, QVariant>> agentJobRow(const AgentJob &job, const QString &keyText,
                                            const QString &itemFile);

// ------------------------------------------------------------------ recruiter

// The names that mark the user as a message's sender. An empty name never matches.
struct MyNames {
    QString surname;
    QString fullName;
    QString mailName1;
    QString mailName2;
};

struct RecruiterMessage {
    int line = 0; // piece number of the "SUBJECT:" line
    QString sender;
    bool dated = false;
    QString dateText;
    bool fromMe = false;
    QString subject; // the trimmed upper-case "SUBJECT:" line
};

// Applies the recruiter rules to the pieces of one file.
class RecruiterParser {
public:
    RecruiterParser(MyNames names, std::function<void(const QString &)> memo);
    // Handles one piece; returns the message a "SUBJECT:" line closes. A numeric
    // date that is not a date raises tk::ConversionError.
    std::optional<RecruiterMessage> feed(const QString &piece);

private:
    bool contains(const QString &text, const QString &name) const;
    MyNames m_names;
    std::function<void(const QString &)> m_memo;
    int m_pieces = 0;
    QString m_sender;
    bool m_dated = false;
    QString m_dateText;
};

// The date text of a "Sent:" line (u is its trimmed upper-case form, raw the
// line as read). Numeric dates come back as M/D/YYYY; raises tk::ConversionError
// when a numeric date is not a date.
QString recruiterDateText(const QString &u, const QString &raw);
// The sender of a "FROM:" line (u trimmed upper case), before the user's names apply.
QString recruiterSender(const QString &u);

QList<QPair<QString, QVariant>> recruiterRow(const RecruiterMessage &message, const QString &keyText,
                                             const QString &itemFile);

} // namespace jimp
