#pragma once
// Which pictures the picture pane shows for the focused item: every picture
// the item's states name (a state that is not empty: the picture kind is
// configured), with the art name it goes by.  The names and folders come from
// common/uPicturePaths, the same as the readers', the jobs' and Preview's.

#include "app/uTrees.h"
#include "library/uDBData.h"

#include <QString>

#include <vector>

struct TPanePicture {
    QString caption; // the art name under the picture: "ClearLogo", "Season 2 banner", "Disc 2"
    QString path;    // the file, whether it is there or not
    // Not empty for the artist's backgrounds: then `path` is the background
    // name prefix and the files are BackgroundPicturePaths(path, backgroundKey),
    // which only a look into the folder finds (off the main thread).
    QString backgroundKey;
};

// In the order of the picture kinds: the item's own pictures, then the
// seasons' (series) or the further discs (an album with several discs).
// None for the lists that are no library (ltClean, ltDBs, ltEditor) and for
// an item without a file key.  Reads settings, never the disk: call it on the
// main thread.
std::vector<TPanePicture> PanePictures(TListTree tree, const TDBData &item);
