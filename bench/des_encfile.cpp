// EncFile in CBC on a 64 MiB file beside `openssl enc -des-cbc` (legacy
// provider) on the same file, same key and IV, in the same run. Both outputs
// must be identical (both pad PKCS#5-style). Prints the best of N runs of each
// (N from the first argument, 3 by default), the throughputs and their ratio.
#include "support/Des.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>

namespace {

// 64 MiB is 67,108,864 bytes, a whole number of 8-byte DES blocks.
constexpr qint64 kFileSize = qint64(64) << 20;
const std::uint8_t kKey[8] = {'1', '9', '9', '7', '0', '8', '2', '3'};
const std::uint8_t kIV[8] = {0x42, 0x6c, 0x75, 0x65, 0x20, 0x48, 0x61, 0x72};

// Fills the buffer eight bytes per generator step, lowest byte first; because the size is a
// multiple of 8, the inner loop never runs past the end. Returns false if opening, writing every
// byte or flushing fails.
bool writeSample(const QString &path)
{
    QByteArray data(kFileSize, Qt::Uninitialized);
    std::uint64_t x = 0x9E3779B97F4A7C15ull; // xorshift64: incompressible, repeatable
    for (qint64 i = 0; i < kFileSize; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        for (int b = 0; b < 8; ++b)
            data[i + b] = char(x >> (8 * b));
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.flush();
}

// Throughput in MiB per second; for example, 64 MiB in 0.5 s gives 128.
double mibPerSecond(qint64 nanoseconds)
{
    return (double(kFileSize) / double(1 << 20)) / (double(nanoseconds) / 1e9);
}

// An unreadable file yields an empty array, which then fails the size check.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing, non-numeric or non-positive argument gives at least one run.
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    const QString ours = dir.filePath(QStringLiteral("encfile.bin"));
    const QString theirs = dir.filePath(QStringLiteral("openssl.bin"));
    if (!writeSample(plain)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(plain));
        return 1;
    }

    // Key and IV are passed in hex with -K and -iv, so openssl uses them as raw bytes instead of
    // deriving them from a password.
    const QString keyHex = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(kKey), 8).toHex());
    const QString ivHex = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(kIV), 8).toHex());
    const QStringList opensslArgs = {QStringLiteral("enc"),       QStringLiteral("-des-cbc"),
                                     QStringLiteral("-provider"), QStringLiteral("legacy"),
                                     QStringLiteral("-provider"), QStringLiteral("default"),
                                     QStringLiteral("-K"),        keyHex,
                                     QStringLiteral("-iv"),       ivHex,
                                     QStringLiteral("-in"),       plain,
                                     QStringLiteral("-out"),      theirs};

    // -1 marks that no run has finished yet, so the first run always sets the best time.
    qint64 bestOurs = -1;
    qint64 bestTheirs = -1;
    for (int run = 0; run < runs; ++run) {
        // A new cipher is configured for each run, so CBC chaining starts again from the IV.
        TDES des;
        des.setCipherMode(TDES::CBC);
        des.LoadIVByte(kIV, 8);
        des.InitialiseByte(kKey, 8);
        QElapsedTimer timer;
        timer.start();
        des.EncFile(plain, ours);
        const qint64 oursNs = timer.nsecsElapsed();

        QProcess openssl;
        // The timer is restarted so that openssl's time includes starting its process.
        timer.start();
        openssl.start(QStringLiteral("openssl"), opensslArgs);
        // Waits with no time limit; a crash or a nonzero exit ends the benchmark with status 1.
        if (!openssl.waitForFinished(-1) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            std::fprintf(stderr, "openssl failed: %s%s\n", qPrintable(openssl.errorString()),
                         openssl.readAllStandardError().constData());
            return 1;
        }
        const qint64 theirsNs = timer.nsecsElapsed();
        std::printf("run %d: EncFile %.1f MiB/s, openssl %.1f MiB/s\n", run + 1, mibPerSecond(oursNs),
                    mibPerSecond(theirsNs));
        if (bestOurs < 0 || oursNs < bestOurs)
            bestOurs = oursNs;
        if (bestTheirs < 0 || theirsNs < bestTheirs)
            bestTheirs = theirsNs;
    }

    const QByteArray a = readAll(ours);
    const QByteArray b = readAll(theirs);
    // The input is a whole number of blocks, so the padding adds one full 8-byte block and a
    // correct output is exactly 8 bytes longer. Only the files from the last run are compared.
    const bool same = a.size() == kFileSize + 8 && a == b;
    std::printf("file: 64 MiB, DES-CBC, best of %d runs\n", runs);
    std::printf("EncFile:            %.3f s  %.1f MiB/s\n", double(bestOurs) / 1e9, mibPerSecond(bestOurs));
    std::printf("openssl enc (CLI):  %.3f s  %.1f MiB/s\n", double(bestTheirs) / 1e9,
                mibPerSecond(bestTheirs));
    // openssl's time over EncFile's time equals EncFile's throughput over openssl's, so a value
    // above 1 means EncFile is faster.
    std::printf("ratio EncFile/openssl: %.2f\n", double(bestTheirs) / double(bestOurs));
    std::printf("outputs identical: %s\n", same ? "yes" : "NO");
    // The exit status is 1 when the outputs differ or have the wrong size.
    return same ? 0 : 1;
}
