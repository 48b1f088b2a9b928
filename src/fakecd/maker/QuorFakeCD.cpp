// QuorFakeCD: makes a disc picture from a fan art, backdrop or cover picture.
//
//   QuorFakeCD "source" "target" MODE [extra...]
//
// The largest centred square of the source (JPEG or PNG) is scaled to
// 1000x1000 and shaped like a disc: transparent outside the outer circle and
// inside the centre hole, a clear ring around the hole, a thin rim and a light
// sheen.  MODE is MTV (series), MVM (movies) or MAM (albums), as Quor Tools
// passes it with its default FakeParameter "%s" "%t" %rm %ns; the extra text
// may add a caption on the lower part of the disc:
//   MTV  "Season N" when the extra text holds a season
//   MVM  the title, when the first extra value is a title with its year
//        ("Alien 1979"), as Quor Tools passes it with FakeAddMovie on
//   MAM  album and artist, when the extra text holds both ("Air" "Moon Safari (1998)")
// The picture is written as PNG with alpha to a temporary file in the
// target's folder and then moved into place, so the target is either the old
// file or the whole new one.
//
// Exit codes: 0 made, 2 bad arguments, 3 source unreadable or not a picture,
// 4 target not writable.  Errors go to the error output; nothing is written to
// the normal output except for --help and --version.
#include <QBuffer>
#include <QByteArray>
#include <QConicalGradient>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

enum TExitCode { ecMade = 0, ecBadArguments = 2, ecBadSource = 3, ecBadTarget = 4 };

constexpr int kSize = 1000;
constexpr qreal kCentre = kSize / 2.0;
// Radii as parts of the outer radius, close to a real 120 mm disc: a 15 mm
// hole and a clear clamping area out to 33 mm.
constexpr qreal kOuter = kCentre - 0.5;
constexpr qreal kHole = kCentre * 0.125;
constexpr qreal kClear = kCentre * 0.275;

const char *const kUsage =
    "Usage: QuorFakeCD \"source\" \"target\" MODE [extra...]\n"
    "       QuorFakeCD --help | --version\n"
    "\n"
    "Makes a 1000x1000 disc picture (PNG with transparency) from the largest\n"
    "centred square of a JPEG or PNG picture.\n"
    "\n"
    "  source  the picture to start from\n"
    "  target  the PNG file to write (replaced when it exists)\n"
    "  MODE    MTV (series), MVM (movies) or MAM (music albums)\n"
    "  extra   optional caption text:\n"
    "            MTV  a season number            -> \"Season N\"\n"
    "            MVM  \"Title Year\" first         -> the title and year\n"
    "            MAM  \"Artist\" \"Album (Year)\"    -> album and artist\n"
    "\n"
    "Exit codes: 0 made, 2 bad arguments, 3 source unreadable or not a\n"
    "picture, 4 target not writable.\n"
    "\n"
    "In Quor Tools set FakeProgram to this program and keep FakeParameter\n"
    "at its default: \"%s\" \"%t\" %rm %ns\n";

void PrintError(const QString &text)
{
    std::fprintf(stderr, "QuorFakeCD: %s\n", text.toLocal8Bit().constData());
}

// The arguments as the system gave them (on Windows the wide command line,
// so titles in any script survive).
QStringList Arguments(int argc, char **argv)
{
    QStringList arguments;
#ifdef Q_OS_WIN
    Q_UNUSED(argc)
    Q_UNUSED(argv)
    int count = 0;
    if (LPWSTR *wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            arguments.append(QString::fromWCharArray(wide[i]));
        ::LocalFree(wide);
    }
#else
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
#endif
    return arguments;
}

struct TRequest {
    QString source;
    QString target;
    QStringList caption; // lines, empty: no caption
};

