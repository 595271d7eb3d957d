// Job-board line handling on arbitrary bytes: decoding, pieces, the five rules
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
    jimp::LineReader reader(*text);
    jimp::JobBoardParser parser;
    QString key = QStringLiteral("45992.4270138889");
    auto handle = [&](const jimp::AgentJob &job) {
        // Upper case may lengthen a text up to three times ("\u00df" -> "SS").
        check(job.state.size() <= 3 * 2 && job.city.size() <= 3 * 100);
        check(job.title.size() <= jimp::kPieceLength + 1);
        if (!job.dated || !job.hasTitle)
            return;
        try {
            key = jimp::nextKeyText(key);
            const auto row = jimp::agentJobRow(job, key, QStringLiteral("/x"));
            for (const auto &[column, value] : row) {
                if (column == QLatin1String("YYYYMMDD"))
                    check(value.toString().size() == 8);
                if (column == QLatin1String("POS_CITY"))
                    check(!value.toString().contains(QLatin1Char('\'')) &&
                          jimp::fitColumn(value.toString(), 50).toUtf8().size() <= 50);
            }
        } catch (const tk::ConversionError &) {
            // A date that is not a date ends a run with a message.
        }
    };
    int pieces = 0;
    while (!reader.atEnd()) {
        const QString piece = reader.next();
        ++pieces;
        check(!piece.isEmpty());
        check(piece.size() <= jimp::kPieceLength + 1);
        check(piece.indexOf(QLatin1Char('\n')) < 0 || piece.indexOf(QLatin1Char('\n')) == piece.size() - 1);
        if (auto job = parser.feed(piece))
            handle(*job);
    }
    if (auto job = parser.finish())
        handle(*job);
    check(parser.linesCounted() <= pieces);
    return 0;
}
