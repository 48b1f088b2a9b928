// The look-up replies (TMDB, TheAudioDB, MusicBrainz) and the text helpers
// that go with them; the input is the reply.  A slow extraction is a finding.
#include "uFuzz.h"

#include "artwork/uInternet.h"
#include "common/uTools.h"

namespace {
// In milliseconds, for the four extractions together, since one timer spans them all.
constexpr qint64 cLimitMs = 1000;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QuorFuzz::TCpuTimer timer;
    timer.start();
    const QString values[] = {FirstTMDBID(reply), FirstTMDBPoster(reply),
                              FirstMusicBrainzID(reply, TMBIDSource::AudioDB),
                              FirstMusicBrainzID(reply, TMBIDSource::MusicBrainz)};
    QuorFuzz::CheckTime(timer, cLimitMs, "the look-up extractions");
    for (const QString &value : values)
        if (!reply.contains(value))
            QuorFuzz::Finding(QStringLiteral("a value that is not in the reply: ") + value);

    const QString unescaped = UnescapeJSON(reply);
    if (!reply.contains(QLatin1String("\\u")) && unescaped != reply)
        QuorFuzz::Finding(QStringLiteral("text without escapes changed by UnescapeJSON"));

    // Besides ASCII letters and digits, only these may stand unencoded; '%' is here because each
    // encoded character begins with it.
    static const QString kept = QStringLiteral("!$'()*-.@_+%");
    const QString encoded = EncodeQueryValue(SafeFileName(reply, TSafeMode::Query));
    for (const QChar c : encoded)
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || kept.contains(c)))
            QuorFuzz::Finding(QStringLiteral("a query value with a character to encode: ") + encoded);
    return 0;
}
