// Recruiter line handling on arbitrary bytes: markers, senders, both date forms
// and the row values must never crash and must keep their bounds.
#include "imports/jimprules.h"
#include "toolkit/errors.h"

#include <QByteArray>
#include <cstdlib>

#include <cstdio>

// A broken bound names its line before the fuzzer reports the input.
#define check(ok)                                                                                            \
    do {                                                                                                     \
        if (!(ok)) {                                                                                         \
            std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #ok);                            \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QString> text =
        jimp::decodeText(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!text)
        return 0;
    int memoLines = 0;
    jimp::RecruiterParser parser(
        {QStringLiteral("PUBLIC"), QStringLiteral("JOHN Q PUBLIC"), QString(), QString()},
        [&](const QString &line) {
            // Upper case may lengthen a text up to three times.
            check(line.size() <= 3 * jimp::kPieceLength);
            ++memoLines;
        });
    jimp::LineReader reader(*text);
    QString key = QStringLiteral("45992.4270138889");
    while (!reader.atEnd()) {
        const int memoBefore = memoLines;
        // A piece is one kind of header line at most: it gives one memo line at most.
        struct OneMemoLine {
            const int &now, before;
            ~OneMemoLine() { check(now - before <= 1); }
        } oneMemoLine{memoLines, memoBefore};
        try {
            const std::optional<jimp::RecruiterMessage> message = parser.feed(reader.next());
            if (!message)
                continue;
            check(message->sender.size() <= 100 || message->sender == QStringLiteral("JOHN Q PUBLIC"));
            check(!message->fromMe || message->sender.contains(QStringLiteral("PUBLIC")));
            if (!message->dated)
                continue;
            key = jimp::nextKeyText(key);
            const auto row = jimp::recruiterRow(*message, key, QStringLiteral("/x"));
            for (const auto &[column, value] : row)
                if (column == QLatin1String("YYYYMMDD"))
                    check(value.toString().size() == 8);
        } catch (const tk::ConversionError &) {
            // A date that is not a date ends a run with a message.
        }
    }
    return 0;
}
