/*
 * Builds fanart.tv reply texts for the tests: two good entries, padding by whole repeated units,
 * one art array around entries, and entries that end in runs of quotes.
 */
#include "uHostileReplies.h"

namespace QuorFixture {

const QString cGoodBackground = QStringLiteral(R"({"id":"9","url":"http://good/bg.jpg","lang":"de","likes":"0"})");
const QString cGoodDisc =
    QStringLiteral(R"({"id":"9","url":"http://good/cd1.png","likes":"0","disc":"1","size":"1000"})");

QString Repeated(const QString &unit, qsizetype size)
{
    QString text;
    // The last unit may overshoot `size` by less than one unit: a 4-character unit with size 10
    // gives 12 characters; size 0 or less gives empty text.
    text.reserve(size + unit.size());
    while (text.size() < size)
        text += unit;
    return text;
}

QString ArtReply(const char *key, const QString &entries)
{
    return QStringLiteral("{\"%1\":[%2]}").arg(QLatin1String(key), entries);
}

QString QuoteFilledEntries(int quotes, qsizetype size)
{
    // Every entry ends in a comma, so the text ends in a trailing comma.
    return Repeated(QStringLiteral("{\"id\":\"1\",\"url\":\"http://bad/") + QString(quotes, QLatin1Char('"'))
                        + QStringLiteral("\"},"),
                    size);
}

} // namespace QuorFixture
