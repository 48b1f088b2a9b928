// Values out of reply texts: picture addresses from fanart.tv replies, ids
// from the look-up services, and the JSON and query text helpers.
#include "artwork/uInternet.h"

#include "common/uLogging.h"
#include "config/uSettings.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr QRegularExpression::PatternOptions kPatternOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// The reply formats' contract: these patterns are kept character for character.
const QString kArtArrayPattern = QStringLiteral(R"re(\"%1.+?\[([^\]]+?)\])re");
const QString kEntryPattern = QStringLiteral(R"re(url.\:[^}]*?\"([^}]+?)\"[^}]+?(.lang.\:[^}]?\"(%1)\"))re");
const QString kBackgroundPattern =
    QStringLiteral(R"re(\"id.\:[^}]*?\"([^}]+?)\"[^}]+?url.\:[^}]*?\"([^}]+?)\"([^}]+?lang.\:[^}]*?\"(%1)\"))re");
const QString kAnyLanguage = QStringLiteral("[^}]+?");
const QString kWrongAddress = QStringLiteral("/0/");

// Group numbers of the address, the language and the picture id in a pattern.
struct TEntryGroups {
    int url;
    int language;
    int id; // 0: none
};
constexpr TEntryGroups kEntryGroups{1, 3, 0};
constexpr TEntryGroups kBackgroundGroups{2, 4, 1};

// Keys, languages and number keys are plain words; escaping keeps them so and
// keeps anything else from becoming part of a pattern.
QString Literal(const QString &text)
{
    return QRegularExpression::escape(text);
}

// Where the art-array pattern can match: only at the key's first occurrence.
// From a later occurrence it could reach no bracket pair that the first one
// cannot reach too, so anchoring there gives the same array and keeps a reply
// full of key names from being searched once per name.
QString ArtArray(const QString &reply, const QString &key)
{
    if (key.isEmpty())
        return QString();
    const QRegularExpression start(QStringLiteral(R"re(\")re") + Literal(key), kPatternOptions);
    const qsizetype first = start.match(reply).capturedStart();
    if (first < 0)
        return QString();
    const QRegularExpression pattern(QString(kArtArrayPattern).replace(QStringLiteral("%1"), Literal(key)),
                                     kPatternOptions);
    return pattern.match(reply, first, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
        .captured(1);
}

// The search of one art array for one query, over all its passes.
//
// None of the entry patterns' quantifiers can cross a "}", so searching the
// array entry by entry (each piece of text up to and including its "}") finds
// exactly the matches a search of the whole array finds, while the time one
// entry can cost stays bounded.  An entry far larger than any real one is
// left out, and the search ends when it has taken longer than the query's
// budget (what was found until then stands); each is logged once.
class TArtSearch
{
public:
    TArtSearch(const TArtQuery &query, const QString &reply)
        : m_budgetMs(query.searchBudgetMs)
    {
        m_key = query.key;
        m_array = ArtArray(reply, m_key);
        if (m_array.isEmpty() && !query.fallbackKey.isEmpty()) {
            m_key = query.fallbackKey;
            m_array = ArtArray(reply, m_key);
        }
        m_timer.start();
    }
    Q_DISABLE_COPY_MOVE(TArtSearch)

    bool Found() const { return !m_array.isEmpty(); }

    // Appends the entries `pattern` finds; addresses with "/0/" are logged
    // and left out.
    void Collect(const QString &pattern, TEntryGroups groups, QStringList &into)
    {
        const QRegularExpression expression(pattern, kPatternOptions);
        const QStringView text(m_array);
        qsizetype skipped = 0;
        for (qsizetype start = 0; start < text.size();) {
            if (m_timer.elapsed() >= m_budgetMs) {
                Stop(text.size() - start);
                return;
            }
            qsizetype end = text.indexOf(QLatin1Char('}'), start);
            end = end < 0 ? text.size() : end + 1;
            const QStringView entry = text.sliced(start, end - start);
            start = end;
            if (entry.size() > cMaxArtEntryLength || entry.count(QLatin1Char('"')) > cMaxArtEntryQuotes) {
                ++skipped;
                continue;
            }
            QRegularExpressionMatchIterator matches = expression.globalMatch(entry);
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                const QString url = match.captured(groups.url);
                if (url.contains(kWrongAddress)) {
                    WriteLog(4, QStringLiteral("Wrong URL: [") + match.captured(groups.language)
                                    + QStringLiteral("] ") + url + QStringLiteral(" skipped."));
                    continue;
                }
                into.append(groups.id == 0 ? url : url + QLatin1Char('=') + match.captured(groups.id));
            }
        }
        if (skipped > 0 && !m_skipLogged) {
            WriteLog(3, QStringLiteral("- %1 %2 entries skipped: longer than %3 characters or more than %4 quotes.")
                            .arg(skipped)
                            .arg(m_key)
                            .arg(cMaxArtEntryLength)
                            .arg(cMaxArtEntryQuotes));
            m_skipLogged = true;
        }
    }

private:
    void Stop(qsizetype unsearched)
    {
        if (!m_stopped)
            WriteLog(3, QStringLiteral("- Search of %1 stopped after %2 ms: %3 of %4 characters not searched.")
                            .arg(m_key)
                            .arg(m_timer.elapsed())
                            .arg(unsearched)
                            .arg(m_array.size()));
        m_stopped = true;
    }

    QString m_key;   // the key whose array is searched
    QString m_array; // its text
    qint64 m_budgetMs;
    QElapsedTimer m_timer;
    bool m_skipLogged = false;
    bool m_stopped = false;
};

