/*
 * Implements single DES in ECB, CBC, CFB and OFB modes over single blocks, the object's work
 * buffer, files, streams and byte strings. Key setup packs each of the sixteen subkeys into two
 * 32-bit words laid out to match the rotations of R that roundFunction uses, and desCore runs the
 * rounds through byte tables built at compile time from the standard tables, whose shape
 * static_asserts check. The chaining register m_register carries state from block to block and
 * from call to call in every mode but ECB, so a key, and outside ECB an IV, must be loaded before
 * any Enc or Dec call. Files, streams and strings are padded so that every added byte holds the
 * pad count, 1 to 8. Burn and the destructor zero the key material and working blocks.
 */
#include "support/Des.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <cstring>
#include <memory>

namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

// ---- The tables of the Data Encryption Standard (FIPS 46), bits numbered from 1,
// laid out as the standard prints them.
// clang-format off

constexpr u8 kIP[64] = {
    58, 50, 42, 34, 26, 18, 10, 2,
    60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6,
    64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1,
    59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5,
    63, 55, 47, 39, 31, 23, 15, 7,
};

constexpr u8 kIPInverse[64] = {
    40, 8,  48, 16, 56, 24, 64, 32,
    39, 7,  47, 15, 55, 23, 63, 31,
    38, 6,  46, 14, 54, 22, 62, 30,
    37, 5,  45, 13, 53, 21, 61, 29,
    36, 4,  44, 12, 52, 20, 60, 28,
    35, 3,  43, 11, 51, 19, 59, 27,
    34, 2,  42, 10, 50, 18, 58, 26,
    33, 1,  41, 9,  49, 17, 57, 25,
};

constexpr u8 kE[48] = {
    32, 1,  2,  3,  4,  5,
    4,  5,  6,  7,  8,  9,
    8,  9,  10, 11, 12, 13,
    12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21,
    20, 21, 22, 23, 24, 25,
    24, 25, 26, 27, 28, 29,
    28, 29, 30, 31, 32, 1,
};

constexpr u8 kP[32] = {
    16, 7,  20, 21,
    29, 12, 28, 17,
    1,  15, 23, 26,
    5,  18, 31, 10,
    2,  8,  24, 14,
    32, 27, 3,  9,
    19, 13, 30, 6,
    22, 11, 4,  25,
};

constexpr u8 kPC1[56] = {
    57, 49, 41, 33, 25, 17, 9,
    1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27,
    19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15,
    7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29,
    21, 13, 5,  28, 20, 12, 4,
};

constexpr u8 kPC2[48] = {
    14, 17, 11, 24, 1,  5,
    3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,
    16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55,
    30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53,
    46, 42, 50, 36, 29, 32,
};

// The left rotations of C and D in each round; a static_assert below checks that they sum to 28,
// so both halves are back at their start after round 16.
constexpr u8 kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// S1 to S8, each as four rows of sixteen.
constexpr u8 kS[8][64] = {
    // S1
    {
        14, 4,  13, 1,  2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0,  7,
        0,  15, 7,  4,  14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3,  8,
        4,  1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5,  0,
        15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6,  13,
    },
    // S2
    {
        15, 1,  8,  14, 6,  11, 3,  4,  9,  7,  2,  13, 12, 0,  5,  10,
        3,  13, 4,  7,  15, 2,  8,  14, 12, 0,  1,  10, 6,  9,  11, 5,
        0,  14, 7,  11, 10, 4,  13, 1,  5,  8,  12, 6,  9,  3,  2,  15,
        13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9,
    },
    // S3
    {
        10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
        13, 7,  0,  9,  3,  4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
        13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
        1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12,
    },
    // S4
    {
        7,  13, 14, 3,  0,  6,  9,  10, 1,  2,  8,  5,  11, 12, 4,  15,
        13, 8,  11, 5,  6,  15, 0,  3,  4,  7,  2,  12, 1,  10, 14, 9,
        10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14, 5,  2,  8,  4,
        3,  15, 0,  6,  10, 1,  13, 8,  9,  4,  5,  11, 12, 7,  2,  14,
    },
    // S5
    {
        2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0,  14, 9,
        14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9,  8,  6,
        4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3,  0,  14,
        11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3,
    },
    // S6
    {
        12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
        10, 15, 4,  2,  7,  12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
        9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
        4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13,
    },
    // S7
    {
        4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,
        13, 0,  11, 7,  4,  9,  1,  10, 14, 3,  5,  12, 2,  15, 8,  6,
        1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,  0,  5,  9,  2,
        6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12,
    },
    // S8
    {
        13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
        1,  15, 13, 8,  10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
        7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
        2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11,
    },
};

