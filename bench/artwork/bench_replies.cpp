// What hostile fanart.tv replies cost the extraction, next to a megabyte of
// real entries searched with the same query (the floor: what a reply of that
// size costs when nothing in it is hostile), and a replay of every pick
// recorded over the real replies of the fixtures.
//
//   bench_replies [rounds]    (default 15 rounds of each side, taken in turn)
//
// The log is not started: the figures are the search alone.  Exit code 1 when
// a recorded pick came out differently.
#include "uBenchFigures.h"
#include "artwork/uInternet.h"
#include "config/uSettings.h"
#include "fixturelib/uFixturePicks.h"
#include "fixturelib/uHostileReplies.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace QuorFixture;

namespace {

constexpr qsizetype cMegabyte = 1 << 20;

// Entries of the fixture replies (tv 355730, album 2187d248), compact; the
// disc entry moved to disc 2 so that the search for disc 1 fails on it.
const QString cRealBackground = QStringLiteral(
    R"({"id":"177324","url":"http://assets.fanart.tv/fanart/tv/355730/showbackground/the-wheel-of-time-64eda1833ccb1.jpg","lang":"","likes":"0","season":"all"},)");
const QString cRealDisc2 = QStringLiteral(
    R"({"id":"17739","url":"http://assets.fanart.tv/fanart/music/f4a31f0a-51dd-4fa7-986d-3095c40c5ed9/cdart/fallen-4f133f8a16d25.png","likes":"0","disc":"2","size":"1000"},)");
// An entry at both bounds built to make the disc pattern backtrack: 30 quotes
// right after "url": and letters up to 2048 characters.
QString BacktrackingDisc()
{
    const QString head = QStringLiteral("{\"url\":") + QString(int(cMaxArtEntryQuotes) - 2, QLatin1Char('"'));
    return head + QString(cMaxArtEntryLength - head.size() - 2, QLatin1Char('a')) + QStringLiteral("},");
}

QString Backgrounds(const QString &reply)
{
    TArtQuery query;
    query.key = QStringLiteral("showbackground");
    query.language = QStringLiteral("de");
    return ListArtURLs(query, reply, -1).join(QLatin1Char(' '));
}

QString Disc1(const QString &reply)
{
    TArtQuery query;
    query.key = QStringLiteral("cdart");
    query.languageRule = TLanguageRule::Free;
    query.number = 1;
    query.numberKey = QStringLiteral("disc");
    return PickArtURL(query, reply);
}

struct TCase {
    const char *what;
    QString hostile;
    QString floor;                          // a megabyte of real entries, the same query
    QString (*extract)(const QString &);
    QString expected;                       // what the hostile reply must give
    double goalMs;
};

double TimeMs(const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Replays every recorded pick; returns the number that came out differently.
int ReplayRecordedPicks(int &total)
{
    const QList<QuorFixture::TRecordedPick> picks = QuorFixture::RecordedPicks();
    total = int(picks.size());
    QHash<QString, QString> replies;
    int changed = 0;
    for (const QuorFixture::TRecordedPick &pick : picks) {
        if (!replies.contains(pick.replyFile))
            replies.insert(pick.replyFile, QuorFixture::RecordedReply(pick.replyFile));
        const QString answer = QuorFixture::ReplayPick(pick, replies.value(pick.replyFile));
        if (answer != pick.expected) {
            ++changed;
            std::printf("  changed, line %d: %s\n    now: %s\n", pick.line, qPrintable(pick.what), qPrintable(answer));
        }
    }
    return changed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = std::max(15, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 15);

    const QString realBackgrounds = ArtReply("showbackground", Repeated(cRealBackground, cMegabyte) + cGoodBackground);
    const QString realDiscs = ArtReply("cdart", Repeated(cRealDisc2, cMegabyte) + cGoodDisc);
    const TCase cases[] = {
        {"backgrounds de: quote-filled entries, then a good one",
         ArtReply("showbackground", QuoteFilledEntries(365, cMegabyte) + cGoodBackground), realBackgrounds, Backgrounds,
         QStringLiteral("http://good/bg.jpg=9"), 500},
        {"backgrounds de: quote-filled entries, nothing to find",
         ArtReply("showbackground", QuoteFilledEntries(365, cMegabyte)), realBackgrounds, Backgrounds, QString(), 500},
        {"disc 1, language-free: quote-filled entries, then a good one",
         ArtReply("cdart", QuoteFilledEntries(365, cMegabyte) + cGoodDisc), realDiscs, Disc1,
         QStringLiteral("http://good/cd1.png"), 500},
        {"disc 1, language-free: real entries of disc 2, then a good one", realDiscs, realDiscs, Disc1,
         QStringLiteral("http://good/cd1.png"), 500},
        {"disc 1, language-free: backtracking entries at both bounds",
         ArtReply("cdart", Repeated(BacktrackingDisc(), cMegabyte) + cGoodDisc), realDiscs, Disc1, QString(),
         // the search budget plus the dearest single entry
         double(cArtSearchBudgetMs) + 250},
    };

    std::printf("Extraction of 1 MB replies: %d rounds of each side, taken in turn (ms: median [fastest-slowest])\n",
                rounds);
    std::printf("Bounds: entries of at most %lld characters and %lld quotes, replies of at most %lld characters, "
                "%lld ms per search\n",
                static_cast<long long>(cMaxArtEntryLength), static_cast<long long>(cMaxArtEntryQuotes),
                static_cast<long long>(cMaxReplyLength), static_cast<long long>(cArtSearchBudgetMs));
    bool allMet = true;
    for (const TCase &c : cases) {
        QString answer;
        std::vector<double> hostile;
        std::vector<double> floor;
        for (int round = 0; round < rounds; ++round) {
            hostile.push_back(TimeMs([&] { answer = c.extract(c.hostile); }));
            floor.push_back(TimeMs([&] { c.extract(c.floor); }));
        }
        const TFigure h = FigureOf(hostile);
        const TFigure f = FigureOf(floor);
        const bool right = answer == c.expected;
        const bool met = right && h.median < c.goalMs;
        allMet = allMet && met;
        std::printf("  %-62s %8.1f [%.1f-%.1f]   floor %7.1f [%.1f-%.1f]   %5.2fx   goal < %.0f ms: %s%s\n", c.what,
                    h.median, h.low, h.high, f.median, f.low, f.high, h.median / f.median, c.goalMs,
                    met ? "met" : "NOT met", right ? "" : " (wrong answer)");
    }

    int total = 0;
    const int changed = ReplayRecordedPicks(total);
    std::printf("Recorded picks over the real replies: %d of %d unchanged\n", total - changed, total);
    return changed == 0 && allMet ? 0 : 1;
}
