/*
 * Checks the checksum and the scrambling of stored keys. ScrambleKey must turn any key into text
 * of letters, digits, + and /, and UnscrambleKey must give the key back, including for empty or
 * hand-edited text. The lower steps are tested on their own: a Latin-1 byte form, a character
 * layer that changes only the first seven bytes, a stream step with its inverse, and a six-bit
 * text encoding that stores the lowest bits first without filler. The CRC test pins the register
 * as the complement of the standard CRC-32.
 */
#include "common/uCRC.h"
#include "common/uEncrypt.h"
#include "common/uSecure.h"

#include <QRegularExpression>

#include <ostream>

#include <gtest/gtest.h>

namespace {

// Printable ASCII, cycled, `length` characters long, starting at `offset`.
QString printableKey(int length, int offset = 0)
{
    // The step of 7 shares no factor with 95, so 95 characters from offset 0 hold every printable
    // ASCII character exactly once.
    QString key;
    for (int i = 0; i < length; ++i)
        key += QChar(0x20 + (offset + i * 7) % 95);
    return key;
}

TEST(CRCTest, RegisterIsTheComplementOfTheStandardCRC32)
{
    // The published check value of CRC-32 over "123456789" is CBF43926.
    EXPECT_EQ(CRC32Text(QStringLiteral("123456789")), ~0xCBF43926u);
    // With no input the register stays at its start value, all ones.
    EXPECT_EQ(CRC32Text(QString()), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32Text(QStringLiteral("a")), ~0xE8B7BE43u);
}

TEST(ScrambleTest, KeyTextHasFourteenDigits)
{
    // The constant must be exactly fourteen decimal digits.
    const QString keyText = QString::fromLatin1(ScrambleConstants::cKeyText);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{14}$")).match(keyText).hasMatch()) << qPrintable(keyText);
}

struct TLengthCase {
    int keyLength;
    qsizetype storedLength;
};

void PrintTo(const TLengthCase &c, std::ostream *out)
{
    *out << c.keyLength << " characters";
}

class ScrambleLengthTest : public ::testing::TestWithParam<TLengthCase> {};

TEST_P(ScrambleLengthTest, StoredLengthFollowsTheSixBitGroups)
{
    const QString key = printableKey(GetParam().keyLength);
    const QString stored = ScrambleKey(key);
    EXPECT_EQ(stored.size(), GetParam().storedLength);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9+/]*$")).match(stored).hasMatch()) << qPrintable(stored);
    EXPECT_EQ(UnscrambleKey(stored), key);
}

// The stored length is the key's bits divided by six, rounded up. For example, 7 characters are 56
// bits, or 9.33 groups, giving 10; 32 characters are 256 bits, giving 43.
INSTANTIATE_TEST_SUITE_P(Lengths, ScrambleLengthTest,
                         ::testing::Values(TLengthCase{0, 0}, TLengthCase{1, 2}, TLengthCase{2, 3}, TLengthCase{3, 4},
                                           TLengthCase{6, 8}, TLengthCase{7, 10}, TLengthCase{32, 43}));

TEST(ScrambleTest, PrintableKeysRoundTrip)
{
    // Edge characters of the printable range: blank, tilde, quotes, backslash, slash, plus and
    // equals.
    QStringList keys = {printableKey(95, 0), QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0"), QStringLiteral(" "),
                        QStringLiteral("~~~~~~~~~~"), QStringLiteral("\"'\\/+=")};
    // Forty more keys, one of every length from 1 to 40, each starting at a different place in the
    // printable range.
    for (int length = 1; length <= 40; ++length)
        keys << printableKey(length, length * 13);
    for (const QString &key : keys)
        EXPECT_EQ(UnscrambleKey(ScrambleKey(key)), key) << qPrintable(key);
}

TEST(ScrambleTest, NinthCharacterLeavesTheFirstTenStoredCharacters)
{
    // Changing the ninth character, byte 8, leaves bits 0 to 63 alone. Ten six-bit characters
    // cover bits 0 to 59, so they must match, while the rest must differ.
    const QString key = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    const QString stored = ScrambleKey(key);
    for (const char replacement : {'0', 'x', '~', ' '}) {
        QString changed = key;
        changed[8] = QLatin1Char(replacement);
        const QString changedStored = ScrambleKey(changed);
        EXPECT_EQ(changedStored.left(10), stored.left(10)) << replacement;
        EXPECT_NE(changedStored.mid(10), stored.mid(10)) << replacement;
    }
}

