/*
 * Describes each list tree's columns and how their cells are shown, sorted and counted. The column
 * tables are indexed by the tree value, with the editor's table kept apart. TreeSortKey maps a
 * column to a record field and a compare kind. TreeCompareNodes and the proxy's key sort both
 * follow it: numbers in inverted order, and text with ASCII letters folded. The setting columns
 * tie a column's visibility to configuration, through a setter the caller supplies.
 */
#include "app/uTrees.h"

#include "common/uConst.h"
#include "common/uLogging.h"
#include "config/uSettings.h"
#include "library/uItemList.h"

#include <algorithm>
#include <array>

namespace {

constexpr TColumnShow A = TColumnShow::Always;
constexpr TColumnShow H = TColumnShow::Hidden;
constexpr TColumnShow S = TColumnShow::Setting;

// A position is a column number shared with TreeSortKey, e.g. 5 is Fake and 8 is Banner; hidden
// entries with empty captions keep later columns at the same number in every tree.
constexpr TTreeColumn cSeriesColumns[] = {
    {"ID", A}, {"Name", A}, {"ClearArt", S}, {"ClearLogo", S}, {"Disc", S},
    {"Fake", S}, {"", H}, {"", H}, {"Banner", S}, {"Character", S},
};
constexpr TTreeColumn cMoviesColumns[] = {
    {"ID", A}, {"Name", A}, {"ClearArt", S}, {"ClearLogo", S}, {"Disc", S},
    {"Fake", S}, {"", H}, {"Backgrounds", H}, {"Banner", S},
};
constexpr TTreeColumn cCollectionsColumns[] = {
    {"ID", A}, {"Name", A}, {"ClearArt", S}, {"ClearLogo", S}, {"Disc", S}, {"", H},
    {"", H}, {"", H}, {"Banner", S}, {"", H}, {"Poster", S},
};
constexpr TTreeColumn cArtistsColumns[] = {
    {"ID", A}, {"Name", A}, {"ClearArt", S}, {"", H}, {"", H},
    {"", H}, {"Youtube", S}, {"Backgrounds", S}, {"Banner", S},
};
constexpr TTreeColumn cAlbumsColumns[] = {
    {"ID", A}, {"Name", A}, {"", H}, {"", H}, {"Disc", S},
    {"Fake", S}, {"", H}, {"", H}, {"", H}, {"Cover", S},
};
constexpr TTreeColumn cCleanColumns[] = {{"ID", A}, {"Name", A}, {"Status", A}};
constexpr TTreeColumn cDBsColumns[] = {{"DB", A}, {"Name", A}, {"ID", A}, {"Status", A}};
constexpr TTreeColumn cEditorColumns[] = {{"ID", A}, {"Name", A}, {"Youtube", A}};

// TreeColumns indexes this with size_t(tree), so the entries must follow the order of the
// TListTree values; ltEditor is handled separately.
constexpr std::array<std::span<const TTreeColumn>, cListTreeCount> cTreeColumns = {
    cSeriesColumns, cMoviesColumns, cCollectionsColumns, cArtistsColumns,
    cAlbumsColumns, cCleanColumns,  cDBsColumns,
};


// Numeric order is inverted: the larger number compares as the smaller one.
int compareNumeric(const QString &first, const QString &second)
{
    // Text that is not a number counts as 0. "10" against "9" gives -1, so 10 comes first.
    const int a = TextToInt(first, 0);
    const int b = TextToInt(second, 0);
    return a > b ? -1 : (a < b ? 1 : 0);
}

bool set(const QString &setting)
{
    return !setting.isEmpty();
}

// Rows of one column sit together, because ApplySettingColumns treats each run of equal column
// numbers as a block. Column 5 also needs FakeCD and the kind's own switch, and column 6 needs
// Youtube and both of its settings.
constexpr TSettingColumn cSettingColumns[] = {
    {2, ltSeries, [] { return set(SeriesFolder); }},
    {2, ltMovies, [] { return set(MoviesFolder); }},
    {2, ltCollections, [] { return set(MoviesCollectionsFolder); }},
    {2, ltArtists, [] { return set(MusicFolder); }},
    {3, ltSeries, [] { return set(SeriesLFolder); }},
    {3, ltMovies, [] { return set(MoviesLFolder); }},
    {3, ltCollections, [] { return set(MoviesCollectionsLFolder); }},
    {4, ltSeries, [] { return set(SeriesCFolder); }},
    {4, ltMovies, [] { return set(MoviesCFolder); }},
    {4, ltCollections, [] { return set(MoviesCollectionsCFolder); }},
    {4, ltAlbums, [] { return set(MusicFolderAlbums); }},
    {5, ltSeries, [] { return FakeCD && FakeCDSeries && set(FakeProgram); }},
    {5, ltMovies, [] { return FakeCD && FakeCDMovies && set(FakeProgram); }},
    {5, ltAlbums, [] { return FakeCD && FakeCDMusic && set(FakeProgram); }},
    {6, ltArtists, [] { return Youtube && set(YoutubeProgram) && set(YoutubeParameter); }},
    {7, ltArtists, [] { return set(MusicFolderBackground); }},
    {8, ltSeries, [] { return set(SeriesBFolder); }},
    {8, ltMovies, [] { return set(MoviesBFolder); }},
    {8, ltCollections, [] { return set(MoviesCollectionsBFolder); }},
    {8, ltArtists, [] { return set(MusicFolderBanner); }},
    {9, ltAlbums, [] { return set(ThumbsFolder) && MusicAlbumCover; }},
    {9, ltSeries, [] { return set(SeriesCharFolder); }},
    {10, ltCollections, [] { return set(MoviesCollectionsPFolder); }},
};

} // namespace

