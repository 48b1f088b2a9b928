#include "config/uSettings.h"

#include "app/uStartup.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uSecure.h"
#include "common/uTools.h"
#include "config/uCredentials.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <optional>
#include <utility>
#include <vector>

namespace {

const QString kVersionValue = QStringLiteral("Version");
const QString kFormerApplication = QStringLiteral("Quor Downloader");

// Values that an older version stored under another name: old, new.
constexpr std::pair<const char *, const char *> kRenamedValues[] = {
    {"Yotube", "Youtube"},
    {"YotubeMiss", "YoutubeMiss"},
    {"YotubeProgram", "YoutubeProgram"},
    {"YotubeParameter", "YoutubeParameter"},
    {"YotubeFolder", "YoutubeFolder"},
    {"YotubeMask", "YoutubeMask"},
    {"YotubeTopTracks", "YoutubeTopTracks"},
    {"YotubeMax", "YoutubeMax"},
    {"YotubePlayCount", "YoutubePlayCount"},
    {"YotubeListeners", "YoutubeListeners"},
};

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

struct TPendingLine {
    quint8 type;
    QString text;
};

// What the load has to report; the log is not open yet when it runs.
std::vector<TPendingLine> &pendingLines()
{
    static std::vector<TPendingLine> lines;
    return lines;
}

void keepForLog(quint8 type, const QString &text)
{
    pendingLines().push_back({type, text});
}

QString applicationName()
{
    return QString::fromLatin1(Platform::kApplication);
}

QString kindName(TSettingKind kind)
{
    switch (kind) {
    case TSettingKind::Flag:
        return QStringLiteral("a flag");
    case TSettingKind::Integer:
        return QStringLiteral("an integer");
    case TSettingKind::Text:
    case TSettingKind::Secret:
        break;
    }
    return QStringLiteral("a text");
}

// The stored value as the row's kind, or nothing when it is stored as another
// type (a flag or an integer that is no number, a number or a list where a
// text belongs).
std::optional<QVariant> convertStored(const QVariant &stored, TSettingKind kind)
{
    switch (kind) {
    case TSettingKind::Flag:
    case TSettingKind::Integer: {
        int value = 0;
        if (stored.typeId() == QMetaType::UInt) {
            // A DWORD above 0x7FFFFFFF is a negative integer written by the
            // registry's side (MusicBackCount -1 means "all").
            value = int(stored.toUInt());
        } else {
            bool ok = false;
            value = stored.toInt(&ok);
            if (!ok)
                return std::nullopt;
        }
        return kind == TSettingKind::Flag ? QVariant(value != 0) : QVariant(value);
    }
    case TSettingKind::Text:
    case TSettingKind::Secret:
        break;
    }
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored;
}

// The row's stored value; nothing when it is missing or stored with another
// type (which leaves a line for the log).
std::optional<QVariant> readStored(const TSettingRow &row, const QSettings &settings)
{
    const QString name = QLatin1String(row.name);
    if (!settings.contains(name))
        return std::nullopt;
    std::optional<QVariant> value = convertStored(settings.value(name), row.kind);
    if (!value)
        keepForLog(2, QStringLiteral("Settings: \"") + name + QStringLiteral("\" is not stored as ") + kindName(row.kind)
                          + QStringLiteral("; its default is kept."));
    return value;
}

// A store of the program's former name is moved into place, values and groups,
// when there is no store of the current name yet.  The former store is removed
// only once the copy is safely written.
void moveFormerStore()
{
    if (!Platform::SettingsStoreExists(kFormerApplication) || Platform::SettingsStoreExists(applicationName()))
        return;
    const auto former = Platform::OpenSettings(kFormerApplication);
    const auto current = Platform::OpenSettings();
    const QStringList keys = former->allKeys();
    for (const QString &key : keys)
        current->setValue(key, former->value(key));
    if (former->status() == QSettings::NoError && Platform::CommitSettings(*current)
        && Platform::RemoveSettingsStore(kFormerApplication)) {
        keepForLog(7, QStringLiteral("Settings: moved from \"") + kFormerApplication + QStringLiteral("\" (")
                          + QString::number(keys.size()) + QStringLiteral(" values)."));
        return;
    }
    keepForLog(5, QStringLiteral("Settings: moving \"") + kFormerApplication
                      + QStringLiteral("\" failed; the former settings are left as they are."));
}

void renameOldValues(QSettings &settings)
{
    for (const auto &[from, to] : kRenamedValues) {
        const QString oldName = QLatin1String(from);
        const QString newName = QLatin1String(to);
        if (settings.contains(oldName) && !settings.contains(newName)) {
            settings.setValue(newName, settings.value(oldName));
            settings.remove(oldName);
        }
    }
}

void deriveSeasonFolders()
{
    const std::pair<const QString *, QString *> pairs[] = {{&SeriesCFolder, &SeasonCFolder},
                                                           {&SeriesBFolder, &SeasonBFolder}};
    for (const auto &[series, season] : pairs)
        if (!series->isEmpty() && season->isEmpty())
            *season = SeasonFolderOf(*series);
}

// Secrets whose real value the last load did not learn (no store answered and
// the settings file held none), with the value they had after that load.
QHash<QString, QString> &unknownSecrets()
{
    static QHash<QString, QString> secrets;
    return secrets;
}

// The credential store holds the key; the settings file holds it scrambled only
// when a save found no store.  Such a value is newer than the store's entry
// (a save that reaches the store removes it from the file), so it wins, and it
// moves into the store as soon as one answers.
void loadSecret(const TSettingRow &row, QSettings &settings)
{
    const QString name = QLatin1String(row.name);
    const TCredentialReply reply = ReadCredential(name);
    unknownSecrets().remove(name);
    if (const std::optional<QVariant> stored = readStored(row, settings)) {
        const QString plain = UnscrambleKey(stored->toString());
        row.SetValue(plain);
        if (CredentialStoreAnswered(reply.status) && CredentialStoreAnswered(StoreCredential(name, plain)))
            settings.remove(name);
    } else if (reply.status == TCredentialStatus::Done) {
        row.SetValue(reply.secret);
    } else if (!CredentialStoreAnswered(reply.status)) {
        unknownSecrets().insert(name, row.Value().toString());
    }
}

// A secret the program never learnt is left where it is, in the store or in
// the file, until the user gives it a value: saving the empty value the load
// left would delete the real one.
void saveSecret(const TSettingRow &row, QSettings &settings)
{
    const QString name = QLatin1String(row.name);
    const QString plain = row.Value().toString();
    const auto unknown = unknownSecrets().constFind(name);
    if (unknown != unknownSecrets().constEnd()) {
        if (*unknown == plain)
            return;
        unknownSecrets().erase(unknown);
    }
    if (CredentialStoreAnswered(StoreCredential(name, plain))) {
        settings.remove(name);
        return;
    }
    settings.setValue(name, ScrambleKey(plain));
    if (!plain.isEmpty())
        WriteLog(1, QStringLiteral("Settings: no credential store answers; \"") + name
                        + QStringLiteral("\" is kept scrambled in the settings file."));
}

QString autostartSwitch(int mode)
{
    switch (mode) {
    case 0:
        return QString();
    case 1:
        return QStringLiteral("/auto");
    default:
        return QStringLiteral("/moni");
    }
}

void saveAutostart()
{
    if (AutoStart) {
        const QString command = Platform::AutostartCommand(Platform::ExecutablePath(), autostartSwitch(AutoStartMode));
        if (!Platform::WriteAutostart(command))
            WriteLog(3, QStringLiteral("Settings: the autostart entry cannot be written: ")
                            + Platform::AutostartLocation());
    } else if (!Platform::RemoveAutostart()) {
        WriteLog(3, QStringLiteral("Settings: the autostart entry cannot be removed: ") + Platform::AutostartLocation());
    }
}

} // namespace

