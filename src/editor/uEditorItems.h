#pragma once
// What the music ID editor lists and erases, without its window: the
// artists (or albums) of the old identifier file with the id and the
// music-video flag the program holds for each.

#include "library/uDBData.h"

class TItemList;

// Empties `list` and adds one record per section of the old identifier file
// of `Mode` (gdbMusic: artists, any other kind: albums), in file order:
// Name = the section name, ID = the stored MusicBrainz id (empty when none),
// HCA = "D" when the item's videos are downloaded, else "-" (the
// YoutubeDefDownload setting where nothing is stored).  No file: no items.
void FillEditorItems(TGetDB Mode, TItemList &list);

// Deletes the old identifier file and the old background file of `Mode`,
// each with the line "Erase: <file> - successfully." or
// "Erase: <file> - with error <code>" (code 2 when the file does not exist).
// The identifiers and flags in the local database stay.
void EraseOldMusicFiles(TGetDB Mode);

// The line under the editor's list: which file the `count` items come from,
// or, when there are none, why (a new user has no old identifier file: the
// list shows only what an earlier version of the program recorded).
QString EditorListText(TGetDB Mode, int count);
