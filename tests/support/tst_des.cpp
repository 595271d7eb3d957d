/*
 * Tests the TDES cipher component in CBC, ECB, CFB and OFB modes through every entry point: single
 * blocks, the fixed work buffer, strings with or without text coding, streams and files.
 * Known-answer tables and published mode examples check the bare cipher, and cross-checks show
 * that strings, buffer, streams and files give the same bytes and padding for the same input. A
 * TDES object carries its chaining register from call to call until the IV is loaded again, so
 * most helpers build a fresh, primed object for each operation. The error tests check exact
 * exception types and messages, and that failed calls leave output files, buffers and the register
 * as they were.
 */
#include "common/testreg.h"
#include "support/Des.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The IV text is eleven characters; keyAndIvLoading shows characters beyond eight are folded back
// onto the first ones.
const QByteArray kKeyText = "19970823";
const QByteArray kIVText = "Blue Harbor";

// A cipher with the key and IV above, in the given modes.
void prime(TDES &des, TDES::TCipherMode mode, TDES::TStringMode stringMode = TDES::smNormal)
{
    des.setCipherMode(mode);
    des.setStringMode(stringMode);
    des.LoadIVString(kIVText);
    des.InitialiseString(kKeyText);
}

// Bytes of every value, different for every length.
QByteArray sample(int length)
{
    // Byte i is i*131 + length*7 + 3 cut to a char; since 131 is odd, 256 consecutive positions
    // hold every byte value once, and the length term shifts the pattern for each length.
    QByteArray data(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        data[i] = char(i * 131 + length * 7 + 3);
    return data;
}

// Always adds 1 to 8 bytes, each holding the pad count: 5 bytes gain three 0x03 bytes, 8 bytes
// gain a whole block of 0x08.
QByteArray padded(const QByteArray &data)
{
    const int pad = 8 - int(data.size() % 8);
    return data + QByteArray(pad, char(pad));
}

// The message of the exception of type E that f throws, or what happened instead.
template <typename E> QString thrownMessage(const std::function<void()> &f)
{
    try {
        f();
    } catch (const E &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QStringLiteral("other exception: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("no exception");
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<cannot read " + path.toUtf8() + ">";
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // Truncate makes sure a longer earlier file leaves no tail behind.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A fresh primed object per call, so every result starts from the IV.
QByteArray encString(TDES::TCipherMode mode, const QByteArray &plain)
{
    TDES des;
    prime(des, mode);
    QByteArray out;
    des.EncString(plain, out);
    return out;
}

// The input is copied because QBuffer needs a non-const array; both buffers are opened before the
// stream call.
QByteArray viaStream(TDES::TCipherMode mode, const QByteArray &input, bool encrypt)
{
    TDES des;
    prime(des, mode);
    QByteArray inData = input;
    QBuffer in(&inData);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    encrypt ? des.EncStream(&in, &out) : des.DecStream(&in, &out);
    return out.data();
}

// Fixed names in.bin and out.bin inside dir, so each call replaces the previous pair.
QByteArray viaFile(TDES::TCipherMode mode, const QByteArray &input, bool encrypt, const QString &dir)
{
    const QString inPath = dir + "/in.bin";
    const QString outPath = dir + "/out.bin";
    if (!writeFile(inPath, input))
        return "<cannot write input>";
    TDES des;
    prime(des, mode);
    encrypt ? des.EncFile(inPath, outPath) : des.DecFile(inPath, outPath);
    return readFile(outPath);
}

const char *modeName(TDES::TCipherMode mode)
{
    switch (mode) {
    case TDES::CBC:
        return "CBC";
    case TDES::ECB:
        return "ECB";
    case TDES::CFB:
        return "CFB";
    case TDES::OFB:
        return "OFB";
    }
    return "?";
}

const TDES::TCipherMode kModes[] = {TDES::CBC, TDES::ECB, TDES::CFB, TDES::OFB};

// Every operation that must check the key and IV first. Inputs are valid
// (or missing files), so any other failure shows the check came too late.
struct Operation {
    const char *name;
    // run gets a temporary folder for the file operations; the others ignore it.
    std::function<void(TDES &, const QString &dir)> run;
};

const std::vector<Operation> &operations()
{
    static const std::vector<Operation> ops = {
        {"EncBlock",
         [](TDES &d, const QString &) {
             char block[8] = {};
             d.EncBlock(block, block);
         }},
        {"DecBlock",
         [](TDES &d, const QString &) {
             char block[8] = {};
             d.DecBlock(block, block);
         }},
        {"EncryptBuffer", [](TDES &d, const QString &) { d.EncryptBuffer(16); }},
        {"DecryptBuffer", [](TDES &d, const QString &) { d.DecryptBuffer(16); }},
        {"EncString",
         [](TDES &d, const QString &) {
             QByteArray out;
             d.EncString("abc", out);
         }},
        {"DecString",
         [](TDES &d, const QString &) {
             QByteArray out;
             // Every character is in the text alphabet, so no conversion error can come before the
             // key check.
             d.DecString("++++++++++++", out);
         }},
        {"EncFile", [](TDES &d, const QString &dir) { d.EncFile(dir + "/none", dir + "/o"); }},
        {"DecFile", [](TDES &d, const QString &dir) { d.DecFile(dir + "/none", dir + "/o"); }},
        {"EncStream",
         [](TDES &d, const QString &) {
             QBuffer in, out;
             in.setData("abc");
             in.open(QIODevice::ReadOnly);
             out.open(QIODevice::WriteOnly);
             d.EncStream(&in, &out);
         }},
        {"DecStream",
         [](TDES &d, const QString &) {
             QBuffer in, out;
             in.setData(QByteArray(8, '\0'));
             in.open(QIODevice::ReadOnly);
             out.open(QIODevice::WriteOnly);
             d.DecStream(&in, &out);
         }},
        {"CBCMACString",
         [](TDES &d, const QString &) {
             QByteArray out;
             d.CBCMACString(out);
         }},
    };
    return ops;
}

// Qt's own Base64 moved onto the component's alphabet: an independent oracle.
QByteArray oracleEncode(const QByteArray &data)
{
    // rfc.indexOf(c) gives the 6-bit value of c, which then indexes the second alphabet; 'A' (0)
    // becomes '+' and 'B' (1) becomes '-'.
    static const QByteArray rfc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    static const QByteArray ours = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QByteArray text = data.toBase64(QByteArray::OmitTrailingEquals);
    for (char &c : text)
        c = ours[rfc.indexOf(c)];
    return text;
}

} // namespace

class TestDes : public QObject {
    Q_OBJECT

private slots:
    void knownAnswers_data();
    void knownAnswers();
    void fips81Modes_data();
    void fips81Modes();
    void stringRoundTrip_data();
    void stringRoundTrip();
    void sameCipherEverywhere_data();
    void sameCipherEverywhere();
    void chainingCarriesAcrossCalls_data();
    void chainingCarriesAcrossCalls();
    void paddingExamples();
    void decStringPaddingRule_data();
    void decStringPaddingRule();
    void encodeString_data();
    void encodeString();
    void decodeStringRejects_data();
    void decodeStringRejects();
    void keyAndIvChecks_data();
    void keyAndIvChecks();
    void ecbNeedsNoIv();
    void burnKeepsModesAndVersion();
    void keyAndIvLoading();
    void cbcMac();
    void bufferLimits();
    void badCipherText_data();
    void badCipherText();
    void failedDecryptionKeepsState();
    void fileErrors();
    void fileEdges();
    void streamEdges();
};

// ---- The bare cipher against the published tables.

void TestDes::knownAnswers_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");

    QFile file(QStringLiteral(QUORVEL_TEST_DATA "/des/kat.txt"));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), "des/kat.txt is missing");
    std::map<QByteArray, int> perFamily;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // simplified() collapses runs of blanks, so split(' ') gives exactly four fields on a
        // well-formed line.
        const QList<QByteArray> f = line.simplified().split(' ');
        QVERIFY2(f.size() == 4, line.constData());
        // A new family's count starts at zero in the map, so its first row is numbered 01.
        const int n = ++perFamily[f[0]];
        QTest::addRow("%s %02d", f[0].constData(), n)
            << QByteArray::fromHex(f[1]) << QByteArray::fromHex(f[2]) << QByteArray::fromHex(f[3]);
    }
    // The published tables are this long; a shorter file lost rows.
    QCOMPARE(perFamily["vartext"], 64);
    QCOMPARE(perFamily["varkey"], 56);
    QCOMPARE(perFamily["permop"], 32);
    QCOMPARE(perFamily["subtab"], 19);
}