QString NumberClause(const TArtQuery &query)
{
    if (query.number == -1)
        return QString();
    return QStringLiteral(R"re(([^}]+?.)re") + Literal(query.numberKey) + QStringLiteral(R"re(.\:..?)re")
           + QString::number(query.number) + QStringLiteral(R"re(\"))re");
}

// Whether a reply is short enough to be searched; a longer one is logged once.
bool Searchable(const QString &reply)
{
    if (reply.size() <= cMaxReplyLength)
        return true;
    WriteLog(3, QStringLiteral("- Reply of %1 characters not searched: longer than %2.")
                    .arg(reply.size())
                    .arg(cMaxReplyLength));
    return false;
}

// "Lang: [de/en] " for the log, or nothing for language-free picks.
QString LanguagePart(const TArtQuery &query, const QString &label)
{
    if (query.languageRule == TLanguageRule::Free)
        return QString();
    const QString asked = query.language.isEmpty() ? QString() : query.language + QLatin1Char('/');
    return QStringLiteral("Lang: [") + asked + label + QStringLiteral("] ");
}

QString InitialLabel(const TArtQuery &query)
{
    return query.language.isEmpty() ? QStringLiteral("All") : query.language;
}

bool EnglishFallbackApplies(const TArtQuery &query, const QStringList &found)
{
    return query.languageRule != TLanguageRule::Free && found.isEmpty() && !query.language.isEmpty()
           && query.language != QLatin1String("en");
}

// The first group 1 of `pattern` in `reply`, logged with `logPrefix` when found.
QString FirstValue(const QString &reply, const QString &pattern, const QString &logPrefix)
{
    if (reply == QLatin1String("null") || !Searchable(reply))
        return QString();
    const QString value = QRegularExpression(pattern, kPatternOptions).match(reply).captured(1);
    if (!value.isEmpty())
        WriteLog(4, logPrefix + value);
    return value;
}

} // namespace

// ---------------------------------------------------------------------------

QString PickArtURL(const TArtQuery &query, const QString &reply)
{
    if (reply == QLatin1String("null") || !Searchable(reply))
        return QString();
    QString label = InitialLabel(query);
    TArtSearch search(query, reply);
    if (!search.Found())
        return QString();

    const bool languageFree = query.languageRule == TLanguageRule::Free;
    const QString numberClause = NumberClause(query);
    const auto entryPattern = [](const QString &language) {
        return QString(kEntryPattern).replace(QStringLiteral("%1"), language);
    };

    QStringList found;
    search.Collect(entryPattern(query.language.isEmpty() ? kAnyLanguage : Literal(query.language))
                + (languageFree ? QStringLiteral("?") : QString()) + numberClause,
            kEntryGroups, found);
    if (EnglishFallbackApplies(query, found)) {
        label = QStringLiteral("en");
        search.Collect(entryPattern(QStringLiteral("en")) + numberClause, kEntryGroups, found);
    }
    if (!languageFree && LanguageAny && !query.language.isEmpty() && found.isEmpty()) {
        label = QStringLiteral("Any");
        search.Collect(entryPattern(kAnyLanguage) + QStringLiteral("?") + numberClause, kEntryGroups, found);
    }
    if (found.isEmpty())
        return QString();

    qsizetype index = 0;
    QString choice = QStringLiteral("Most popular");
    if (query.choice == TArtChoice::Random) {
        QRandomGenerator *random = query.random ? query.random : QRandomGenerator::global();
        index = qsizetype(random->bounded(int(found.size())));
        choice = QStringLiteral("Random [%1/%2]").arg(index + 1).arg(found.size());
    }
    WriteLog(4, QStringLiteral("- ") + LanguagePart(query, label) + choice + QStringLiteral(" url: ") + found.at(index));
    return found.at(index);
}

