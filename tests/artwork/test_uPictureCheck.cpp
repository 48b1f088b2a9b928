// The structural picture check of the download path against the full decode,
// on a corpus of what a download can deliver instead of a picture.
#include "artwork/uInternet.h"

#include "common/uTools.h"
#include "support/uTestEnv.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

using namespace QuorTest;

namespace {

// A picture with some structure: gradients, an alpha channel for PNG.
QByteArray Encoded(const char *format, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 255 / size.width(), y * 255 / size.height(), (x ^ y) & 0xFF, (x + y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

struct TSpoiled {
    QString name;
    QByteArray data;
};

// What can arrive instead of `good`.
QList<TSpoiled> Corpus(const QByteArray &good, const QByteArray &endMarker)
{
    QList<TSpoiled> corpus = {
        {QStringLiteral("HTML page"), QByteArrayLiteral("<!DOCTYPE html><html><body>Not found</body></html>")},
        {QStringLiteral("5 bytes"), good.left(5)},
        {QStringLiteral("cut at 50%"), good.left(good.size() / 2)},
        {QStringLiteral("cut at 99%"), good.left(good.size() * 99 / 100)},
        {QStringLiteral("no end"), good.left(good.lastIndexOf(endMarker))},
        {QStringLiteral("empty"), QByteArray()},
    };
    // A changed byte at many places: header, image data, near the end.
    for (const int percent : {0, 1, 2, 5, 10, 25, 50, 75, 90, 98}) {
        QByteArray flipped = good;
        const qsizetype at = qMax<qsizetype>(1, flipped.size() * percent / 100);
        flipped[at] = char(flipped.at(at) ^ 0x5A);
        corpus.append({QStringLiteral("byte flipped at %1%").arg(percent), flipped});
    }
    return corpus;
}

class PictureCheckTest : public TIsolatedTest
{
protected:
    // The full decode of `data` saved under `suffix`.
    bool Decodes(const QByteArray &data, const QString &suffix)
    {
        const QString file = Path(QStringLiteral("picture.") + suffix);
        WriteFile(file, data);
        return CheckPicture(file);
    }
};

TEST_F(PictureCheckTest, WholePicturesPassAlsoWithPaddingAfterTheEnd)
{
    for (const auto &[format, size] : {std::pair{"png", QSize(300, 169)}, std::pair{"jpg", QSize(320, 180)}}) {
        const QByteArray good = Encoded(format, size);
        EXPECT_EQ(CheckPictureStructure(good), TPictureStructure::Whole) << format;
        EXPECT_EQ(CheckPictureStructure(good + QByteArray(4096, '\0')), TPictureStructure::Whole) << format;
    }
}

TEST_F(PictureCheckTest, RejectsEverythingTheFullDecodeRejects)
{
    for (const auto &[format, end] : {std::pair{"png", QByteArray("IEND")}, std::pair{"jpg", QByteArray("\xFF\xD9")}}) {
        const QByteArray good = Encoded(format, QSize(400, 225));
        ASSERT_TRUE(Decodes(good, QLatin1String(format)));
        int rejectedByDecode = 0;
        for (const TSpoiled &spoiled : Corpus(good, end)) {
            const TPictureStructure structure = CheckPictureStructure(spoiled.data);
            if (structure == TPictureStructure::OtherFormat) {
                // Not a PNG or JPEG any more: the download path decodes it,
                // which must reject it.
                EXPECT_FALSE(Decodes(spoiled.data, QLatin1String(format))) << format << " " << qPrintable(spoiled.name);
                continue;
            }
            if (!Decodes(spoiled.data, QLatin1String(format))) {
                ++rejectedByDecode;
                EXPECT_EQ(structure, TPictureStructure::Broken) << format << " " << qPrintable(spoiled.name);
            }
        }
        EXPECT_GT(rejectedByDecode, 0);
    }
}

// A cut download is never whole, even where a decoder would show the part
// that arrived (JPEG decoders do).
TEST_F(PictureCheckTest, CutOrEndlessPicturesAreBroken)
{
    for (const auto &[format, end] : {std::pair{"png", QByteArray("IEND")}, std::pair{"jpg", QByteArray("\xFF\xD9")}}) {
        const QByteArray good = Encoded(format, QSize(200, 120));
        for (const TSpoiled &spoiled : Corpus(good, end)) {
            if (spoiled.name.startsWith(QLatin1String("cut")) || spoiled.name == QLatin1String("no end")) {
                EXPECT_EQ(CheckPictureStructure(spoiled.data), TPictureStructure::Broken)
                    << format << " " << qPrintable(spoiled.name);
            }
        }
    }
    // Another format is left to the decoder.
    EXPECT_EQ(CheckPictureStructure(Encoded("bmp", QSize(20, 20))), TPictureStructure::OtherFormat);
}

} // namespace
