#pragma once
// The stored form of the personal fanart.tv key: character layer, CRC-seeded
// stream layer (common/uEncrypt.h, where the constants live) and a 6-bit text
// encoding over the base64 alphabet without filler characters, so one byte
// becomes two characters, two bytes three, three bytes four.
//
// Both layers work on 8-bit bytes.  The key is converted with Latin-1 (the
// 8-bit code page on every system this program builds for, where Windows would
// take its ANSI code page): characters above U+00FF cannot be kept in this
// form and come back as "?".  Keys issued by fanart.tv are hexadecimal.

#include <QByteArray>
#include <QString>

QString ScrambleKey(const QString &plain);

// No integrity check: a text changed by hand gives some other key; characters
// outside the alphabet count as 0 and a trailing lone character gives nothing.
QString UnscrambleKey(const QString &text);

// The 6-bit encoding on its own.
QString EncodeSixBit(const QByteArray &bytes);
QByteArray DecodeSixBit(const QString &text);
