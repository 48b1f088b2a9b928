// The stored form of the personal key: any stored text unscrambles to
// something; a key of 8-bit characters comes back unchanged; the 6-bit
// encoding gives back the bytes it was given.
#include "uFuzz.h"

#include "common/uSecure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    UnscrambleKey(QString::fromUtf8(bytes));

    const QString key = QString::fromLatin1(bytes);
    if (UnscrambleKey(ScrambleKey(key)) != key)
        QuorFuzz::Finding(QStringLiteral("a key that does not come back"));
    if (DecodeSixBit(EncodeSixBit(bytes)) != bytes)
        QuorFuzz::Finding(QStringLiteral("bytes that do not come back from the 6-bit encoding"));
    return 0;
}
