// libFuzzer target for the two entry points that take text from outside:
// DecodeString (the support block's text coding) and DecString (a cipher text
// in every mode, raw and encoded). Any exception other than the documented
// ones, a wrong length or a failed round trip stops the run.
#include "support/Des.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QByteArray kAlphabet = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_des: %s\n", what);
    std::abort();
}

void check(bool ok, const char *what)
{
    if (!ok)
        fail(what);
}

void fuzzDecodeString(const QByteArray &text)
{
    bool allValid = true;
    for (char c : text)
        allValid = allValid && kAlphabet.contains(c);
    QByteArray data;
    try {
        data = TDES::DecodeString(text);
    } catch (const tk::ConversionError &e) {
        check(!allValid, "DecodeString refused a text of the alphabet");
        check(e.message() == QLatin1String("DES: Error converting from Base64 - invalid character"),
              "DecodeString: wrong message");
        return;
    }
    check(allValid, "DecodeString accepted a character outside the alphabet");
    static const int tail[4] = {0, 0, 1, 2};
    check(data.size() == text.size() / 4 * 3 + tail[text.size() % 4], "DecodeString: wrong length");
    // Whole groups of four characters code their three bytes exactly.
    const qsizetype whole = text.size() / 4 * 4;
    check(TDES::EncodeString(data).left(whole) == text.left(whole), "DecodeString: groups do not re-encode");
    // And any bytes come back from their own encoding.
    check(TDES::DecodeString(TDES::EncodeString(text)) == text, "EncodeString/DecodeString round trip");
}

void prime(TDES &des, TDES::TCipherMode mode, TDES::TStringMode stringMode)
{
    des.setCipherMode(mode);
    des.setStringMode(stringMode);
    des.LoadIVString("Blue Harbor");
    des.InitialiseString("19970823");
}

void fuzzDecString(const QByteArray &input, TDES::TCipherMode mode, TDES::TStringMode stringMode)
{
    TDES des;
    prime(des, mode, stringMode);
    QByteArray plain;
    try {
        des.DecString(input, plain);
    } catch (const tk::ConversionError &) {
        check(stringMode == TDES::smEncode, "DecString: conversion error on raw bytes");
        return;
    } catch (const EInputError &) {
        return; // too short or not whole blocks: refused with a message
    }
    const qsizetype cipherSize =
        stringMode == TDES::smEncode ? TDES::DecodeString(input).size() : input.size();
    if (input.isEmpty()) {
        check(plain.isEmpty(), "DecString: empty input gave output");
        return;
    }
    check(cipherSize % 8 == 0 && cipherSize >= 8, "DecString accepted a length that is not whole blocks");
    check(plain.size() < cipherSize && plain.size() >= cipherSize - 8, "DecString: padding out of range");

    // Whatever came out encrypts and decrypts back to itself.
    TDES enc;
    prime(enc, mode, stringMode);
    QByteArray cipher, back;
    enc.EncString(plain, cipher);
    prime(enc, mode, stringMode);
    enc.DecString(cipher, back);
    check(back == plain, "EncString/DecString round trip");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the case, the rest is the input.
    const std::uint8_t selector = bytes[0];
    const QByteArray input(reinterpret_cast<const char *>(bytes + 1), qsizetype(size - 1));
    try {
        if (selector % 9 == 8)
            fuzzDecodeString(input);
        else
            fuzzDecString(input, TDES::TCipherMode(selector % 4), TDES::TStringMode((selector / 4) % 2));
    } catch (const tk::Exception &e) {
        std::fprintf(stderr, "fuzz_des: unexpected exception: %s\n", e.what());
        std::abort();
    }
    return 0;
}