// clang-format on

// ---- Checks that the tables above were typed in whole.

constexpr bool isPermutation(const u8 *table, int count)
{
    // Sized 65 so that any entry from 1 to 64 can index it; the range test runs before seen is
    // read.
    bool seen[65] = {};
    for (int i = 0; i < count; ++i) {
        if (table[i] < 1 || table[i] > count || seen[table[i]])
            return false;
        seen[table[i]] = true;
    }
    return true;
}

constexpr bool inverses(const u8 (&a)[64], const u8 (&b)[64])
{
    for (int i = 0; i < 64; ++i)
        if (b[a[i] - 1] != i + 1)
            return false;
    return true;
}

constexpr bool sRowsArePermutations()
{
    for (const auto &box : kS)
        for (int row = 0; row < 4; ++row) {
            bool seen[16] = {};
            for (int col = 0; col < 16; ++col) {
                const u8 v = box[row * 16 + col];
                if (v > 15 || seen[v])
                    return false;
                seen[v] = true;
            }
        }
    return true;
}

// The round function below takes each 6-bit group of the expansion straight
// from a rotation of R, which relies on E's regular shape.
constexpr bool expansionIsRegular()
{
    for (int group = 0; group < 8; ++group)
        for (int i = 0; i < 6; ++i)
            if (kE[group * 6 + i] != (4 * group + i + 31) % 32 + 1)
                return false;
    return true;
}

constexpr bool pc1SkipsParityBits()
{
    for (u8 bit : kPC1)
        if (bit < 1 || bit > 64 || bit % 8 == 0)
            return false;
    return true;
}

constexpr bool pc2PicksDistinctBits()
{
    bool seen[57] = {};
    for (u8 bit : kPC2) {
        if (bit < 1 || bit > 56 || seen[bit])
            return false;
        seen[bit] = true;
    }
    return true;
}

constexpr int totalShift()
{
    int sum = 0;
    for (u8 s : kShifts)
        sum += s;
    return sum;
}

static_assert(isPermutation(kIP, 64) && isPermutation(kIPInverse, 64) && inverses(kIP, kIPInverse));
static_assert(isPermutation(kP, 32));
static_assert(sRowsArePermutations());
static_assert(expansionIsRegular());
static_assert(pc1SkipsParityBits() && pc2PicksDistinctBits());
static_assert(totalShift() == 28);

// ---- Combined tables, made at compile time from the ones above.

// For a 64-bit permutation: what input byte b with value v contributes to the
// output, so a block is permuted with eight look-ups.
struct ByteTables {
    u64 t[8][256];
};

constexpr ByteTables makeByteTables(const u8 (&perm)[64])
{
    ByteTables tables{};
    // target[n] is the output position that input bit n + 1 moves to. Example for IP: kIP[0] is
    // 58, so input bit 58 (byte 7, value bit 0x40) lands in output position 0, the top bit of the
    // 64.
    int target[64] = {};
    for (int out = 0; out < 64; ++out)
        target[perm[out] - 1] = out;
    for (int b = 0; b < 8; ++b)
        for (int v = 0; v < 256; ++v) {
            u64 bits = 0;
            for (int k = 0; k < 8; ++k)
                if (v & (0x80 >> k))
                    bits |= u64(1) << (63 - target[b * 8 + k]);
            tables.t[b][v] = bits;
        }
    return tables;
}

constexpr u32 permuteP(u32 x)
{
    u32 out = 0;
    for (int i = 0; i < 32; ++i)
        if ((x >> (32 - kP[i])) & 1)
            out |= u32(1) << (31 - i);
    return out;
}

// S-box j followed by P, indexed by the 6-bit group that enters S-box j.
struct SPTables {
    u32 t[8][64];
};

constexpr SPTables makeSPTables()
{
    SPTables tables{};
    for (int j = 0; j < 8; ++j)
        for (int v = 0; v < 64; ++v) {
            // The row is the outer two bits of the 6-bit group and the column is the middle four.
            // Example: v = 33 (binary 100001) gives row 3, column 0.
            const int row = ((v >> 4) & 2) | (v & 1);
            const int col = (v >> 1) & 15;
            // S-box j's 4-bit result belongs at bits 4j+1 to 4j+4 from the top, so it is shifted
            // left by 28 - 4j before P spreads it. P only moves bits, so the OR of the eight table
            // entries in roundFunction equals P applied to all eight S-box outputs together.
            tables.t[j][v] = permuteP(u32(kS[j][row * 16 + col]) << (28 - 4 * j));
        }
    return tables;
}

