/*
 * Converts the fanart.tv key between its plain text and its stored text. ScrambleKey takes the
 * key's Latin-1 bytes through the character layer, then the stream layer, then EncodeSixBit.
 * UnscrambleKey runs DecodeSixBit, then UnscrambleStream, then the same character layer, so the
 * steps come off in reverse order.
 */
#include "common/uSecure.h"

#include "common/uEncrypt.h"

namespace {

constexpr char cAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Position of a character in cAlphabet, found by ranges rather than by a search; any other
// character gives 0, the same value as 'A'.
int alphabetValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return u - 'A';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 26;
    if (u >= '0' && u <= '9')
        return u - '0' + 52;
    if (u == '+')
        return 62;
    if (u == '/')
        return 63;
    return 0;
}

} // namespace

QString EncodeSixBit(const QByteArray &bytes)
{
    QString text;
    text.reserve((bytes.size() * 4 + 2) / 3);
    for (qsizetype start = 0; start < bytes.size(); start += 3) {
        const qsizetype count = qMin<qsizetype>(3, bytes.size() - start);
        // Up to three bytes are packed low byte first and read back six bits at a time from the
        // bottom: the single byte 65 gives 1 and 1, so "BB", and DecodeSixBit turns "BB" back into
        // 65.
        quint32 v = 0;
        for (qsizetype k = 0; k < count; ++k)
            v |= quint32(quint8(bytes[start + k])) << (8 * k);
        // count bytes give count + 1 characters
        for (qsizetype k = 0; k <= count; ++k)
            text += QLatin1Char(cAlphabet[(v >> (6 * k)) & 63u]);
    }
    return text;
}

QByteArray DecodeSixBit(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 3 / 4);
    for (qsizetype start = 0; start < text.size(); start += 4) {
        const qsizetype count = qMin<qsizetype>(4, text.size() - start);
        quint32 d = 0;
        for (qsizetype k = 0; k < count; ++k)
            d |= quint32(alphabetValue(text[start + k])) << (6 * k);
        // count characters give count - 1 bytes (a lone character gives none)
        for (qsizetype k = 0; k + 1 < count; ++k)
            bytes += char((d >> (8 * k)) & 0xFFu);
    }
    return bytes;
}

QString ScrambleKey(const QString &plain)
{
    return EncodeSixBit(ScrambleStream(ApplyCharacterLayer(plain.toLatin1())));
}

QString UnscrambleKey(const QString &text)
{
    return QString::fromLatin1(ApplyCharacterLayer(UnscrambleStream(DecodeSixBit(text))));
}
