// The file-name helpers: SafeFileName in both modes, the background-name
// matcher and the mask matcher, on names and masks taken from the input.
#include "uFuzz.h"

#include "common/uTools.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Takes up to maxBytes bytes of the input and decodes them as UTF-8, so invalid sequences also
// reach the helpers, as replacement characters.
QString Text(FuzzedDataProvider &input, size_t maxBytes)
{
    const std::string bytes = input.ConsumeRandomLengthString(maxBytes);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

bool NamesAFolder(const QString &name)
{
    // "." and ".." name the current and parent folder, so no name made safe may be exactly either.
    return name == QLatin1String(".") || name == QLatin1String("..");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The three strings come from the one input in this order; changing the order changes what
    // every saved input means.
    const QString name = Text(input, 512);
    const QString mask = Text(input, 64);
    const QString fileName = Text(input, 512);

    // Together with every character below 32, these are the characters a file name made safe may
    // not hold.
    static const QString forbidden = QStringLiteral("/\\:?*<>|\"");
    const QString plain = SafeFileName(name, TSafeMode::FileName);
    for (const QChar c : plain)
        if (c.unicode() < 32 || forbidden.contains(c))
            QuorFuzz::Finding(QStringLiteral("a character a file name cannot hold: ") + plain);
    const QString query = SafeFileName(name, TSafeMode::Query);
    for (const QString &safe : {plain, query})
        if (NamesAFolder(safe))
            QuorFuzz::Finding(QStringLiteral("a safe name that names a folder: ") + safe);
    if (query.contains(QLatin1Char('!')) || query.contains(QLatin1Char('&')))
        QuorFuzz::Finding(QStringLiteral("a query name with ! or &: ") + query);

    // Appending ".jpg" to a name must make its own background exactly when the name is not empty:
    // "abc" must give true, and "" false.
    if (IsBackgroundFileOf(plain + QStringLiteral(".jpg"), plain) != !plain.isEmpty())
        QuorFuzz::Finding(QStringLiteral("an artist's own background not recognised: ") + plain);
    // The result is not checked; only a crash or memory error here is a finding.
    IsBackgroundFileOf(fileName, plain);

    QuorFuzz::TCpuTimer timer;
    timer.start();
    MatchesMask(fileName, mask);
    // More than 1000 ms of CPU time in one mask match is a finding.
    QuorFuzz::CheckTime(timer, 1000, "MatchesMask");
    return 0;
}
