/*
 * Checks that TItemList stores TDBData records and gives each one back exactly, field by field,
 * whatever the text length or content. It also checks that rewriting a field or a whole record
 * changes only that row and emits a single dataChanged. Tests cover how much memory it reports
 * after writes and repeated rewrites, and how it behaves as a Qt model under
 * QAbstractItemModelTester. That includes nested BeginUpdate/EndUpdate batches, row removal that
 * moves later rows up along with their long texts, and a focused row that follows the list.
 * Distinct and Album build the reference records that the results are compared with.
 */
#include "library/uItemList.h"

#include "common/uConst.h"

#include "library/uReaderTest.h"
#include "support/uTestEnv.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace QuorTest;

namespace {

// A record with every field set to a different text of `length` characters.
TDBData Distinct(int seed, int length = 5)
{
    // Each field starts as "seed:index:" and is padded with letters chosen by the current length,
    // then cut to length. For seed 1, field 0 and length 5: "1:0:" has 4 characters, 4 % 26 adds
    // 'e', giving "1:0:e". A length shorter than the prefix cuts it, for example length 1 gives
    // "1".
    TDBData item;
    int f = 0;
    for (QString TDBData::*field : TDBDataFields) {
        QString text = QStringLiteral("%1:%2:").arg(seed).arg(f++);
        while (text.size() < length)
            text += QChar(char16_t(u'a' + text.size() % 26));
        item.*field = text.left(std::max(length, 1));
    }
    return item;
}

TDBData Album(int n)
{
    // For n = 7: ID "2" (7 % 3 + 1), Name "Artist 1 - Album 7", HCD "-" because 7 % 3 is not zero,
    // HFA "2", and Year "1967".
    TDBData item;
    item.ID = QString::number(n % 3 + 1);
    item.Name = QStringLiteral("Artist %1 - Album %2").arg(n / 5).arg(n);
    item.HCD = n % 3 ? QStringLiteral("-") : QStringLiteral("OK");
    item.HFC = QStringLiteral("-");
    item.HFA = item.ID;
    item.HAC = QStringLiteral("OK");
    item.Add = QStringLiteral("Artist %1|Album %2").arg(n / 5).arg(n);
    item.Year = QString::number(1960 + n % 60);
    return item;
}

class ItemListTest : public TIsolatedTest {};

TEST_F(ItemListTest, RecordsComeBackAsStored)
{
    QString lone;
    lone += QChar(0xD800); // a lone surrogate from broken text
    lone += QStringLiteral("x");
    TDBData mixed;
    mixed.ID = QStringLiteral("f4a31f0a-51dd-4fa7-986d-3095c40c5ed9");
    mixed.Name = QString(10000, QChar(0x00E9)); // longer than a row keeps inline
    mixed.HCA = QStringLiteral("OK");
    mixed.HCL = QStringLiteral("-");
    mixed.HYT = QStringLiteral("D");
    mixed.HFA = QStringLiteral("0");
    mixed.Add = lone;
    mixed.Year = QStringLiteral("OK "); // looks like a state but is not one
    mixed.FName = QString(4095, QLatin1Char('p'));
    TDBData allLong;
    for (QString TDBData::*field : TDBDataFields)
        allLong.*field = QString(5000, QLatin1Char('L'));

    // The records cover all-empty fields, short distinct texts, 300-character texts, a mix of
    // states and odd text, 5000 characters in every field, and an ordinary album.
    const std::vector<TDBData> records = {TDBData{}, Distinct(1), Distinct(2, 300), mixed, allLong, Album(7)};
    TItemList list;
    for (const TDBData &record : records)
        list.Append(record);
    ASSERT_EQ(list.Count(), int(records.size()));
    for (int row = 0; row < list.Count(); ++row) {
        // Both the whole-record read and the single-field read must match, for every field.
        EXPECT_EQ(list.Item(row), records[size_t(row)]) << "row " << row;
        for (QString TDBData::*field : TDBDataFields)
            EXPECT_EQ(list.Field(row, field), records[size_t(row)].*field) << "row " << row;
    }
}

struct ChangeCase {
    const char *situation;
    QString before;
    QString after;
};

TEST_F(ItemListTest, SetFieldChangesOnlyThatField)
{
    const std::vector<ChangeCase> cases = {
        {"state to state", QStringLiteral("-"), QStringLiteral("OK")},
        {"empty to state", QString(), QStringLiteral("OK")},
        {"state to empty", QStringLiteral("OK"), QString()},
        {"text to text of the same length", QStringLiteral("abcd"), QStringLiteral("wxyz")},
        {"text to longer text", QStringLiteral("ab"), QStringLiteral("f4a31f0a-51dd-4fa7-986d-3095c40c5ed9")},
        {"text to state", QStringLiteral("abc"), QStringLiteral("-")},
        {"state to text", QStringLiteral("-"), QStringLiteral("12345")},
        {"text to very long text", QStringLiteral("abc"), QString(6000, QLatin1Char('v'))},
        {"very long text to state", QString(6000, QLatin1Char('v')), QStringLiteral("OK")},
        {"very long to very long", QString(6000, QLatin1Char('v')), QString(7000, QLatin1Char('w'))},
    };
    for (const ChangeCase &c : cases) {
        // Each change is tried on three fields of the middle row, and the rows on either side must
        // be untouched.
        for (QString TDBData::*field : {&TDBData::ID, &TDBData::HCD, &TDBData::FName}) {
            TItemList list;
            TDBData before = Distinct(1);
            before.*field = c.before;
            list.Append(Distinct(0));
            list.Append(before);
            list.Append(Distinct(2));
            QSignalSpy changed(&list, &TItemList::dataChanged);

            list.SetField(1, field, c.after);

            TDBData expected = before;
            expected.*field = c.after;
            EXPECT_EQ(list.Item(1), expected) << c.situation;
            EXPECT_EQ(list.Item(0), Distinct(0)) << c.situation;
            EXPECT_EQ(list.Item(2), Distinct(2)) << c.situation;
            // Exactly one dataChanged is expected, and it must point at row 1.
            ASSERT_EQ(changed.count(), 1) << c.situation;
            EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
        }
    }
}

struct WriteCase {
    const char *situation;
    QString TDBData::*field;
    QString value;
};

TEST_F(ItemListTest, AJobsWritesOutliveTheRecordsItWalked)
{
    // What jobs write into a list: picture states, the background count, the
    // video flag, a typed id, a collection's id.  Album(2) holds other texts
    // in every one of these fields.
    const std::vector<WriteCase> cases = {
        {"clear art found", &TDBData::HCA, cStateOK},
        {"logo missing", &TDBData::HCL, cStateMissing},
        {"disc found", &TDBData::HCD, cStateOK},
        {"fake disc made", &TDBData::HFC, cStateOK},
        {"backgrounds counted", &TDBData::HFA, QStringLiteral("12")},
        {"banner found", &TDBData::HBP, cStateOK},
        {"videos wanted", &TDBData::HYT, cVideoDownload},
        {"cover missing", &TDBData::HAC, cStateMissing},
        {"MusicBrainz id typed", &TDBData::ID, QStringLiteral("f4a31f0a-51dd-4fa7-986d-3095c40c5ed9")},
        {"collection id typed", &TDBData::Add, QStringLiteral("10")},
        {"state cleared", &TDBData::HAC, QString()},
        {"text too long to keep inline", &TDBData::Add, QString(5000, QLatin1Char('a'))},
    };
    for (const WriteCase &c : cases) {
        TItemList list;
        for (int i = 0; i < 5; ++i)
            list.Append(Album(i));
        // The figure is taken after loading, before any write, so that it can be compared after
        // the write and the walk.
        const qsizetype packed = list.MemoryUsage();

        // The job asks for the record, writes, and walks on over the list.
        const TDBData before = list.Item(2);
        list.SetField(2, c.field, c.value);
        // Every row is read after the write, in the way a job walks the list.
        for (int row = 0; row < list.Count(); ++row)
            EXPECT_FALSE(list.Item(row).Name.isEmpty());

        TDBData expected = Album(2);
        expected.*c.field = c.value;
        EXPECT_EQ(list.Item(2), expected) << c.situation;
        EXPECT_EQ(list.Field(2, c.field), c.value) << c.situation;
        EXPECT_EQ(list.Item(1), Album(1)) << c.situation;
        EXPECT_EQ(list.Item(3), Album(3)) << c.situation;
        // A copy taken before the write keeps what it was given.
        EXPECT_EQ(before, Album(2)) << c.situation;
        // For short values, writing and then walking must leave MemoryUsage exactly where it was
        // after loading; the 5000-character case is left out of this check.
        if (c.value.size() < 100)
            EXPECT_EQ(list.MemoryUsage(), packed) << c.situation << ": the walk left records behind";
        // Later reads of the list (appends, removals) keep the write.
        list.Append(Album(9));
        list.Remove(0, 1);
        EXPECT_EQ(list.Item(1), expected) << c.situation;
    }
}

TEST_F(ItemListTest, SetItemWritesTheChangedFieldsAndRepaintsOnce)
{
    TItemList list;
    for (int i = 0; i < 4; ++i)
        list.Append(Album(i));
    QSignalSpy changed(&list, &TItemList::dataChanged);

    // An update test works on a copy and hands back what it found.
    TDBData copy = list.Item(1);
    copy.HCD = cStateOK;
    copy.HAC = cStateMissing;
    copy.HFA = QStringLiteral("3");
    // Three fields change at once, yet only one dataChanged is expected, for row 1.
    list.SetItem(1, copy);

    EXPECT_EQ(list.Item(1), copy);
    EXPECT_EQ(list.Item(0), Album(0));
    EXPECT_EQ(list.Item(2), Album(2));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
    // The list has rows 0 to 3, so row 7 changes nothing and sends no further signal.
    list.SetItem(7, copy); // no such row: nothing
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ItemListTest, ManyChangesKeepEveryRecordIntact)
{
    // Changing lengths again and again leaves old text behind; the list must
    // reclaim it without mixing up rows.
    TItemList list;
    const int rows = 2000;
    for (int i = 0; i < rows; ++i)
        list.Append(Album(i));
    const qsizetype loaded = list.MemoryUsage();
    for (int round = 0; round < 20; ++round)
        for (int i = 0; i < rows; ++i)
            list.SetField(i, &TDBData::ID, QString(10 + (i + round) % 30, QLatin1Char('a' + round)));
    // 40,000 rewrites have to stay under four times the loaded size, which only holds if replaced
    // text is reclaimed.
    EXPECT_LT(list.MemoryUsage(), 4 * loaded);
    for (int i = 0; i < rows; ++i) {
        TDBData expected = Album(i);
        // The last round is 19, so row 0 must end as 29 't' characters: 10 + 19 % 30 = 29, and 'a'
        // + 19 = 't'.
        expected.ID = QString(10 + (i + 19) % 30, QLatin1Char('a' + 19));
        ASSERT_EQ(list.Item(i), expected) << i;
    }
}

TEST_F(ItemListTest, HoldsTwoHundredThousandItems)
{
    TItemList list;
    // The 200,000 appends run inside one update batch; the probes below then read rows from the
    // first to the last.
    list.BeginUpdate();
    for (int i = 0; i < 200000; ++i)
        list.Append(Album(i));
    list.EndUpdate();
    ASSERT_EQ(list.Count(), 200000);
    for (int row : {0, 1, 4095, 65536, 123457, 199999})
        EXPECT_EQ(list.Item(row), Album(row)) << row;
}

TEST_F(ItemListTest, ModelStaysConsistentThroughReadsAndJobs)
{
    TItemList list;
    // In Fatal mode the Qt model tester stops the test at the first inconsistency between the
    // signals and the data.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&list, &TItemList::rowsInserted);
    QSignalSpy reset(&list, &TItemList::modelReset);

    // An append outside any update sends rowsInserted at once. Inside nested updates, the inner
    // EndUpdate stays silent and the outer one sends a single modelReset and no insertion.
    list.Append(Album(0)); // outside an update: one insertion
    EXPECT_EQ(inserted.count(), 1);
    list.BeginUpdate();
    list.BeginUpdate();
    for (int i = 1; i < 50; ++i)
        list.Append(Album(i));
    list.EndUpdate();
    EXPECT_EQ(reset.count(), 0) << "views hear of the rows when the outer update ends";
    list.EndUpdate();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(list.rowCount(), 50);
    // Column 1 shows Name. Column 9 shows "OK" for Album(3), which has "OK" only in HCD and HAC.
    EXPECT_EQ(list.columnCount(), 11);

    EXPECT_EQ(list.data(list.index(3, 1)).toString(), Album(3).Name);
    EXPECT_EQ(list.data(list.index(3, 9)).toString(), QStringLiteral("OK"));
    // ItemRole returns the whole record wrapped in a QVariant.
    const QVariant record = list.data(list.index(3, 0), TItemList::ItemRole);
    ASSERT_TRUE(record.canConvert<TDBData>());
    EXPECT_EQ(record.value<TDBData>(), Album(3));

    list.SetField(3, &TDBData::HCD, QStringLiteral("OK"));
    list.SetField(4, &TDBData::Name, QStringLiteral("x"));
    // Refresh works on a valid row and ignores row 50, which is out of range; Clear then empties
    // the model while the tester watches.
    list.Refresh(4);
    list.Refresh(50); // out of range: nothing
    list.Clear();
    EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(ItemListTest, RemovedRowsTakeTheirTextsWithThemAndTheRestMovesUp)
{
    // Long texts live outside the rows, keyed by row: the rows after the gap
    // must keep theirs.
    TDBData longOne = Distinct(9);
    longOne.Name = QString(5000, QLatin1Char('N'));
    std::vector<TDBData> records = {Distinct(0), longOne, Distinct(2, 300), Distinct(3), longOne, Distinct(5)};
    records[4].FName = QString(6000, QLatin1Char('F'));
    TItemList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const TDBData &record : records)
        list.Append(record);
    // Row 3 is rewritten before the removal, so the reference record takes the value read back
    // from the list.
    list.SetField(3, &TDBData::Add, QStringLiteral("changed before the removal"));
    records[3].Add = list.Item(3).Add;
    // Focus is put on row 5. Removing rows 1 and 2 must move it to row 3, the same item.
    list.SetFocusedRow(5);
    QSignalSpy removed(&list, &TItemList::rowsRemoved);

    // Remove takes a first row and a count: rows 1 and 2 go in one rowsRemoved signal.
    list.Remove(1, 2);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(list.FocusedRow(), 3); // the same item, moved up
    const std::vector<TDBData> expected = {records[0], records[3], records[4], records[5]};
    for (int row = 0; row < list.Count(); ++row) {
        EXPECT_EQ(list.Item(row), expected[size_t(row)]) << "row " << row;
        EXPECT_EQ(list.Field(row, &TDBData::FName), expected[size_t(row)].FName) << "row " << row;
    }

    // Removing the focused row itself sets the focus to -1.
    list.Remove(3, 1); // the focused item goes
    EXPECT_EQ(list.FocusedRow(), -1);
    // Three rows are left. A range that runs past the end and a negative first row both leave the
    // list unchanged.
    list.Remove(2, 5); // beyond the end: nothing
    list.Remove(-1, 1);
    EXPECT_EQ(list.Count(), 3);
    // The new record lands at row 3, while row 2 keeps its 6000-character FName from before the
    // removals.
    list.Append(Distinct(6));
    EXPECT_EQ(list.Item(3), Distinct(6));
    EXPECT_EQ(list.Item(2), records[4]);
}

TEST_F(ItemListTest, FocusedRowFollowsTheList)
{
    TItemList list;
    QSignalSpy focused(&list, &TItemList::FocusedRowChanged);
    EXPECT_EQ(list.FocusedRow(), -1);
    list.SetFocusedRow(0); // no rows yet
    EXPECT_EQ(list.FocusedRow(), -1);
    list.Append(Album(0));
    list.Append(Album(1));
    list.SetFocusedRow(1);
    EXPECT_EQ(list.FocusedRow(), 1);
    list.SetFocusedRow(1);
    list.SetFocusedRow(5);
    EXPECT_EQ(list.FocusedRow(), -1);
    list.SetFocusedRow(0);
    list.Clear();
    EXPECT_EQ(list.FocusedRow(), -1);
    // Four signals are expected: focus on row 1, then row 5 out of range giving -1, then row 0,
    // then Clear giving -1. Setting row 0 with no rows and setting row 1 a second time send none.
    ASSERT_EQ(focused.count(), 4);
    EXPECT_EQ(focused.last().at(0).toInt(), -1);
}

} // namespace
