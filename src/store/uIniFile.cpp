#include "store/uIniFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <memory>
#include <optional>

namespace {

struct TIniLine {
    QString raw;        // the line as in the file, with its line end
    QString section;    // folded name when the line opens a section
    QString key;        // folded name when the line holds a value
    QString value;      // its value, trimmed and unquoted
    bool opensSection = false;
};

struct TIniSection {
    QString name;                  // as written
    QHash<QString, QString> values; // folded key -> value; the first of a key wins
};

struct TIniData {
    // The file's encoding, kept for writing it back; none for Latin-1.
    std::optional<QStringConverter::Encoding> codec = QStringConverter::System;
    QByteArray bom;
    QList<TIniLine> lines;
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
    std::shared_ptr<const TIniData> data;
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
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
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

QString decode(const QByteArray &bytes, TIniData &data)
{
    const auto startsWith = [&bytes](std::initializer_list<unsigned char> mark) {
        if (bytes.size() < qsizetype(mark.size()))
            return false;
        qsizetype i = 0;
        for (const unsigned char c : mark)
            if (static_cast<unsigned char>(bytes.at(i++)) != c)
                return false;
        return true;
    };
    const auto take = [&](qsizetype bomSize, QStringConverter::Encoding codec) {
        data.codec = codec;
        data.bom = bytes.left(bomSize);
        QStringDecoder decoder(codec, QStringConverter::Flag::Stateless);
        return QString(decoder(bytes.mid(bomSize)));
    };
    if (startsWith({0xFF, 0xFE}))
        return take(2, QStringConverter::Utf16LE);
    if (startsWith({0xFE, 0xFF}))
        return take(2, QStringConverter::Utf16BE);
    if (startsWith({0xEF, 0xBB, 0xBF}))
        return take(3, QStringConverter::Utf8);
    QStringDecoder system(QStringConverter::System, QStringConverter::Flag::Stateless);
    QString text = system(bytes);
    if (!system.hasError()) {
        data.codec = QStringConverter::System;
        return text;
    }
    data.codec = std::nullopt;
    return QString::fromLatin1(bytes);
}

QByteArray encode(const QString &text, const TIniData &data)
{
    if (!data.codec)
        return data.bom + text.toLatin1();
    QStringEncoder encoder(*data.codec, QStringConverter::Flag::Stateless);
    return data.bom + QByteArray(encoder(text));
}

// One line without its line end: a section header, a value, or nothing that
// counts (blank, comment, text without "=").
void parseLine(TIniLine &line)
{
    QString text = line.raw;
    while (!text.isEmpty() && (text.back() == QLatin1Char('\n') || isBlank(text.back())))
        text.chop(1);
    qsizetype start = 0;
    while (start < text.size() && isBlank(text.at(start)))
        ++start;
    text = text.mid(start);
    if (text.isEmpty() || text.front() == QLatin1Char(';'))
        return;
    if (text.front() == QLatin1Char('[')) {
        const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
        if (close > 0) {
            line.opensSection = true;
            line.section = folded(text.mid(1, close - 1));
            return;
        }
    }
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return;
    line.key = folded(text.left(equals));
    line.value = unquoted(text.mid(equals + 1).trimmed());
}

std::shared_ptr<TIniData> parse(const QByteArray &bytes)
{
    auto data = std::make_shared<TIniData>();
    const QString text = decode(bytes, *data);
    qsizetype start = 0;
    qsizetype current = -1; // index into sections, which grows while reading
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        end = end < 0 ? text.size() : end + 1;
        TIniLine line;
        line.raw = text.mid(start, end - start);
        start = end;
        parseLine(line);
        if (line.opensSection) {
            TIniSection section;
            const QString header = line.raw.trimmed();
            section.name = header.mid(1, header.lastIndexOf(QLatin1Char(']')) - 1).trimmed();
            data->sections.append(section);
            current = data->sections.size() - 1;
            if (!data->sectionIndex.contains(line.section))
                data->sectionIndex.insert(line.section, data->sections.size() - 1);
        } else if (!line.key.isEmpty() && current >= 0) {
            QHash<QString, QString> &values = data->sections[current].values;
            if (!values.contains(line.key))
                values.insert(line.key, line.value);
        }
        data->lines.append(std::move(line));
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

// The parsed file; nullptr when it does not exist or cannot be read.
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
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        cache().remove(fileName);
        return nullptr;
    }
    std::shared_ptr<const TIniData> data = parse(file.readAll());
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

// Writes the file back without the lines `drop` selects, in its own encoding.
template <typename Predicate>
bool rewrite(const QString &fileName, Predicate drop)
{
    const std::shared_ptr<const TIniData> data = load(fileName);
    if (!data)
        return false;
    QString text;
    bool removed = false;
    QString section; // folded name of the section the line belongs to
    bool inSection = false;
    for (const TIniLine &line : data->lines) {
        if (line.opensSection) {
            section = line.section;
            inSection = true;
        }
        if (drop(line, inSection, section)) {
            removed = true;
            continue;
        }
        text += line.raw;
    }
    if (!removed)
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = encode(text, *data);
    if (file.write(bytes) != bytes.size() || !file.commit())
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
        return inSection && current == name && !line.opensSection && line.key == keyName;
    });
}
