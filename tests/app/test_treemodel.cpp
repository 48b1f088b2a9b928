// The view order of a list: sorting without moving the records, following
// the list as readers and jobs change it, checked by Qt's model tester.
#include "app/uTreeModel.h"
#include "library/uItemList.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

namespace {

// Builds a record with only ID and Name set. Every other field keeps its TDBData default, so a
// sort on column 0 in these tests depends on the ID alone.
TDBData series(const char *id, const char *name = "")
{
    TDBData data;
    data.ID = QString::fromLatin1(id);
    data.Name = QString::fromLatin1(name);
    return data;
}

// Turns UTF-8 literals into a QStringList, so an expected column compares directly with what
// shownColumn returns.
QStringList texts(std::initializer_list<const char *> values)
{
    QStringList list;
    for (const char *value : values)
        list.append(QString::fromUtf8(value));
    return list;
}

// Reads the display text of one column row by row, from 0 to rowCount() - 1. That is the model's
// view order after its last sort, not the order of the records in the list.
QStringList shownColumn(const TTreeModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

// Members are built in declaration order, so the list exists before the model that watches it, and
// the model exists before the tester. The tester checks every signal and index the model gives on
// each change and stops the test on the first broken rule.
class TreeModelTest : public ::testing::Test
{
protected:
    TItemList list;
    TTreeModel model{ltSeries, &list};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Series ids compare as numbers with the order turned round. Ascending puts 812 before 97 before
// 5, and descending gives 5, 97, 812.
TEST_F(TreeModelTest, NumericIdsAscendingShowTheLargestFirst)
{
    for (const char *id : {"97", "812", "5"})
        list.Append(series(id));
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(shownColumn(model, 0), texts({"812", "97", "5"}));
    model.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(shownColumn(model, 0), texts({"5", "97", "812"}));
}

// Before and after the sort, list row 1 is still "3". Only the model's mapping changes: view row 2
// shows list row 1 (SourceRow), and list row 1 is shown at view row 2 (RowOf).
TEST_F(TreeModelTest, SortingMovesTheViewOrderButNeverTheRecords)
{
    for (const char *id : {"1", "3", "2"})
        list.Append(series(id));
    const TDBData second = list.Item(1);
    model.sort(0, Qt::DescendingOrder); // smallest first: 1, 2, 3
    EXPECT_EQ(shownColumn(model, 0), texts({"1", "2", "3"}));
    EXPECT_EQ(list.Item(1), second);
    EXPECT_EQ(list.Item(1).ID, QStringLiteral("3"));
    EXPECT_EQ(model.SourceRow(2), 1);
    EXPECT_EQ(model.RowOf(1), 2);
}

// The sort is stable in both directions. Ascending on numbers puts the largest first: 7, 7, 1,
// with the two 7s in append order. Descending puts 1 first and then the 7s, still first before
// second, because ties are not reversed.
TEST_F(TreeModelTest, EqualItemsKeepTheirOrder)
{
    list.Append(series("7", "first"));
    list.Append(series("7", "second"));
    list.Append(series("1", "third"));
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(shownColumn(model, 1), texts({"first", "second", "third"}));
    model.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(shownColumn(model, 1), texts({"third", "first", "second"}));
}

// The persistent index taken on "30" at view row 1 must end at row 2 after the sort gives 10, 20,
// 30. It only moves if the sort updates persistent indexes rather than resetting the model.
TEST_F(TreeModelTest, AFocusedRowFollowsItsItemThroughASort)
{
    for (const char *id : {"10", "30", "20"})
        list.Append(series(id));
    const QPersistentModelIndex focused = model.index(1, 0); // "30"
    model.sort(0, Qt::DescendingOrder);
    ASSERT_TRUE(focused.isValid());
    EXPECT_EQ(focused.row(), 2);
    EXPECT_EQ(focused.data().toString(), QStringLiteral("30"));
}

// The append after the sort is shown last (9, 5, 7) until Sort() applies the stored column and
// order again. On numbers, ascending then gives 9, 7, 5.
TEST_F(TreeModelTest, AppendedItemsGoToTheEndUntilTheNextSort)
{
    list.Append(series("5"));
    list.Append(series("9"));
    model.sort(0, Qt::AscendingOrder); // 9, 5
    list.Append(series("7"));
    EXPECT_EQ(shownColumn(model, 0), texts({"9", "5", "7"}));
    model.Sort();
    EXPECT_EQ(shownColumn(model, 0), texts({"9", "7", "5"}));
}

// A batch between BeginUpdate and EndUpdate drops the view order: rows show 1, 2, 3, 4 in list
// order even though the model was sorted. Clear leaves no rows but keeps the sort column and order
// that the header shows.
TEST_F(TreeModelTest, AReaderPassAndAClearStartFromTheListOrder)
{
    list.Append(series("1"));
    list.Append(series("2"));
    model.sort(0, Qt::AscendingOrder); // 2, 1
    list.BeginUpdate();
    for (const char *id : {"3", "4"})
        list.Append(series(id));
    list.EndUpdate();
    EXPECT_EQ(shownColumn(model, 0), texts({"1", "2", "3", "4"}));
    list.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.SortColumn(), 0); // the header keeps its state
    EXPECT_EQ(model.SortOrder(), Qt::AscendingOrder);
}

// Two sorts end ascending, giving 3, 2, 1, so list row 0 (id "1") is at view row 2. SetField on
// list row 0 must emit dataChanged for view row 2 only, and column 2 of that row then shows the
// new HCA text.
TEST_F(TreeModelTest, AChangedRecordRepaintsItsShownRow)
{
    for (const char *id : {"1", "2", "3"})
        list.Append(series(id));
    model.sort(0, Qt::DescendingOrder);
    model.sort(0, Qt::AscendingOrder); // 3, 2, 1
    std::vector<int> changedRows;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&changedRows](const QModelIndex &topLeft, const QModelIndex &) { changedRows.push_back(topLeft.row()); });
    list.SetField(0, &TDBData::HCA, QStringLiteral("OK")); // item "1" is shown last
    EXPECT_EQ(changedRows, std::vector<int>{2});
    EXPECT_EQ(model.index(2, 2).data().toString(), QStringLiteral("OK"));
}

