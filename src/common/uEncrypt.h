#pragma once
// The two byte layers of the personal-key scrambling and the constants both
// directions share.  This is obfuscation (it keeps the key from showing as
// readable text in the settings file), not protection: anyone with this
// source can reverse it.  Where an operating-system credential store answers,
// the key goes there instead (config/uCredentials.h).

#include <QByteArray>
#include <QtGlobal>

// The scrambling constants.  Changing any of them makes every key stored by
// an earlier build unreadable, so they are fixed for the life of the program.
namespace ScrambleConstants {
// The key text: 14 decimal digits.  Its bytes drive the character layer, and
// its CRC register (common/uCRC.h) seeds the stream layer.
inline constexpr char cKeyText[] = "40728315966021";
// Each step of the stream layer: W := ((c + W) * cStreamMultiplier + cStreamAddend) mod 65536.
inline constexpr quint16 cStreamMultiplier = 40503;
inline constexpr quint16 cStreamAddend = 15471;
static_assert(sizeof(cKeyText) == 15, "the key text has 14 digits");
} // namespace ScrambleConstants

// Character layer: the first seven bytes become NOT(byte XOR key byte); later
// bytes stay.  Its own inverse.
QByteArray ApplyCharacterLayer(const QByteArray &bytes);

// Stream layer seeded by the low 16 bits of the key text's CRC register; both
// directions feed the scrambled byte into the next state, so one undoes the other.
QByteArray ScrambleStream(const QByteArray &plain);
QByteArray UnscrambleStream(const QByteArray &scrambled);
