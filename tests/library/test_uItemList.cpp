#include "library/uItemList.h"

#include "library/uReaderTest.h"
#include "support/uTestEnv.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace QuorTest;

namespace {

// A record with every field set to a different text of `length` characters.
TDBData Distinct(int seed, int length = 5)
{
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

    const std::vector<TDBData> records = {TDBData{}, Distinct(1), Distinct(2, 300), mixed, allLong, Album(7)};
    TItemList list;
    for (const TDBData &record : records)
        list.Append(record);
    ASSERT_EQ(list.Count(), int(records.size()));
    for (int row = 0; row < list.Count(); ++row) {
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
            ASSERT_EQ(changed.count(), 1) << c.situation;
            EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
        }
    }
}

TEST_F(ItemListTest, ReferencesStayValidAndSeeEveryChangeUntilAppend)
{
    TItemList list;
    for (int i = 0; i < 4; ++i)
        list.Append(Album(i));

    // A job holds the record of one row while it walks and changes others.
    const TDBData &held = list.Item(1);
    for (int i = 0; i < 4; ++i)
        list.SetField(i, &TDBData::HCD, QStringLiteral("OK"));
    list.SetField(1, &TDBData::ID, QStringLiteral("f4a31f0a-51dd-4fa7-986d-3095c40c5ed9"));
    EXPECT_EQ(&list.Item(1), &held);
    EXPECT_EQ(held.HCD, QStringLiteral("OK"));
    EXPECT_EQ(held.ID, QStringLiteral("f4a31f0a-51dd-4fa7-986d-3095c40c5ed9"));
    EXPECT_EQ(held.Name, Album(1).Name);

    TDBData &record = list.ItemRef(2);
    EXPECT_EQ(&list.Item(2), &record);
    record.HCD = QStringLiteral("OK");
    record.Name = QStringLiteral("Renamed");
    // Asking again gives the same record; reads see the change at once.
    EXPECT_EQ(&list.ItemRef(2), &record);
    EXPECT_EQ(list.Field(2, &TDBData::Name), QStringLiteral("Renamed"));
    // A SetField on a record in use reaches the holder of the reference.
    list.SetField(2, &TDBData::HFC, QStringLiteral("OK"));
    EXPECT_EQ(record.HFC, QStringLiteral("OK"));
    TDBData expectedOther = Album(3);
    expectedOther.HCD = QStringLiteral("OK");
    EXPECT_EQ(list.Item(3), expectedOther);

    TDBData expected = Album(2);
    expected.HCD = expected.HFC = QStringLiteral("OK");
    expected.Name = QStringLiteral("Renamed");
    TDBData expectedHeld = Album(1);
    expectedHeld.HCD = QStringLiteral("OK");
    expectedHeld.ID = QStringLiteral("f4a31f0a-51dd-4fa7-986d-3095c40c5ed9");
    list.Append(Album(9)); // packs the changed records into the list again
    EXPECT_EQ(list.Item(2), expected);
    EXPECT_EQ(list.Item(1), expectedHeld);
    EXPECT_EQ(list.Item(4), Album(9));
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
    EXPECT_LT(list.MemoryUsage(), 4 * loaded);
    for (int i = 0; i < rows; ++i) {
        TDBData expected = Album(i);
        expected.ID = QString(10 + (i + 19) % 30, QLatin1Char('a' + 19));
        ASSERT_EQ(list.Item(i), expected) << i;
    }
}

TEST_F(ItemListTest, HoldsTwoHundredThousandItems)
{
    TItemList list;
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
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&list, &TItemList::rowsInserted);
    QSignalSpy reset(&list, &TItemList::modelReset);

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
    EXPECT_EQ(list.columnCount(), 11);

    EXPECT_EQ(list.data(list.index(3, 1)).toString(), Album(3).Name);
    EXPECT_EQ(list.data(list.index(3, 9)).toString(), QStringLiteral("OK"));
    const TDBData *record = list.data(list.index(3, 0), TItemList::ItemRole).value<const TDBData *>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(*record, Album(3));
    EXPECT_EQ(record, &list.Item(3));

    list.SetField(3, &TDBData::HCD, QStringLiteral("OK"));
    list.ItemRef(4).Name = QStringLiteral("x");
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
    list.ItemRef(3).Add = QStringLiteral("changed before the removal");
    records[3].Add = list.Item(3).Add;
    list.SetFocusedRow(5);
    QSignalSpy removed(&list, &TItemList::rowsRemoved);

    list.Remove(1, 2);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(list.FocusedRow(), 3); // the same item, moved up
    const std::vector<TDBData> expected = {records[0], records[3], records[4], records[5]};
    for (int row = 0; row < list.Count(); ++row) {
        EXPECT_EQ(list.Item(row), expected[size_t(row)]) << "row " << row;
        EXPECT_EQ(list.Field(row, &TDBData::FName), expected[size_t(row)].FName) << "row " << row;
    }

    list.Remove(3, 1); // the focused item goes
    EXPECT_EQ(list.FocusedRow(), -1);
    list.Remove(2, 5); // beyond the end: nothing
    list.Remove(-1, 1);
    EXPECT_EQ(list.Count(), 3);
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
    ASSERT_EQ(focused.count(), 4);
    EXPECT_EQ(focused.last().at(0).toInt(), -1);
}

} // namespace
