/*
 * Draws pictures straight from SVG resources with QSvgRenderer into a transparent, premultiplied
 * ARGB image of the requested size.
 */
#include "app/uPictureSource.h"

#include <QPainter>
#include <QSvgRenderer>

namespace PictureSource {

namespace {
QString resourceOf(const QString &name)
{
    return QStringLiteral(":/images/") + name + QStringLiteral(".svg");
}
} // namespace

QImage Draw(const QString &name, const QSize &pixels)
{
    QSvgRenderer renderer(resourceOf(name));
    // A missing or unparsable file, or an empty size, gives a null image.
    if (!renderer.isValid() || pixels.isEmpty())
        return QImage();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rendered without a target rectangle, so the picture is stretched over the whole image.
    renderer.render(&painter);
    return image;
}

QSize NaturalSize(const QString &name)
{
    QSvgRenderer renderer(resourceOf(name));
    return renderer.isValid() ? renderer.defaultSize() : QSize();
}

} // namespace PictureSource