// ECB with a bare key: encrypting must give the table's cipher and decrypting give the plain text
// back; upper-case hex makes a mismatch readable.
void TestDes::knownAnswers()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);

    TDES des;
    des.setCipherMode(TDES::ECB);
    // ECB needs no IV, as ecbNeedsNoIv shows, so only the key is loaded.
    des.InitialiseByte(key.constData(), key.size());
    QByteArray out(8, '\0');
    des.EncBlock(plain.constData(), out.data());
    QCOMPARE(out.toHex().toUpper(), cipher.toHex().toUpper());
    des.DecBlock(cipher.constData(), out.data());
    QCOMPARE(out.toHex().toUpper(), plain.toHex().toUpper());
}

// The modes against the examples published with the modes of operation:
// key 0123456789ABCDEF, IV 1234567890ABCDEF, "Now is the time for all ".
void TestDes::fips81Modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("CBC") << int(TDES::CBC) << "E5C7CDDE872BF27C43E934008C389C0F683788499A7C05F6"_ba;
    QTest::newRow("ECB") << int(TDES::ECB) << "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53"_ba;
    QTest::newRow("CFB") << int(TDES::CFB) << "F3096249C7F46E51A69E839B1A92F78403467133898EA622"_ba;
    QTest::newRow("OFB") << int(TDES::OFB) << "F3096249C7F46E5135F24A242EEB3D3F3D6D5BE3255AF8C3"_ba;
}