QStringList ListArtURLs(const TArtQuery &query, const QString &reply, int maxCount)
{
    if (reply == QLatin1String("null") || !Searchable(reply))
        return {};
    QString label = InitialLabel(query);
    TArtSearch search(query, reply);
    if (!search.Found())
        return {};

    const bool languageFree = query.languageRule == TLanguageRule::Free;
    const auto entryPattern = [](const QString &language) {
        return QString(kBackgroundPattern).replace(QStringLiteral("%1"), language);
    };
    QStringList found;
    search.Collect(entryPattern(query.language.isEmpty() ? kAnyLanguage : Literal(query.language))
                + (languageFree ? QStringLiteral("?") : QString()),
            kBackgroundGroups, found);
    if (EnglishFallbackApplies(query, found)) {
        label = QStringLiteral("en");
        search.Collect(entryPattern(QStringLiteral("en")), kBackgroundGroups, found);
    }
    if (found.isEmpty())
        return {};

    const QStringList result = maxCount == -1 ? found : found.mid(0, std::min<qsizetype>(maxCount, found.size()));
    const QString keys = query.fallbackKey.isEmpty() ? query.key : query.key + QLatin1Char('/') + query.fallbackKey;
    WriteLog(4, QStringLiteral("- ") + LanguagePart(query, label) + keys + QStringLiteral(" url count: [")
                    + QString::number(maxCount) + QLatin1Char('/') + QString::number(found.size())
                    + QStringLiteral("] ") + QString::number(result.size()));
    return result;
}

QString ArtEntryURL(const QString &entry)
{
    return entry.section(QLatin1Char('='), 0, 0);
}

QString ArtEntryID(const QString &entry)
{
    const qsizetype at = entry.indexOf(QLatin1Char('='));
    return at < 0 ? QString() : entry.mid(at + 1);
}

QString FirstTMDBID(const QString &reply)
{
    return FirstValue(reply, QStringLiteral(R"re(\"id\":(\d+))re"), QStringLiteral("- First TMDB ID: "));
}

QString FirstTMDBPoster(const QString &reply)
{
    return FirstValue(reply, QStringLiteral(R"re(\"poster_path\":\"([^\"]+?)\")re"),
                      QStringLiteral("- First TMDB ID: "));
}

QString FirstMusicBrainzID(const QString &reply, TMBIDSource source)
{
    const QString pattern = source == TMBIDSource::AudioDB ? QStringLiteral(R"re(\"strMusicBrainzID\"\:\"(.*?)\")re")
                                                           : QStringLiteral(R"re(id=\"(.+?)\")re");
    return FirstValue(reply, pattern, QStringLiteral("- First MID url: "));
}

// ---------------------------------------------------------------------------

QString UnescapeJSON(const QString &text)
{
    const auto isHex = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
               || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    };
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(QLatin1String("\\u"), from);
        if (at < 0)
            break;
        result += QStringView(text).mid(from, at - from);
        const QStringView digits = QStringView(text).mid(at + 2, 4);
        if (digits.size() == 4 && std::all_of(digits.begin(), digits.end(), isHex)) {
            result += QChar(char16_t(digits.toUShort(nullptr, 16)));
            from = at + 6;
        } else {
            result += QLatin1String("\\u");
            from = at + 2;
        }
    }
    result += QStringView(text).mid(from);
    return result;
}

QString EncodeQueryValue(const QString &text)
{
    static const QByteArray kept = QByteArrayLiteral("!$'()*-.@_");
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString result;
    result.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const uchar byte = uchar(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || kept.contains(c)) {
            result += QLatin1Char(c);
        } else if (byte == ' ') {
            result += QLatin1Char('+');
        } else {
            result += QLatin1Char('%');
            result += QLatin1Char(kHex[byte >> 4]);
            result += QLatin1Char(kHex[byte & 15]);
        }
    }
    return result;
}
