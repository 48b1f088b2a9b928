#include "store/uIniFile.h"

#include "common/uLogging.h"
#include "common/uTools.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// What one old file may cost.  The largest real ones (backgrounds of tens of
// thousands of artists) hold some hundred thousand values in a few tens of MB.
constexpr qint64 cMaxOldFileBytes = 64 * 1024 * 1024;
constexpr qsizetype cMaxOldFileEntries = 2'000'000; // sections and values

struct TIniSection {
    QString name;                   // as written
    QHash<QString, QString> values; // folded key -> value; the first of a key wins
};

// A parsed file: only the sections and values are kept, no line text.
struct TIniData {
    bool refused = false; // beyond the bounds: read as empty and never rewritten
    QList<TIniSection> sections;
    QHash<QString, qsizetype> sectionIndex; // folded name -> first section of that name
};

struct TStamp {
    QDateTime modified;
    QDateTime changed;
    qint64 size = -1;
    bool operator==(const TStamp &) const = default;
};

struct TCacheEntry {
    TStamp stamp;
    std::shared_ptr<const TIniData> data; // empty data for a file that was not read
};

QHash<QString, TCacheEntry> &cache()
{
    static QHash<QString, TCacheEntry> entries;
    return entries;
}

QString folded(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

bool isBlank(QChar c)
{
    // A byte-order mark at the start of a later line counts as blank too.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QChar(0xFEFF);
}

QString unquoted(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// A line of an 8-bit file.  Each line decides for itself, so one odd byte
// changes nothing but its own line: UTF-8 when the line is valid UTF-8 (files
// written by newer tools), otherwise the 8-bit code page the old versions
// wrote in: the system's ANSI code page on Windows, where the old versions ran
// and wrote them, and Windows-1252 elsewhere.
QString eightBitLine(QByteArrayView bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
#ifdef Q_OS_WIN
    QStringDecoder ansi(QStringConverter::System, QStringConverter::Flag::Stateless);
    text = ansi(bytes);
    if (!ansi.hasError())
        return text;
#endif
    return FromWindows1252(bytes);
}

// The lines of a file's bytes: UTF-16 after a byte-order mark of either
// order, 8-bit (with or without a UTF-8 mark) otherwise.  Each line is handed
// out as its byte range, line end included, and its text without the line
// end, so that a rewrite can keep every byte of the lines it does not remove.
class TLineReader
{
public:
    explicit TLineReader(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        if (bytes.startsWith("\xFF\xFE"))
            m_form = TForm::Utf16LE, m_markSize = 2;
        else if (bytes.startsWith("\xFE\xFF"))
            m_form = TForm::Utf16BE, m_markSize = 2;
        else if (bytes.startsWith("\xEF\xBB\xBF"))
            m_markSize = 3;
        m_position = m_markSize;
    }

    QByteArrayView Mark() const { return QByteArrayView(m_bytes).first(m_markSize); }
    // Whether `other` bytes would be read in the same form (8-bit or UTF-16 of
    // the same order).
    bool SameForm(const QByteArray &other) const { return TLineReader(other).m_form == m_form; }

    bool Next(qsizetype &start, qsizetype &end, QString &text)
    {
        start = m_position;
        if (start >= m_bytes.size())
            return false;
        if (m_form == TForm::EightBit) {
            const qsizetype newline = m_bytes.indexOf('\n', start);
            end = newline < 0 ? m_bytes.size() : newline + 1;
            text = eightBitLine(QByteArrayView(m_bytes).sliced(start, end - start - (newline < 0 ? 0 : 1)));
        } else {
            const bool little = m_form == TForm::Utf16LE;
            text.clear();
            end = start;
            bool newline = false;
            while (!newline && end + 1 < m_bytes.size()) {
                const uchar first = uchar(m_bytes.at(end));
                const uchar second = uchar(m_bytes.at(end + 1));
                end += 2;
                const char16_t unit = little ? char16_t(first | second << 8) : char16_t(first << 8 | second);
                newline = unit == u'\n';
                if (!newline)
                    text += QChar(unit);
            }
            if (!newline && end + 1 == m_bytes.size())
                ++end; // an odd last byte belongs to the last line; it is no character
        }
        m_position = end;
        return true;
    }

private:
    enum class TForm { EightBit, Utf16LE, Utf16BE };

    const QByteArray &m_bytes;
    TForm m_form = TForm::EightBit;
    qsizetype m_markSize = 0;
    qsizetype m_position = 0;
};

// What a line carries: a section header, a value, or nothing that counts
// (blank, comment, text without "=").
struct TIniLine {
    enum { None, Section, Value } kind = None;
    QString name;  // the section's name as written (sections only)
    QString key;   // folded section name, or folded key
    QString value; // trimmed and unquoted (values only)
};

TIniLine parseLine(const QString &line)
{
    TIniLine result;
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isBlank(line.at(start)))
        ++start;
    while (end > start && isBlank(line.at(end - 1)))
        --end;
    const QStringView text = QStringView(line).sliced(start, end - start);
    if (text.isEmpty() || text.front() == QLatin1Char(';'))
        return result;
    if (text.front() == QLatin1Char('[')) {
        const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
        if (close > 0) {
            result.kind = TIniLine::Section;
            result.name = text.sliced(1, close - 1).trimmed().toString();
            result.key = result.name.toCaseFolded();
            return result;
        }
    }
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return result;
    result.kind = TIniLine::Value;
    result.key = folded(text.first(equals).toString());
    result.value = unquoted(text.sliced(equals + 1).trimmed().toString());
    return result;
}

// A file with more sections and values than an old file may hold comes back
// refused (logged).
std::shared_ptr<const TIniData> parse(const QString &fileName, const QByteArray &bytes)
{
    auto data = std::make_shared<TIniData>();
    TLineReader lines(bytes);
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
    qsizetype entries = 0;
    qsizetype current = -1; // index into sections, which grows while reading
    while (lines.Next(start, end, text)) {
        TIniLine line = parseLine(text);
        if (line.kind == TIniLine::None || (line.kind == TIniLine::Value && current < 0))
            continue;
        if (++entries > cMaxOldFileEntries) {
            WriteLog(3, QStringLiteral("Old data file ") + fileName
                            + QStringLiteral(" not read: more than %1 sections and values.").arg(cMaxOldFileEntries));
            return std::make_shared<const TIniData>(TIniData{.refused = true});
        }
        if (line.kind == TIniLine::Section) {
            data->sections.append(TIniSection{line.name, {}});
            current = data->sections.size() - 1;
            if (!data->sectionIndex.contains(line.key))
                data->sectionIndex.insert(line.key, current);
        } else {
            QHash<QString, QString> &values = data->sections[current].values;
            if (!values.contains(line.key))
                values.insert(line.key, std::move(line.value));
        }
    }
    return data;
}

std::optional<TStamp> stampOf(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return std::nullopt;
    return TStamp{info.lastModified(), info.metadataChangeTime(), info.size()};
}

// The parsed file; nullptr when it does not exist or cannot be read.  A file
// beyond the bounds is remembered as refused, so that it is logged once.
std::shared_ptr<const TIniData> load(const QString &fileName)
{
    const std::optional<TStamp> stamp = stampOf(fileName);
    if (!stamp) {
        cache().remove(fileName);
        return nullptr;
    }
    const auto found = cache().constFind(fileName);
    if (found != cache().constEnd() && found->stamp == *stamp)
        return found->data;
    std::shared_ptr<const TIniData> data;
    if (stamp->size > cMaxOldFileBytes) {
        WriteLog(3, QStringLiteral("Old data file ") + fileName
                        + QStringLiteral(" not read: %1 bytes, more than %2.").arg(stamp->size).arg(cMaxOldFileBytes));
        data = std::make_shared<const TIniData>(TIniData{.refused = true});
    } else {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            cache().remove(fileName);
            return nullptr;
        }
        data = parse(fileName, file.read(std::min(file.size(), cMaxOldFileBytes)));
    }
    cache().insert(fileName, TCacheEntry{*stamp, data});
    return data;
}

