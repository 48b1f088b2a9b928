/*
 * Reads the recorded pick table named by QUOR_PICKS_FILE and the fanart.tv replies below
 * QUOR_REPLIES_DIR, and replays a recorded query on its reply. RecordedPicks keeps each table line
 * whole in `what`, so ReplayPick splits it again in the column order of TColumn and rebuilds the
 * TArtQuery from it. Any file that cannot be opened throws std::runtime_error.
 */
#include "uFixturePicks.h"

#include "artwork/uInternet.h"
#include "config/uSettings.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <stdexcept>

namespace QuorFixture {

namespace {

// Column order of a table line, tab-separated; cColumns is the count every line must have (10).
enum TColumn { cReply, cOp, cKey, cLanguage, cRule, cLanguageAny, cNumber, cNumberKey, cChoice, cResult, cColumns };

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

} // namespace

QList<TRecordedPick> RecordedPicks()
{
    QList<TRecordedPick> picks;
    // Split on '\n' only, and i runs over every piece, so the line numbers below are 1-based file
    // lines even though blank and comment lines are skipped.
    const QStringList lines = QString::fromUtf8(ReadAll(QStringLiteral(QUOR_PICKS_FILE))).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // This also skips the empty piece that follows a final newline.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() != cColumns)
            throw std::runtime_error("fanarttv-picks.tsv line " + std::to_string(i + 1) + " has not 10 columns");
        // The result column becomes `expected`, and the whole line is kept so ReplayPick can read
        // the query columns later.
        picks.append(TRecordedPick{int(i + 1), columns[cReply], line, columns[cResult]});
    }
    return picks;
}

QString RecordedReply(const QString &replyFile)
{
    // The name is appended after a slash to QUOR_REPLIES_DIR, so it may hold sub-folders; a
    // missing file throws through ReadAll.
    return QString::fromUtf8(ReadAll(QStringLiteral(QUOR_REPLIES_DIR "/") + replyFile));
}

QString ReplayPick(const TRecordedPick &pick, const QString &reply)
{
    const QStringList columns = pick.what.split(QLatin1Char('\t'));
    TArtQuery query;
    query.key = columns[cKey];
    query.language = columns[cLanguage];
    // Any rule text other than "free" reads as Preferred, and a number column that is not a number
    // gives 0.
    query.languageRule = columns[cRule] == QLatin1String("free") ? TLanguageRule::Free : TLanguageRule::Preferred;
    query.number = columns[cNumber].toInt();
    query.numberKey = columns[cNumberKey];
    // LanguageAny is not local and stays set after the call, so code that runs later sees the
    // value of the last replayed pick.
    LanguageAny = columns[cLanguageAny] == QLatin1String("1");
    // A "list" query returns all addresses joined by single blanks; every other operation picks
    // one address.
    if (columns[cOp] == QLatin1String("list"))
        return ListArtURLs(query, reply, -1).join(QLatin1Char(' '));
    // A new generator seeded with 7 on each replay makes a random pick repeat the recorded one; it
    // is only handed over when the choice column says "random".
    QRandomGenerator seeded(7);
    if (columns[cChoice] == QLatin1String("random")) {
        query.choice = TArtChoice::Random;
        query.random = &seeded;
    }
    return PickArtURL(query, reply);
}

} // namespace QuorFixture