namespace {
constexpr char16_t foldASCII(char16_t c)
{
    // Only a–z change, e.g. 'q' becomes 'Q'; accented letters and all other characters stay as
    // they are.
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}
} // namespace

int CompareText(const QString &first, const QString &second)
{
    const qsizetype length = std::min(first.size(), second.size());
    const char16_t *a = reinterpret_cast<const char16_t *>(first.constData());
    const char16_t *b = reinterpret_cast<const char16_t *>(second.constData());
    // Comparison is by UTF-16 code value after folding, so "a" (folded to 65) comes before "_"
    // (95).
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t x = foldASCII(a[i]);
        const char16_t y = foldASCII(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter comes first, e.g. "abc" before "ABCD".
    return first.size() < second.size() ? -1 : (first.size() > second.size() ? 1 : 0);
}

QString CompareTextKey(QString text)
{
    // Most state texts ("OK", "-") have nothing to fold and stay shared.
    const char16_t *begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = begin + text.size();
    // Characters before the first a–z need no folding, so folding starts there.
    const char16_t *first = std::find_if(begin, end, [](char16_t c) { return c >= u'a' && c <= u'z'; });
    if (first == end)
        return text;
    const qsizetype offset = first - begin;
    char16_t *c = reinterpret_cast<char16_t *>(text.data()) + offset; // detaches once
    // Folding every a–z character makes plain QString < on the keys agree with CompareText, since
    // both compare code values and put a prefix first.
    for (char16_t *last = reinterpret_cast<char16_t *>(text.data()) + text.size(); c != last; ++c)
        *c = foldASCII(*c);
    return text;
}

int TextToInt(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // Failure, e.g. "", "12a" or a value beyond the int range, gives the fallback.
    return ok ? value : fallback;
}

std::span<const TTreeColumn> TreeColumns(TListTree tree)
{
    return tree == ltEditor ? cEditorColumns : cTreeColumns[size_t(tree)];
}

QString TreeGetText(const TDBData &item, int column)
{
    // Reads fields straight from an unpacked item, through the same TreeCellText the model uses.
    return TreeCellText([&item](QString TDBData::*field) { return item.*field; }, column);
}

TSortKey TreeSortKey(TListTree tree, int column)
{
    constexpr TCompareKind Text = TCompareKind::Text;
    constexpr TCompareKind Numeric = TCompareKind::Numeric;
    switch (column) {
    case 0:
        // Only series and clean lists sort column 0 as numbers; other trees sort it as text, where
        // "10" comes before "9".
        if (tree == ltSeries || tree == ltClean)
            return {&TDBData::ID, Numeric};
        if (tree == ltCollections)
            return {&TDBData::Add, Text};
        return {&TDBData::ID, Text};
    case 1:
        return {&TDBData::Name, Text};
    case 2:
        // Column 2 sorts as numbers only in the DBs tree.
        return {&TDBData::HCA, tree == ltDBs ? Numeric : Text};
    case 3:
        return {&TDBData::HCL, Text};
    case 4:
        return {&TDBData::HCD, Text};
    case 5:
        return {&TDBData::HFC, Text};
    case 6:
        return {&TDBData::HYT, Text};
    case 7:
        return {&TDBData::HFA, Numeric};
    case 8:
        return {&TDBData::HBP, Text};
    case 9:
        return {&TDBData::HAC, Text};
    case 10:
        // the collection's TMDB id, not the poster state the column shows
        return {&TDBData::Add, Text};
    // Columns beyond 10 have no key, so they neither sort nor compare.
    default:
        return {nullptr, Text};
    }
}

int SortNumber(const QString &text)
{
    // The same fallback of 0 as compareNumeric, so the key sort and TreeCompareNodes agree on
    // non-numbers.
    return TextToInt(text, 0);
}

int TreeCompareNodes(TListTree tree, const TDBData &first, const TDBData &second, int column)
{
    const TSortKey key = TreeSortKey(tree, column);
    if (!key.field)
        return 0;
    if (key.kind == TCompareKind::Numeric)
        return compareNumeric(first.*key.field, second.*key.field);
    return CompareText(first.*key.field, second.*key.field);
}

bool TreeTextBold(TListTree tree, const QString &discs, int column)
{
    // Example: "2" makes the Name and Disc cells bold; "1", "" and "x" do not.
    return tree == ltAlbums && (column == 1 || column == 4) && TextToInt(discs, 0) > 1;
}

bool TreeIncrementalMatch(const QString &typed, const QString &name)
{
    const qsizetype length = std::min(typed.size(), name.size());
    // Only the common length is compared, case-insensitively: "sta" matches "Star Wars", an empty
    // text matches every name, and "Starship" matches "Star".
    return QStringView(typed).left(length).compare(QStringView(name).left(length), Qt::CaseInsensitive) == 0;
}

TSortState InitialSort(TListTree tree)
{
    switch (tree) {
    case ltSeries:
    case ltClean:
    case ltEditor:
        // Column 0 of the series and clean lists is numeric, where descending puts the smaller
        // numbers first, so they rise from the top.
        return {0, Qt::DescendingOrder};
    case ltMovies:
    case ltCollections:
        return {0, Qt::AscendingOrder};
    case ltArtists:
    case ltAlbums:
        return {1, Qt::AscendingOrder};
    case ltDBs:
        return {2, Qt::DescendingOrder};
    }
    // This is reached only for a value outside the listed trees.
    return {0, Qt::AscendingOrder};
}

Qt::SortOrder SortArrow(TListTree tree, int column, Qt::SortOrder order)
{
    if (TreeSortKey(tree, column).kind != TCompareKind::Numeric)
        return order;
    // Numeric columns sort inverted, so the arrow is flipped to match the order on screen.
    return order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

bool TabSwitchOn(int tab)
{
    switch (tab) {
    case ltSeries:
        return Series;
    case ltMovies:
        return Movies;
    case ltCollections:
        return MoviesCollections;
    case ltArtists:
    // Artists and albums both follow Music; the editor and any other value give false.
    case ltAlbums:
        return Music;
    case ltClean:
        return CleanSupport;
    case ltDBs:
        return ExtraData;
    default:
        return false;
    }
}

std::span<const TSettingColumn> SettingColumns()
{
    return cSettingColumns;
}

void ApplySettingColumns(std::span<const TSettingColumn> rows, const TColumnSetter &setVisible)
{
    size_t i = 0;
    // Each pass covers one run of rows with the same column.
    while (i < rows.size()) {
        const int column = rows[i].column;
        size_t next = i;
        while (next < rows.size() && rows[next].column == column)
            ++next;
        for (size_t row = i; row < next; ++row) {
            // A false result from the setter is logged and skips the rest of that column's rows;
            // the next column still goes ahead.
            if (!setVisible(rows[row].tree, column, rows[row].visible())) {
                WriteLog(4, QStringLiteral("- ### ALARM ### Exception in Header[") + QString::number(column)
                                + QStringLiteral("] visible Block!... =8'o("));
                break;
            }
        }
        i = next;
    }
}

QString FormatCounter(const QString &prefix, int count)
{
    // Pads to four places with zeros, e.g. 7 gives "0007"; longer numbers such as 12345 are kept
    // whole.
    return prefix + QString::number(count).rightJustified(4, QLatin1Char(' ')).replace(QLatin1Char(' '), QLatin1Char('0'));
}

void CountItems(TListTree tree, const TItemList &list, int &all, int &missing)
{
    // all and missing are added to, never reset, so the caller sets their starting values.
    for (int row = 0; row < list.Count(); ++row) {
        ++all;
        // An album lacks pictures when either its disc or its cover is missing; other trees count
        // any clear-art state other than cStateOK, including an empty one.
        const bool lacking = tree == ltAlbums ? list.Field(row, &TDBData::HCD) == cStateMissing
                                                    || list.Field(row, &TDBData::HAC) == cStateMissing
                                              : list.Field(row, &TDBData::HCA) != cStateOK;
        if (lacking)
            ++missing;
    }
}
