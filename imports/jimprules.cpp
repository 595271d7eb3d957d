/*
 * Holds the text helpers and the two line parsers behind the e-mail importers. decodeText turns
 * file bytes into text, and LineReader cuts that text into pieces of at most kPieceLength
 * characters. The pieces are fed one at a time to JobBoardParser or RecruiterParser. Each parser
 * keeps the agent or sender and the date across lines and hands back a job or message once it is
 * complete. agentJobRow and recruiterRow turn those results into column and value pairs for a job
 * search row.
 */
#include "imports/jimprules.h"

#include "app/ulib.h"
#include "toolkit/errors.h"

#include <QStringDecoder>

namespace jimp {

std::optional<QString> decodeText(const QByteArray &bytes)
{
    // A UTF-16 byte order mark picks the byte order, and the two mark bytes are not decoded.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                            : QStringConverter::Utf16BE);
        return QString(decoder.decode(bytes.mid(2)));
    }
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // Without a UTF-16 mark, a zero byte means the data is not treated as text, and nullopt is
    // returned.
    if (body.contains('\0'))
        return std::nullopt;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    // Invalid UTF-8 falls back to Latin-1, which accepts any byte, so text always comes back here.
    return QString::fromLatin1(body);
}

QString LineReader::next()
{
    // Returns an empty string once the text is used up; m_pieces counts every piece handed out.
    if (atEnd())
        return QString();
    ++m_pieces;
    const qsizetype newline = m_text.indexOf(QLatin1Char('\n'), m_pos);
    const qsizetype lineEnd = newline < 0 ? m_text.size() : newline;
    qsizetype contentEnd = lineEnd;
    // A CR is dropped only before a real newline; a CR at the very end of the text is kept.
    if (newline >= 0 && contentEnd > m_pos && m_text.at(contentEnd - 1) == QLatin1Char('\r'))
        --contentEnd; // text mode: CR LF is one end of line
    // A line longer than kPieceLength comes back in several pieces. Only the last piece ends in
    // '\n', and m_pos stays inside the line until then.
    if (contentEnd - m_pos > kPieceLength) {
        QString piece = m_text.mid(m_pos, kPieceLength);
        m_pos += kPieceLength;
        return piece;
    }
    QString piece = m_text.mid(m_pos, contentEnd - m_pos);
    if (newline >= 0)
        piece += QLatin1Char('\n');
    // Past a last line that has no newline, m_pos is the text size, so atEnd holds on the next
    // call.
    m_pos = newline < 0 ? m_text.size() : newline + 1;
    return piece;
}

QString trimText(const QString &text)
{
    qsizetype start = 0, end = text.size();
    // Strips every code unit up to 32, that is control characters and the blank, but not other
    // Unicode whitespace.
    while (start < end && text.at(start).unicode() <= 32)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(start, end - start);
}

QString fitColumn(const QString &text, int maxBytes)
{
    // A UTF-16 unit never needs more than 3 UTF-8 bytes, so text at most maxBytes / 3 units long
    // fits unchanged. A maxBytes of zero or less also returns the text whole.
    if (maxBytes <= 0 || text.size() * 3 <= maxBytes)
        return text;
    int bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char32_t c = text.at(i).unicode();
        int units = 1, size;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            units = 2;
            size = 4;
        } else {
            size = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
        // Stops before the first character that would not fit, so a character is never split. For
        // example, "ÉTÉ" with maxBytes 4 gives "ÉT" (2 + 1 bytes).
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += units;
    }
    return text.left(i);
}

QString Tokenizer::next(const QString &delimiters)
{
    // Leading delimiters are skipped, then the run up to the next delimiter is taken, and that one
    // delimiter is consumed. For example, "a,,b" with "," gives "a", then "b", then "".
    while (m_pos < m_text.size() && delimiters.contains(m_text.at(m_pos)))
        ++m_pos;
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && !delimiters.contains(m_text.at(m_pos)))
        ++m_pos;
    QString token = m_text.mid(start, m_pos - start);
    if (m_pos < m_text.size())
        ++m_pos;
    return token;
}