void TestDes::fips81Modes()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, cipher);
    const QByteArray plain = "Now is the time for all ";
    const QByteArray key = QByteArray::fromHex("0123456789ABCDEF");
    const QByteArray iv = QByteArray::fromHex("1234567890ABCDEF");

    // The whole text in the work buffer at once.
    TDES des;
    des.setCipherMode(TDES::TCipherMode(mode));
    des.LoadIVByte(iv.constData(), iv.size());
    des.InitialiseByte(key.constData(), key.size());
    // 24 bytes are three whole blocks, which keeps EncryptBuffer's multiple-of-8 rule.
    std::memcpy(des.WorkBuffer(), plain.constData(), 24);
    des.EncryptBuffer(24);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(des.WorkBuffer()), 24).toHex().toUpper(), cipher);

    // Block by block: the register carries from one call to the next.
    des.LoadIVByte(iv.constData(), iv.size());
    const QByteArray expected = QByteArray::fromHex(cipher);
    for (int b = 0; b < 3; ++b) {
        char out[8];
        des.EncBlock(plain.constData() + 8 * b, out);
        QCOMPARE(QByteArray(out, 8).toHex(), expected.mid(8 * b, 8).toHex());
    }
    // Reset again so decryption starts from the IV too.
    des.LoadIVByte(iv.constData(), iv.size());
    std::memcpy(des.WorkBuffer(), expected.constData(), 24);
    des.DecryptBuffer(24);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(des.WorkBuffer()), 24), plain);
}

// ---- Round trips.

void TestDes::stringRoundTrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("length");
    for (auto mode : kModes)
        for (int length = 0; length <= 40; ++length)
            QTest::addRow("%s/%d", modeName(mode), length) << int(mode) << length;
}

void TestDes::stringRoundTrip()
{
    QFETCH(int, mode);
    QFETCH(int, length);
    const QByteArray plain = sample(length);
    // An empty string encrypts to nothing; otherwise padding adds 1 to 8 bytes, so length 7 gives
    // 8 and length 8 gives (8/8 + 1) * 8 = 16.
    const int cipherLength = length == 0 ? 0 : (length / 8 + 1) * 8;

    for (auto stringMode : {TDES::smNormal, TDES::smEncode}) {
        TDES enc, dec;
        prime(enc, TDES::TCipherMode(mode), stringMode);
        prime(dec, TDES::TCipherMode(mode), stringMode);
        QByteArray cipher, back;
        enc.EncString(plain, cipher);
        if (stringMode == TDES::smNormal) {
            QCOMPARE(cipher.size(), cipherLength);
        } else {
            // In encode mode the cipher is text: decoding and re-encoding must give the same text,
            // and the decoded bytes have the padded length.
            QCOMPARE(cipher, TDES::EncodeString(TDES::DecodeString(cipher)));
            QCOMPARE(TDES::DecodeString(cipher).size(), cipherLength);
        }
        // Skipped at length 0, as an empty array is contained in anything.
        if (length > 0)
            QVERIFY(!cipher.contains(plain));
        dec.DecString(cipher, back);
        QCOMPARE(back, plain);
    }
}

// Strings, the work buffer, streams and files give the same bytes for the
// same input, also across chunk boundaries, and decrypt back.
void TestDes::sameCipherEverywhere_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("length");
    // Lengths just below, at and above multiples of 4096, plus 8200 and 10000, land on both sides
    // of chunk boundaries.
    for (auto mode : kModes)
        for (int length : {0, 1, 7, 8, 9, 4095, 4096, 4097, 8191, 8192, 8200, 10000})
            QTest::addRow("%s/%d", modeName(mode), length) << int(mode) << length;
}

void TestDes::sameCipherEverywhere()
{
    QFETCH(int, mode);
    QFETCH(int, length);
    const auto m = TDES::TCipherMode(mode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray plain = sample(length);

    const QByteArray viaString = encString(m, plain);
    const QByteArray stream = viaStream(m, plain, true);
    const QByteArray file = viaFile(m, plain, true, dir.path());
    QCOMPARE(stream, viaString);
    // An empty string or stream stays empty; an empty file still gets its padding.
    QCOMPARE(file, length == 0 ? encString(m, QByteArray(8, '\x08')).left(8) : viaString);

    // The work buffer, chunk by chunk, on the padded text.
    TDES des;
    prime(des, m);
    const QByteArray whole = padded(plain);
    QByteArray viaBuffer;
    // whole is a multiple of 8, and so is WorkBufferSize (4104 by bufferLimits' message), so every
    // chunk passes EncryptBuffer's check; the register carries between chunks, so the result
    // equals one long run.
    for (qsizetype at = 0; at < whole.size(); at += TDES::WorkBufferSize) {
        const int n = int(qMin<qsizetype>(TDES::WorkBufferSize, whole.size() - at));
        std::memcpy(des.WorkBuffer(), whole.constData() + at, size_t(n));
        des.EncryptBuffer(n);
        viaBuffer.append(reinterpret_cast<const char *>(des.WorkBuffer()), n);
    }
    // Compared with the file result, since both pad an empty input to one block while a string
    // stays empty.
    QCOMPARE(viaBuffer, file);

    QByteArray fromStream, fromFile;
    // Wrapped so that a thrown exception shows as a message mismatch instead of aborting the test.
    QCOMPARE(thrownMessage<tk::Exception>([&] { fromStream = viaStream(m, stream, false); }),
             QStringLiteral("no exception"));
    QCOMPARE(fromStream, plain);
    QCOMPARE(thrownMessage<tk::Exception>([&] { fromFile = viaFile(m, file, false, dir.path()); }),
             QStringLiteral("no exception"));
    QCOMPARE(fromFile, plain);
}

// The register is never reset by the operations: a second EncString goes on
// from where the first stopped, exactly as if both were one message.
void TestDes::chainingCarriesAcrossCalls_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("text");
    for (auto mode : kModes) {
        QTest::addRow("%s/short", modeName(mode)) << int(mode) << "abc"_ba;
        QTest::addRow("%s/one block", modeName(mode)) << int(mode) << "ABCDEFGH"_ba;
        QTest::addRow("%s/longer", modeName(mode)) << int(mode) << sample(29);
    }
}

