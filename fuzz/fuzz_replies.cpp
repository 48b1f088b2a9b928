// fanart.tv replies: PickArtURL and ListArtURLs with a query chosen by the
// input's last bytes, over the rest of the input as the reply.  Besides
// crashes and memory errors, a search that takes longer than its budget
// allows is a finding.
#include "uFuzz.h"

#include "artwork/uInternet.h"
#include "config/uSettings.h"

#include <QRandomGenerator>

#include <fuzzer/FuzzedDataProvider.h>

#include <iterator>

namespace {

const char *const cKeys[] = {"hdclearart", "clearart",   "showbackground", "seasonbanner",    "seasonthumb",
                             "cdart",      "albumcover", "tvposter",       "artistbackground", "moviedisc"};
const char *const cLanguages[] = {"", "en", "de", "fr", "hu"};

// The budget bounds the pattern search; the rest (finding the array, the
// log lines) is linear.  One entry's search may run past the budget.
constexpr qint64 cLimitMs = cArtSearchBudgetMs + 500;

template <size_t N>
QString OneOf(FuzzedDataProvider &input, const char *const (&values)[N])
{
    return QString::fromLatin1(values[input.ConsumeIntegralInRange<size_t>(0, N - 1)]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    TArtQuery query;
    query.key = OneOf(input, cKeys);
    if (input.ConsumeBool())
        query.fallbackKey = OneOf(input, cKeys);
    query.language = OneOf(input, cLanguages);
    query.languageRule = input.ConsumeBool() ? TLanguageRule::Free : TLanguageRule::Preferred;
    if (input.ConsumeBool()) {
        query.number = input.ConsumeIntegralInRange(0, 20);
        query.numberKey = input.ConsumeBool() ? QStringLiteral("season") : QStringLiteral("disc");
    }
    QRandomGenerator random(7);
    if (input.ConsumeBool()) {
        query.choice = TArtChoice::Random;
        query.random = &random;
    }
    LanguageAny = input.ConsumeBool();
    const int maxCount = input.ConsumeIntegralInRange(-1, 5);
    const std::string text = input.ConsumeRemainingBytesAsString();
    const QString reply = QString::fromUtf8(text.data(), qsizetype(text.size()));

    QuorFuzz::TCpuTimer timer;
    timer.start();
    const QString picked = PickArtURL(query, reply);
    QuorFuzz::CheckTime(timer, cLimitMs, "PickArtURL");
    if (!picked.isEmpty() && !reply.contains(picked))
        QuorFuzz::Finding(QStringLiteral("picked an address that is not in the reply: ") + picked);

    timer.restart();
    const QStringList listed = ListArtURLs(query, reply, maxCount);
    QuorFuzz::CheckTime(timer, cLimitMs, "ListArtURLs");
    if (maxCount >= 0 && listed.size() > maxCount)
        QuorFuzz::Finding(QStringLiteral("listed %1 entries, at most %2 asked").arg(listed.size()).arg(maxCount));
    return 0;
}
