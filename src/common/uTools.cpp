/*
 * Helpers that turn masks into directory searches, delete and check files, and build names and
 * texts. splitMask splits a mask into an absolute folder and a file-name pattern. searchFolder
 * lists that folder sorted by name without regard to case and keeps the entries that match the
 * expression searchPattern builds; FileSizeOf, FindFilesByMask, PickFile and CountFiles all go
 * through it. Each deletion goes through DeletePathResult, which reads the RecycleBin setting and
 * writes one log line. JudgePicture tries decoders in a fixed order, and CheckPicture acts on its
 * verdict.
 */
#include "common/uTools.h"

#include "common/uLogging.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The version placeholders in the order they are replaced.
constexpr const char *kVersionPlaceholders[] = {"#vma", "#vmi", "#vad", "#vbd", "#vecn", "#vefd", "#vefv",
                                                "#vein", "#velc", "#velt", "#veof", "#vepn", "#vepv", "#vecm"};

// Made by splitMask; because folder ends with a separator, folder + pattern is the full path
// again.
struct TSplitMask {
    QString folder;  // absolute, with a trailing separator
    QString pattern; // the file-name part
};

TSplitMask splitMask(const QString &mask)
{
    const QFileInfo info(QDir::current().absoluteFilePath(mask));
    return {IncludeTrailingPathDelimiter(QDir::toNativeSeparators(info.absolutePath())), info.fileName()};
}

// Wildcards of a directory search: "*" any run, "?" one character, "*.*"
// everything; nothing else is special.  Letter case ignored.
QRegularExpression searchPattern(const QString &pattern)
{
    // Handled apart because the literal translation would demand a dot, so a name such as "README"
    // would not match "*.*".
    if (pattern == QStringLiteral("*.*"))
        return QRegularExpression(QStringLiteral("^.*$"), QRegularExpression::DotMatchesEverythingOption);
    QString expression;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QLatin1Char('^') + expression + QLatin1Char('$'),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

enum class TEntryKind { FilesOnly, Any };

// Directory entries of the folder matching the pattern, in name order (letter
// case ignored, as a Windows volume lists them).
QStringList searchFolder(const TSplitMask &mask, TEntryKind kind)
{
    const QDir folder(mask.folder);
    // A missing folder gives an empty list rather than an error. Hidden and system files are
    // listed too, and folders only when kind is Any.
    if (!folder.exists())
        return {};
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (kind == TEntryKind::Any)
        filters |= QDir::Dirs;
    const QStringList entries = folder.entryList(filters, QDir::Name | QDir::IgnoreCase);
    const QRegularExpression pattern = searchPattern(mask.pattern);
    QStringList matching;
    for (const QString &entry : entries)
        if (pattern.match(entry).hasMatch())
            matching.append(entry);
    return matching;
}

// Builds the line DeletePathResult logs. Path "C:\a.jpg", label "Old", success, code 0 and the
// recycle bin off give "  -- Old Delete C:\a.jpg with result 0."; a failure gives "Error delete".
QString deleteLine(const QString &path, const QString &label, bool ok, int code)
{
    QString line = QStringLiteral("  -- ");
    if (!label.isEmpty())
        line += label + QLatin1Char(' ');
    line += ok ? QStringLiteral("D") : QStringLiteral("Error d");
    line += QStringLiteral("elete ") + path;
    if (RecycleBin)
        line += QStringLiteral(" to recycle bin");
    return line + QStringLiteral(" with result ") + QString::number(code) + QLatin1Char('.');
}

} // namespace

void ProcessMessages()
{
    // Handles the events already waiting and returns; it does not wait for new ones.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString IncludeTrailingPathDelimiter(const QString &path)
{
    // An empty path stays empty rather than turning into the root, and a path ending in "/" or the
    // native separator is returned as it is.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QDir::separator()))
        return path;
    return path + QDir::separator();
}

bool CreateFileBeside(const QString &file, QFile &out)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // Up to five names are tried, each with a random base-36 number. NewOnly makes open fail on an
    // existing name, so a collision leads to the next try. "a.tar.gz" gives "a.tar.part-<n>.gz",
    // because only the last suffix is moved.
    for (int attempt = 0; attempt < 5; ++attempt) {
        out.setFileName(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".part-")
                        + QString::number(QRandomGenerator::global()->generate(), 36) + suffix);
        if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
    }
    return false;
}