constexpr ByteTables kIPTables = makeByteTables(kIP);
constexpr ByteTables kFPTables = makeByteTables(kIPInverse);
// All three tables are filled by the compiler, so no table is built at run time.
constexpr SPTables kSP = makeSPTables();

constexpr u32 rotl(u32 x, int n)
{
    // Only called with n of 5 or 9, so neither shift is by 32.
    return (x << n) | (x >> (32 - n));
}

// f(R, K). rotl(R, 5) holds the expansion groups 1, 7, 5, 3 (0-based 0, 6, 4, 2)
// in its bytes from low to high and rotl(R, 9) the groups 2, 8, 6, 4; each
// subkey word is packed the same way.
inline u32 roundFunction(u32 r, const u32 k[2])
{
    const u32 x = rotl(r, 5) ^ k[0];
    const u32 y = rotl(r, 9) ^ k[1];
    // The mask keeps six bits of each byte; the top two bits of every byte belong to neighbouring
    // groups and are dropped.
    return kSP.t[0][x & 63] | kSP.t[6][(x >> 8) & 63] | kSP.t[4][(x >> 16) & 63] | kSP.t[2][(x >> 24) & 63] |
           kSP.t[1][y & 63] | kSP.t[7][(y >> 8) & 63] | kSP.t[5][(y >> 16) & 63] | kSP.t[3][(y >> 24) & 63];
}

// The bare DES function; the block is taken and given back as bytes, most
// significant first, whatever the processor's byte order. in may equal out.
void desCore(const u32 (&keys)[16][2], const u8 *in, u8 *out)
{
    u64 permuted = 0;
    for (int b = 0; b < 8; ++b)
        permuted |= kIPTables.t[b][in[b]];
    u32 left = u32(permuted >> 32);
    u32 right = u32(permuted);
    // Two rounds per pass let left and right trade roles without a copy, so after 16 rounds the
    // halves stand as L16 and R16 and are swapped only when joined below.
    for (int i = 0; i < 16; i += 2) {
        left ^= roundFunction(right, keys[i]);
        right ^= roundFunction(left, keys[i + 1]);
    }
    const u64 preoutput = (u64(right) << 32) | left; // R16 L16
    u64 result = 0;
    for (int b = 0; b < 8; ++b)
        result |= kFPTables.t[b][(preoutput >> (56 - 8 * b)) & 0xFF];
    for (int b = 0; b < 8; ++b)
        out[b] = u8(result >> (56 - 8 * b));
}

inline void xor8(u8 *dst, const u8 *src)
{
    for (int i = 0; i < 8; ++i)
        dst[i] ^= src[i];
}

// Zeroing that the optimiser may not drop.
void wipe(void *p, std::size_t n)
{
    // Writing through volatile keeps the compiler from removing stores to memory that is about to
    // be freed or reused.
    volatile u8 *v = static_cast<volatile u8 *>(p);
    while (n--)
        *v++ = 0;
}

