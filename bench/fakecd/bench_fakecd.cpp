// QuorFakeCD against ImageMagick's convert on the same job: a 1920x1080 JPEG,
// its centred square cut out, scaled to 1000x1000 and masked to a disc with a
// hole, written as PNG with alpha.  Each round starts both programs once, in
// turns (A B A B ...), as a user's download job would start either.
//
//   bench_fakecd [rounds]     (default 21; needs `convert`, Debian's imagemagick)
//
// Goal: QuorFakeCD's median at most convert's.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A photograph-like picture: smooth shapes with some grain, so JPEG and PNG
// have the work they have with real fan art.
QImage MakeSource()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 1080);
    sky.setColorAt(0, QColor(30, 60, 120));
    sky.setColorAt(1, QColor(230, 150, 80));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(42);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 120 + random.bounded(120), 80 + random.bounded(170), 160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(random.bounded(1920), random.bounded(1080)), 40 + random.bounded(220),
                            40 + random.bounded(160));
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = random.bounded(17) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                           std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
    return image;
}

// Processor time (user and system) of the finished child programs so far, ms.
double ChildrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct TTimes {
    double wallMs;
    double cpuMs;
};

TTimes RunOnce(const QString &program, const QStringList &arguments)
{
    const double cpuBefore = ChildrenCpuMs();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed (exit code %d)\n", qPrintable(program), process.exitCode());
        std::exit(1);
    }
    return {timer.nsecsElapsed() / 1e6, ChildrenCpuMs() - cpuBefore};
}

struct TFigures {
    double median;
    double low;  // 25th percentile
    double high; // 75th percentile
    double min;
    double max;
};

TFigures Figures(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&values](double q) { return values[size_t(q * double(values.size() - 1) + 0.5)]; };
    return {at(0.5), at(0.25), at(0.75), values.front(), values.back()};
}

void Print(const char *name, const TFigures &f)
{
    std::printf("  %-26s median %7.1f ms   IQR %7.1f .. %7.1f   min %7.1f   max %7.1f\n", name, f.median, f.low,
                f.high, f.min, f.max);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = std::max(15, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 21);
    const QString maker = QCoreApplication::applicationDirPath() + QStringLiteral("/QuorFakeCD");
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        std::fprintf(stderr, "convert not found: install Debian's imagemagick for this benchmark\n");
        return 2;
    }
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.jpg"));
    if (!MakeSource().save(source, "jpg", 90))
        return 1;

    const QStringList ours = {source, folder.filePath(QStringLiteral("ours.png")), QStringLiteral("MVM")};
    // The same crop, scale and disc mask (outer circle and centre hole).
    const QStringList theirs = {
        source, QStringLiteral("-gravity"), QStringLiteral("center"), QStringLiteral("-crop"),
        QStringLiteral("1080x1080+0+0"), QStringLiteral("+repage"), QStringLiteral("-resize"),
        QStringLiteral("1000x1000!"), QStringLiteral("("), QStringLiteral("-size"), QStringLiteral("1000x1000"),
        QStringLiteral("xc:black"), QStringLiteral("-fill"), QStringLiteral("white"), QStringLiteral("-draw"),
        QStringLiteral("circle 500,500 500,0"), QStringLiteral("-fill"), QStringLiteral("black"),
        QStringLiteral("-draw"), QStringLiteral("circle 500,500 500,437.5"), QStringLiteral(")"),
        QStringLiteral("-alpha"), QStringLiteral("off"), QStringLiteral("-compose"), QStringLiteral("CopyOpacity"),
        QStringLiteral("-composite"), QStringLiteral("PNG32:") + folder.filePath(QStringLiteral("theirs.png"))};

    // One untimed run each: file caches and the dynamic loader warm up.
    RunOnce(maker, ours);
    RunOnce(convert, theirs);
    std::vector<double> ourWall, ourCpu, theirWall, theirCpu;
    for (int round = 0; round < rounds; ++round) {
        const TTimes a = RunOnce(maker, ours);
        ourWall.push_back(a.wallMs);
        ourCpu.push_back(a.cpuMs);
        const TTimes b = RunOnce(convert, theirs);
        theirWall.push_back(b.wallMs);
        theirCpu.push_back(b.cpuMs);
    }
    std::printf("1920x1080 JPEG -> 1000x1000 disc PNG, %d rounds, alternating\n", rounds);
    std::printf(" elapsed (start to end of the program):\n");
    const TFigures a = Figures(ourWall);
    const TFigures b = Figures(theirWall);
    Print("QuorFakeCD", a);
    Print("ImageMagick convert", b);
    std::printf("  ratio of medians %.2f (goal <= 1.00: %s)\n", a.median / b.median, a.median <= b.median ? "met" : "NOT met");
    std::printf(" processor time (user + system, all threads):\n");
    const TFigures c = Figures(ourCpu);
    const TFigures d = Figures(theirCpu);
    Print("QuorFakeCD", c);
    Print("ImageMagick convert", d);
    std::printf("  ratio of medians %.2f\n", c.median / d.median);
    std::printf("  output sizes: QuorFakeCD %lld bytes, convert %lld bytes\n",
                QFileInfo(folder.filePath(QStringLiteral("ours.png"))).size(),
                QFileInfo(folder.filePath(QStringLiteral("theirs.png"))).size());
    return 0;
}
