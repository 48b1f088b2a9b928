#pragma once
// Fake disc pictures: when fanart.tv has no disc picture for a TV series, a
// movie or a music album, one is made from a picture the user already has (a
// fan art, backdrop or cover found by a file mask in a source folder) by an
// external image program (FakeProgram with FakeParameter; QuorFakeCD, built
// beside the program, is one).
//
// The program is started without a shell (common/uRunProgram.h): the
// parameter line is built as the log shows it, then handed to the program as
// its command line (Windows) or split into arguments (Linux).  Titles, artist
// and album names end up in the line only as the inside of one quoted
// argument (double quotes doubled, and backslashes before them).
//
// Every line these functions write is a detail line (log type 4).

#include "common/uConst.h"
#include "library/uDBData.h"

#include <QString>

class TItemList;
class TStateField;

// Makes the fake disc picture of the item at `row` of `list`:
//   gdbSeries       SeriesCFolder/<ID>.png, or with `season` not empty
//                   SeasonCFolder/<ID>_s<season>.png; mode "MTV"
//   gdbMovies       MoviesCFolder/<ID>.png; mode "MVM"
//   gdbMusicAlbums  MusicFolderAlbums/<safe Name>.png; mode "MAM"
// (ID and season pass the file-name sanitiser like Name).  The source picture
// is picked by the kind's mask setting (FakeCDSeriesMask, FakeCDMoviesMask,
// FakeCDMusicMask; several masks joined by "|" are tried in turn, and every
// failed try counts one missing) in the kind's source folder.
//
// `state` shows the progress ("Fake: make CD picture...") and the result: on
// success it and the item's HCD become "OK" and CountDownloaded grows by one;
// on a failure both become "-" and CountMissing grows by one, except when
// FakeProgram cannot be found (a path that does not exist, or a bare name
// not on the search path), which counts one missing and leaves the progress
// text.  Callers pass HCD for series and HFC for movies and albums.
//
// Returns true when the program ended with exit code 0 and the target file
// exists.  Waits for the program while events run; Stop does not end the
// wait, closing the application does.  Recording the picture in the local
// store (RecordFakeCD) is the caller's part.  Other media kinds log an error
// line and return false.
bool MakeFakeCD(TGetDB mediaKind, TItemList &list, int row, const TStateField &state, const QString &season);

// Makes the fake disc pictures of every season of the series at `row`: the
// season texts are the non-blank parts of its Add field ("0|1|2").  With
// dmUpdate a season whose SeasonCFolder/<ID>_s<season>.png exists is passed
// over (one "  - Skip: " line); every other season goes through
// MakeFakeCD(gdbSeries, list, row, state, season).  `state` shows
// "Fake: make Seasons CD picture..." first, then what MakeFakeCD writes.
void MakeSeasonFakeCDs(TItemList &list, int row, const TStateField &state, TDownloadMethod method);