constexpr char kAlphabet[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// 64 symbols, each standing for its index 0 to 63; the terminating zero makes the size 65.
static_assert(sizeof(kAlphabet) == 65);

struct DecodeTable {
    signed char v[256];
};

constexpr DecodeTable makeDecodeTable()
{
    DecodeTable table{};
    // Every byte outside the alphabet decodes to -1, which DecodeString rejects.
    for (auto &c : table.v)
        c = -1;
    for (int i = 0; i < 64; ++i)
        table.v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}

constexpr DecodeTable kDecode = makeDecodeTable();

const QString kNotMultiple = QStringLiteral("DES: Input not valid - length not a multiple of 8");
const QString kBadPadding = QStringLiteral("DES: Input not valid - bad padding");

// Reads until want bytes arrived or the device has no more; -1 on a read error.
qsizetype readFull(QIODevice &dev, u8 *p, qsizetype want)
{
    qsizetype got = 0;
    while (got < want) {
        // A read may return fewer bytes than asked, as pipes and sockets do, so it loops; a return
        // of 0 means no more data.
        const qint64 n = dev.read(reinterpret_cast<char *>(p + got), want - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += qsizetype(n);
    }
    return got;
}

void writeAll(QIODevice &dev, const u8 *p, qsizetype n, const QString &error)
{
    // n of 0 writes nothing; decryptDevice asks for that when its first chunk is a single block.
    if (n > 0 && dev.write(reinterpret_cast<const char *>(p), n) != n)
        throw EFileError(error);
}

// The output of EncFile and DecFile. A regular file is written beside the
// target and renamed over it only when all went well, so a failed run leaves
// any earlier file intact and input and output may be the same file. Devices
// and pipes are written directly.
class OutputFile {
public:
    explicit OutputFile(const QString &name)
    {
        const QFileInfo info(name);
        // A path that exists but is neither a file nor a folder, such as a device or a pipe, is
        // opened directly. Anything else goes through QSaveFile, which renames its temporary file
        // over the target.
        if (info.exists() && !info.isFile() && !info.isDir()) {
            m_direct = std::make_unique<QFile>(name);
        } else {
            m_save = std::make_unique<QSaveFile>(name);
            // Without the direct-write fallback, QSaveFile fails instead of writing in place when
            // it cannot use a temporary file.
            m_save->setDirectWriteFallback(false);
        }
    }
    bool open()
    {
        if (m_direct)
            return m_direct->open(QIODevice::WriteOnly | QIODevice::Truncate);
        return m_save->open(QIODevice::WriteOnly);
    }
    QIODevice &device() { return m_direct ? static_cast<QIODevice &>(*m_direct) : *m_save; }
    // A direct device only needs a flush; for QSaveFile, commit renames the temporary file over
    // the target.
    bool finish() { return m_direct ? m_direct->flush() : m_save->commit(); }

private:
    std::unique_ptr<QFile> m_direct;
    std::unique_ptr<QSaveFile> m_save;
};

void openInput(QFile &file)
{
    // The existence check comes first so that a missing file gets its own message.
    if (!QFileInfo::exists(file.fileName()))
        throw EFileError(QStringLiteral("DES: Input file not found"));
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("DES: Could not open input file"));
}

void openOutput(OutputFile &file)
{
    if (!file.open())
        throw EFileError(QStringLiteral("DES: Could not open output file"));
}

void startStreams(QIODevice *input, QIODevice *output)
{
    if (!input || !input->isReadable())
        throw EFileError(QStringLiteral("DES: Input stream not readable"));
    if (!output || !output->isWritable())
        throw EFileError(QStringLiteral("DES: Output stream not writable"));
    // A random-access device is rewound so all of it is used; a sequential one is read or written
    // from where it stands.
    if ((!input->isSequential() && !input->seek(0)) || (!output->isSequential() && !output->seek(0)))
        throw EFileError(QStringLiteral("DES: Could not position stream at its start"));
}

} // namespace

// ---------------------------------------------------------------------------

TDES::TDES(QObject *parent) : QObject(parent) {}

TDES::~TDES()
{
    Burn();
    wipe(m_buffer, sizeof m_buffer);
}

void TDES::InitialiseString(const QByteArray &key)
{
    initialiseKey(reinterpret_cast<const u8 *>(key.constData()), key.size());
}

void TDES::InitialiseByte(const void *key, qsizetype count)
{
    if (count < 0 || (count > 0 && !key))
        throw EInputError(QStringLiteral("DES: Key bytes not valid"));
    initialiseKey(static_cast<const u8 *>(key), count);
}

void TDES::initialiseKey(const u8 *key, qsizetype count)
{
    // Key bytes fold cyclically into eight, each later byte replacing the one at i % 8. Example: a
    // 10-byte key k0..k9 gives k8 k9 k2 k3 k4 k5 k6 k7, and a shorter key leaves the tail zero.
    u8 bytes[8] = {};
    for (qsizetype i = 0; i < count; ++i)
        bytes[i % 8] = key[i];
    // m_register is not touched here, so an IV loaded before the key still holds afterwards.
    wipe(m_work, sizeof m_work);
    wipe(m_scratch, sizeof m_scratch);
    DES_Core_Key_Setup(bytes);
    wipe(bytes, sizeof bytes);
    m_keySet = true;
}

void TDES::LoadIVString(const QByteArray &iv)
{
    loadIV(reinterpret_cast<const u8 *>(iv.constData()), iv.size());
}

