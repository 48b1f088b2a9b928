// Saving downloaded pictures and copying local artwork files.
#include "artwork/uInternet.h"

#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uPicturePaths.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "library/uItemList.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace {

QString YearPart(const TDBData &item)
{
    return item.Year.isEmpty() ? QString() : QStringLiteral(" (") + item.Year + QLatin1Char(')');
}

// The configured picture folder with its placeholders replaced (and created),
// ending with a delimiter; empty when it cannot be made.
QString ExpandedFolder(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return QString();
    return ExpandPathMask(folder, TMaskKind::Folder);
}

const QString kFileErrorClass = QStringLiteral("TFileError");

// A picture on its way to its real name: written under a temporary name in
// the same folder (same extension, so the picture check reads it the same
// way), and moved over the real name only when the caller says so.  A
// temporary file that is not placed is removed.
class TPendingPicture
{
public:
    explicit TPendingPicture(const QString &file)
        : m_file(file)
    {
    }
    ~TPendingPicture()
    {
        if (!m_temporary.isEmpty())
            QFile::remove(m_temporary);
    }
    TPendingPicture(const TPendingPicture &) = delete;
    TPendingPicture &operator=(const TPendingPicture &) = delete;

    // On failure `error` gets the class name and message for the log.
    bool Write(const QByteArray &data, QString &error)
    {
        QFile out;
        if (!CreateFileBeside(m_file, out)) {
            error = kFileErrorClass + QStringLiteral(" Cannot create file \"") + m_file + QStringLiteral("\". ")
                    + out.errorString();
            return false;
        }
        m_temporary = out.fileName();
        if (out.write(data) != data.size() || !out.flush()) {
            error = kFileErrorClass + QStringLiteral(" Cannot write file \"") + m_file + QStringLiteral("\". ")
                    + out.errorString();
            return false;
        }
        out.close();
        return true;
    }

    bool Check() const { return !m_temporary.isEmpty() && CheckPicture(m_temporary); }

    // Replaces the real file in one step.
    bool Place(QString &error)
    {
        std::error_code code;
        std::filesystem::rename(QFile(m_temporary).filesystemFileName(), QFile(m_file).filesystemFileName(), code);
        if (code) {
            error = kFileErrorClass + QStringLiteral(" Cannot replace file \"") + m_file + QStringLiteral("\". ")
                    + QString::fromStdString(code.message());
            return false;
        }
        m_temporary.clear();
        return true;
    }

private:
    QString m_file;
    QString m_temporary;
};

// A downloaded PNG or JPEG is judged by its structure (every chunk or
// segment whole, checksums right): as strict as decoding it on what a
// download can break, at a small part of the cost.  Other formats are decoded.
bool UsableDownload(const QByteArray &data, const TPendingPicture &pending)
{
    switch (CheckPictureStructure(data)) {
    case TPictureStructure::Whole:
        return true;
    case TPictureStructure::Broken:
        return false;
    case TPictureStructure::OtherFormat:
        break;
    }
    return pending.Check();
}

struct TPlacement {
    bool written = false;
    bool usable = false;
    bool placed = false;
    QString error; // for the "Exception for" line
};

// Write, check, place: the common path of pictures and thumbnails.  The check
// line is written between writing and checking, as the log reads.  A reply
// that did not arrive completely is never placed, whatever it holds.
TPlacement PlacePicture(const QByteArray &data, bool received, const QString &file, const QString &checkLine)
{
    TPlacement result;
    TPendingPicture pending(file);
    result.written = pending.Write(data, result.error);
    WriteLog(4, checkLine);
    result.usable = result.written && UsableDownload(data, pending);
    if (result.usable && received)
        result.placed = pending.Place(result.error);
    return result;
}

} // namespace

// ---------------------------------------------------------------------------

TStateField::TStateField(TItemList &list, int row, QString TDBData::*field)
    : m_list(list)
    , m_row(row)
    , m_field(field)
{
}

TStateField::TStateField(TItemList &list, int row, QString &own)
    : m_list(list)
    , m_row(row)
    , m_own(&own)
{
}

TDBData TStateField::Item() const
{
    return m_list.Item(m_row);
}

QString TStateField::Value() const
{
    return m_own ? *m_own : m_list.Item(m_row).*m_field;
}