bool DeletePath(const QString &path, const QString &label)
{
    return DeletePathResult(path, label) == 0;
}

int DeletePathResult(const QString &path, const QString &label)
{
    // The mode is read from RecycleBin at each call, so a changed setting applies from the next
    // deletion on.
    const int code = Platform::DeleteFileOrFolder(
        path, RecycleBin ? Platform::TDeleteMode::RecycleBin : Platform::TDeleteMode::Permanently);
    WriteLog(4, deleteLine(path, label, code == 0, code));
    return code;
}

qint64 FileSizeOf(const QString &path)
{
    const TSplitMask mask = splitMask(path);
    // Without a wildcard the path is read directly, so a folder also gives a size. With a
    // wildcard, the first match in name order among files and folders is used.
    if (!mask.pattern.contains(QLatin1Char('*')) && !mask.pattern.contains(QLatin1Char('?'))) {
        const QFileInfo info(path);
        return info.exists() ? info.size() : -1;
    }
    const QStringList found = searchFolder(mask, TEntryKind::Any);
    return found.isEmpty() ? -1 : QFileInfo(mask.folder + found.first()).size();
}

QString FindFileByMask(const QString &mask, TFindOptions options)
{
    const QStringList found = FindFilesByMask(mask, options);
    // Last in the case-ignoring name order that searchFolder returns.
    return found.isEmpty() ? QString() : found.last();
}

QStringList FindFilesByMask(const QString &mask, TFindOptions options)
{
    TSplitMask split = splitMask(mask);
    QStringList found = searchFolder(split, TEntryKind::FilesOnly);
    // The retry runs only when nothing was found and the caller asked for it. A text that the
    // conversion leaves unchanged is not searched again.
    if (found.isEmpty() && options.retryUtf8) {
        // A name whose UTF-8 bytes went through the 8-bit code page on the
        // way here (Windows); elsewhere the text comes back unchanged and
        // there is nothing to retry.
        const QString retry = Platform::AnsiBytesAsUtf8(split.folder + split.pattern);
        if (retry != split.folder + split.pattern) {
            // split is replaced so that withPath prefixes the folder in which the names were
            // actually found.
            split = splitMask(retry);
            found = searchFolder(split, TEntryKind::FilesOnly);
        }
    }
    if (options.withPath)
        for (QString &name : found)
            name.prepend(split.folder);
    return found;
}

bool MatchesMask(const QString &name, const QString &mask)
{
    QString expression;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('*')) {
            expression += QStringLiteral(".*");
        } else if (c == QLatin1Char('?')) {
            expression += QLatin1Char('.');
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = mask.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) {
                // An unclosed "[" makes the rest of the mask literal text.
                expression += QRegularExpression::escape(mask.mid(i));
                break;
            }
            QString set = mask.mid(i + 1, close - i - 1);
            QString body;
            qsizetype start = 0;
            if (set.startsWith(QLatin1Char('!'))) {
                body += QLatin1Char('^');
                start = 1;
            }
            for (qsizetype k = start; k < set.size(); ++k) {
                if (set.at(k) == QLatin1Char('-') && k > start && k + 1 < set.size())
                    body += QLatin1Char('-');
                else
                    body += QRegularExpression::escape(QString(set.at(k)));
            }
            expression += QLatin1Char('[') + body + QLatin1Char(']');
            i = close;
        } else {
            expression += QRegularExpression::escape(QString(c));
        }
    }
    const QRegularExpression re(QLatin1Char('^') + expression + QLatin1Char('$'),
                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // An expression the engine rejects, such as a reversed range "[c-a]", gives false rather than
    // a match.
    return re.isValid() && re.match(name).hasMatch();
}

