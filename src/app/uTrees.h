#pragma once
// The seven lists of the main window as data: their columns, what a cell
// shows, how two items compare, which tabs and columns the settings switch
// on.  Window-independent, so the views, the music ID editor, tests and the
// benchmark share one definition.

#include "common/uConst.h"
#include "library/uDBData.h"

#include <QString>
#include <Qt>

#include <functional>
#include <span>

class TItemList;

// The list trees; the value is also the index of the tab that shows the tree.
enum TListTree : int {
    ltSeries = 0,      // SeriesTree
    ltMovies = 1,      // MoviesTree
    ltCollections = 2, // MoviesCollectionsTree
    ltArtists = 3,     // MusicArtistTree
    ltAlbums = 4,      // MusicAlbumTree
    ltClean = 5,       // CleanTree
    ltDBs = 6,         // DBsTree
    ltEditor = 7,      // EditorTree of the music ID editor, on no tab of the main window
};
inline constexpr int cListTreeCount = 7; // the main window's lists: ltSeries .. ltDBs
inline constexpr int cMediaTreeCount = 5; // ltSeries .. ltAlbums

// The remaining tabs of the page control.
inline constexpr int cTabWellcome = 7;
inline constexpr int cTabMonitoring = 8;
inline constexpr int cTabCount = 9;

enum class TColumnShow {
    Always,  // ID and Name
    Hidden,  // exists, never shown
    Setting, // shown when its settings condition holds (SettingColumns)
};

struct TTreeColumn {
    const char *caption;
    TColumnShow show;
};

// The columns of a tree, by column number.
std::span<const TTreeColumn> TreeColumns(TListTree tree);

// The text of `column`; the same rules for every tree.  `field(&TDBData::X)`
// gives one field of the item, so a view can read a packed list without
// unpacking whole records.
template <typename TFieldOf>
QString TreeCellText(const TFieldOf &field, int column);

// The text of `column` for `item`.
QString TreeGetText(const TDBData &item, int column);

// Text order of the lists: the ASCII letters a-z taken as A-Z, then code
// value by code value (so "_Remixes" and "[Unknown]" come after the letters,
// and letters beyond ASCII keep their case).  <0, 0, >0.
int CompareText(const QString &first, const QString &second);
// `text` with a-z turned into A-Z: keys that compare by plain code values
// in CompareText's order.
QString CompareTextKey(QString text);

// What a column sorts on: one field of the record, compared as text
// (CompareText) or as a number (a text that is no number counts as 0).
enum class TCompareKind { Text, Numeric };
struct TSortKey {
    QString TDBData::*field; // nullptr: the column does not sort
    TCompareKind kind;
};
TSortKey TreeSortKey(TListTree tree, int column);

// The number a numeric sort key stands for.
int SortNumber(const QString &text);

// Comparison for sorting: <0, 0, >0 like a text comparison.  Numeric
// columns compare inverted (the larger number first in ascending order).
int TreeCompareNodes(TListTree tree, const TDBData &first, const TDBData &second, int column);

// Whether `column` is drawn in bold (album names and disc states of albums
// with more than one disc; `discs` is the album's HFA).
bool TreeTextBold(TListTree tree, const QString &discs, int column);

// Incremental search: the typed text and the item's Name agree, letter case
// ignored, over the length of the shorter one.
bool TreeIncrementalMatch(const QString &typed, const QString &name);

struct TSortState {
    int column;
    Qt::SortOrder order;
};

// The header's sort state when the window is created.
TSortState InitialSort(TListTree tree);

// The direction the header's arrow shows for sorting `column` in `order`.
// Numbers sort inverted (the larger first when ascending), so their arrow
// shows the opposite direction: the same order on screen, smallest first,
// gets the same arrow in every column.
Qt::SortOrder SortArrow(TListTree tree, int column, Qt::SortOrder order);

// Whether the switch of list tab `tab` (0..6) is on.
bool TabSwitchOn(int tab);

// A "setting" column and the condition that shows it.  SettingColumns() lists
// the rows grouped by column number, in the order they are applied.
struct TSettingColumn {
    int column;
    TListTree tree;
    bool (*visible)();
};
std::span<const TSettingColumn> SettingColumns();

// Applies `rows` group by group (a group = the consecutive rows of one column
// number) through `setVisible`, which returns false when it cannot change the
// column.  A failing group is logged with the ALARM line and abandoned; the
// next group is still applied.
using TColumnSetter = std::function<bool(TListTree tree, int column, bool visible)>;
void ApplySettingColumns(std::span<const TSettingColumn> rows, const TColumnSetter &setVisible);

// "A:0042": the prefix and the count right-aligned in four places, the
// blanks filled with zeros; five or more digits show in full.
QString FormatCounter(const QString &prefix, int count);

// Adds the items of `list` (the list of `tree`) to `all`, and those that
// lack their main picture to `missing`: for most lists the clear art state
// (HCA) is not "OK"; albums have no clear art and count as missing when their
// disc (HCD) or cover (HAC) is missing ("-").
void CountItems(TListTree tree, const TItemList &list, int &all, int &missing);

// ---------------------------------------------------------------------------

// StrToIntDef: a text that is not a decimal number gives `fallback`.
int TextToInt(const QString &text, int fallback);

template <typename TFieldOf>
QString TreeCellText(const TFieldOf &field, int column)
{
    switch (column) {
    case 0: {
        const QString id = field(&TDBData::ID);
        if (id != cStateMissing)
            return id;
        const QString add = field(&TDBData::Add);
        return add.isEmpty() ? id : add;
    }
    case 1: {
        const QString year = field(&TDBData::Year);
        const QString name = field(&TDBData::Name);
        return year.isEmpty() ? name : name + QStringLiteral(" (") + year + QLatin1Char(')');
    }
    case 2:
        return field(&TDBData::HCA);
    case 3:
        return field(&TDBData::HCL);
    case 4:
        return field(&TDBData::HCD);
    case 5: {
        const QString fake = field(&TDBData::HFC);
        return fake == cStateOK && field(&TDBData::HCD) == cStateOK ? cFakeMarker : fake;
    }
    case 6:
        return field(&TDBData::HYT);
    case 7: {
        const QString backgrounds = field(&TDBData::HFA);
        return TextToInt(backgrounds, -1) == 0 ? cStateMissing : backgrounds;
    }
    case 8:
        return field(&TDBData::HBP);
    case 9:
        return field(&TDBData::HAC);
    case 10:
        return field(&TDBData::HFC);
    default:
        return QString();
    }
}