void TStateField::Set(const QString &value) const
{
    if (m_own) {
        *m_own = value;
        Refresh();
    } else {
        m_list.SetField(m_row, m_field, value); // repaints the row
    }
}

void TStateField::Refresh() const
{
    m_list.Refresh(m_row);
}

// ---------------------------------------------------------------------------

bool SavePictureFile(const QByteArray &data, const QString &file)
{
    TPendingPicture pending(file);
    QString error;
    return pending.Write(data, error) && pending.Check() && pending.Place(error);
}

TSaveOutcome SaveArtPicture(TWebClient &client, const TArtPicture &picture, const TStateField &state)
{
    // Once the job is stopped nothing is fetched, and a picture not fetched
    // is neither missing nor failed.
    if (JobStopped())
        return TSaveOutcome::Stopped;
    const QString folder = ExpandedFolder(picture.folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        WriteLog(4, QStringLiteral("- Folder: ") + picture.folder + QStringLiteral(" not found."));
        return TSaveOutcome::NoFolder;
    }
    // Copied: the record may be refreshed by the list while we pump events.
    const TDBData item = state.Item();
    const QString forItem = item.ID + QLatin1Char(' ') + item.Name + YearPart(item);
    const QString &source = picture.sourceName;
    const QString &art = picture.artName;

    if (picture.url.isEmpty()) {
        WriteLog(4, QStringLiteral("  no ") + source + QLatin1Char(' ') + art + QStringLiteral(" picture for ") + forItem);
        ++CountMissing;
        state.Set(cStateMissing);
        return TSaveOutcome::NoPicture;
    }

    WriteLog(4, QStringLiteral("  ") + source + QStringLiteral(" [: ") + art + QStringLiteral(" :] picture for ") + forItem);
    const QString before = state.Value();
    state.Set(QStringLiteral("Get ") + art + QStringLiteral(" picture..."));
    ProcessMessages();

    QByteArray buffer;
    bool received = true;
    try {
        FetchReply(client, picture.url, buffer);
    } catch (const TWebStopped &) {
        // Stopped: the picture is neither saved nor missing, and what was
        // there stays, with its state.
        WriteLog(4, QStringLiteral("  ") + art + QStringLiteral(" download stopped."));
        state.Set(before);
        return TSaveOutcome::Stopped;
    } catch (const TWebError &error) {
        received = false;
        WriteLog(4, QStringLiteral("  ") + art + QStringLiteral(" download failed [") + error.Message()
                        + QLatin1Char(']'));
        state.Set(cStateMissing);
    }

    const QString file = picture.target.isEmpty()
                             ? folder + PictureFileKey(picture.mediaKind, item) + QStringLiteral(".png")
                             : picture.target;
    WriteLog(4, QStringLiteral("  Try save fanart.tv ") + art + QStringLiteral(" picture to: ") + file);
    const TPlacement main =
        PlacePicture(buffer, received, file, QStringLiteral("  Check saved fanart.tv ") + art + QStringLiteral(" picture"));
    if (!main.error.isEmpty())
        WriteLog(3, QStringLiteral("  Exception for ") + art + QStringLiteral(" - ") + file + QStringLiteral(" [")
                        + main.error + QLatin1Char(']'));

    const TSaveOutcome outcome = main.placed ? TSaveOutcome::Saved : TSaveOutcome::Failed;
    if (outcome == TSaveOutcome::Saved) {
        WriteLog(4, QStringLiteral("  ") + source + QLatin1Char(' ') + art + QStringLiteral(" picture saved."));
        ++CountDownloaded;
        state.Set(cStateOK);
    } else {
        WriteLog(4, QStringLiteral("  ") + source + QLatin1Char(' ') + art + QStringLiteral(" picture saved with errors."));
        state.Set(cStateMissing);
        ++CountMissing;
    }
    ProcessMessages();

    if (!picture.thumbTarget.isEmpty()) {
        const QString thumbURL = source.compare(QLatin1String("fanart.tv"), Qt::CaseInsensitive) == 0
                                     ? picture.url + QStringLiteral("/preview")
                                     : QString(picture.url).replace(cTMDBFullSize, cTMDBThumbSize);
        QByteArray thumb;
        bool thumbReceived = true;
        try {
            FetchReply(client, thumbURL, thumb);
        } catch (const TWebStopped &) {
            WriteLog(4, QStringLiteral("  ") + art + QStringLiteral(" thumb download stopped."));
            state.Refresh();
            return outcome;
        } catch (const TWebError &error) {
            thumbReceived = false;
            WriteLog(4, QStringLiteral("  ") + art + QStringLiteral(" thumb download failed [") + error.Message()
                            + QLatin1Char(']'));
        }
        const QString &thumbFile = picture.thumbTarget;
        WriteLog(4, QStringLiteral("  Try save ") + source + QLatin1Char(' ') + art
                        + QStringLiteral(" thumb picture to: ") + thumbFile);
        const TPlacement placed = PlacePicture(thumb, thumbReceived, thumbFile,
                                               QStringLiteral("  Check saved ") + source + QLatin1Char(' ') + art
                                                   + QStringLiteral(" thumb picture"));
        if (!placed.error.isEmpty())
            WriteLog(3, QStringLiteral("  Exception for ") + art + QStringLiteral(" - thumb - ") + thumbFile
                            + QStringLiteral(" [") + placed.error + QLatin1Char(']'));
        WriteLog(4, QStringLiteral("  ") + source + QLatin1Char(' ') + art
                        + (placed.placed ? QStringLiteral(" thumb picture saved.")
                                         : QStringLiteral(" thumb picture saved with errors.")));
        state.Refresh();
        ProcessMessages();
    }
    return outcome;
}

