// What only a settings file can hold or be, and the desktop files of the
// Linux system: a store with lines that are no settings, a store that cannot
// be opened, the XDG autostart entry, an installed copy.  (The registry holds
// typed values and cannot be half understood; Windows' Run key has its own
// test in test_platform.)
#include "common/uLogging.h"
#include "common/uSecure.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"
#include "uSettingsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

using namespace QuorTest;

namespace {

class SettingsFileTest : public SettingsFixture {};

QStringList logLines()
{
    return LogLines(Platform::ProgramFilePath(QStringLiteral(".log")));
}

TEST_F(SettingsFileTest, TheFileIsTheOwnersOnlyAndHoldsNoKeyInClear)
{
    const QString key = QStringLiteral("9c2b7e41d0a35f86c1e4b7290d6a3f58");
    PersonalAPIKey = key;
    Series = true;
    SeriesRandom = false;
    ASSERT_TRUE(SaveSettings());
    const QString text = QString::fromUtf8(ReadFile(StorePath()));
    EXPECT_TRUE(text.contains(QStringLiteral("\nSeries=1\n"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("\nSeriesRandom=0\n"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(key));
    EXPECT_FALSE(QFileInfo(StorePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

struct TAutostartCase {
    int mode;
    const char *suffix;
};

void PrintTo(const TAutostartCase &c, std::ostream *out)
{
    *out << "mode " << c.mode;
}

class AutostartTest : public SettingsFixture, public ::testing::WithParamInterface<TAutostartCase> {};

TEST_P(AutostartTest, EntryCarriesTheModeSwitchAndGoesWhenSwitchedOff)
{
    const QString executable = Platform::ExecutablePath();
    // Keeps the expected command line plain: such a path needs no quoting.
    ASSERT_FALSE(executable.contains(QLatin1Char(' ')));
    const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/QuorTools.desktop");
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(file).path())); // the save makes the folder

    AutoStart = true;
    AutoStartMode = GetParam().mode;
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(Platform::ReadAutostart(), executable + QLatin1String(GetParam().suffix));
    EXPECT_TRUE(QString::fromUtf8(ReadFile(file)).contains(QStringLiteral("\nExec=") + executable));

    AutoStart = false;
    ASSERT_TRUE(SaveSettings());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(Platform::ReadAutostart(), QString());
}

INSTANTIATE_TEST_SUITE_P(Modes, AutostartTest,
                         ::testing::Values(TAutostartCase{0, ""}, TAutostartCase{1, " /auto"},
                                           TAutostartCase{2, " /moni"}, TAutostartCase{5, " /moni"}),
                         [](const auto &info) { return "mode" + std::to_string(info.param.mode); });

TEST_F(SettingsFileTest, AnInstalledCopyIsStartedFromWhereItIsInstalled)
{
    // bin/QuorTools with its desktop entry in share/applications: installed,
    // so its own files live in the data folder, but the entry starts the
    // program itself
    WriteFile(Path(QStringLiteral("share/applications/QuorTools.desktop")), "[Desktop Entry]\n");
    ASSERT_TRUE(Platform::IsInstalledCopy());
    AutoStart = true;
    AutoStartMode = 1;
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(Platform::ReadAutostart(), ProgramFolder() + QStringLiteral("/QuorTools /auto"));
    EXPECT_EQ(Platform::ProgramFilesFolder(), Path(QStringLiteral("data/zkw Programs/Quor Tools/")));
}

TEST_F(SettingsFileTest, AutostartOffWithoutAnEntryStaysWithout)
{
    AutoStart = false;
    ASSERT_TRUE(SaveSettings());
    EXPECT_FALSE(QFileInfo::exists(Platform::AutostartLocation()));
}

struct TBrokenStoreCase {
    const char *situation;
    QByteArray text;
    const char *line; // how the problem names the line
    // The settings that are still read from the file, by name; all others keep their defaults.
    std::vector<std::pair<const char *, QVariant>> read;
};

void PrintTo(const TBrokenStoreCase &c, std::ostream *out)
{
    *out << c.situation;
}

class BrokenStoreTest : public SettingsFixture, public ::testing::WithParamInterface<TBrokenStoreCase>
{
protected:
    static QStringList Copies(const QString &application = QStringLiteral("Quor Tools"))
    {
        const QFileInfo store(StorePath(application));
        QStringList copies;
        const QStringList names = store.dir().entryList({store.fileName() + QStringLiteral(".broken-*")}, QDir::Files);
        for (const QString &name : names)
            copies.append(store.dir().filePath(name));
        return copies;
    }
};

TEST_P(BrokenStoreTest, IsNeverRewrittenAndTheProgramRunsOnWhatItCouldReadUntilTheUserSaves)
{
    const TBrokenStoreCase &c = GetParam();
    WriteFile(StorePath(), c.text);

    LoadSettings();
    EXPECT_TRUE(SettingsStoreUnreadable());
    for (const TSettingRow &row : SettingsTable()) {
        const auto read = std::find_if(c.read.begin(), c.read.end(),
                                       [&row](const auto &value) { return qstrcmp(value.first, row.name) == 0; });
        EXPECT_EQ(row.Value(), read == c.read.end() ? row.defaultValue : read->second) << row.name;
    }
    const QStringList copies = Copies();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(ReadFile(copies.first()), c.text);
    // what the user is told: the file, the line, where the copy is
    const QString problem = SettingsStoreProblem();
    EXPECT_TRUE(problem.contains(StorePath())) << qPrintable(problem);
    EXPECT_TRUE(problem.contains(QLatin1String(c.line))) << qPrintable(problem);
    EXPECT_TRUE(problem.contains(copies.first())) << qPrintable(problem);

    // The log runs on its defaults and gets the problem as an error line.
    ASSERT_TRUE(StartLog());
    LogSettingsProblems();
    EXPECT_EQ(logLines().filter(QRegularExpression(QStringLiteral("^E .*Settings: .*") + QRegularExpression::escape(c.line))).size(), 1);

    // Nothing writes to the file: a save, the log storing its options, the
    // next start (which keeps no second copy of the same text).
    Series = true;
    EXPECT_FALSE(SaveSettings());
    StopLog();
    LoadSettings();
    EXPECT_EQ(ReadFile(StorePath()), c.text);
    EXPECT_EQ(Copies(), copies);

    // The settings dialog's OK writes the settings the user confirmed (what
    // was read, and the changes); the hold ends, the copy stays.
    Series = true;
    MonitorInt = 12;
    ASSERT_TRUE(SaveUserConfirmedSettings());
    EXPECT_FALSE(SettingsStoreUnreadable());
    EXPECT_EQ(SettingsStoreProblem(), QString());
    const auto store = ReadStore();
    EXPECT_EQ(store->value(QStringLiteral("Series")).toInt(), 1);
    EXPECT_EQ(store->value(QStringLiteral("MonitorInt")).toInt(), 12);
    for (const auto &[name, value] : c.read) {
        if (qstrcmp(name, "MonitorInt") == 0)
            continue; // changed above
        const QString stored = value.typeId() == QMetaType::Bool ? QStringLiteral("1") : value.toString();
        EXPECT_EQ(store->value(QLatin1String(name)).toString(), stored) << name;
    }
    EXPECT_EQ(Copies(), copies);
    EXPECT_TRUE(SaveSettings());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenStoreTest,
    ::testing::Values(
        TBrokenStoreCase{"one_junk_line",
                         "[General]\nSeries=1\nMonitorInt=9\nSeriesFolder=/thumbs/ClearArt/Series/\njunk here\nMusic=1\n"
                         "[log]\nDebug=4\n",
                         "line 5: \"junk here\"",
                         {{"Series", true},
                          {"MonitorInt", 9},
                          {"SeriesFolder", QStringLiteral("/thumbs/ClearArt/Series/")},
                          {"Music", true}}},
        TBrokenStoreCase{"junk_at_the_end", "[General]\nMovies=1\nMoviesDB=/db/movies.db3\nsome junk",
                         "line 4: \"some junk\"",
                         {{"Movies", true}, {"MoviesDB", QStringLiteral("/db/movies.db3")}}},
        TBrokenStoreCase{"random_bytes", QByteArray("\x8f\x01\xfe\x93zq\x00\x7f\n\xc3(Series=1\n", 20), "line 1", {}}),
    [](const auto &info) { return std::string(info.param.situation); });

TEST_F(SettingsFileTest, AStoreThatCannotBeOpenedIsHeldWithItsReason)
{
    ASSERT_TRUE(QDir().mkpath(StorePath())); // a folder where the file belongs
    LoadSettings();
    EXPECT_TRUE(SettingsStoreUnreadable());
    EXPECT_TRUE(SettingsStoreProblem().contains(StorePath() + QStringLiteral(" cannot be read: "))) << qPrintable(SettingsStoreProblem());
    EXPECT_FALSE(SaveSettings());
    EXPECT_TRUE(QFileInfo(StorePath()).isDir());
}

TEST_F(BrokenStoreTest, AFormerStoreWithLinesThatAreNoSettingsIsStillMoved)
{
    const QByteArray former = "[General]\nSeriesFolder=/former/series/\njunk line\nMonitorInt=9\n";
    WriteFile(StorePath(QStringLiteral("Quor Downloader")), former);

    LoadSettings();
    ASSERT_TRUE(StartLog());
    LogSettingsProblems();

    EXPECT_EQ(SeriesFolder, QStringLiteral("/former/series/"));
    EXPECT_EQ(MonitorInt, 9);
    EXPECT_FALSE(SettingsStoreUnreadable());
    EXPECT_FALSE(QFileInfo::exists(StorePath(QStringLiteral("Quor Downloader"))));
    const QStringList copies = Copies(QStringLiteral("Quor Downloader"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(ReadFile(copies.first()), former);
    const QStringList lines = logLines();
    EXPECT_EQ(lines.filter(QStringLiteral("Settings: moved from \"Quor Downloader\" (2 values).")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("(line 3) held lines that are no settings")).size(), 1);
    EXPECT_TRUE(lines.filter(QStringLiteral("failed")).isEmpty());
}

} // namespace
