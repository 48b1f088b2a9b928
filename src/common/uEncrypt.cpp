/*
 * Offers two byte scramblings keyed by the key text. The character layer XORs the first seven
 * bytes with key bytes and inverts them. The stream XORs each byte with the high byte of a 16-bit
 * state that is seeded from the key text's CRC. Scramble and unscramble share runStream.
 */
#include "common/uEncrypt.h"

#include "common/uCRC.h"

#include <QString>

namespace {

constexpr int cCharacterLayerBytes = 7;
constexpr qsizetype cKeyLength = sizeof(ScrambleConstants::cKeyText) - 1;

quint16 streamSeed()
{
    static const quint16 seed = quint16(CRC32Text(QString::fromLatin1(ScrambleConstants::cKeyText)) & 0xFFFFu);
    return seed;
}

quint16 nextState(quint16 state, quint8 scrambledByte)
{
    // The cast to 16 bits wraps the arithmetic modulo 65536.
    return quint16((quint32(scrambledByte) + state) * ScrambleConstants::cStreamMultiplier
                   + ScrambleConstants::cStreamAddend);
}

enum class TStreamDirection { Scramble, Unscramble };

QByteArray runStream(const QByteArray &input, TStreamDirection direction)
{
    QByteArray output(input.size(), '\0');
    quint16 state = streamSeed();
    for (qsizetype i = 0; i < input.size(); ++i) {
        const quint8 in = quint8(input[i]);
        const quint8 out = in ^ quint8(state >> 8);
        output[i] = char(out);
        // Both directions feed the scrambled byte into the state: the output when scrambling and
        // the input when unscrambling. This keeps the two states equal, so each direction undoes
        // the other.
        state = nextState(state, direction == TStreamDirection::Scramble ? out : in);
    }
    return output;
}

} // namespace

QByteArray ApplyCharacterLayer(const QByteArray &bytes)
{
    QByteArray result = bytes;
    // Bytes past the seventh pass through unchanged. Applying the layer twice gives back the
    // original bytes.
    for (qsizetype j = 0; j < result.size() && j < cCharacterLayerBytes; ++j)
        result[j] = char(~(quint8(result[j]) ^ quint8(ScrambleConstants::cKeyText[j % cKeyLength])));
    return result;
}

QByteArray ScrambleStream(const QByteArray &plain)
{
    return runStream(plain, TStreamDirection::Scramble);
}

QByteArray UnscrambleStream(const QByteArray &scrambled)
{
    return runStream(scrambled, TStreamDirection::Unscramble);
}