// The caption lines of a mode's extra text.
QStringList Caption(const QString &mode, const QStringList &extra)
{
    QStringList values;
    for (const QString &value : extra)
        if (!value.trimmed().isEmpty())
            values.append(value.simplified());
    if (values.isEmpty())
        return {};
    if (mode == QLatin1String("MTV"))
        return {QStringLiteral("Season ") + values.join(QLatin1Char(' '))};
    if (mode == QLatin1String("MVM")) {
        // Without the title the first value is the certification.
        static const QRegularExpression titleAndYear(QStringLiteral("^(.+) ((?:18|19|20|21)\\d\\d)$"));
        const QRegularExpressionMatch match = titleAndYear.match(values.first());
        if (!match.hasMatch())
            return {};
        return {match.captured(1) + QStringLiteral(" (") + match.captured(2) + QLatin1Char(')')};
    }
    if (values.size() >= 2)
        return {values.at(1), values.at(0)};
    return {values.first()};
}

// A JPEG whose last scan has no end marker was cut off: the decoder would fill
// the missing part with grey and call it a picture.  (A cut-off PNG fails to
// decode by itself.)
bool IsCutOffJpeg(const QByteArray &data)
{
    if (!data.startsWith("\xFF\xD8"))
        return false;
    const qsizetype lastScan = data.lastIndexOf("\xFF\xDA");
    return lastScan < 0 || data.indexOf("\xFF\xD9", lastScan) < 0;
}

// The largest centred square of the source, scaled to kSize; nullopt with an
// error line when the source cannot be read.
std::optional<QImage> ReadSquare(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PrintError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    if (IsCutOffJpeg(data)) {
        PrintError(QStringLiteral("%1 is cut off (an incomplete picture)").arg(path));
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty()) {
        PrintError(QStringLiteral("%1 is not a picture").arg(path));
        return std::nullopt;
    }
    // The centred square is the same after any turn or flip the picture's
    // orientation tag asks for, so it can be cut before the turn.
    const int side = qMin(size.width(), size.height());
    reader.setClipRect(QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side));
    const QImage square = reader.read();
    if (square.isNull()) {
        PrintError(QStringLiteral("%1 is not a readable picture: %2").arg(path, reader.errorString()));
        return std::nullopt;
    }
    if (square.size() == QSize(kSize, kSize))
        return square;
    return square.scaled(kSize, kSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPainterPath Ring(qreal outer, qreal inner)
{
    QPainterPath path;
    path.addEllipse(QPointF(kCentre, kCentre), outer, outer);
    path.addEllipse(QPointF(kCentre, kCentre), inner, inner);
    return path; // odd-even fill: the band between the circles
}

void StrokeCircle(QPainter &painter, qreal radius, const QColor &colour, qreal width)
{
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(kCentre, kCentre), radius, radius);
}

void DrawCaption(QPainter &painter, const QStringList &lines)
{
    // Small, centred on the lower part of the printed band, with a dark
    // outline so it reads on light and dark pictures alike.
    qreal baseline = kCentre + kCentre * 0.60;
    qreal pixelSize = 40;
    for (const QString &line : lines) {
        QFont font;
        font.setPixelSize(int(pixelSize));
        font.setWeight(QFont::DemiBold);
        const QFontMetricsF metrics(font);
        const QString text = metrics.elidedText(line, Qt::ElideRight, kSize * 0.62);
        QPainterPath path;
        path.addText(kCentre - metrics.horizontalAdvance(text) / 2, baseline, font, text);
        painter.setPen(QPen(QColor(0, 0, 0, 170), pixelSize / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 235));
        painter.drawPath(path);
        baseline += metrics.height() * 0.95;
        pixelSize *= 0.8;
    }
}