TEST(ScrambleTest, HandEditedTextUnscramblesWithoutFailing)
{
    // No integrity check: an empty text gives an empty key, a lone trailing
    // character gives nothing, characters outside the alphabet count as "A".
    EXPECT_EQ(UnscrambleKey(QString()), QString());
    // One character holds six bits, less than a byte, so it yields nothing. The 24 bits of abc
    // fill four characters exactly, so a trailing Q is ignored.
    EXPECT_EQ(UnscrambleKey(QStringLiteral("Q")), QString());
    const QString stored = ScrambleKey(QStringLiteral("abc"));
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(UnscrambleKey(stored + QStringLiteral("Q")), QStringLiteral("abc"));
    QString withOutsider = stored;
    withOutsider[1] = QLatin1Char('*');
    QString withA = stored;
    withA[1] = QLatin1Char('A');
    // * is outside the alphabet and reads as the value of A.
    EXPECT_EQ(UnscrambleKey(withOutsider), UnscrambleKey(withA));
}

TEST(ScrambleTest, ByteConversionIsLatin1)
{
    // The 8-bit form of the key is Latin-1: characters up to U+00FF survive,
    // anything above cannot be stored this way.
    const QString latin = QStringLiteral("cl\u00e9-\u00ff\u00a0");
    EXPECT_EQ(UnscrambleKey(ScrambleKey(latin)), latin);
    // The euro sign lies above U+00FF and comes back as ?.
    EXPECT_EQ(UnscrambleKey(ScrambleKey(QStringLiteral("a\u20acb"))), QStringLiteral("a?b"));
}

struct TSixBitCase {
    QByteArray bytes;
    QString text;
};

void PrintTo(const TSixBitCase &c, std::ostream *out)
{
    *out << c.text.toStdString();
}

class SixBitTest : public ::testing::TestWithParam<TSixBitCase> {};

TEST_P(SixBitTest, LowBitsFirstWithoutFiller)
{
    // Both directions are checked for every row. For example, byte 0x01 gives v = 1: 1 mod 64 is B
    // and 1/64 is 0, which is A, so BA. Byte 0xFF gives 255 mod 64 = 63, which is /, and 3, which
    // is D.
    EXPECT_EQ(EncodeSixBit(GetParam().bytes), GetParam().text);
    EXPECT_EQ(DecodeSixBit(GetParam().text), GetParam().bytes);
}

// v = b0 + b1*256 + b2*65536, characters for v mod 64, v/64 mod 64, ...
INSTANTIATE_TEST_SUITE_P(Groups, SixBitTest,
                         ::testing::Values(TSixBitCase{QByteArray(), QString()},
                                           TSixBitCase{QByteArray("\x01", 1), QStringLiteral("BA")},
                                           TSixBitCase{QByteArray("\xff", 1), QStringLiteral("/D")},
                                           TSixBitCase{QByteArray("\x00\x01", 2), QStringLiteral("AEA")},
                                           TSixBitCase{QByteArray("\xff\xff\xff", 3), QStringLiteral("////")},
                                           TSixBitCase{QByteArray("\x00\x00\x01\x02", 4), QStringLiteral("AAQACA")}));

TEST(ScrambleTest, CharacterLayerIsItsOwnInverseAndStopsAfterSevenBytes)
{
    const QByteArray bytes("0123456789abcdef");
    // Applying the layer twice restores the bytes. Only the first seven bytes change, and shorter
    // input keeps its size.
    const QByteArray once = ApplyCharacterLayer(bytes);
    EXPECT_EQ(ApplyCharacterLayer(once), bytes);
    EXPECT_NE(once.left(7), bytes.left(7));
    EXPECT_EQ(once.mid(7), bytes.mid(7));
    EXPECT_EQ(ApplyCharacterLayer(QByteArray("ab")).size(), 2);
}

TEST(ScrambleTest, StreamDirectionsUndoEachOther)
{
    // All 256 byte values go through the stream step and back.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    const QByteArray scrambled = ScrambleStream(bytes);
    EXPECT_NE(scrambled, bytes);
    EXPECT_EQ(UnscrambleStream(scrambled), bytes);
}

} // namespace
