// The build date read from a program file's PE headers; the input is the file.
#include "uFuzz.h"

#include "platform/uPEImage.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer image(&bytes);
    image.open(QIODevice::ReadOnly);
    const qint64 stamp = Platform::PEBuildTimeStamp(image);
    const QString text = Platform::FormatBuildTime(stamp);
    if ((stamp == 0) != text.isEmpty())
        QuorFuzz::Finding(QStringLiteral("time stamp %1 formatted as \"%2\"").arg(stamp).arg(text));
    return 0;
}
