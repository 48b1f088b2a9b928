/*
 * Builds the 256-entry reflected CRC-32 table once, on first use, and folds each UTF-16 code unit
 * of a text into a register that starts at all ones.
 */
#include "common/uCRC.h"

#include <array>

namespace {

std::array<quint32, 256> makeTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

} // namespace

quint32 CRC32Text(const QString &text)
{
    static const std::array<quint32, 256> table = makeTable();
    quint32 reg = 0xFFFFFFFFu;
    for (const QChar c : text)
        reg = (reg >> 8) ^ table[(reg ^ c.unicode()) & 0xFFu];
    return reg;
}
