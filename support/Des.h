#pragma once
// TDES: a non-visual DES cipher component (unit "des"). It holds one key, one
// initialisation vector and a chaining register, and encrypts blocks, its work
// buffer, files, streams and strings in CBC, ECB, CFB or OFB mode. The
// chaining register carries over from one call to the next until an IV is
// loaded again.
#include "toolkit/errors.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>

class QIODevice;

class EKeyError : public tk::Exception {
public:
    using tk::Exception::Exception;
};

class EInputError : public tk::Exception {
public:
    using tk::Exception::Exception;
};

class EFileError : public tk::Exception {
public:
    using tk::Exception::Exception;
};

class TDES : public QObject {
    Q_OBJECT
    Q_PROPERTY(TCipherMode CipherMode READ CipherMode WRITE setCipherMode)
    Q_PROPERTY(TStringMode StringMode READ StringMode WRITE setStringMode)

public:
    enum TCipherMode : std::uint8_t { CBC = 0, ECB = 1, CFB = 2, OFB = 3 };
    Q_ENUM(TCipherMode)
    enum TStringMode : std::uint8_t { smEncode = 0, smNormal = 1 };
    Q_ENUM(TStringMode)

    static constexpr int BlockSize = 8;
    static constexpr int ChunkSize = 4096;
    static constexpr int WorkBufferSize = ChunkSize + BlockSize; // 4104

    explicit TDES(QObject *parent = nullptr);
    ~TDES() override; // wipes every secret, the work buffer too

    TCipherMode CipherMode() const { return m_cipherMode; }
    void setCipherMode(TCipherMode mode) { m_cipherMode = mode; }
    TStringMode StringMode() const { return m_stringMode; }
    void setStringMode(TStringMode mode) { m_stringMode = mode; }

    // Key and IV. Byte i of the text goes to key byte i mod 8 (later bytes
    // replace earlier ones) and is XORed into IV byte i mod 8.
    void InitialiseString(const QByteArray &key);
    void InitialiseByte(const void *key, qsizetype count);
    void LoadIVString(const QByteArray &iv);
    void LoadIVByte(const void *iv, qsizetype count);
    void CheckKeys() const;
    void Burn();

    // One block of 8 bytes through the current mode; input and output may alias.
    void EncBlock(const void *input, void *output);
    void DecBlock(const void *input, void *output);

    // The first count bytes of the work buffer, in place; count is a multiple
    // of 8 from 0 to WorkBufferSize.
    std::uint8_t *WorkBuffer() { return m_buffer; }
    void EncryptBuffer(int count);
    void DecryptBuffer(int count);

    // Files, streams and strings carry PKCS#5-style padding (1 to 8 bytes).
    void EncFile(const QString &inputFile, const QString &outputFile);
    void DecFile(const QString &inputFile, const QString &outputFile);
    void EncStream(QIODevice *input, QIODevice *output);
    void DecStream(QIODevice *input, QIODevice *output);
    void EncString(const QByteArray &input, QByteArray &output);
    void DecString(const QByteArray &input, QByteArray &output);

    // Base64 with the alphabet "+-0-9A-Za-z" and no "=" padding.
    static QByteArray EncodeString(const QByteArray &data);
    static QByteArray DecodeString(const QByteArray &text);

    void CBCMACBlock(void *output);
    void CBCMACString(QByteArray &output);
    static QString GetVersion();

    // Inner operations: the working block in the current mode, the key
    // schedule and the bare DES function on the working block.
    void EncryptBlockMode();
    void DecryptBlockMode();
    void DES_Core_Key_Setup(const std::uint8_t key[8]);
    void DES_Core_Block_Encrypt();
    void DES_Core_Block_Decrypt();

private:
    using Subkeys = std::uint32_t[16][2];

    void initialiseKey(const std::uint8_t *key, qsizetype count);
    void loadIV(const std::uint8_t *iv, qsizetype count);
    void encryptAt(std::uint8_t *block);
    void decryptAt(std::uint8_t *block);
    void cryptBuffer(int count, bool encrypt);
    void encryptDevice(QIODevice &in, QIODevice &out, bool emptyGivesNothing, const QString &readError,
                       const QString &writeError);
    void decryptDevice(QIODevice &in, QIODevice &out, const QString &readError, const QString &writeError);
    static void DES_core_make_key(const std::uint8_t key[8], Subkeys &encrypt);

    // State, in the order the component has always kept it.
    bool m_keySet = false;
    bool m_ivSet = false;
    std::uint8_t m_register[8] = {};
    std::uint8_t m_scratch[8] = {};
    Subkeys m_encKeys = {};
    Subkeys m_decKeys = {};
    std::uint8_t m_work[8] = {};
    std::uint8_t m_buffer[WorkBufferSize] = {};
    TCipherMode m_cipherMode = CBC;
    TStringMode m_stringMode = smEncode;
};