// For every tree, column and direction, the model's sort must match a std::stable_sort of the rows
// using TreeCompareNodes. Both the rows and any ties must come out the same.
TEST(TreeModel, EveryColumnSortsAsTreeCompareNodesOrders)
{
    // Numbers, non-numbers, case variants and ties in every field.
    const QStringList values = texts({"10", "9", "-", "OK", "ok", "", "abc", "ABD", "0", "-3", "x1", "_x", "[u]", "\u00e9", "\u00c9"});
    std::vector<TDBData> records;
    // Each of the 60 records fills every field from the 15 values at index (i*7 + field*3 + i/5) %
    // 15. For example, i = 0, field 0 gives index 0, "10"; i = 5, field 0 gives 36 % 15 = 6,
    // "abc". This mixes numbers, text, case variants and ties in each column.
    for (int i = 0; i < 60; ++i) {
        TDBData record;
        for (size_t field = 0; field < TDBDataFields.size(); ++field)
            record.*TDBDataFields[field] = values[int((i * 7 + int(field) * 3 + i / 5) % values.size())];
        // and fields of many different texts and numbers, with ties
        record.Name += QString::number(i % 23);
        // HFA gets the numbers -9 to 19 from i % 29 - 9 (i = 0 gives "-9", i = 28 gives "19"), so
        // numeric columns see negatives and repeats.
        record.HFA = QString::number(i % 29 - 9);
        records.push_back(record);
    }
    for (int tree = 0; tree < cListTreeCount; ++tree) {
        TItemList list;
        for (const TDBData &record : records)
            list.Append(record);
        TTreeModel model(TListTree(tree), &list);
        for (int column = 0; column < model.columnCount(); ++column) {
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                // The expected order starts from the current view order, which the previous sort
                // left. Both sorts are stable, so ties have to keep exactly that earlier order.
                std::vector<TDBData> expected;
                for (int row = 0; row < model.rowCount(); ++row)
                    expected.push_back(model.Item(row));
                // Descending swaps the arguments instead of negating the result. Equal items then
                // compare "not less" both ways, and stable_sort keeps them in place as the model
                // does.
                std::stable_sort(expected.begin(), expected.end(), [&](const TDBData &a, const TDBData &b) {
                    return order == Qt::AscendingOrder ? TreeCompareNodes(TListTree(tree), a, b, column) < 0
                                                       : TreeCompareNodes(TListTree(tree), b, a, column) < 0;
                });
                model.sort(column, order);
                for (int row = 0; row < model.rowCount(); ++row)
                    ASSERT_EQ(model.Item(row), expected[size_t(row)]) << "tree " << tree << " column " << column
                                                                      << " order " << order << " row " << row;
            }
        }
    }
}

