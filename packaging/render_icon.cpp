// Renders an SVG picture as a PNG whose longest side has the given size,
// keeping the picture's proportions (a square icon comes out square): the
// program icon for the icon theme folders of the installation, and every
// picture of the program for the Windows build, which has no Qt SVG.
//   quor_render_icon <icon.svg> <size> <out.png>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    // Text in a picture needs the fonts, and so an application object; no
    // display is needed for painting into an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool sizeOk = false;
    const int size = arguments.value(2).toInt(&sizeOk);
    if (arguments.size() != 4 || !sizeOk || size <= 0) {
        std::fprintf(stderr, "usage: quor_render_icon <icon.svg> <size> <out.png>\n");
        return 2;
    }
    QSvgRenderer renderer(arguments[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "quor_render_icon: %s is not a usable SVG file\n", qPrintable(arguments[1]));
        return 1;
    }
    QSize pixels(size, size);
    if (!renderer.defaultSize().isEmpty())
        pixels = renderer.defaultSize().scaled(pixels, Qt::KeepAspectRatio);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    if (!image.save(arguments[3], "PNG")) {
        std::fprintf(stderr, "quor_render_icon: cannot write %s\n", qPrintable(arguments[3]));
        return 1;
    }
    return 0;
}
