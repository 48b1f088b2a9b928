// Packs square PNG pictures into one Windows icon file (.ico), each picture
// kept as PNG inside it (as Windows Vista and later read them).
//   quor_make_ico <out.ico> <size>:<picture.png>...
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QtEndian>

#include <cstdio>

namespace {

// Two bytes, low byte first, the order the icon format uses: 300 gives 0x2C then 0x01.
void appendLe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// The four-byte form, used for each picture's length and offset.
void appendLe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: quor_make_ico <out.ico> <size>:<picture.png>...\n");
        return 2;
    }
    QList<QPair<int, QByteArray>> pictures;
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const qsizetype colon = argument.indexOf(QLatin1Char(':'));
        bool sizeOk = false;
        const int size = argument.left(colon).toInt(&sizeOk);
        QFile file(argument.mid(colon + 1));
        // Split at the first colon; without one, colon is -1 and the argument is refused. Sizes
        // above 256 are refused because a directory entry stores width and height in one byte
        // each. The file's contents are not checked to be PNG.
        if (colon < 0 || !sizeOk || size <= 0 || size > 256 || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "quor_make_ico: cannot use %s\n", argv[i]);
            return 1;
        }
        pictures.append({size, file.readAll()});
    }
    QByteArray ico;
    appendLe16(ico, 0); // reserved
    appendLe16(ico, 1); // an icon
    appendLe16(ico, quint16(pictures.size()));
    // The first picture's data starts after the 6-byte header and one 16-byte entry per picture:
    // three pictures put it at 54.
    quint32 offset = quint32(6 + 16 * pictures.size());
    for (const auto &[size, png] : pictures) {
        ico.append(char(size == 256 ? 0 : size)); // width, 0 means 256
        ico.append(char(size == 256 ? 0 : size)); // height
        ico.append(char(0));                      // no palette
        ico.append(char(0));                      // reserved
        appendLe16(ico, 1);                       // colour planes
        appendLe16(ico, 32);                      // bits per pixel
        appendLe32(ico, quint32(png.size()));
        appendLe32(ico, offset);
        // Each offset is the previous one plus that picture's length, matching the order the data
        // is appended below: with two entries and pictures of 1000 and 2000 bytes, the offsets are
        // 38 and 1038.
        offset += quint32(png.size());
    }
    for (const auto &picture : pictures)
        ico.append(picture.second);
    QFile out(QString::fromLocal8Bit(argv[1]));
    // A short write counts as a failure, as does a file that cannot be opened.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(ico) != ico.size()) {
        std::fprintf(stderr, "quor_make_ico: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