QString monthNumber(const QString &token)
{
    static const char *const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The match is case-sensitive on the first three letters, so "March" gives "03" while "MARCH"
    // is returned unchanged.
    const QString head = token.left(3);
    for (int i = 0; i < 12; ++i)
        if (head == QLatin1String(names[i]))
            return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    return token;
}

const QStringList &locationCodes()
{
    static const QStringList codes =
        QStringLiteral(
            "AK AL AP AR AS AZ CA CO CT DC DE FL FM GA GU HI IA ID IL IN KS KY LA MA MD ME MH MI MN MO MP MS "
            "MT NC ND NE NH NJ NM NV NY OH OK OR PA PR RI SC SD TN TX UT VA VI VT WA WI WV WY")
            .split(QLatin1Char(' '));
    return codes;
}

QString nextKeyText(const QString &keyText)
{
    // The next key is one ten-billionth above keyText, as ulib converts between key text and
    // number.
    return ulib::keyText(ulib::keyFromText(keyText) + 0.0000000001);
}

QString itemFilePath(const QString &chosenPath)
{
    QString path = chosenPath;
    // A drive prefix such as "C:" is removed and the path is capped at 1000 characters, e.g.
    // "C:\mail\a.txt" becomes "\mail\a.txt".
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter())
        path.remove(0, 2);
    return path.left(1000);
}

// ------------------------------------------------------------------ job board

std::optional<QString> agentFromFoundLine(const QString &line)
{
    const qsizetype p = line.indexOf(QLatin1String("Personal Search Agent has found"));
    const qsizetype q = line.indexOf(QLatin1Char('"'));
    if (p < 0 || q < 0)
        return std::nullopt;
    // From the character after the first quote, p - q - 3 characters (1-based
    // positions): the name between the quotes when the phrase follows them.
    const qsizetype count = p - q - 3;
    // For the line "Jobs" Personal Search Agent has found, q is 0 and p is 7, so count is 4 and
    // the result is Jobs. When the quote comes after the phrase, the result is an empty name, not
    // nullopt, and that empty name replaces the current agent.
    if (count <= 0)
        return QString();
    return trimText(line.mid(q + 1, count));
}

std::optional<QString> agentFromLabelLine(const QString &line)
{
    if (!line.contains(QLatin1String(" SEARCH AGENT:")))
        return std::nullopt;
    const qsizetype refine = line.indexOf(QLatin1String("Refine"));
    // The agent name is the text before "Refine", or empty when the line has no "Refine".
    return refine < 0 ? QString() : trimText(line.left(refine));
}

QString withCountryPrefix(const QString &line)
{
    // A line such as "TX-AUSTIN" becomes "US-TX-AUSTIN"; any other line comes back unchanged.
    if (line.size() >= 3 && line.at(2) == QLatin1Char('-') && locationCodes().contains(line.left(2)))
        return QStringLiteral("US-") + line;
    return line;
}

std::optional<AgentJob> JobBoardParser::feed(const QString &piece)
{
    ++m_pieces;
    // After a location line, the next piece is taken whole as the job title. The rules are not
    // applied to it, and it is not added to m_counted.
    if (m_waiting) {
        AgentJob job = *std::move(m_waiting);
        m_waiting.reset();
        job.title = trimText(piece);
        return job;
    }
    applyRules(piece);
    ++m_counted;
    return std::nullopt;
}

std::optional<AgentJob> JobBoardParser::finish()
{
    if (!m_waiting)
        return std::nullopt;
    AgentJob job = *std::move(m_waiting);
    m_waiting.reset();
    // A location line with no piece after it still yields its job, but marked as having no title.
    job.hasTitle = false;
    return job;
}