const QString *findValue(const TIniData *data, const QString &section, const QString &key)
{
    if (!data)
        return nullptr;
    const auto index = data->sectionIndex.constFind(folded(section));
    if (index == data->sectionIndex.constEnd())
        return nullptr;
    const QHash<QString, QString> &values = data->sections.at(*index).values;
    const auto value = values.constFind(folded(key));
    return value == values.constEnd() ? nullptr : &*value;
}

std::optional<int> toInteger(QString text)
{
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) && text.size() > 2)
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Writes the file back without the lines `drop` selects.  The removed lines'
// bytes are cut out of the file's bytes; every other byte stays as it was,
// whatever its encoding or its faults.
template <typename Predicate>
bool rewrite(const QString &fileName, Predicate drop)
{
    const std::shared_ptr<const TIniData> data = load(fileName);
    if (!data || data->refused)
        return false;
    QFile original(fileName);
    if (!original.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = original.read(std::min(original.size(), cMaxOldFileBytes));
    original.close();
    TLineReader lines(bytes);
    QByteArray kept(lines.Mark().toByteArray());
    kept.reserve(bytes.size());
    bool removed = false;
    QString section; // folded name of the section the line belongs to
    bool inSection = false;
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
    while (lines.Next(start, end, text)) {
        const TIniLine line = parseLine(text);
        if (line.kind == TIniLine::Section) {
            section = line.key;
            inSection = true;
        }
        if (drop(line, inSection, section)) {
            removed = true;
            continue;
        }
        kept += QByteArrayView(bytes).sliced(start, end - start);
    }
    if (!removed)
        return false;
    // Without its first lines an 8-bit file could begin with bytes that read
    // as a UTF-16 byte-order mark, and every line would then read otherwise.
    if (!lines.SameForm(kept)) {
        WriteLog(3, QStringLiteral("Old data file ") + fileName
                        + QStringLiteral(" not rewritten: what is left would begin with a byte-order mark."));
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(kept) != kept.size() || !file.commit())
        return false;
    cache().remove(fileName);
    return true;
}

} // namespace

