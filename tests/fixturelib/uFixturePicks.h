#pragma once
// The picture addresses the extraction took from the real fanart.tv replies of
// tests/fixtures/replies, recorded in tests/artwork/data/fanarttv-picks.tsv.
// The tests and the extraction benchmark replay every recorded query and
// compare, so a change to how replies are searched cannot change a pick.

#include <QList>
#include <QString>

namespace QuorFixture {

struct TRecordedPick {
    int line = 0;         // in the table file, for messages
    QString replyFile;    // below tests/fixtures/replies
    QString what;         // the query and its answer as recorded (one table line)
    QString expected;
};

// Every recorded query; throws std::runtime_error when the table cannot be read.
QList<TRecordedPick> RecordedPicks();

// The reply text of a file below tests/fixtures/replies.
QString RecordedReply(const QString &replyFile);

// Runs the recorded query on `reply` the way it was recorded (LanguageAny and
// a generator seeded with 7 for random picks) and returns its answer in the
// table's form.
QString ReplayPick(const TRecordedPick &pick, const QString &reply);

} // namespace QuorFixture