QString PickFile(const QString &mask, TPickMode mode, int index)
{
    const bool random = mode == TPickMode::Random;
    const bool hasQuestionMark = mask.contains(QLatin1Char('?'));
    const TSplitMask split = splitMask(mask);
    // A mask with "?" lists the whole folder and leaves the filtering to MatchesMask; any other
    // mask is first narrowed by the directory search and then also tested with MatchesMask.
    const TSplitMask search = hasQuestionMark ? TSplitMask{split.folder, QStringLiteral("*.*")} : split;

    QString line = QStringLiteral("  ") + (random ? QStringLiteral("Random f") : QStringLiteral("F"))
                   + QStringLiteral("iles find: ") + search.folder + search.pattern;
    if (hasQuestionMark)
        line += QStringLiteral(" Mask:") + split.pattern;
    WriteLog(4, line);

    QStringList names;
    for (const QString &name : searchFolder(search, TEntryKind::FilesOnly))
        if (MatchesMask(name, split.pattern))
            names.append(name);

    QString result;
    if (!names.isEmpty()) {
        // The double modulo maps any index, negative ones too, into range: index -1 with 5 names
        // gives ((-1 % 5) + 5) % 5 = 4, the last name. bounded gives 0 to count - 1.
        const qsizetype chosen = random ? qsizetype(QRandomGenerator::global()->bounded(int(names.size())))
                                        : ((index % names.size()) + names.size()) % names.size();
        result = names.at(chosen);
    }
    line = QStringLiteral("  ") + (random ? QStringLiteral("Random f") : QStringLiteral("F")) + QStringLiteral("ile ");
    if (result.isEmpty()) {
        line += QStringLiteral("not found.");
    } else {
        line += QStringLiteral("found ");
        if (random)
            line += QLatin1Char('[') + QString::number(names.size()) + QStringLiteral("] ");
        line += result;
    }
    WriteLog(4, line);
    return result;
}

int CountFiles(const QString &mask)
{
    return int(searchFolder(splitMask(mask), TEntryKind::FilesOnly).size());
}

QString LastPathPart(const QString &path)
{
    const QString full = IncludeTrailingPathDelimiter(QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(path))));
    const QString parent = IncludeTrailingPathDelimiter(
        QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(path + QStringLiteral("/..")))));
    // Both paths are cleaned, absolute, native and end with a delimiter, so cutting at the
    // parent's length minus one keeps the delimiter before the last part: "/a/b" gives full
    // "/a/b/" and parent "/a/", so mid(2) is "/b/", and chopped it becomes "/b".
    QString result = full.mid(parent.size() - 1);
    if (result.endsWith(QDir::separator()))
        result.chop(1);
    WriteLog(4, QStringLiteral("GLP: ") + path + QLatin1Char(' ') + full + QLatin1Char('-') + parent
                    + QLatin1Char('=') + result);
    return result;
}

QString ReplacePathPlaceholders(const QString &mask, TMaskKind kind, const QDate &today)
{
    // A blank mask gets no delimiter either, so an empty setting never turns into the root folder.
    if (mask.trimmed().isEmpty())
        return mask;
    QString result = mask;
    result.replace(QStringLiteral("%YYYY"), today.toString(QStringLiteral("yyyy")), Qt::CaseInsensitive);
    result.replace(QStringLiteral("%MM"), today.toString(QStringLiteral("MM")), Qt::CaseInsensitive);
    result.replace(QStringLiteral("%DD"), today.toString(QStringLiteral("dd")), Qt::CaseInsensitive);
    // The computer's name is only fetched when the mask asks for it.
    if (result.contains(QStringLiteral("%COMP"), Qt::CaseInsensitive))
        result.replace(QStringLiteral("%COMP"), ComputerName(), Qt::CaseInsensitive);
    if (kind == TMaskKind::Folder)
        result = IncludeTrailingPathDelimiter(result);
    return result;
}

QString ExpandPathMask(const QString &mask, TMaskKind kind, const QDate &today)
{
    if (mask.trimmed().isEmpty())
        return mask;
    const QString result = ReplacePathPlaceholders(mask, kind, today);
    // For a file only its folder is created. mkpath also succeeds when the folder already exists,
    // so an empty result means the creation failed.
    const QString folder = kind == TMaskKind::File ? QFileInfo(result).path() : result;
    if (!QDir().mkpath(folder))
        return QString();
    return result;
}

