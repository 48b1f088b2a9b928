#pragma once
// Where the program's pictures come from: the SVG files in the resources,
// drawn with Qt SVG; or, where Qt SVG is not at hand (the Windows build), PNG
// renderings of the same files made at build time at the sizes the program
// shows them.  Resources are registered by the caller (uImages.cpp).

#include <QImage>
#include <QSize>
#include <QString>

namespace PictureSource {

// The picture images/<name> drawn to fill exactly `pixels`; a null image when
// there is no such picture.
QImage Draw(const QString &name, const QSize &pixels);

// The picture's own size (its proportions); invalid when there is none.
QSize NaturalSize(const QString &name);

} // namespace PictureSource
