/*
 * Finds when a 64-bit PE image was linked by reading its headers, and formats that time for the
 * log. PEBuildTimeStamp takes the file header's stamp. When that is the fixed linker value,
 * resourceDirectoryStamp walks the section table to the resource directory's MS-DOS stamp.
 * BuildDateText falls back to the compiled-in build time only for the running program itself.
 */
#include "platform/uPEImage.h"

#include "common/DateTime.h"
#include "platform/uPlatform.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>

namespace Platform {

namespace {

constexpr quint32 kFixedLinkerStamp = 0x2A425E19;
constexpr int kNtHeadersSize = 264; // signature + file header + PE32+ optional header
constexpr int kSectionHeaderSize = 40;

QByteArray readAt(QIODevice &device, qint64 offset, qint64 size)
{
    // A bad offset or a failed seek gives an empty array, and a short read gives fewer bytes.
    // Callers check the size because word and dword do no bounds check.
    if (offset < 0 || !device.seek(offset))
        return QByteArray();
    return device.read(size);
}

quint16 word(const QByteArray &data, int offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

quint32 dword(const QByteArray &data, int offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

// MS-DOS date (high word) and time (low word), taken as UTC.
qint64 dosStampToUnix(quint32 stamp)
{
    const QDateTime moment = DosDateTime(quint16(stamp >> 16), quint16(stamp & 0xFFFF));
    if (!moment.isValid())
        return 0;
    // The result is rebuilt as UTC whatever time spec DosDateTime returns. An invalid DOS stamp
    // gives 0, meaning no time stamp.
    return QDateTime(moment.date(), moment.time(), Qt::UTC).toSecsSinceEpoch();
}

qint64 resourceDirectoryStamp(QIODevice &image, qint64 ntOffset, const QByteArray &nt)
{
    const quint16 sections = word(nt, 6);
    const quint16 optionalSize = word(nt, 20);
    // The header must be PE32+ with room for the data directories (240 bytes). The resource entry
    // is directory 2, 8 bytes each, from offset 112 of the optional header, so its RVA lies at 24
    // + 112 + 16 = 152 and its size at 156.
    if (optionalSize < 240 || word(nt, 24) != 0x020B)
        return kFixedLinkerStamp;
    const quint32 resourceRva = dword(nt, 24 + 112 + 2 * 8);
    const quint32 resourceSize = dword(nt, 24 + 112 + 2 * 8 + 4);
    const QByteArray table =
        readAt(image, ntOffset + 24 + optionalSize, qint64(sections) * kSectionHeaderSize);
    if (table.size() < qint64(sections) * kSectionHeaderSize)
        return kFixedLinkerStamp;
    for (int i = 0; i < sections; ++i) {
        const int base = i * kSectionHeaderSize;
        const quint64 virtualAddress = dword(table, base + 12);
        const quint64 rawSize = dword(table, base + 16);
        const quint64 rawPointer = dword(table, base + 20);
        // The section whose raw data covers the whole resource directory holds it. Its file offset
        // is rawPointer + rva - virtualAddress: a section at 0x3000 stored at 0x400 with rva
        // 0x3100 gives 0x500. The directory's stamp is at offset 4.
        if (virtualAddress <= resourceRva && virtualAddress + rawSize >= quint64(resourceRva) + resourceSize) {
            const QByteArray directory = readAt(image, qint64(rawPointer + resourceRva - virtualAddress), 16);
            if (directory.size() < 16)
                return kFixedLinkerStamp;
            return dosStampToUnix(dword(directory, 4));
        }
    }
    return kFixedLinkerStamp;
}

} // namespace

qint64 PEBuildTimeStamp(QIODevice &image)
{
    const QByteArray dos = readAt(image, 0, 64);
    qint64 ntOffset = 0;
    // Without the DOS signature, the NT headers are looked for at offset 0.
    if (dos.size() == 64 && word(dos, 0) == 0x5A4D)
        ntOffset = dword(dos, 60);
    const QByteArray nt = readAt(image, ntOffset, kNtHeadersSize);
    if (nt.size() < kNtHeadersSize || dword(nt, 0) != 0x00004550)
        return 0;
    const quint32 stamp = dword(nt, 8);
    if (stamp != kFixedLinkerStamp)
        return stamp;
    return resourceDirectoryStamp(image, ntOffset, nt);
}

QString FormatBuildTime(qint64 secondsSince1970)
{
    if (secondsSince1970 == 0)
        return QString();
    return QDateTime::fromSecsSinceEpoch(secondsSince1970, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
           + QStringLiteral(" GMT");
}

QString BuildDateText(const QString &file)
{
    QFile image(file);
    if (!image.open(QIODevice::ReadOnly))
        return QString();
    const qint64 stamp = PEBuildTimeStamp(image);
    // A stamp of 0 means no usable PE stamp. The running program is recognised by comparing
    // canonical paths.
    if (stamp != 0)
        return FormatBuildTime(stamp);
    const QDateTime built = EmbeddedBuildTime();
    if (built.isValid() && QFileInfo(file).canonicalFilePath() == QFileInfo(ExecutablePath()).canonicalFilePath())
        return FormatBuildTime(built.toSecsSinceEpoch());
    return QString();
}

} // namespace Platform