void TDES::LoadIVByte(const void *iv, qsizetype count)
{
    if (count < 0 || (count > 0 && !iv))
        throw EInputError(QStringLiteral("DES: IV bytes not valid"));
    loadIV(static_cast<const u8 *>(iv), count);
}

void TDES::loadIV(const u8 *iv, qsizetype count)
{
    wipe(m_register, sizeof m_register);
    // Unlike key bytes, IV bytes beyond eight are XORed into the register. Example: ten bytes
    // v0..v9 give v0^v8, v1^v9, v2, ..., v7.
    for (qsizetype i = 0; i < count; ++i)
        m_register[i % 8] ^= iv[i];
    m_ivSet = true;
}

void TDES::CheckKeys() const
{
    if (!m_keySet)
        throw EKeyError(QStringLiteral("DES: Key not set"));
    if (m_cipherMode != ECB && !m_ivSet)
        throw EKeyError(QStringLiteral("DES: IV not set"));
}

void TDES::Burn()
{
    // Clearing the flags makes every later Enc, Dec or MAC call throw until a key, and outside ECB
    // an IV, is loaded again.
    wipe(&m_keySet, sizeof m_keySet);
    wipe(&m_ivSet, sizeof m_ivSet);
    wipe(m_register, sizeof m_register);
    wipe(m_scratch, sizeof m_scratch);
    wipe(m_encKeys, sizeof m_encKeys);
    wipe(m_decKeys, sizeof m_decKeys);
    wipe(m_work, sizeof m_work);
}

// ---- Key schedule and the bare cipher.

void TDES::DES_core_make_key(const u8 key[8], Subkeys &keys)
{
    u64 bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | key[i];
    // Bits are numbered from 1 at the top, so keyBit(1) is the high bit of the first key byte.
    const auto keyBit = [&](int n) { return u32(bits >> (64 - n)) & 1; };

    u32 c = 0;
    u32 d = 0;
    // C is taken from kPC1[0..27] and D from kPC1[28..55], 28 bits each, right-justified in the
    // word.
    for (int i = 0; i < 28; ++i) {
        c |= keyBit(kPC1[i]) << (27 - i);
        d |= keyBit(kPC1[28 + i]) << (27 - i);
    }
    for (int round = 0; round < 16; ++round) {
        const int s = kShifts[round];
        // Each half rotates left by s within 28 bits; the mask drops the bits pushed above bit 27.
        c = ((c << s) | (c >> (28 - s))) & 0x0FFFFFFF;
        d = ((d << s) | (d >> (28 - s))) & 0x0FFFFFFF;
        const u64 cd = (u64(c) << 28) | d;
        u32 group[8] = {};
        for (int j = 0; j < 8; ++j)
            for (int m = 0; m < 6; ++m)
                group[j] = (group[j] << 1) | (u32(cd >> (56 - kPC2[j * 6 + m])) & 1);
        // Packed as roundFunction reads them: groups 0, 6, 4, 2 fill the bytes of word 0 from low
        // to high and groups 1, 7, 5, 3 fill word 1, so one XOR lines up every group with its
        // expansion bits.
        keys[round][0] = group[0] | group[6] << 8 | group[4] << 16 | group[2] << 24;
        keys[round][1] = group[1] | group[7] << 8 | group[5] << 16 | group[3] << 24;
    }
    wipe(&bits, sizeof bits);
    wipe(&c, sizeof c);
    wipe(&d, sizeof d);
}

void TDES::DES_Core_Key_Setup(const u8 key[8])
{
    u8 copy[8];
    std::memcpy(copy, key, 8);
    DES_core_make_key(copy, m_encKeys);
    for (int i = 0; i < 16; ++i) {
        // Decryption runs the same network with the subkeys in reverse order.
        m_decKeys[i][0] = m_encKeys[15 - i][0];
        m_decKeys[i][1] = m_encKeys[15 - i][1];
    }
    wipe(copy, sizeof copy);
}

void TDES::DES_Core_Block_Encrypt()
{
    desCore(m_encKeys, m_work, m_work);
}

void TDES::DES_Core_Block_Decrypt()
{
    desCore(m_decKeys, m_work, m_work);
}

// ---- One block in the current mode.

