#pragma once
// CRC-32 register over a text, as the key scrambling seeds its byte stream.

#include <QString>

// The reflected CRC-32 (zlib's polynomial) register after feeding each UTF-16
// code unit of `text`, starting from all ones and WITHOUT the final inversion:
// the result is the bitwise complement of the published CRC-32.  Only code
// units below 256 give a meaningful value (the callers feed ASCII digits).
quint32 CRC32Text(const QString &text);