// ---------------------------------------------------------------------------

bool LocalArt(TGetDB mediaKind, const QString &localName, const QString &folder, const TStateField &state,
              TLocalStep step)
{
    const bool get = step == TLocalStep::Get;
    const TDBData item = state.Item();
    const QString mediaPath = item.FName.trimmed();
    if (!(get ? LocalGet : LocalPut) || localName.isEmpty() || mediaPath.isEmpty())
        return false;
    if (mediaKind != gdbSeries && mediaKind != gdbMovies)
        return false;

    const QString prefix = QStringLiteral("- Local file: [") + localName + QStringLiteral("] ");
    WriteLog(4, prefix + QStringLiteral("for ") + item.ID + QLatin1Char(' ') + item.Name + YearPart(item));
    if (get)
        state.Set(QStringLiteral("Get Local ") + localName + QStringLiteral(" picture..."));
    ProcessMessages();

    // FName is a local path already: the readers mapped it with PathMap, and
    // a second mapping would send a map like "D:\Movies\=D:\Movies\HD\" on
    // to "HD\HD\".
    const QString mediaFolder = IncludeTrailingPathDelimiter(
        mediaKind == gdbSeries ? mediaPath : QFileInfo(mediaPath).path());

    QString localFile;
    if (get) {
        state.Set(cStateMissing);
        localFile = FindFileByMask(mediaFolder + localName + QStringLiteral(".*"),
                                   TFindOptions{.retryUtf8 = true, .withPath = true});
        if (localFile.isEmpty())
            return false;
    } else {
        localFile = mediaFolder + localName + QStringLiteral(".png");
    }
    WriteLog(4, prefix + (get ? QStringLiteral("found ") : QStringLiteral("destination ")) + localFile);

    // The picture folder as it is now; with get it is written to, so it is
    // made when missing (a folder that cannot be made fails the copy below).
    QString pictureFolder = get ? ExpandedFolder(folder) : QString();
    if (pictureFolder.isEmpty())
        pictureFolder = ReplacePathPlaceholders(folder, TMaskKind::Folder);
    const QString pictureFile = pictureFolder + PictureFileKey(mediaKind, item) + QStringLiteral(".png");
    const QString &source = get ? localFile : pictureFile;
    const QString &destination = get ? pictureFile : localFile;

    if (QFileInfo::exists(destination)) {
        WriteLog(4, prefix + QStringLiteral("skip due destination exists ") + destination);
        if (get)
            state.Set(cStateOK);
        return true;
    }
    // QFile::copy never replaces an existing file.
    const bool copied = QFile::copy(source, destination);
    WriteLog(4, prefix + QStringLiteral("copy ") + source + QStringLiteral(" to ") + destination + QStringLiteral(" -> ")
                    + (copied ? QStringLiteral("successfully.") : QStringLiteral("failed.")));
    if (get)
        state.Set(copied ? cStateOK : cStateMissing);
    return copied;
}