TIniFile::TIniFile(const QString &fileName)
    : m_fileName(fileName)
{
}

bool TIniFile::Exists() const
{
    return QFileInfo(m_fileName).isFile();
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const std::shared_ptr<const TIniData> data = load(m_fileName);
    const QString *value = findValue(data.get(), section, key);
    return value ? *value : defaultValue;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    const std::shared_ptr<const TIniData> data = load(m_fileName);
    const QString *value = findValue(data.get(), section, key);
    if (!value)
        return defaultValue;
    return toInteger(*value).value_or(defaultValue);
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    const std::shared_ptr<const TIniData> data = load(m_fileName);
    return findValue(data.get(), section, key) != nullptr;
}

QStringList TIniFile::Sections() const
{
    QStringList names;
    const std::shared_ptr<const TIniData> data = load(m_fileName);
    if (data)
        for (const TIniSection &section : data->sections)
            names.append(section.name);
    return names;
}

bool TIniFile::EraseSection(const QString &section)
{
    // Every section of the name goes: a second one would otherwise be read
    // in place of the erased one.
    const QString name = folded(section);
    return rewrite(m_fileName, [&name](const TIniLine &, bool inSection, const QString &current) {
        return inSection && current == name;
    });
}

bool TIniFile::DeleteKey(const QString &section, const QString &key)
{
    const QString name = folded(section);
    const QString keyName = folded(key);
    return rewrite(m_fileName, [&](const TIniLine &line, bool inSection, const QString &current) {
        return inSection && current == name && line.kind == TIniLine::Value && line.key == keyName;
    });
}