void TDES::encryptAt(u8 *block)
{
    // CBC: the register holds the previous ciphertext, or the IV for the first block. CFB: full
    // 64-bit feedback, with the new ciphertext becoming the register. OFB: the register is
    // encrypted in place and used as keystream, apart from the data.
    switch (m_cipherMode) {
    case CBC:
        xor8(block, m_register);
        desCore(m_encKeys, block, block);
        std::memcpy(m_register, block, 8);
        break;
    case ECB:
        desCore(m_encKeys, block, block);
        break;
    case CFB:
        desCore(m_encKeys, m_register, m_scratch);
        xor8(block, m_scratch);
        std::memcpy(m_register, block, 8);
        break;
    case OFB:
        desCore(m_encKeys, m_register, m_register);
        xor8(block, m_register);
        break;
    }
}

void TDES::decryptAt(u8 *block)
{
    switch (m_cipherMode) {
    case CBC:
        // The ciphertext is saved before block is overwritten, because it becomes the next
        // register.
        std::memcpy(m_scratch, block, 8);
        desCore(m_decKeys, block, block);
        xor8(block, m_register);
        std::memcpy(m_register, m_scratch, 8);
        break;
    case ECB:
        desCore(m_decKeys, block, block);
        break;
    case CFB:
        std::memcpy(m_scratch, block, 8);
        // CFB and OFB decrypt with the encryption subkeys: only the register passes through DES,
        // and XOR with the same keystream undoes itself.
        desCore(m_encKeys, m_register, m_register);
        xor8(block, m_register);
        std::memcpy(m_register, m_scratch, 8);
        break;
    case OFB:
        desCore(m_encKeys, m_register, m_register);
        xor8(block, m_register);
        break;
    }
}

void TDES::EncryptBlockMode()
{
    encryptAt(m_work);
}

void TDES::DecryptBlockMode()
{
    decryptAt(m_work);
}

void TDES::EncBlock(const void *input, void *output)
{
    CheckKeys();
    if (!input || !output)
        throw EInputError(QStringLiteral("DES: No block given"));
    // The block is copied through m_work, so input and output may overlap or be the same eight
    // bytes.
    std::memcpy(m_work, input, 8);
    EncryptBlockMode();
    std::memcpy(output, m_work, 8);
}

void TDES::DecBlock(const void *input, void *output)
{
    CheckKeys();
    if (!input || !output)
        throw EInputError(QStringLiteral("DES: No block given"));
    std::memcpy(m_work, input, 8);
    DecryptBlockMode();
    std::memcpy(output, m_work, 8);
}

// ---- The work buffer.

void TDES::cryptBuffer(int count, bool encrypt)
{
    CheckKeys();
    if (count < 0 || count > WorkBufferSize || count % BlockSize != 0)
        throw EInputError(QStringLiteral("DES: Buffer length must be a multiple of 8 from 0 to 4104"));
    // Blocks are processed in place from the start of m_buffer, continuing the chain in
    // m_register; a count of 0 does nothing.
    for (int i = 0; i < count; i += BlockSize)
        encrypt ? encryptAt(m_buffer + i) : decryptAt(m_buffer + i);
}

void TDES::EncryptBuffer(int count)
{
    cryptBuffer(count, true);
}

void TDES::DecryptBuffer(int count)
{
    cryptBuffer(count, false);
}

// ---- Files and streams, chunk by chunk through the work buffer.

void TDES::encryptDevice(QIODevice &in, QIODevice &out, bool emptyGivesNothing, const QString &readError,
                         const QString &writeError)
{
    for (bool first = true;; first = false) {
        // A full chunk always leads to another pass, so input whose length is a multiple of
        // ChunkSize ends with an empty last chunk that still gets a whole block of padding.
        int n = int(readFull(in, m_buffer, ChunkSize));
        if (n < 0)
            throw EFileError(readError);
        // Only EncStream sets emptyGivesNothing: an empty stream encrypts to nothing, while an
        // empty file becomes one block of eight bytes of value 8.
        if (n == 0 && first && emptyGivesNothing)
            return;
        if (n == ChunkSize) {
            EncryptBuffer(n);
            writeAll(out, m_buffer, n, writeError);
            continue;
        }
        // The end of the input: a short chunk (maybe empty) takes the padding.
        const int pad = BlockSize - n % BlockSize;
        // Example: n = 13 gives pad 3, so bytes 13 to 15 become 3 and two blocks are encrypted; n
        // = 16 gives pad 8 and a whole extra block.
        std::memset(m_buffer + n, pad, size_t(pad));
        n += pad;
        EncryptBuffer(n);
        writeAll(out, m_buffer, n, writeError);
        return;
    }
}