void JobBoardParser::applyRules(QString line)
{
    if (auto name = agentFromFoundLine(line))
        m_agent = *name;
    // For "Sent: March 4, 2003 10:15 AM" the tokens are "Sent:", "March", "4" and "2003", which
    // gives month "03", day "4" and year "2003".
    if (line.startsWith(QLatin1String("Sent:"))) {
        Tokenizer tokens(line);
        tokens.next(QStringLiteral(" "));
        const QString month = tokens.next(QStringLiteral(" "));
        const QString day = tokens.next(QStringLiteral(","));
        const QString year = tokens.next(QStringLiteral(" "));
        // Blanks and the end of line around a part would spoil the date text.
        m_month = trimText(monthNumber(month));
        m_day = trimText(day);
        m_year = trimText(year);
        m_dated = true;
    }
    if (auto name = agentFromLabelLine(line))
        m_agent = *name;
    const QString asRead = line;
    // The location keeps the line as it was read, while state and city come from the prefixed
    // form. For "US-TX-AUSTIN" they are "TX" and "AUSTIN".
    line = withCountryPrefix(line);
    if (line.startsWith(QLatin1String("US-"))) {
        AgentJob job;
        // A job records the number of the piece that held its location.
        job.line = m_pieces;
        job.state = trimText(line.mid(3, 2)).toUpper();
        job.city = trimText(line.mid(6, 100)).toUpper();
        job.dated = m_dated;
        job.month = m_month;
        job.day = m_day;
        job.year = m_year;
        job.agent = m_agent;
        job.location = trimText(asRead);
        m_waiting = std::move(job);
    }
}

QList<QPair<QString, QVariant>> agentJobRow(const AgentJob &job, const QString &keyText,
                                            const QString &itemFile)
{
    const QString date = job.dateText();
    const QString yyyymmdd = ulib::_ulib_Date_To_YYYYMMDD(ulib::parseShortDate(date));
    // Apostrophes in the city become blanks. The key text fills both PK and REFNUM, and YYYYMMDD
    // is parsed from the same date text that fills DATE_.
    const QString city = ulib::_ulib_replace_char_in_string(job.city, QLatin1Char('\''), QLatin1Char(' '));
    return {
        {QStringLiteral("PK"), keyText},
        {QStringLiteral("REFNUM"), keyText},
        {QStringLiteral("DATE_"), date},
        {QStringLiteral("YYYYMMDD"), yyyymmdd},
        {QStringLiteral("TIME_"), QStringLiteral("00:00")},
        {QStringLiteral("CONTACT_NAME"), QLatin1String(kJobBoardContact)},
        {QStringLiteral("EMAIL"), QStringLiteral("TRUE")},
        {QStringLiteral("ACTIVE_"), QStringLiteral("FALSE")},
        {QStringLiteral("POS_TYPE"), QStringLiteral("MU")},
        {QStringLiteral("POS_CITY"), trimText(city).toUpper()},
        {QStringLiteral("POS_STATE"), trimText(job.state).toUpper()},
        {QStringLiteral("POS_TITLE"), trimText(job.title).toUpper()},
        {QStringLiteral("SUBMITTED"), QStringLiteral("FALSE")},
        {QStringLiteral("REASON_NO_SUBMIT"), QStringLiteral("AUTOMATED E-MAIL")},
        {QStringLiteral("ITEM_FILE"), itemFile},
        {QStringLiteral("COMMENT"), QStringLiteral("SEARCH AGENT NAME: ") + job.agent},
    };
}

// ------------------------------------------------------------------ recruiter

QString recruiterSender(const QString &u)
{
    // The text after the label, however many blanks follow the colon.
    QString sender = trimText(u.mid(5)).left(100);
    const qsizetype bracket = sender.indexOf(QLatin1Char('['));
    if (bracket >= 0)
        sender = trimText(sender.left(bracket));
    return sender;
}

QString recruiterDateText(const QString &u, const QString &raw)
{
    // A date containing a slash is parsed and rebuilt as month/day/year from the parsed date.
    if (u.contains(QLatin1Char('/'))) {
        // The date that follows the label, up to the first blank.
        QString text = trimText(u.mid(5)).left(100);
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            text = text.left(blank);
        const QDate date = ulib::parseShortDate(text);
        return QStringLiteral("%1/%2/%3")
            .arg(ulib::_ulib_MonthOf(date))
            .arg(ulib::_ulib_DayOf(date))
            .arg(ulib::_ulib_YearOf(date));
    }
    // Otherwise the raw piece is used, because monthNumber is case-sensitive. For "Sent: Tuesday,
    // March 04, 2003 9:12 AM" the first token ends at the comma, and the result is "03/04/2003".
    Tokenizer tokens(raw);
    tokens.next(QStringLiteral(","));
    const QString month = tokens.next(QStringLiteral(" "));
    const QString day = tokens.next(QStringLiteral(","));
    const QString year = tokens.next(QStringLiteral(" "));
    return trimText(monthNumber(month)) + QLatin1Char('/') + trimText(day) + QLatin1Char('/') +
           trimText(year.left(4));
}