void TestDes::chainingCarriesAcrossCalls()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, text);
    const auto m = TDES::TCipherMode(mode);

    TDES des;
    prime(des, m);
    QByteArray first, second;
    des.EncString(text, first);
    des.EncString(text, second);
    // ECB has no register, so repeating the text repeats the cipher; the other modes must differ.
    if (m == TDES::ECB)
        QCOMPARE(second, first);
    else
        QVERIFY(second != first);
    // The first call's padding becomes part of one continued message: for "abc", padded("abc") +
    // "abc" encrypts to 16 bytes, the first 8 equal to first and the last 8 to second.
    QCOMPARE(first + second, encString(m, padded(text) + text));

    // Loading the IV again starts over.
    des.LoadIVString(kIVText);
    QByteArray again;
    des.EncString(text, again);
    QCOMPARE(again, first);

    // The decrypting side carries its register the same way.
    TDES dec;
    prime(dec, m);
    QByteArray back1, back2;
    dec.DecString(first, back1);
    dec.DecString(second, back2);
    QCOMPARE(back1, text);
    QCOMPARE(back2, text);
}

// DecBlock in ECB shows the raw padded block, so the padding bytes themselves can be checked:
// "abc" is followed by five bytes of value 5.
void TestDes::paddingExamples()
{
    TDES des;
    prime(des, TDES::ECB);
    QByteArray cipher, plain(8, '\0'), back;
    des.EncString("abc", cipher);
    QCOMPARE(cipher.size(), 8);
    des.DecBlock(cipher.constData(), plain.data());
    QCOMPARE(plain, "abc\x05\x05\x05\x05\x05"_ba);
    des.DecString(cipher, back);
    QCOMPARE(back, "abc"_ba);

    // A whole block of padding follows a text of exactly one block.
    des.EncString("ABCDEFGH", cipher);
    QCOMPARE(cipher.size(), 16);
    des.DecBlock(cipher.constData() + 8, plain.data());
    QCOMPARE(plain, QByteArray(8, '\x08'));
}

// DecString drops as many bytes as the last one says when it is 1 to 8, and
// otherwise only the last byte.
void TestDes::decStringPaddingRule_data()
{
    QTest::addColumn<QByteArray>("plainBlocks");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("8 drops a block") << "ABCDEFGH\x08\x08\x08\x08\x08\x08\x08\x08"_ba
                                     << "ABCDEFGH"_ba;
    QTest::newRow("1 drops one") << "ABCDEFG\x01"_ba
                                 << "ABCDEFG"_ba;
    QTest::newRow("2 drops two, unchecked") << "ABCDEF\x07\x02"_ba
                                            << "ABCDEF"_ba;
    QTest::newRow("0 drops one") << "ABCDEFG\x00"_ba
                                 << "ABCDEFG"_ba;
    QTest::newRow("9 drops one") << "ABCDEFG\x09"_ba
                                 << "ABCDEFG"_ba;
    QTest::newRow("255 drops one") << "ABCDEFG\xff"_ba
                                   << "ABCDEFG"_ba;
}

void TestDes::decStringPaddingRule()
{
    QFETCH(QByteArray, plainBlocks);
    QFETCH(QByteArray, expected);
    TDES des;
    prime(des, TDES::CBC);
    std::memcpy(des.WorkBuffer(), plainBlocks.constData(), size_t(plainBlocks.size()));
    des.EncryptBuffer(int(plainBlocks.size()));
    // The blocks were encrypted raw through the work buffer, so DecString sees exactly these
    // padding bytes; dec is a separate object primed alike, so it starts from the IV.
    const QByteArray cipher(reinterpret_cast<const char *>(des.WorkBuffer()), plainBlocks.size());

    TDES dec;
    prime(dec, TDES::CBC);
    QByteArray back;
    dec.DecString(cipher, back);
    QCOMPARE(back, expected);
}

// ---- Text coding.

void TestDes::encodeString_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("text");
    // One byte makes two characters, two make three and three make four, with no '=' padding; zero
    // bits code as the alphabet's first character, '+'.
    QTest::newRow("three zeros") << QByteArray(3, '\0') << "++++"_ba;
    QTest::newRow("one zero") << QByteArray(1, '\0') << "++"_ba;
    QTest::newRow("two zeros") << QByteArray(2, '\0') << "+++"_ba;
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // These bytes carry the values 0 to 63 in order: the whole alphabet.
    QTest::newRow("alphabet") << QByteArray::fromBase64(
                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
                              << "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_ba;
    // Lengths 1 to 40 against the oracle cover every remainder modulo 3 many times over.
    for (int length = 1; length <= 40; ++length)
        QTest::addRow("sample %d", length) << sample(length) << oracleEncode(sample(length));
}