QString WithoutProgramFolder(const QString &folder)
{
    const QString programFolder =
        IncludeTrailingPathDelimiter(QDir::toNativeSeparators(QFileInfo(Platform::ExecutablePath()).absolutePath()));
    return folder.startsWith(programFolder, kPathCase) ? folder.mid(programFolder.size()) : folder;
}

QString SeasonFolderOf(const QString &seriesFolder)
{
    const QString sibling = IncludeTrailingPathDelimiter(seriesFolder) + QStringLiteral("..") + QDir::separator()
                            + QStringLiteral("Seasons") + QDir::separator();
    return WithoutProgramFolder(IncludeTrailingPathDelimiter(
        QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(sibling)))));
}

QString SettingsVersion()
{
    return VersionText() + QLatin1Char(' ') + cBuildTag;
}

void LoadSettings()
{
    pendingLines().clear();
    moveFormerStore();
    const auto settings = Platform::OpenSettings();
    if (!settings || settings->status() != QSettings::NoError) {
        keepForLog(3, QStringLiteral("Settings: the settings store cannot be read; every setting keeps its default."));
        return;
    }
    settings->setValue(kVersionValue, SettingsVersion());
    renameOldValues(*settings);
    for (const TSettingRow &row : SettingsTable()) {
        if (row.kind == TSettingKind::Secret)
            loadSecret(row, *settings);
        else if (const std::optional<QVariant> value = readStored(row, *settings))
            row.SetValue(*value);
    }
    if (FanartLang < 1 || FanartLang > int(FanartLanguages.size()))
        FanartLang = 1;
    deriveSeasonFolders();
    if (!Platform::CommitSettings(*settings))
        keepForLog(3, QStringLiteral("Settings: the settings store cannot be written: ") + settings->fileName());
}

void LogSettingsProblems()
{
    for (const TPendingLine &line : pendingLines())
        WriteLog(line.type, line.text);
    pendingLines().clear();
}

bool SaveSettings()
{
    const auto settings = Platform::OpenSettings();
    if (!settings || settings->status() != QSettings::NoError) {
        WriteLog(3, QStringLiteral("Settings: the settings store cannot be opened; nothing is saved."));
        return false;
    }
    settings->setValue(kVersionValue, SettingsVersion());
    for (const TSettingRow &row : SettingsTable()) {
        const QString name = QLatin1String(row.name);
        switch (row.kind) {
        case TSettingKind::Flag:
            settings->setValue(name, row.Value().toBool() ? 1 : 0);
            break;
        case TSettingKind::Integer:
            settings->setValue(name, row.Value().toInt());
            break;
        case TSettingKind::Text:
            settings->setValue(name, row.Value().toString());
            break;
        case TSettingKind::Secret:
            saveSecret(row, *settings);
            break;
        }
    }
    const bool written = Platform::CommitSettings(*settings);
    if (!written)
        WriteLog(3, QStringLiteral("Settings: the settings store cannot be written: ") + settings->fileName());
    saveAutostart();
    return written;
}