// The first block of the work buffer holds back the last plain block read so
// far: only when the input ends is it known to carry the padding.
void TDES::decryptDevice(QIODevice &in, QIODevice &out, const QString &readError, const QString &writeError)
{
    u8 *const held = m_buffer;
    // Chunks are read right after the held block, so one write can send the previous held block
    // together with all but the last block of the new chunk.
    u8 *const chunk = m_buffer + BlockSize;
    bool holding = false;
    for (;;) {
        const qsizetype n = readFull(in, chunk, ChunkSize);
        if (n < 0)
            throw EFileError(readError);
        if (n % BlockSize != 0)
            throw EInputError(kNotMultiple);
        if (n == 0)
            break;
        for (qsizetype i = 0; i < n; i += BlockSize)
            decryptAt(chunk + i);
        const u8 *from = holding ? held : chunk;
        // Example: with a block held and a 24-byte chunk, from is held and 8 + 16 = 24 bytes go
        // out, and the chunk's last block is held next.
        writeAll(out, from, (chunk + n - BlockSize) - from, writeError);
        std::memcpy(held, chunk + n - BlockSize, BlockSize);
        holding = true;
    }
    if (!holding)
        return; // empty input, empty output
    // The last plain byte gives the pad count, and every pad byte must equal it. Only the data
    // bytes of the held block are written.
    const int pad = held[BlockSize - 1];
    if (pad < 1 || pad > BlockSize)
        throw EInputError(kBadPadding);
    for (int i = BlockSize - pad; i < BlockSize; ++i)
        if (held[i] != pad)
            throw EInputError(kBadPadding);
    writeAll(out, held, BlockSize - pad, writeError);
}

void TDES::EncFile(const QString &inputFile, const QString &outputFile)
{
    CheckKeys();
    QFile in(inputFile);
    // The input is opened before the output exists, so a missing or unreadable input leaves the
    // output untouched.
    openInput(in);
    OutputFile out(outputFile);
    openOutput(out);
    const QString writeError = QStringLiteral("DES: Error writing output file");
    encryptDevice(in, out.device(), false, QStringLiteral("DES: Error reading input file"), writeError);
    if (!out.finish())
        throw EFileError(writeError);
}

void TDES::DecFile(const QString &inputFile, const QString &outputFile)
{
    CheckKeys();
    QFile in(inputFile);
    openInput(in);
    // A file's length is known: refuse a bad one before touching the output.
    if (!in.isSequential() && in.size() % BlockSize != 0)
        throw EInputError(kNotMultiple);
    OutputFile out(outputFile);
    openOutput(out);
    const QString writeError = QStringLiteral("DES: Error writing output file");
    decryptDevice(in, out.device(), QStringLiteral("DES: Error reading input file"), writeError);
    if (!out.finish())
        throw EFileError(writeError);
}

void TDES::EncStream(QIODevice *input, QIODevice *output)
{
    CheckKeys();
    startStreams(input, output);
    encryptDevice(*input, *output, true, QStringLiteral("DES: Error reading input stream"),
                  QStringLiteral("DES: Error writing output stream"));
}

void TDES::DecStream(QIODevice *input, QIODevice *output)
{
    CheckKeys();
    startStreams(input, output);
    // Random-access streams are checked for whole blocks up front; sequential ones are checked
    // chunk by chunk in decryptDevice.
    if (!input->isSequential() && input->size() % BlockSize != 0)
        throw EInputError(kNotMultiple);
    decryptDevice(*input, *output, QStringLiteral("DES: Error reading input stream"),
                  QStringLiteral("DES: Error writing output stream"));
}

// ---- Strings.

void TDES::EncString(const QByteArray &input, QByteArray &output)
{
    CheckKeys();
    // An empty string gives empty output with no padding block, unlike an empty file.
    if (input.isEmpty()) {
        output.clear();
        return;
    }
    // Example: 5 bytes get three bytes of value 3; 8 bytes get a whole extra block of 8s, so
    // padding is always there to remove.
    const qsizetype pad = BlockSize - input.size() % BlockSize;
    QByteArray data(input.size() + pad, char(pad));
    std::memcpy(data.data(), input.constData(), size_t(input.size()));
    u8 *p = reinterpret_cast<u8 *>(data.data());
    // encryptAt is called directly, so a string continues the chain in m_register left by earlier
    // calls.
    for (qsizetype i = 0; i < data.size(); i += BlockSize)
        encryptAt(p + i);
    output = m_stringMode == smEncode ? EncodeString(data) : data;
}

