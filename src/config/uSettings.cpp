#include "config/uSettings.h"

#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uSecure.h"
#include "common/uTools.h"
#include "common/uVersion.h"
#include "config/uCredentials.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <memory>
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

// " (line N)" when the check found the line, else nothing.
QString lineNote(const Platform::TSettingsCheck &check)
{
    return check.line > 0 ? QStringLiteral(" (line ") + QString::number(check.line) + QLatin1Char(')') : QString();
}

// A store of the program's former name is moved into place, values and groups,
// when there is no store of the current name yet.  The move is judged by what
// was copied and written: lines of the former store that are no settings at
// all cannot be moved, and must not keep it in place for ever.  The former
// store is removed only once the copy is safely written; a copy of its
// unreadable text is kept aside first.
void moveFormerStore()
{
    if (!Platform::SettingsStoreExists(kFormerApplication) || Platform::SettingsStoreExists(applicationName()))
        return;
    const Platform::TSettingsCheck formerCheck = Platform::CheckSettingsStore(kFormerApplication);
    const auto failed = [](const QString &why) {
        keepForLog(5, QStringLiteral("Settings: moving \"") + kFormerApplication + QStringLiteral("\" failed (") + why
                          + QStringLiteral("); the former settings are left as they are."));
    };
    if (formerCheck.state == Platform::TSettingsCheck::TState::Unreadable) {
        failed(formerCheck.location + QStringLiteral(": ") + formerCheck.error);
        return;
    }
    QStringList keys;
    {
        const auto former = Platform::OpenSettings(kFormerApplication);
        const auto current = Platform::OpenSettings();
        keys = former->allKeys();
        for (const QString &key : std::as_const(keys))
            current->setValue(key, former->value(key));
        if (!Platform::CommitSettings(*current)) {
            failed(QStringLiteral("the settings cannot be written to ") + current->fileName());
            return;
        }
    }
    QString brokenCopy;
    if (formerCheck.state == Platform::TSettingsCheck::TState::Unparsable) {
        brokenCopy = Platform::KeepBrokenSettingsCopy(kFormerApplication);
        if (brokenCopy.isEmpty()) {
            failed(QStringLiteral("no copy of its unreadable lines could be kept"));
            return;
        }
    }
    if (!Platform::RemoveSettingsStore(kFormerApplication)) {
        failed(QStringLiteral("it cannot be removed"));
        return;
    }
    keepForLog(7, QStringLiteral("Settings: moved from \"") + kFormerApplication + QStringLiteral("\" (")
                      + QString::number(keys.size()) + QStringLiteral(" values)."));
    if (!brokenCopy.isEmpty())
        keepForLog(2, QStringLiteral("Settings: ") + formerCheck.location + lineNote(formerCheck)
                          + QStringLiteral(" held lines that are no settings; they were not moved. The file is kept as ")
                          + brokenCopy);
}

void loadSecret(const TSettingRow &row, QSettings *settings);
void deriveSeasonFolders();

// The hold on a store that could not be read cleanly (SettingsStoreUnreadable).
struct TStoreHold {
    bool held = false;
    QString problem;
    // What could still be read from a file with lines that are no settings,
    // until the load has taken it; null when nothing could.
    std::shared_ptr<QSettings> readablePart;
};

TStoreHold &storeHold()
{
    static TStoreHold hold;
    return hold;
}