RecruiterParser::RecruiterParser(MyNames names, std::function<void(const QString &)> memo)
    : m_names(std::move(names)), m_memo(std::move(memo))
{
    // The names are trimmed and upper-cased once, so they compare directly with the upper-cased
    // lines.
    for (QString *name : {&m_names.surname, &m_names.fullName, &m_names.mailName1, &m_names.mailName2})
        *name = trimText(*name).toUpper();
}

bool RecruiterParser::contains(const QString &text, const QString &name) const
{
    // An empty name never matches, even though every text contains the empty string.
    return !name.isEmpty() && text.contains(name);
}

std::optional<RecruiterMessage> RecruiterParser::feed(const QString &piece)
{
    ++m_pieces;
    const QString u = trimText(piece.toUpper());
    if (u.startsWith(QLatin1String("FROM:"))) {
        m_memo(u);
        m_sender = recruiterSender(u);
        // A sender containing the surname is replaced by the full name, which makes the contact
        // name the same on every one of these messages.
        if (contains(m_sender, m_names.surname))
            m_sender = m_names.fullName;
    }
    if (u.startsWith(QLatin1String("SENT:"))) {
        m_memo(u);
        m_dateText = recruiterDateText(u, piece);
        m_dated = true;
    }
    if (u.left(3) == QLatin1String("TO:"))
        m_memo(u.mid(4, 100));
    // A Subject line closes a message with the current sender and date. These carry over, so a
    // message with no From or Sent line of its own reuses the earlier ones.
    if (u.startsWith(QLatin1String("SUBJECT:"))) {
        m_memo(u);
        RecruiterMessage message;
        message.line = m_pieces;
        message.sender = m_sender;
        message.dated = m_dated;
        message.dateText = m_dateText;
        message.subject = u;
        message.fromMe = contains(m_sender, m_names.surname) || contains(m_sender, m_names.mailName1) ||
                         contains(m_sender, m_names.mailName2);
        return message;
    }
    return std::nullopt;
}

QList<QPair<QString, QVariant>> recruiterRow(const RecruiterMessage &message, const QString &keyText,
                                             const QString &itemFile)
{
    const QString yyyymmdd = ulib::_ulib_Date_To_YYYYMMDD(ulib::parseShortDate(message.dateText));
    QList<QPair<QString, QVariant>> row{
        {QStringLiteral("PK"), keyText},
        {QStringLiteral("REFNUM"), keyText},
        {QStringLiteral("DATE_"), message.dateText},
        {QStringLiteral("YYYYMMDD"), yyyymmdd},
        {QStringLiteral("TIME_"), QStringLiteral("00:00")},
        {QStringLiteral("CONTACT_NAME"), message.sender},
        {QStringLiteral("EMAIL"), QStringLiteral("T")},
        {QStringLiteral("POS_TYPE"), QStringLiteral("MU")},
        {QStringLiteral("POS_CITY"), QStringLiteral("N/A")},
        {QStringLiteral("POS_STATE"), QStringLiteral("NA")},
        {QStringLiteral("POS_TITLE"), QStringLiteral("EMAIL BETWEEN A RECRUITER AND MYSELF")},
        {QStringLiteral("SUBMITTED"), QStringLiteral("F")},
        {QStringLiteral("REASON_NO_SUBMIT"), QStringLiteral("AUTOMATED SCAN OF MAILBOX")},
        {QStringLiteral("ITEM_FILE"), itemFile},
    };
    // COMMENT is present only for messages sent by the user; other rows leave that column out.
    if (message.fromMe)
        row.append({QStringLiteral("COMMENT"), QStringLiteral("FROM ME")});
    return row;
}

} // namespace jimp
