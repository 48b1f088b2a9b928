/*
 * Serves pictures from PNG renderings named ":/images/<name>-<side>.png", made at each side length
 * in kRenderedPictureSides.
 */
#include "app/uPictureSource.h"

#include "app/uPictureSizes.h"

#include <QImageReader>

namespace PictureSource {

namespace {
QString resourceOf(const QString &name, int side)
{
    return QStringLiteral(":/images/%1-%2.png").arg(name).arg(side);
}
} // namespace

QImage Draw(const QString &name, const QSize &pixels)
{
    if (pixels.isEmpty())
        return QImage();
    // The smallest rendering that needs no enlarging, else the largest.
    const int wanted = qMax(pixels.width(), pixels.height());
    QImage image;
    // The sides are tried in ascending order and the loop stops at the first side at least as long
    // as the wanted one: a 30 x 20 request loads side 32, a 300 x 300 request the 256 one. A
    // rendering that is missing at any size along the way gives a null image.
    for (const int side : kRenderedPictureSides) {
        image = QImage(resourceOf(name, side));
        if (image.isNull())
            return QImage();
        if (side >= wanted)
            break;
    }
    if (image.size() != pixels)
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QSize NaturalSize(const QString &name)
{
    // Read from the largest rendering, which keeps the picture's proportions.
    QImageReader reader(resourceOf(name, kRenderedPictureSides.back()));
    return reader.size();
}

} // namespace PictureSource
