#pragma once
// Small services shared by the whole program: deleting files with a uniform
// log line, finding and picking files by mask, safe file names, path masks,
// the picture check and the version text.  Everything runs on the main thread
// and keeps no state of its own.

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>

class QFile;

// Lets pending events run: repaints, the Stop command, timers, requests of a
// second copy.  Jobs call it between items.
void ProcessMessages();

// Deletes a file or a folder: to the recycle bin (the desktop's trash) when the
// RecycleBin setting is on, otherwise for good.  Writes one detail line:
//   "  -- <label> Delete <path>[ to recycle bin] with result <code>."
// ("Error delete" on failure; the code is 0 or the system's error number).
bool DeletePath(const QString &path, const QString &label = QString());
// The same; the result is 0 or the system's error number.
int DeletePathResult(const QString &path, const QString &label = QString());

// Size in bytes of the first directory entry matching `path` (which may hold
// wildcards); -1 when nothing matches.
qint64 FileSizeOf(const QString &path);

struct TFindOptions {
    bool retryUtf8 = false; // retry with the mask's bytes read as UTF-8 (Windows code pages only)
    bool withPath = false;  // return the folder with the name
};

// The last file (not folder) matching `mask` in directory order, or empty.
// "*" and "?" are wildcards; letter case is ignored.
QString FindFileByMask(const QString &mask, TFindOptions options = {});
// Every file (not folder) matching `mask`, in directory order.
QStringList FindFilesByMask(const QString &mask, TFindOptions options = {});

enum class TPickMode { ByIndex, Random };

// Picks one file name (without folder) matching `mask` ("*", "?" and [sets],
// letter case ignored): a random one, or the one at `index` modulo the number
// found.  Empty when nothing matches.  Writes two detail lines.
QString PickFile(const QString &mask, TPickMode mode, int index = 0);

// Number of files (folders excluded) matching `mask`.
int CountFiles(const QString &mask);

// The last folder name of `path` with one delimiter before it ("/b" for "/a/b").
QString LastPathPart(const QString &path);

enum class TMaskKind { File, Folder };

// Replaces %YYYY, %MM, %DD (the date `today`) and %COMP (the computer's name),
// letter case ignored; a folder gets a trailing delimiter.  Touches nothing on
// disk: this is the path a mask stands for now, for finding what is there.
// An empty or blank mask is returned unchanged.
QString ReplacePathPlaceholders(const QString &mask, TMaskKind kind, const QDate &today = QDate::currentDate());

// ReplacePathPlaceholders, and the folder (of a file) is created when
// missing: the path to write to.  Empty when creating fails.
QString ExpandPathMask(const QString &mask, TMaskKind kind, const QDate &today = QDate::currentDate());

enum class TSafeMode {
    FileName = 0, // plain mode: every character a Windows file name cannot hold becomes "_"
    Query = 1,    // music videos, pretty folders, web queries: also drops "!", [] -> (), & -> and
};

// Makes a text usable as a file name (see TSafeMode).  A name made of dots
// only ("." and "..") becomes as many "_"; an empty or blank text stays empty.
QString SafeFileName(const QString &text, TSafeMode mode);

// Whether `fileName` (without folder) is a background picture of the artist
// whose safe name is `safeName`: "<safe>.jpg" or "<safe> (<digits>).jpg", the
// digits being the picture's fanart.tv id; letter case ignored.  An empty safe
// name has no backgrounds, so that a blank artist never claims every picture.
bool IsBackgroundFileOf(const QString &fileName, const QString &safeName);

struct TCheckOptions {
    bool deleteIfBad = false;  // delete a file that is not a usable picture
    bool deleteIfTiny = false; // reject and delete a picture narrower or lower than 10 pixels
};

// What a picture file is, judged by its content.
enum class TPictureVerdict {
    Usable,  // decodes (a JPEG that decodes with warnings, such as a cut-off file, too)
    Tiny,    // decodes, but is narrower or lower than 10 pixels
    Bad,     // 9 bytes or less, or a decoder for its kind refuses it and no other decodes it
    Unknown, // cannot tell: the file cannot be read, or no decoder here knows its kind
    Missing, // no such file
};

// Decodes `path` with the decoder of its extension and, when that refuses,
// with the decoder its content asks for: a PNG saved as ".jpg" is a usable
// picture.
TPictureVerdict JudgePicture(const QString &path);

// Whether `path` is a usable picture (JudgePicture), deleting it as the
// options say.  "Cannot tell" keeps the file and counts as usable, so a
// missing decoder or a file that cannot be read is never taken for corrupt;
// false for a missing file.
bool CheckPicture(const QString &path, TCheckOptions options = {});

// Replaces the version placeholders (#vma, #vmi, #vad, #vbd, #vecn, #vefd,
// #vefv, #vein, #velc, #velt, #veof, #vepn, #vepv, #vecm) in `format`, each at
// its first occurrence, with the values of `file`'s version resource.  An empty
// format means "#vma.#vmi.#vad.#vbd".
QString FormatFileVersion(const QString &file, const QString &format = QString());

// The computer's name.
QString ComputerName();

// Text in Windows-1252, the code page the media centre's older tools write
// in.  Decoded here rather than by Qt, whose converters know it only where Qt
// was built with ICU (not on Windows), so both systems read the same text.
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) keep their Latin-1 meaning, as Windows' own conversion gives them.
QString FromWindows1252(QByteArrayView bytes);

// Adds a trailing native path delimiter when `path` is not empty and has none.
QString IncludeTrailingPathDelimiter(const QString &path);

// Opens a new file for writing beside `file`, under a name no file had:
// "<base>.part-<random><.suffix>" in the same folder (the suffix kept, so the
// picture check reads it as it would read `file`).  Never opens an existing
// file, so a leftover or a parallel run is never written into.  False when no
// such file could be made; `out` then holds the error.
bool CreateFileBeside(const QString &file, QFile &out);

// Whether `name` matches `mask`: "*", "?" and [sets] ([a-c], [!x]); letter case ignored.
bool MatchesMask(const QString &name, const QString &mask);