// The length of each caption list is that tree's column count, for example 3 columns for ltClean.
// An empty caption is a column that exists but has no header text.
TEST(TreeModel, ColumnsAndCaptionsPerTree)
{
    TItemList list;
    const std::vector<std::pair<TListTree, QStringList>> cases = {
        {ltSeries, texts({"ID", "Name", "ClearArt", "ClearLogo", "Disc", "Fake", "", "", "Banner", "Character"})},
        {ltMovies, texts({"ID", "Name", "ClearArt", "ClearLogo", "Disc", "Fake", "", "Backgrounds", "Banner"})},
        {ltCollections, texts({"ID", "Name", "ClearArt", "ClearLogo", "Disc", "", "", "", "Banner", "", "Poster"})},
        {ltArtists, texts({"ID", "Name", "ClearArt", "", "", "", "Youtube", "Backgrounds", "Banner"})},
        {ltAlbums, texts({"ID", "Name", "", "", "Disc", "Fake", "", "", "", "Cover"})},
        {ltClean, texts({"ID", "Name", "Status"})},
        {ltDBs, texts({"DB", "Name", "ID", "Status"})},
    };
    for (const auto &[tree, captions] : cases) {
        TTreeModel model(tree, &list);
        QStringList shown;
        for (int column = 0; column < model.columnCount(); ++column)
            shown.append(model.headerData(column, Qt::Horizontal).toString());
        EXPECT_EQ(shown, captions) << int(tree);
    }
}

// The sort state each tree has right after construction, before any sort call. It is also what a
// new header shows.
TEST(TreeModel, InitialSortStatePerTree)
{
    TItemList list;
    const std::vector<std::tuple<TListTree, int, Qt::SortOrder>> cases = {
        {ltSeries, 0, Qt::DescendingOrder}, {ltMovies, 0, Qt::AscendingOrder}, {ltCollections, 0, Qt::AscendingOrder},
        {ltArtists, 1, Qt::AscendingOrder}, {ltAlbums, 1, Qt::AscendingOrder}, {ltClean, 0, Qt::DescendingOrder},
        {ltDBs, 2, Qt::DescendingOrder},
    };
    for (const auto &[tree, column, order] : cases) {
        TTreeModel model(tree, &list);
        EXPECT_EQ(model.SortColumn(), column) << int(tree);
        EXPECT_EQ(model.SortOrder(), order) << int(tree);
    }
}

// An album whose HFA is "2" gets a bold font on its name column. Column 0 returns no font data at
// all (an invalid variant), not a font that is explicitly plain.
TEST(TreeModel, MultiDiscAlbumsShowTheirNameInBold)
{
    TItemList list;
    TTreeModel model(ltAlbums, &list);
    TDBData album;
    album.Name = QStringLiteral("Pink Floyd - The Wall");
    album.HFA = QStringLiteral("2");
    list.Append(album);
    EXPECT_TRUE(model.index(0, 1).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model.index(0, 0).data(Qt::FontRole).isValid());
}

} // namespace