void TestDes::encodeString()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, text);
    QCOMPARE(TDES::EncodeString(data), text);
    QCOMPARE(TDES::DecodeString(text), data);
}

void TestDes::decodeStringRejects_data()
{
    // Each text holds a character outside the alphabet: the standard '/' or '=', whitespace, a NUL
    // or a byte above 127, in first, inner or last place.
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("slash") << "/"_ba;
    QTest::newRow("slash inside") << "++/+++++"_ba;
    QTest::newRow("equals padding") << "++++++=="_ba;
    QTest::newRow("space") << "++++ ++++"_ba;
    QTest::newRow("line break") << "++++\r\n"_ba;
    QTest::newRow("nul byte") << QByteArray("++\0+", 4);
    QTest::newRow("high byte") << "++\xe9+"_ba;
    QTest::newRow("lone bad last") << "++++/"_ba;
}

void TestDes::decodeStringRejects()
{
    QFETCH(QByteArray, text);
    const QString message = QStringLiteral("DES: Error converting from Base64 - invalid character");
    QCOMPARE(thrownMessage<tk::ConversionError>([&] { TDES::DecodeString(text); }), message);

    // DecString passes the conversion error on, even when the text is long.
    TDES des;
    prime(des, TDES::CBC, TDES::smEncode);
    QByteArray out = "untouched";
    // 24 valid characters appended make the text long enough that no length check can be what
    // fails; out must stay as it was.
    QCOMPARE(thrownMessage<tk::ConversionError>([&] { des.DecString(text + QByteArray(24, '+'), out); }),
             message);
    QCOMPARE(out, "untouched"_ba);

    // A lone valid last character gives nothing.
    QCOMPARE(TDES::DecodeString("++++z"), QByteArray(3, '\0'));
    QCOMPARE(TDES::DecodeString("z"), QByteArray());
}

// ---- Key, IV and state.

void TestDes::keyAndIvChecks_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    const QString noKey = QStringLiteral("DES: Key not set");
    const QString noIv = QStringLiteral("DES: IV not set");
    const QString noCbc = QStringLiteral("DES: Mode must be CBC for CBCMAC");
    const auto &ops = operations();
    // For each operation: a new and a burnt object both lack a key, and a key without an IV is
    // refused in CBC, CFB and OFB; ECB is left out since it needs no IV.
    for (int i = 0; i < int(ops.size()); ++i) {
        const char *name = ops[size_t(i)].name;
        QTest::addRow("%s/new", name) << i << "new" << int(TDES::CBC) << noKey;
        QTest::addRow("%s/burnt", name) << i << "burnt" << int(TDES::CBC) << noKey;
        // Outside CBC the MAC refuses on the mode before it looks at the keys.
        const bool mac = std::strcmp(name, "CBCMACString") == 0;
        for (auto mode : {TDES::CBC, TDES::CFB, TDES::OFB})
            QTest::addRow("%s/no IV %s", name, modeName(mode))
                << i << "key only" << int(mode) << (mac && mode != TDES::CBC ? noCbc : noIv);
    }
}

void TestDes::keyAndIvChecks()
{
    QFETCH(int, op);
    QFETCH(QString, situation);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    TDES des;
    // Burn after a full priming must forget the key, as this case expects "Key not set".
    if (situation == "burnt") {
        prime(des, TDES::CBC);
        des.Burn();
    } else if (situation == "key only") {
        des.InitialiseString(kKeyText);
    }
    // The mode is set last so it applies to the new and burnt objects as well.
    des.setCipherMode(TDES::TCipherMode(mode));
    QCOMPARE(thrownMessage<EKeyError>([&] { operations()[size_t(op)].run(des, dir.path()); }), expected);
    // No output file "o" may exist: the key check comes before any file is opened.
    QVERIFY(!QFileInfo::exists(dir.filePath("o")));
}

void TestDes::ecbNeedsNoIv()
{
    TDES des;
    des.setCipherMode(TDES::ECB);
    des.InitialiseString(kKeyText);
    QByteArray cipher, back;
    des.EncString("no IV needed", cipher);
    des.DecString(cipher, back);
    QCOMPARE(back, "no IV needed"_ba);

    // The IV takes no part in ECB.
    TDES withIv;
    prime(withIv, TDES::ECB, TDES::smEncode);
    QByteArray other;
    withIv.EncString("no IV needed", other);
    // des keeps the default string mode, which burnKeepsModesAndVersion shows is smEncode, and
    // withIv is primed with smEncode, so both outputs are coded text and can be compared.
    QCOMPARE(other, cipher);

    // The MAC needs CBC, and says so before looking at the keys.
    QByteArray mac = "untouched";
    QCOMPARE(thrownMessage<EKeyError>([&] { des.CBCMACString(mac); }),
             QStringLiteral("DES: Mode must be CBC for CBCMAC"));
    QCOMPARE(mac, "untouched"_ba);
    TDES bare;
    bare.setCipherMode(TDES::OFB);
    unsigned char block[8];
    std::memset(block, 0xAA, 8);
    QCOMPARE(thrownMessage<EKeyError>([&] { bare.CBCMACBlock(block); }),
             QStringLiteral("DES: Mode must be CBC for CBCMAC"));
    // The block comes back as zeros in place of the 0xAA bytes: the caller's block is cleared even
    // though the call is refused.
    QCOMPARE(QByteArray(reinterpret_cast<char *>(block), 8), QByteArray(8, '\0'));
}