QString SafeFileName(const QString &text, TSafeMode mode)
{
    // One pass, in effect the steps in their order: a doubled backslash and
    // then every character a file name cannot hold become "_"; the query mode
    // drops "!" and turns [ ] & into ( ) and; the plain mode makes control
    // characters "_".  The readers call this for every item, so a name that
    // needs nothing is not copied.
    const QString trimmed = text.trimmed();
    const bool query = mode == TSafeMode::Query;
    // Characters that change the name. "!", "[", "]" and "&" count only in query mode, and control
    // characters only in plain mode. In query mode "AC/DC & Friends [Live]!" becomes "AC_DC and
    // Friends (Live)".
    const auto special = [query](QChar c) {
        switch (c.unicode()) {
        case '/': case '\\': case ':': case '?': case '*': case '<': case '>': case '|': case '"':
            return true;
        case '!': case '[': case ']': case '&':
            return query;
        default:
            return !query && c.unicode() < 32;
        }
    };
    QString result;
    if (std::none_of(trimmed.begin(), trimmed.end(), special)) {
        result = trimmed;
    } else {
        result.reserve(trimmed.size() + 8);
        for (qsizetype i = 0; i < trimmed.size(); ++i) {
            const QChar c = trimmed.at(i);
            if (!special(c)) {
                result += c;
                continue;
            }
            switch (c.unicode()) {
            case '\\':
                // Two backslashes in a row give a single "_": "a\\b" becomes "a_b".
                if (i + 1 < trimmed.size() && trimmed.at(i + 1) == u'\\')
                    ++i;
                result += u'_';
                break;
            case '!':
                break;
            case '[':
                result += u'(';
                break;
            case ']':
                result += u')';
                break;
            case '&':
                result += QLatin1String("and");
                break;
            default:
                result += u'_';
                break;
            }
        }
    }
    // "." and ".." would name a folder and its parent, not a file of their own.
    if (!result.isEmpty() && std::all_of(result.cbegin(), result.cend(), [](QChar c) { return c == QLatin1Char('.'); }))
        result.fill(QLatin1Char('_'));
    return result;
}