// Holds the store when it cannot be read cleanly, keeping a copy of an
// unparsable file aside; true when held.
bool holdUnreadableStore()
{
    storeHold() = TStoreHold{};
    const Platform::TSettingsCheck check = Platform::CheckSettingsStore();
    QString problem;
    switch (check.state) {
    case Platform::TSettingsCheck::TState::Readable:
        return false;
    case Platform::TSettingsCheck::TState::Unreadable:
        problem = QStringLiteral("The settings file ") + check.location + QStringLiteral(" cannot be read: ") + check.error
                  + QLatin1Char('.');
        break;
    case Platform::TSettingsCheck::TState::Unparsable: {
        // One bad line must not cost the user every other setting: the lines
        // that are settings are used, the others are named and left out.
        QStringList dropped;
        std::shared_ptr<QSettings> part = Platform::ReadableSettingsPart(dropped);
        const QString copy = Platform::KeepBrokenSettingsCopy();
        const QString copyNote = copy.isEmpty() ? QStringLiteral(" No copy of it could be kept.")
                                                : QStringLiteral(" A copy is kept as ") + copy + QLatin1Char('.');
        if (part && !dropped.isEmpty()) {
            problem = QStringLiteral("The settings file ") + check.location + QStringLiteral(" has ")
                      + (dropped.size() == 1 ? QStringLiteral("a line that is no setting (")
                                             : QStringLiteral("lines that are no settings ("))
                      + dropped.join(QStringLiteral("; ")) + QStringLiteral("); ")
                      + (dropped.size() == 1 ? QStringLiteral("it is") : QStringLiteral("they are"))
                      + QStringLiteral(" left out and the other settings are used.") + copyNote
                      + QStringLiteral(" Quor Tools changes nothing in that file until you confirm the settings "
                                       "dialog, which saves the settings it shows.");
            storeHold() = {true, problem, std::move(part)};
            return true;
        }
        problem = QStringLiteral("The settings file ") + check.location + QStringLiteral(" cannot be read")
                  + lineNote(check) + QStringLiteral(": not every line is a setting.") + copyNote;
        break;
    }
    }
    problem += QStringLiteral(" Quor Tools runs on its default settings and changes nothing in that file until "
                              "you confirm the settings dialog.");
    storeHold() = {true, problem, nullptr};
    return true;
}