void TestDes::burnKeepsModesAndVersion()
{
    TDES des;
    // A new object starts in CBC with smEncode.
    QCOMPARE(des.CipherMode(), TDES::CBC);
    QCOMPARE(des.StringMode(), TDES::smEncode);
    // The modes are also Qt properties, so they can be set by name.
    QVERIFY(des.setProperty("CipherMode", QVariant::fromValue(TDES::OFB)));
    QVERIFY(des.setProperty("StringMode", QVariant::fromValue(TDES::smNormal)));
    QCOMPARE(des.CipherMode(), TDES::OFB);
    QCOMPARE(des.StringMode(), TDES::smNormal);
    des.LoadIVString(kIVText);
    des.InitialiseString(kKeyText);
    std::memset(des.WorkBuffer(), 0x5A, TDES::WorkBufferSize);
    des.Burn();
    QCOMPARE(des.CipherMode(), TDES::OFB);
    QCOMPARE(des.StringMode(), TDES::smNormal);
    // Burn leaves the work buffer's last byte as written, and both modes as set.
    QCOMPARE(des.WorkBuffer()[TDES::WorkBufferSize - 1], quint8(0x5A));
    // No key is needed to code text or ask the version.
    QCOMPARE(TDES::DecodeString(des.EncodeString("xyz")), "xyz"_ba);
    QCOMPARE(des.GetVersion(), QStringLiteral("DES 1.15"));
}

void TestDes::keyAndIvLoading()
{
    const QByteArray block = "PLAINTXT";
    const auto encryptWith = [&](const std::function<void(TDES &)> &setKey) {
        TDES des;
        des.setCipherMode(TDES::ECB);
        setKey(des);
        QByteArray out(8, '\0');
        des.EncBlock(block.constData(), out.data());
        return out;
    };
    // Characters 9 and 10 replace 1 and 2.
    QCOMPARE(encryptWith([](TDES &d) { d.InitialiseString("ABCDEFGHIJ"); }),
             encryptWith([](TDES &d) { d.InitialiseString("IJCDEFGH"); }));
    // A short key leaves zeros.
    QCOMPARE(encryptWith([](TDES &d) { d.InitialiseString("abc"); }),
             encryptWith([](TDES &d) { d.InitialiseByte("abc\0\0\0\0\0", 8); }));
    QVERIFY(encryptWith([](TDES &d) { d.InitialiseString("abc"); }) !=
            encryptWith([](TDES &d) { d.InitialiseString("abd"); }));
    // The low bit of every key byte is ignored.
    QCOMPARE(encryptWith([](TDES &d) { d.InitialiseString("19970823"); }),
             encryptWith([](TDES &d) { d.InitialiseString("08861932"); }));

    // Characters 9 to 11 of the IV are XORed onto 1 to 3; the MAC shows the register.
    TDES des;
    des.InitialiseString(kKeyText);
    des.LoadIVString(kIVText);
    QByteArray mac;
    des.CBCMACString(mac);
    QCOMPARE(mac, "2003076520486172"_ba);
    // Loading a key leaves the IV alone.
    des.InitialiseString("other key");
    des.CBCMACString(mac);
    QCOMPARE(mac, "2003076520486172"_ba);
    des.LoadIVByte("\x01\x02", 2);
    des.CBCMACString(mac);
    // Two IV bytes fill the first two register bytes and the rest stay zero; the MAC prints all 8
    // register bytes in upper-case hex.
    QCOMPARE(mac, "0102000000000000"_ba);

    // A null key pointer and a negative IV length are both refused with EInputError.
    QCOMPARE(thrownMessage<EInputError>([&] { des.InitialiseByte(nullptr, 8); }),
             QStringLiteral("DES: Key bytes not valid"));
    QCOMPARE(thrownMessage<EInputError>([&] { des.LoadIVByte("x", -1); }),
             QStringLiteral("DES: IV bytes not valid"));
}

// In CBC the MAC is the register after encrypting, which is the last cipher block: 21 bytes pad to
// 24, so bytes 16 to 23 are the MAC, as upper-case hex from CBCMACString and raw from CBCMACBlock.
void TestDes::cbcMac()
{
    TDES des;
    prime(des, TDES::CBC);
    const QByteArray text = sample(21);
    QByteArray cipher, mac;
    des.EncString(text, cipher);
    des.CBCMACString(mac);
    QCOMPARE(mac, cipher.right(8).toHex().toUpper());
    unsigned char block[8];
    des.CBCMACBlock(block);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(block), 8), cipher.right(8));
}

