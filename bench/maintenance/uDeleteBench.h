#pragma once
// What the deleting benchmarks share: their arguments, the private trash, the
// alternating rounds and the report.
//
//   <bench> [files] [rounds] [off|on|both]
//       (default 100000 files, 15 rounds, both: trash off, then on)
//
// At least 15 rounds; fewer (at least 3) only when asked for, for a side that
// takes minutes a round, and the report says so.
#include "uBenchFigures.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

struct TDeleteBenchArgs {
    int files = 100000;
    int rounds = 15;
    std::vector<bool> trashModes; // false: for good, true: to the trash
};

inline TDeleteBenchArgs DeleteBenchArgs(int argc, char **argv)
{
    TDeleteBenchArgs args;
    args.files = argc > 1 ? std::max(100, atoi(argv[1])) : 100000;
    args.rounds = std::max(3, argc > 2 ? atoi(argv[2]) : 15);
    const QByteArray mode = argc > 3 ? QByteArray(argv[3]) : QByteArrayLiteral("both");
    if (mode != "on")
        args.trashModes.push_back(false);
    if (mode != "off")
        args.trashModes.push_back(true);
    return args;
}

// Empties the trash below `data` (the run's private XDG data folder).
inline void ResetTrash(const QString &data)
{
    QDir(data + QStringLiteral("/Trash")).removeRecursively();
    QDir().mkpath(data + QStringLiteral("/Trash/files"));
    QDir().mkpath(data + QStringLiteral("/Trash/info"));
}

// The rounds of one trash mode: the job, then the floor, each on a tree
// `fill` makes anew and an empty trash; both must delete half the files.
// Prints every round and the figures; false when a side deleted otherwise.
inline bool RunDeleteBench(const char *job, const char *what, const TDeleteBenchArgs &args, bool trash,
                           const QString &data, const std::function<void()> &fill,
                           const std::function<int()> &runJob, const std::function<int()> &runFloor)
{
    std::vector<double> jobTimes, floorTimes, ratios;
    for (int round = 0; round < args.rounds; ++round) {
        QElapsedTimer timer;
        ResetTrash(data);
        fill();
        timer.start();
        const int jobDeleted = runJob();
        jobTimes.push_back(timer.nsecsElapsed() / 1e6);

        ResetTrash(data);
        fill();
        timer.start();
        const int floorDeleted = runFloor();
        floorTimes.push_back(timer.nsecsElapsed() / 1e6);
        if (jobDeleted != floorDeleted || jobDeleted != args.files / 2) {
            std::fprintf(stderr, "%s deleted %d, the loop %d, expected %d\n", job, jobDeleted, floorDeleted, args.files / 2);
            return false;
        }
        ratios.push_back(jobTimes.back() / floorTimes.back());
        std::fprintf(stderr, "  round %d (%s): job %.1f ms, loop %.1f ms\n", round + 1, trash ? "trash" : "for good",
                     jobTimes.back(), floorTimes.back());
    }
    const TFigure a = FigureOf(jobTimes), b = FigureOf(floorTimes), r = FigureOf(ratios);
    std::printf("%d %s, %d deleted, %s, %d rounds%s\n", args.files, what, args.files / 2,
                trash ? "to the trash" : "for good", args.rounds, args.rounds < 15 ? " (fewer than 15: long rounds)" : "");
    std::printf("  %-20s median %10.1f ms  min %10.1f  max %10.1f\n", job, a.median, a.low, a.high);
    std::printf("  %-20s median %10.1f ms  min %10.1f  max %10.1f\n", "plain loop (floor)", b.median, b.low, b.high);
    std::printf("  ratio of medians %.2f; per round median %.2f (min %.2f, max %.2f) (goal: at most 2)\n",
                a.median / b.median, r.median, r.low, r.high);
    std::fflush(stdout);
    return true;
}