// Reads every row from `settings` (a private copy when the store is held),
// then the values derived from them.
void readRows(QSettings *settings)
{
    for (const TSettingRow &row : SettingsTable()) {
        if (row.kind == TSettingKind::Secret)
            loadSecret(row, settings);
        else if (settings)
            if (const std::optional<QVariant> value = readStored(row, *settings))
                row.SetValue(*value);
    }
    if (FanartLang < 1 || FanartLang > int(FanartLanguages.size()))
        FanartLang = 1;
    deriveSeasonFolders();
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
    struct TPair {
        const QString *series;
        QString *season;
        const QString *otherSeason;
        const char *art;
    };
    const TPair pairs[] = {{&SeriesCFolder, &SeasonCFolder, &SeasonBFolder, "CDArt"},
                           {&SeriesBFolder, &SeasonBFolder, &SeasonCFolder, "Banner"}};
    for (const TPair &pair : pairs)
        if (!pair.series->isEmpty() && pair.season->isEmpty())
            *pair.season = SeasonFolderOf(*pair.series, *pair.otherSeason, QLatin1String(pair.art));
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
//
// `settings` is null when the settings file is held (SettingsStoreUnreadable):
// then only the credential store is asked.
void loadSecret(const TSettingRow &row, QSettings *settings)
{
    const QString name = QLatin1String(row.name);
    const TCredentialReply reply = ReadCredential(name);
    unknownSecrets().remove(name);
    if (const std::optional<QVariant> stored = settings ? readStored(row, *settings) : std::nullopt) {
        const QString plain = UnscrambleKey(stored->toString());
        row.SetValue(plain);
        if (CredentialStoreAnswered(reply.status) && CredentialStoreAnswered(StoreCredential(name, plain)))
            settings->remove(name);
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
    const QString programFolder = ProgramOwnFolder();
    if (!folder.startsWith(programFolder, kPathCase))
        return folder;
    // The program's folder itself stays a folder: an empty field switches
    // its picture kind off.
    const QString relative = folder.mid(programFolder.size());
    return relative.isEmpty() ? QStringLiteral(".") + QDir::separator() : relative;
}

QString ProgramOwnFolder()
{
    return IncludeTrailingPathDelimiter(QDir::toNativeSeparators(QFileInfo(Platform::ExecutablePath()).absolutePath()));
}

QString AbsoluteFolder(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return QString();
    return IncludeTrailingPathDelimiter(
        QDir::toNativeSeparators(QDir::cleanPath(QDir(ProgramOwnFolder()).absoluteFilePath(QDir::fromNativeSeparators(folder)))));
}

bool SameFolder(const QString &one, const QString &other)
{
    const QString first = AbsoluteFolder(one);
    return !first.isEmpty() && first.compare(AbsoluteFolder(other), kPathCase) == 0;
}

bool UseProgramFolderAsWorkingFolder()
{
    return QDir::setCurrent(ProgramOwnFolder());
}

QString SeasonFolderOf(const QString &seriesFolder, const QString &otherSeasonFolder, const QString &art)
{
    const QString series = IncludeTrailingPathDelimiter(seriesFolder);
    const QString seasons = QStringLiteral("Seasons");
    // The two season kinds name their pictures alike: where the plain
    // sibling is the other kind's folder, the next candidate is taken.
    QStringList candidates{series + QStringLiteral("..") + QDir::separator() + seasons, series + seasons};
    if (!art.isEmpty())
        candidates.append(series + QStringLiteral("..") + QDir::separator() + seasons + QLatin1Char(' ') + art);
    QString folder;
    for (const QString &candidate : std::as_const(candidates)) {
        folder = WithoutProgramFolder(AbsoluteFolder(candidate));
        if (!SameFolder(folder, otherSeasonFolder))
            break;
    }
    return folder;
}

QString SettingsVersion()
{
    return VersionText() + QLatin1Char(' ') + cBuildTag;
}

void LoadSettings()
{
    pendingLines().clear();
    moveFormerStore();
    if (holdUnreadableStore()) {
        keepForLog(3, QStringLiteral("Settings: ") + storeHold().problem);
        ResetSettingsToDefaults();
        // What could be read is used; without it, the personal key still
        // comes from the credential store, and a later save must not erase
        // what that holds.
        const std::shared_ptr<QSettings> part = std::exchange(storeHold().readablePart, nullptr);
        readRows(part.get());
        return;
    }
    const auto settings = Platform::OpenSettings();
    settings->setValue(kVersionValue, SettingsVersion());
    renameOldValues(*settings);
    readRows(settings.get());
    if (!Platform::CommitSettings(*settings))
        keepForLog(3, QStringLiteral("Settings: the settings store cannot be written: ") + settings->fileName());
}

void LogSettingsProblems()
{
    for (const TPendingLine &line : pendingLines())
        WriteLog(line.type, line.text);
    pendingLines().clear();
}

namespace {
const QString kWindowPlacement = QStringLiteral("Window/Placement");
const QString kPicturePaneVisible = QStringLiteral("Window/PicturePane");
} // namespace

QByteArray LoadWindowPlacement()
{
    if (storeHold().held)
        return QByteArray();
    return Platform::OpenSettings()->value(kWindowPlacement).toByteArray();
}

bool SaveWindowPlacement(const QByteArray &placement)
{
    if (storeHold().held)
        return false;
    const auto settings = Platform::OpenSettings();
    settings->setValue(kWindowPlacement, placement);
    return Platform::CommitSettings(*settings);
}

std::optional<bool> LoadPicturePaneVisible()
{
    if (storeHold().held)
        return std::nullopt;
    const QVariant value = Platform::OpenSettings()->value(kPicturePaneVisible);
    if (!value.isValid())
        return std::nullopt;
    return value.toBool();
}

bool SavePicturePaneVisible(bool visible)
{
    if (storeHold().held)
        return false;
    const auto settings = Platform::OpenSettings();
    settings->setValue(kPicturePaneVisible, visible);
    return Platform::CommitSettings(*settings);
}

QVariant LoadWindowValue(const QString &name)
{
    if (storeHold().held)
        return QVariant();
    return Platform::OpenSettings()->value(QStringLiteral("Window/") + name);
}

bool SaveWindowValues(const QVariantMap &values)
{
    if (storeHold().held)
        return false;
    const auto settings = Platform::OpenSettings();
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        settings->setValue(QStringLiteral("Window/") + value.key(), value.value());
    return Platform::CommitSettings(*settings);
}

bool SettingsStoreUnreadable()
{
    return storeHold().held;
}

QString SettingsStoreProblem()
{
    return storeHold().problem;
}

bool SaveUserConfirmedSettings()
{
    if (storeHold().held) {
        storeHold() = TStoreHold{};
        WriteLog(9, QStringLiteral("Settings: saved as confirmed in the settings dialog, over the settings file that "
                                   "could not be read at start."));
    }
    return SaveSettings();
}

bool SaveSettings()
{
    if (storeHold().held) {
        WriteLog(2, QStringLiteral("Settings: not saved; the settings file could not be read at start and stays as it "
                                   "is until the settings dialog is confirmed."));
        return false;
    }
    const auto settings = Platform::OpenSettings();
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