void TestDes::bufferLimits()
{
    TDES des;
    prime(des, TDES::CBC);
    const QString message = QStringLiteral("DES: Buffer length must be a multiple of 8 from 0 to 4104");
    // 12 and 1 are not multiples of 8, 4112 is above 4104 and -8 is negative; each is refused in
    // both directions.
    for (int count : {12, 4112, -8, 1}) {
        QCOMPARE(thrownMessage<EInputError>([&] { des.EncryptBuffer(count); }), message);
        QCOMPARE(thrownMessage<EInputError>([&] { des.DecryptBuffer(count); }), message);
    }
    QByteArray macBefore, macAfter;
    des.CBCMACString(macBefore);
    // Zero is allowed and encrypts nothing, so the register, read through the MAC, does not move.
    des.EncryptBuffer(0);
    des.CBCMACString(macAfter);
    QCOMPARE(macAfter, macBefore);

    // The whole buffer, there and back.
    const QByteArray plain = sample(TDES::WorkBufferSize);
    std::memcpy(des.WorkBuffer(), plain.constData(), TDES::WorkBufferSize);
    des.EncryptBuffer(TDES::WorkBufferSize);
    QVERIFY(std::memcmp(des.WorkBuffer(), plain.constData(), TDES::WorkBufferSize) != 0);
    // The encrypt run moved the register, so the IV is reloaded before decrypting.
    des.LoadIVString(kIVText);
    des.DecryptBuffer(TDES::WorkBufferSize);
    QVERIFY(std::memcmp(des.WorkBuffer(), plain.constData(), TDES::WorkBufferSize) == 0);
}

// ---- Bad cipher text.

void TestDes::badCipherText_data()
{
    QTest::addColumn<QByteArray>("cipher");
    QTest::addColumn<QString>("fileAndStream");
    QTest::addColumn<QString>("string");
    const QString notMultiple = QStringLiteral("DES: Input not valid - length not a multiple of 8");
    const QString badPadding = QStringLiteral("DES: Input not valid - bad padding");
    const QString tooShort = QStringLiteral("DES: Input not valid - too short");
    const QString none = QStringLiteral("no exception");

    // Cipher text of chosen plain blocks, no padding added.
    const auto raw = [](const QByteArray &plainBlocks) {
        TDES des;
        prime(des, TDES::CBC);
        std::memcpy(des.WorkBuffer(), plainBlocks.constData(), size_t(plainBlocks.size()));
        des.EncryptBuffer(int(plainBlocks.size()));
        return QByteArray(reinterpret_cast<const char *>(des.WorkBuffer()), plainBlocks.size());
    };
    const QByteArray good = encString(TDES::CBC, sample(4100)); // two chunks

    // A last byte of 0 or 9, or padding bytes that differ, are refused by files and streams, while
    // DecString just drops one byte, as decStringPaddingRule shows.
    QTest::newRow("last byte 0") << raw("ABCDEFGHABCDEFG\x00"_ba) << badPadding << none;
    QTest::newRow("last byte 9") << raw("ABCDEFGHABCDEFG\x09"_ba) << badPadding << none;
    QTest::newRow("padding bytes differ") << raw("ABCDEFGHABCD\x03\x04\x03\x03"_ba) << badPadding << none;
    // Three bytes: DecString reports the text too short, files and streams report the length.
    QTest::newRow("three bytes") << good.left(3) << notMultiple << tooShort;
    QTest::newRow("cut inside a block") << good.left(good.size() - 3) << notMultiple << notMultiple;
    QTest::newRow("cut in the first chunk") << good.left(4095) << notMultiple << notMultiple;
    // Dropping the last block leaves whole blocks ending in data instead of padding: files and
    // streams refuse it, DecString accepts it.
    QTest::newRow("last block cut off") << good.left(good.size() - 8) << badPadding << none;
}

void TestDes::badCipherText()
{
    QFETCH(QByteArray, cipher);
    QFETCH(QString, fileAndStream);
    QFETCH(QString, string);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    QCOMPARE(thrownMessage<EInputError>([&] { viaStream(TDES::CBC, cipher, false); }), fileAndStream);

    // A failed DecFile leaves an earlier output file as it was, and no litter.
    const QString outPath = dir.filePath("out.bin");
    QVERIFY(writeFile(dir.filePath("in.bin"), cipher));
    QVERIFY(writeFile(outPath, "keep me"));
    TDES des;
    prime(des, TDES::CBC);
    QCOMPARE(thrownMessage<EInputError>([&] { des.DecFile(dir.filePath("in.bin"), outPath); }),
             fileAndStream);
    QCOMPARE(readFile(outPath), "keep me"_ba);
    // Only in.bin and out.bin remain, so no temporary file was left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    TDES dec;
    prime(dec, TDES::CBC);
    QByteArray out;
    QCOMPARE(thrownMessage<EInputError>([&] { dec.DecString(cipher, out); }), string);
}

void TestDes::failedDecryptionKeepsState()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TDES des;
    prime(des, TDES::CBC, TDES::smEncode);
    QByteArray cipher, before, after, out;
    des.EncString("some text", cipher);
    // The MAC read before and after shows the two refused decryptions left the register alone.
    des.CBCMACString(before);

    // "++++" decodes to three bytes, short of one block.
    QCOMPARE(thrownMessage<EInputError>([&] { des.DecString("++++", out); }),
             QStringLiteral("DES: Input not valid - too short"));
    // Longer than a chunk: the length is refused before any block is decrypted.
    QVERIFY(writeFile(dir.filePath("odd.bin"), QByteArray(4100, 'x')));
    QCOMPARE(thrownMessage<EInputError>([&] { des.DecFile(dir.filePath("odd.bin"), dir.filePath("o")); }),
             QStringLiteral("DES: Input not valid - length not a multiple of 8"));
    QVERIFY(!QFileInfo::exists(dir.filePath("o")));
    des.CBCMACString(after);
    QCOMPARE(after, before);
}

