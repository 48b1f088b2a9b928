#pragma once
// The picture files the Preview command opens for one item.

#include "app/uTrees.h"

#include <QStringList>

// The files of the pictures whose state is "OK", in the order they are
// opened, for an item of list tab `tree` (ltSeries .. ltAlbums; none for the
// other lists).  Names built on a folder setting that is empty are left out.
QStringList PreviewFiles(TListTree tree, const TDBData &item);

// The files of `files` that exist, each once, in their order (two folder
// settings naming the same folder, or a season listed twice, name one file
// twice).
QStringList ExistingFilesOnce(const QStringList &files);