void TDES::DecString(const QByteArray &input, QByteArray &output)
{
    CheckKeys();
    if (input.isEmpty()) {
        output.clear();
        return;
    }
    QByteArray data = m_stringMode == smEncode ? DecodeString(input) : input;
    if (data.size() < BlockSize)
        throw EInputError(QStringLiteral("DES: Input not valid - too short"));
    if (data.size() % BlockSize != 0)
        throw EInputError(kNotMultiple);
    u8 *p = reinterpret_cast<u8 *>(data.data());
    for (qsizetype i = 0; i < data.size(); i += BlockSize)
        decryptAt(p + i);
    // A last byte outside 1..8 is not padding: only that byte goes.
    const int pad = p[data.size() - 1];
    data.chop(pad >= 1 && pad <= BlockSize ? pad : 1);
    output = data;
}

QByteArray TDES::EncodeString(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const u8 *>(data.constData());
    const qsizetype n = data.size();
    QByteArray text;
    // Each 3 bytes become four 6-bit symbols, highest bits first, and no filler symbols are added,
    // so the text length alone marks the tail. Example: 16 bytes give 5 full groups (20 symbols)
    // plus 2 for the last byte, 22 in all.
    text.reserve((n / 3) * 4 + 3);
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const u32 v = u32(p[i]) << 16 | u32(p[i + 1]) << 8 | p[i + 2];
        text.append(kAlphabet[v >> 18]);
        text.append(kAlphabet[(v >> 12) & 63]);
        text.append(kAlphabet[(v >> 6) & 63]);
        text.append(kAlphabet[v & 63]);
    }
    if (n - i == 1) {
        text.append(kAlphabet[p[i] >> 2]);
        // One leftover byte becomes two symbols, its low two bits placed at the top of the second.
        text.append(kAlphabet[(p[i] & 3) << 4]);
    } else if (n - i == 2) {
        const u32 v = u32(p[i]) << 8 | p[i + 1];
        text.append(kAlphabet[v >> 10]);
        text.append(kAlphabet[(v >> 4) & 63]);
        // Two leftover bytes hold 16 bits, which become three symbols, the last with two zero bits
        // at its bottom.
        text.append(kAlphabet[(v << 2) & 63]);
    }
    return text;
}

QByteArray TDES::DecodeString(const QByteArray &text)
{
    QByteArray data;
    data.reserve((text.size() / 4) * 3 + 2);
    u32 bits = 0;
    int count = 0;
    for (char ch : text) {
        const int v = kDecode.v[static_cast<unsigned char>(ch)];
        if (v < 0)
            throw tk::ConversionError(
                QStringLiteral("DES: Error converting from Base64 - invalid character"));
        bits = (bits << 6) | u32(v);
        if (++count == 4) {
            data.append(char(bits >> 16));
            data.append(char(bits >> 8));
            data.append(char(bits));
            bits = 0;
            count = 0;
        }
    }
    // A final 2 or 3 characters give 1 or 2 bytes; a lone one gives nothing.
    if (count == 2) {
        // Two symbols carry 12 bits, the top 8 of which are one byte; three carry 18, the top 16
        // of which are two bytes.
        data.append(char(bits >> 4));
    } else if (count == 3) {
        data.append(char(bits >> 10));
        data.append(char(bits >> 2));
    }
    return data;
}

// ---- Message authentication and version.

void TDES::CBCMACBlock(void *output)
{
    if (!output)
        throw EInputError(QStringLiteral("DES: No block given"));
    // The output is zeroed first, so it holds all zeros whenever the call throws.
    std::memset(output, 0, 8);
    if (m_cipherMode != CBC)
        throw EKeyError(QStringLiteral("DES: Mode must be CBC for CBCMAC"));
    CheckKeys();
    // In CBC the register holds the last ciphertext block produced or read; after encrypting a
    // message from a freshly loaded IV, that block is its CBC-MAC.
    std::memcpy(output, m_register, 8);
}

void TDES::CBCMACString(QByteArray &output)
{
    u8 mac[8];
    CBCMACBlock(mac);
    // The 8 bytes are shown as 16 upper-case hexadecimal digits.
    output = QByteArray(reinterpret_cast<const char *>(mac), 8).toHex().toUpper();
}

QString TDES::GetVersion()
{
    return QStringLiteral("DES 1.15");
}