// ---- Files and streams.

void TestDes::fileErrors()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath("in.txt");
    QVERIFY(writeFile(in, sample(5000)));
    TDES des;
    prime(des, TDES::CBC);

    for (bool encrypt : {true, false}) {
        const auto run = [&](const QString &from, const QString &to) {
            encrypt ? des.EncFile(from, to) : des.DecFile(from, to);
        };
        QCOMPARE(thrownMessage<EFileError>([&] { run(dir.filePath("missing"), dir.filePath("o")); }),
                 QStringLiteral("DES: Input file not found"));
        // The folder exists but cannot be opened as an input file.
        QCOMPARE(thrownMessage<EFileError>([&] { run(dir.path(), dir.filePath("o")); }),
                 QStringLiteral("DES: Could not open input file"));
        QCOMPARE(thrownMessage<EFileError>([&] { run(in, dir.filePath("no/such/folder/o")); }),
                 QStringLiteral("DES: Could not open output file"));
        // A folder given as output cannot be opened for writing.
        QCOMPARE(thrownMessage<EFileError>([&] { run(in, dir.path()); }),
                 QStringLiteral("DES: Could not open output file"));
    }
    // /dev/full opens but fails every write, which produces the write error; the rest is skipped
    // where the device is absent.
    if (!QFileInfo(QStringLiteral("/dev/full")).exists())
        QSKIP("no /dev/full to provoke a write error");
    QCOMPARE(thrownMessage<EFileError>([&] { des.EncFile(in, QStringLiteral("/dev/full")); }),
             QStringLiteral("DES: Error writing output file"));
}

void TestDes::fileEdges()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("data.bin");
    const QString out = dir.filePath("out.bin");
    const QByteArray plain = sample(9000);

    // In place: the output replaces the input only once it is complete.
    QVERIFY(writeFile(path, plain));
    TDES enc, dec;
    prime(enc, TDES::CBC);
    prime(dec, TDES::CBC);
    enc.EncFile(path, path);
    QCOMPARE(readFile(path), encString(TDES::CBC, plain));
    dec.DecFile(path, path);
    QCOMPARE(readFile(path), plain);

    // A longer earlier output is replaced, not overwritten in part.
    QVERIFY(writeFile(out, QByteArray(20000, 'z')));
    QVERIFY(writeFile(path, "short"));
    // Priming again reloads the IV, so enc starts from it as a fresh object would.
    prime(enc, TDES::CBC);
    enc.EncFile(path, out);
    // "short" is 5 bytes and pads to 8; the 20000-byte earlier file is replaced, not overwritten
    // only at its start.
    QCOMPARE(QFileInfo(out).size(), qint64(8));

    // An empty file encrypts to one block of padding and back; an empty cipher
    // file decrypts to an empty file.
    QVERIFY(writeFile(path, QByteArray()));
    prime(enc, TDES::OFB);
    enc.EncFile(path, out);
    QCOMPARE(readFile(out).size(), 8);
    prime(dec, TDES::OFB);
    dec.DecFile(out, path);
    QCOMPARE(readFile(path), QByteArray());
    QVERIFY(writeFile(path, QByteArray()));
    // Decrypting an empty file still creates an output file, empty.
    dec.DecFile(path, out);
    QVERIFY(QFileInfo::exists(out));
    QCOMPARE(readFile(out), QByteArray());
}

void TestDes::streamEdges()
{
    TDES des;
    prime(des, TDES::CFB);
    const QByteArray plain = sample(100);

    // Both streams start from their beginning, wherever they stood.
    QByteArray inData = plain;
    QBuffer in(&inData);
    in.open(QIODevice::ReadOnly);
    // The input is left at 60 and the output already holds "junk"; an output of just the cipher of
    // all 100 bytes shows both streams were rewound.
    in.seek(60);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    out.write("junk");
    des.EncStream(&in, &out);
    QCOMPARE(out.data(), encString(TDES::CFB, plain));

    // An empty input writes nothing, either way.
    QBuffer empty, sink;
    empty.open(QIODevice::ReadOnly);
    sink.open(QIODevice::WriteOnly);
    des.EncStream(&empty, &sink);
    // The same empty buffer serves both directions, and neither adds anything to sink.
    des.DecStream(&empty, &sink);
    QCOMPARE(sink.data(), QByteArray());

    // A QBuffer never opened is not readable.
    QBuffer closed;
    QCOMPARE(thrownMessage<EFileError>([&] { des.EncStream(&closed, &sink); }),
             QStringLiteral("DES: Input stream not readable"));
    QCOMPARE(thrownMessage<EFileError>([&] { des.DecStream(&in, nullptr); }),
             QStringLiteral("DES: Output stream not writable"));
    // Opened read-only, this buffer cannot take output.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QCOMPARE(thrownMessage<EFileError>([&] { des.EncStream(&in, &readOnly); }),
             QStringLiteral("DES: Output stream not writable"));
}

QUORVEL_TEST(TestDes)
#include "tst_des.moc"
