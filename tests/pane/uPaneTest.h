#pragma once
// Pictures written for the pane's tests: real PNG and JPEG files of a chosen
// size, some with transparent parts.
#include "support/uTestEnv.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

namespace QuorTest {

// A picture of `size`, transparent around an opaque block in its middle
// when `transparent`, else one opaque colour; saved in `format` at `path`.
inline void WritePicture(const QString &path, const QSize &size, const char *format = "PNG",
                         bool transparent = false, const QColor &colour = QColor(0x20, 0x60, 0xC0))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(transparent ? Qt::transparent : colour);
    if (transparent) {
        QPainter painter(&image);
        painter.fillRect(QRect(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2), colour);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    WriteFile(path, bytes);
}

} // namespace QuorTest
