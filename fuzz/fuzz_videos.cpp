// The reply parsers of the music-video job: Last.fm top tracks and similar
// artists, TheAudioDB music videos and artist names, and track pages, chosen
// by the input's first byte, over the rest of the input as the reply.
// Besides crashes and memory errors, a parse that takes longer than its
// search budget allows is a finding.
#include "uFuzz.h"

#include "config/uSettings.h"
#include "videos/uYouTube.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// The budget bounds the list searches; one entry's search may run past it,
// and the rest (finding the entries, the log lines) is linear.
constexpr qint64 cLimitMs = cVideoSearchBudgetMs + 500;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int parser = input.ConsumeIntegralInRange(0, 4);
    YoutubeCorrect = input.ConsumeBool();
    YoutubeADBCover = input.ConsumeBool();
    const std::string text = input.ConsumeRemainingBytesAsString();
    const QString reply = QString::fromUtf8(text.data(), qsizetype(text.size()));

    TCandidateList list;
    QuorFuzz::TCpuTimer timer;
    timer.start();
    int found = 0;
    switch (parser) {
    case 0:
        found = ParseTopTracks(list, reply);
        break;
    case 1:
        found = ParseSimilarArtists(list, reply);
        break;
    case 2:
        found = ParseAudioDBVideos(list, reply);
        break;
    case 3:
        ParseAudioDBArtist(reply);
        break;
    default:
        ParseYouTubeID(reply);
        break;
    }
    QuorFuzz::CheckTime(timer, cLimitMs, "video reply parser");
    if (parser <= 2 && found > list.size())
        QuorFuzz::Finding(QStringLiteral("%1 entries counted, %2 listed").arg(found).arg(list.size()));
    return 0;
}