bool IsBackgroundFileOf(const QString &fileName, const QString &safeName)
{
    static const QString jpg = QStringLiteral(".jpg");
    // The length check ensures the part between the safe name and ".jpg" never has a negative
    // size.
    if (safeName.isEmpty() || fileName.size() < safeName.size() + jpg.size()
        || !fileName.startsWith(safeName, Qt::CaseInsensitive) || !fileName.endsWith(jpg, Qt::CaseInsensitive))
        return false;
    const QStringView between = QStringView(fileName).sliced(safeName.size(), fileName.size() - safeName.size() - jpg.size());
    if (between.isEmpty())
        return true;
    // What lies between must be " (", at least one character, and ")": "Abba (123).jpg" passes
    // with the id "123", while "Abba ().jpg" (3 characters) and "Abba (x1).jpg" fail.
    if (between.size() < 4 || !between.startsWith(u" (") || !between.endsWith(u')'))
        return false;
    const QStringView id = between.sliced(2, between.size() - 3);
    return std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

namespace {

// Whether the reader failed on the file itself (it could not be opened or
// read) rather than on its content.
bool FailedToRead(const QImageReader &reader)
{
    // Only these two errors mean the file itself was at fault; the others are about its content or
    // format.
    return reader.error() == QImageReader::FileNotFoundError || reader.error() == QImageReader::DeviceError;
}

// Whether the file starts with the signature of a picture kind that no
// loaded decoder reads.
bool LacksDecoderFor(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened counts as having a decoder, so the caller then judges it Bad.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Twelve bytes cover every signature below; the one furthest along starts at offset 8 and is 4
    // bytes long. The first kind whose signature matches decides.
    const QByteArray head = file.read(12);
    static const struct {
        const char *signature;
        int offset;
        const char *format;
    } kinds[] = {
        {"\xFF\xD8\xFF", 0, "jpeg"}, {"\x89PNG", 0, "png"}, {"GIF8", 0, "gif"},
        {"BM", 0, "bmp"},           {"WEBP", 8, "webp"},
    };
    const QList<QByteArray> loaded = QImageReader::supportedImageFormats();
    for (const auto &kind : kinds)
        if (head.mid(kind.offset).startsWith(kind.signature))
            return !loaded.contains(kind.format);
    return false;
}

} // namespace

TPictureVerdict JudgePicture(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return TPictureVerdict::Missing;
    // Nine bytes or fewer count as Bad without any decoding.
    if (FileSizeOf(path) <= 9)
        return TPictureVerdict::Bad;
    // The extension's decoder first, as a picture loader would.  Thumbs
    // folders hold many pictures of another format under a ".jpg" or ".png"
    // name, so when that decoder refuses, the content decides.
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    QImageReader byName(path, suffix);
    // Turning off the content check forces the decoder named by the lower-case extension, even
    // when the content is of another kind.
    byName.setDecideFormatFromContent(false);
    QImage image = byName.read();
    if (image.isNull()) {
        if (FailedToRead(byName))
            return TPictureVerdict::Unknown;
        QImageReader byContent(path);
        byContent.setDecideFormatFromContent(true);
        image = byContent.read();
        if (image.isNull()) {
            if (FailedToRead(byContent))
                return TPictureVerdict::Unknown;
            // No decoder for the extension, or content that starts like a
            // picture kind whose decoder is not loaded: the file may be fine,
            // this program just cannot read it.
            if (byContent.error() == QImageReader::UnsupportedFormatError
                && (byName.error() == QImageReader::UnsupportedFormatError || LacksDecoderFor(path)))
                return TPictureVerdict::Unknown;
            return TPictureVerdict::Bad;
        }
    }
    // A picture of 9 × 200 pixels is Tiny; one of 10 × 10 is Usable.
    return image.width() < 10 || image.height() < 10 ? TPictureVerdict::Tiny : TPictureVerdict::Usable;
}

bool CheckPicture(const QString &path, TCheckOptions options)
{
    const TPictureVerdict verdict = JudgePicture(path);
    switch (verdict) {
    case TPictureVerdict::Missing:
        return false;
    case TPictureVerdict::Unknown:
        WriteLog(4, QStringLiteral("  Picture ") + path + QStringLiteral(" cannot be checked here: it is kept."));
        return true;
    case TPictureVerdict::Bad:
        // A bad picture is never accepted; it is only deleted when deleteIfBad is set, and the
        // result stays false even if the deletion fails.
        if (options.deleteIfBad)
            DeletePath(path);
        return false;
    case TPictureVerdict::Tiny:
        // Without deleteIfTiny a tiny picture is kept and counts as usable.
        if (!options.deleteIfTiny)
            return true;
        DeletePath(path);
        return false;
    case TPictureVerdict::Usable:
        return true;
    }
    // Only reached with a value outside the enumerators, which is then accepted.
    return true;
}

QString FormatFileVersion(const QString &file, const QString &format)
{
    const Platform::TVersionInfo info = Platform::ReadVersionInfo(file);
    QString result = format.isEmpty() ? QStringLiteral("#vma.#vmi.#vad.#vbd") : format;
    // Placeholder i takes values[i]: first the four numbers, then the version texts in the order
    // the platform returns them. Replacement runs in the array's order, and only at the first
    // occurrence, so "#vma.#vma" with major 3 gives "3.#vma".
    QStringList values = {QString::number(info.major), QString::number(info.minor), QString::number(info.release),
                          QString::number(info.build)};
    for (const QString &text : info.texts)
        values.append(text);
    for (size_t i = 0; i < std::size(kVersionPlaceholders); ++i) {
        const QString placeholder = QLatin1String(kVersionPlaceholders[i]);
        const qsizetype at = result.indexOf(placeholder);
        if (at >= 0)
            result.replace(at, placeholder.size(), values.at(qsizetype(i)));
    }
    return result;
}

QString ComputerName()
{
    return Platform::ComputerName();
}

QString FromWindows1252(QByteArrayView bytes)
{
    // 0x80..0x9F; every other byte is the Latin-1 character of its value.
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // Each byte becomes exactly one UTF-16 unit, so the string is sized to the byte count and
    // every position is written once. 0xE9 gives U+00E9, while 0x80 to 0x9F are looked up at
    // high[byte - 0x80].
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const uchar byte = uchar(c);
        *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : char16_t(byte));
    }
    return text;
}