QImage MakeDisc(const QImage &square, const QStringList &caption)
{
    QImage disc(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    QPainter painter(&disc);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath body = Ring(kOuter, kHole);

    // The print: on a dark base, so a picture with transparency still gives
    // a solid disc.
    painter.fillPath(body, QColor(24, 24, 28));
    painter.fillPath(body, QBrush(square));

    // Sheen: two soft light wedges, as a disc catches the light.
    QConicalGradient sheen(QPointF(kCentre, kCentre), 35);
    const QColor none(255, 255, 255, 0);
    const QColor light(255, 255, 255, 46);
    sheen.setStops({{0.00, none}, {0.08, light}, {0.17, none}, {0.50, none}, {0.58, light}, {0.67, none}, {1.00, none}});
    painter.fillPath(body, sheen);
    QRadialGradient depth(QPointF(kCentre, kCentre), kOuter);
    depth.setStops({{0.0, QColor(0, 0, 0, 0)}, {0.85, QColor(0, 0, 0, 0)}, {1.0, QColor(0, 0, 0, 60)}});
    painter.fillPath(body, depth);

    // The clear plastic around the hole lets the background through.
    const QPainterPath clear = Ring(kClear, kHole);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillPath(clear, QColor(0, 0, 0, 110));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillPath(clear, QColor(235, 240, 245, 40));
    StrokeCircle(painter, kClear, QColor(255, 255, 255, 150), 2.5);
    StrokeCircle(painter, kClear - 3, QColor(0, 0, 0, 60), 1.5);
    StrokeCircle(painter, kHole + 1, QColor(255, 255, 255, 120), 2);

    // Rim: a dark edge with a light line just inside it.
    StrokeCircle(painter, kOuter - 2, QColor(0, 0, 0, 140), 4);
    StrokeCircle(painter, kOuter - 6, QColor(255, 255, 255, 70), 1.5);

    if (!caption.isEmpty())
        DrawCaption(painter, caption);
    painter.end();
    return disc;
}

bool WriteDisc(const QImage &disc, const QString &target)
{
    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        PrintError(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
        return false;
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(disc)) {
        PrintError(QStringLiteral("cannot write %1: %2").arg(target, writer.errorString()));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        PrintError(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's own notes (a missing runtime folder of the offscreen platform, and
    // the like) are no errors of this program; its error output is for those.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const QStringList arguments = Arguments(argc, argv).mid(1);
    if (arguments.size() == 1 && (arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h"))) {
        std::fputs(kUsage, stdout);
        return ecMade;
    }
    if (arguments.size() == 1 && arguments.first() == QLatin1String("--version")) {
        std::printf("QuorFakeCD %s\n", QUOR_VERSION);
        return ecMade;
    }
    if (arguments.size() < 3) {
        std::fputs(kUsage, stderr);
        return ecBadArguments;
    }
    const QString mode = arguments.at(2).toUpper();
    if (mode != QLatin1String("MTV") && mode != QLatin1String("MVM") && mode != QLatin1String("MAM")) {
        PrintError(QStringLiteral("unknown MODE \"%1\" (MTV, MVM or MAM)").arg(arguments.at(2)));
        std::fputs(kUsage, stderr);
        return ecBadArguments;
    }
    const TRequest request{arguments.at(0), arguments.at(1), Caption(mode, arguments.mid(3))};
    if (request.source.isEmpty() || request.target.isEmpty()) {
        PrintError(QStringLiteral("the source and the target must not be empty"));
        std::fputs(kUsage, stderr);
        return ecBadArguments;
    }

    // Text needs the font system, which needs a GUI application object; a
    // disc without a caption starts faster with the core one alone.  Either
    // puts this program's own folder on the plugin path, where an installed
    // copy finds its image format plugins (JPEG).  Qt's own options are kept
    // out of its reach: an extra value may be any title.
    std::unique_ptr<QCoreApplication> application;
    int applicationArgc = 1;
    char *applicationArgv[] = {argv[0], nullptr};
    if (!request.caption.isEmpty()) {
#ifndef Q_OS_WIN
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        application = std::make_unique<QGuiApplication>(applicationArgc, applicationArgv);
    } else {
        application = std::make_unique<QCoreApplication>(applicationArgc, applicationArgv);
    }

    const std::optional<QImage> square = ReadSquare(request.source);
    if (!square)
        return ecBadSource;
    if (!WriteDisc(MakeDisc(*square, request.caption), request.target))
        return ecBadTarget;
    return ecMade;
}
