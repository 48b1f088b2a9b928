// What the settings dialog proposes and previews, and how its controls carry
// values: the rules that need no window.
#include "config/uSettings.h"
#include "config/uSettingsControls.h"
#include "config/uSettingsProposals.h"
#include "platform/uPlatform.h"
#include "support/uTestEnv.h"
#include "uSettingsFixture.h"

#include <QDir>
#include <QFile>

#include <map>
#include <set>

using namespace QuorTest;

namespace {

// Converts a path written with forward slashes to the system's delimiters, so expected values
// match what the code under test returns on every system; e.g. "/mp/Thumbs" becomes "\mp\Thumbs"
// on Windows and stays as it is elsewhere.
QString native(const char *path)
{
    return QDir::toNativeSeparators(QString::fromUtf8(path));
}

// Adds nothing to TIsolatedTest; it only gives the tests below their own suite name and isolated
// environment.
class ProposalsTest : public TIsolatedTest
{
};

// Cross-checks the setting and control tables. A setting must be shown by exactly one control, or
// by none if SettingsWithoutControl lists it. Every control must name an existing setting, and no
// control name may appear twice.
TEST_F(ProposalsTest, EverySettingIsShownByExactlyOneControl)
{
    // Kept as a set so that count() below answers membership with one lookup.
    std::set<QString> withoutControl;
    for (const char *name : SettingsWithoutControl())
        withoutControl.insert(QString::fromLatin1(name));
    std::set<QString> controls;
    for (const TSettingRow &row : SettingsTable()) {
        const QString name = QLatin1String(row.name);
        // The controls are counted rather than searched for, so a setting shown by two controls
        // fails just as one shown by none does.
        int shownBy = 0;
        for (const TSettingControl &control : SettingControls())
            if (name == QLatin1String(control.setting))
                ++shownBy;
        // The streamed name tells which setting broke the rule.
        EXPECT_EQ(shownBy, withoutControl.count(name) ? 0 : 1) << qPrintable(name);
    }
    // The first loop starts from the settings, so it cannot catch a control that names an unknown
    // setting; this loop does.
    for (const TSettingControl &control : SettingControls()) {
        EXPECT_NE(FindSetting(QLatin1String(control.setting)), nullptr) << control.setting;
        // insert().second is false when the control name is already in the set, which flags a
        // duplicate.
        EXPECT_TRUE(controls.insert(QLatin1String(control.control)).second) << "twice: " << control.control;
    }
}

// One row: the text a control holds and the value ValueFromText must give for it. situation is
// only printed when the case fails.
struct TextCase {
    const char *situation;
    const char *control;
    QString text;
    std::optional<QVariant> value; // nothing: the setting keeps its value
};

// Each case traces one parsing rule. edtFileAge rejects 3 and accepts 5. A combo or radio index of
// -1 means nothing is chosen, so the setting is kept. cbLang stores position 0 as 1.
// edtMusicFACount maps empty or non-numeric text to 3. Service fields fall back to their defaults
// when empty and reject anything that is not a web address with a host.
TEST_F(ProposalsTest, FieldTextsBecomeValuesOrKeepTheSetting)
{
    const std::vector<TextCase> cases = {
        {"a port", "edtProxyPort", QStringLiteral("8080"), QVariant(8080)},
        {"an empty number keeps the value", "edtProxyPort", QString(), std::nullopt},
        {"a number out of range keeps the value", "edtFileAge", QStringLiteral("3"), std::nullopt},
        {"the smallest age", "edtFileAge", QStringLiteral("5"), QVariant(5)},
        {"backgrounds: -1 means all", "edtMusicFACount", QStringLiteral("-1"), QVariant(-1)},
        {"backgrounds: no number means 3", "edtMusicFACount", QStringLiteral("-"), QVariant(3)},
        {"backgrounds: empty means 3", "edtMusicFACount", QString(), QVariant(3)},
        {"a language is its position + 1", "cbLang", QStringLiteral("0"), QVariant(1)},
        {"no language chosen keeps the value", "cbLang", QStringLiteral("-1"), std::nullopt},
        {"a radio group outside its list keeps the value", "rgStartup", QStringLiteral("-1"), std::nullopt},
        {"a switch", "cbSeries", QStringLiteral("1"), QVariant(true)},
        {"the proxy's name is trimmed", "edtProxyName", QStringLiteral(" proxy.lan "), QVariant(QStringLiteral("proxy.lan"))},
        {"the separator keeps its blanks", "edtSeparator", QStringLiteral(" / "), QVariant(QStringLiteral(" / "))},
        {"an address", "edtFanartURL", QStringLiteral(" http://127.0.0.1:8080/fanart "),
         QVariant(QStringLiteral("http://127.0.0.1:8080/fanart"))},
        {"an empty address is the default", "edtFanartURL", QString(), QVariant(QStringLiteral("https://webservice.fanart.tv"))},
        {"no web address keeps the value", "edtFanartURL", QStringLiteral("file:///etc/passwd"), std::nullopt},
        {"an address without a host keeps the value", "edtTMDBURL", QStringLiteral("https://"), std::nullopt},
        {"an empty key is the default", "edtAudioDBAPIKey", QStringLiteral("  "), QVariant(QStringLiteral("871906"))},
        {"the path map may be empty", "edtPathMap", QString(), QVariant(QString())},
    };
    for (const TextCase &c : cases) {
        // The control is looked up by its widget name, then the setting it carries. The ASSERT
        // stops the test on an unknown name, because the null control would be dereferenced below.
        const TSettingControl *control = FindSettingControl(QLatin1String(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        // row is not checked here; the first test already expects FindSetting to succeed for every
        // control's setting.
        const TSettingRow *row = FindSetting(QLatin1String(control->setting));
        // Comparing std::optional values separates "keep the setting" (nullopt) from a value that
        // is merely empty, as for edtPathMap.
        EXPECT_EQ(ValueFromText(*control, *row, c.text), c.value) << c.situation;
    }
}

// This is the reverse direction, ControlText. A service address still at its default is shown as
// an empty field, and any other address is shown as stored. A language stored as 24 appears as
// combo position 23, the inverse of the position + 1 rule.
TEST_F(ProposalsTest, DefaultServiceValuesShowAsEmptyFields)
{
    const TSettingControl *control = FindSettingControl(QStringLiteral("edtFanartURL"));
    const TSettingRow *row = FindSetting(QStringLiteral("FanartURL"));
    // This check relies on FanartURL holding its default when the test starts.
    EXPECT_EQ(ControlText(*control, *row), QString());
    // The global is assigned directly, and ControlText reflects the new value at once.
    FanartURL = QStringLiteral("http://mirror.lan/fanart");
    EXPECT_EQ(ControlText(*control, *row), FanartURL);
    FanartLang = 24;
    EXPECT_EQ(ControlText(*FindSettingControl(QStringLiteral("cbLang")), *FindSetting(QStringLiteral("FanartLang"))),
              QStringLiteral("23"));
}

// current is what the field holds; expected is what FillChoice returns when the proposal is the
// text "proposal".
struct ChoiceCase {
    TFillMode mode;
    const char *current;
    const char *expected;
};

// The table covers all three modes with an empty and a filled field. All always takes the
// proposal. Empty fills only an empty field. NotEmpty replaces only a filled field and leaves an
// empty one empty.
TEST_F(ProposalsTest, TheFillModesChooseBetweenFieldAndProposal)
{
    const ChoiceCase cases[] = {
        {TFillMode::All, "", "proposal"},      {TFillMode::All, "mine", "proposal"},
        {TFillMode::Empty, "", "proposal"},    {TFillMode::Empty, "mine", "mine"},
        {TFillMode::NotEmpty, "", ""},         {TFillMode::NotEmpty, "mine", "proposal"},
    };
    // The mode is streamed as int, because the enum has no printer.
    for (const ChoiceCase &c : cases)
        EXPECT_EQ(FillChoice(c.mode, QString::fromLatin1(c.current), QStringLiteral("proposal")),
                  QString::fromLatin1(c.expected))
            << int(c.mode) << " " << c.current;
}

TEST_F(ProposalsTest, ThumbsFolderProposalsComeFromThePictureKindTable)
{
    std::map<QString, QString> proposed;
    // The proposals are keyed by setting, so the comparison does not depend on the order in which
    // they are returned.
    for (const TFolderProposal &proposal : ThumbsFolderProposals(native("/mp/Thumbs")))
        proposed[QLatin1String(proposal.setting)] = proposal.folder;
    const std::map<QString, QString> expected = {
        {QStringLiteral("SeriesFolder"), native("/mp/Thumbs/ClearArt/Series/")},
        {QStringLiteral("SeriesLFolder"), native("/mp/Thumbs/ClearLogo/Series/")},
        {QStringLiteral("SeriesCFolder"), native("/mp/Thumbs/CDArt/Series/")},
        {QStringLiteral("SeriesBFolder"), native("/mp/Thumbs/Banner/Series/")},
        {QStringLiteral("SeriesCharFolder"), native("/mp/Thumbs/CharacterArt/Series/")},
        {QStringLiteral("MoviesFolder"), native("/mp/Thumbs/ClearArt/Movies/")},
        {QStringLiteral("MoviesLFolder"), native("/mp/Thumbs/ClearLogo/Movies/")},
        {QStringLiteral("MoviesCFolder"), native("/mp/Thumbs/CDArt/Movies/")},
        {QStringLiteral("MoviesBFolder"), native("/mp/Thumbs/Banner/Movies/")},
        {QStringLiteral("MoviesCollectionsFolder"), native("/mp/Thumbs/ClearArt/MoviesCollections/")},
        {QStringLiteral("MoviesCollectionsLFolder"), native("/mp/Thumbs/ClearLogo/MoviesCollections/")},
        {QStringLiteral("MoviesCollectionsCFolder"), native("/mp/Thumbs/CDArt/MoviesCollections/")},
        {QStringLiteral("MoviesCollectionsBFolder"), native("/mp/Thumbs/Banner/MoviesCollections/")},
        {QStringLiteral("MoviesCollectionsPFolder"), native("/mp/Thumbs/Videos/Collection/")},
        {QStringLiteral("MusicFolder"), native("/mp/Thumbs/ClearArt/Music/")},
        {QStringLiteral("MusicFolderBanner"), native("/mp/Thumbs/Banner/Music/")},
        {QStringLiteral("MusicFolderAlbums"), native("/mp/Thumbs/CDArt/Music/")},
    };
    // Map equality fails both when an expected setting has no proposal and when a proposal has no
    // expected entry.
    EXPECT_EQ(proposed, expected);
    // a delimiter at the end is not doubled
    EXPECT_EQ(ThumbsFolderProposals(native("/mp/Thumbs/")).front().folder, native("/mp/Thumbs/ClearArt/Series/"));
}

// FolderForField stores a folder relative to the program folder only when it lies below it at a
// whole path component, and it always ends the stored folder with a delimiter. E.g. program +
// "/Art/CD/" becomes "Art/CD/", while program + "2/Art" and a path merely containing the program
// folder stay absolute.
TEST_F(ProposalsTest, FolderBelowTheProgramBecomesRelative)
{
    // The program lives in <Folder()>/bin (see TIsolatedTest).
    const QString program = ProgramFolder();
    // Each case pairs a folder as the user picks it with what the field stores.
    const struct {
        const char *situation;
        QString chosen;
        QString stored;
    } cases[] = {
        {"below the program", program + QStringLiteral("/Art"), native("Art/")},
        {"deeper below it", program + QStringLiteral("/Art/CD/"), native("Art/CD/")},
        {"elsewhere", QStringLiteral("/srv/art"), native("/srv/art/")},
        {"a sibling that starts with the same letters", program + QStringLiteral("2/Art"), QDir::toNativeSeparators(program + QStringLiteral("2/Art/"))},
        {"the program's folder in the middle", QStringLiteral("/mnt") + program + QStringLiteral("/Art"),
         QDir::toNativeSeparators(QStringLiteral("/mnt") + program + QStringLiteral("/Art/"))},
        {"written with the system's delimiters", QDir::toNativeSeparators(program + QStringLiteral("/Art")), native("Art/")},
        // the same folder where names ignore letter case, another one elsewhere
        {"the program's folder in other letters", program.toUpper() + QStringLiteral("/Art"),
         FileNamesIgnoreCase(program) ? native("Art/") : QDir::toNativeSeparators(program.toUpper() + QStringLiteral("/Art/"))},
    };
    // The situation is streamed, so a failure names the case.
    for (const auto &c : cases)
        EXPECT_EQ(FolderForField(c.chosen), c.stored) << c.situation;
}

TEST_F(ProposalsTest, TheBundledDiscMakerIsProposedOnlyWhenItIsThere)
{
    // The maker's expected place: beside the program, with the program's own file extension.
    const QString maker = BundledDiscMakerPath(ProgramFolder());
    // With no file at that place yet, nothing is proposed.
    EXPECT_EQ(BundledFakeCDProgram(), QString());
    WriteFile(maker, "#!/bin/sh\nexit 0\n");
    // Where a program needs the right to run (not on Windows, where its
    // extension makes it one).
    if (!QFileInfo(maker).isExecutable()) {
        // Where files need an execute right, the script just written cannot run yet, so it must
        // still not be proposed. The owner's execute bit is then added so the final check sees a
        // runnable file.
        EXPECT_EQ(BundledFakeCDProgram(), QString()) << "a file that cannot run is no program";
        QFile::setPermissions(maker, QFile::permissions(maker) | QFile::ExeOwner);
    }
    // The proposal is the maker's path with native delimiters.
    EXPECT_EQ(BundledFakeCDProgram(), QDir::toNativeSeparators(maker));
}

// FakeCommandPreview shows the program's file name, then the parameters with each placeholder
// replaced by a bracketed name or an example path.
TEST_F(ProposalsTest, FakeCommandPreviewNamesWhatThePlaceholdersStandFor)
{
    // Only the folder part of FakeProgram shows up in the preview, as what %PF stands for
    // ("/opt/disc/").
    FakeProgram = QDir::toNativeSeparators(QStringLiteral("/opt/disc/maker"));
    // %MF stands for the program's own folder, with a trailing delimiter.
    const QString own = QDir::toNativeSeparators(ProgramFolder() + QLatin1Char('/'));
    const struct {
        const char *parameters;
        QString preview;
    } cases[] = {
        {"", QStringLiteral("maker \"") + native("FullPath/Source.jpg") + QStringLiteral("\" \"") + native("FullPath/Target.png")
                 + QStringLiteral("\" [RunMode] [Season]")},
        {"\"%s\" \"%t\" %rm %ns", QStringLiteral("maker \"") + native("FullPath/Source.jpg") + QStringLiteral("\" \"")
                                      + native("FullPath/Target.png") + QStringLiteral("\" [RunMode] [AddInfo]")},
        // capitals are lower-cased, the substituted paths keep theirs
        {"-IN %S -Mask %MF%PF", QStringLiteral("maker -in ") + native("FullPath/Source.jpg") + QStringLiteral(" -mask ") + own
                                    + native("/opt/disc/")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FakeCommandPreview(QStringLiteral("maker"), QString::fromLatin1(c.parameters)), c.preview) << c.parameters;
}

// FakeSourcePreview joins the source folder and the mask. A folder inside the thumbs folder is
// shown as "../" relative to it. Placeholders are named by the kind's meaning: %nm is the title
// for series and movies but [Artist - Album] for music. A "|" between masks reads " or ". An empty
// source gives no folder part at all.
TEST_F(ProposalsTest, SourcePreviewsShowTheThumbsFolderAsParentAndNameThePlaceholders)
{
    const QString thumbs = native("/mp/Thumbs");
    const struct {
        TFakeSourceKind kind;
        const char *source;
        const char *mask;
        QString preview;
    } cases[] = {
        {TFakeSourceKind::Series, "/mp/Thumbs/Fan Art/FanArt/Original/", "%ID-*.jpg",
         native("../Fan Art/FanArt/Original/") + QStringLiteral("[SeriesID]-*.jpg")},
        {TFakeSourceKind::Series, "/pictures", "%nm (%yo).jpg", native("/pictures/") + QStringLiteral("[SeriesTitle] ([Year or *]).jpg")},
        {TFakeSourceKind::Movies, "/mp/Thumbs/MovingPictures/Backdrops/FullSize", "{%nm-%yo}*.jpg|%mi%ys.jpg",
         native("../MovingPictures/Backdrops/FullSize/")
             + QStringLiteral("{[MoviesTitle]-[Year or *]}*.jpg or [MoviesID][-Year or *].jpg")},
        {TFakeSourceKind::Music, "/mp/Thumbs/Music/Albums/", "%an-%alL.jpg",
         native("../Music/Albums/") + QStringLiteral("[Artist]-[Album]l.jpg")},
        {TFakeSourceKind::Music, "", "%nm %id.jpg", QStringLiteral("[Artist - Album] [MID].jpg")},
    };
    // The mask is streamed, so a failure names the case.
    for (const auto &c : cases)
        EXPECT_EQ(FakeSourcePreview(c.kind, native(c.source), QString::fromLatin1(c.mask), thumbs), c.preview) << c.mask;
    // without a thumbs folder nothing is shortened
    EXPECT_EQ(FakeSourcePreview(TFakeSourceKind::Series, native("/mp/Thumbs/x/"), QStringLiteral("a.jpg"), QString()),
              native("/mp/Thumbs/x/") + QStringLiteral("a.jpg"));
}

// YoutubeFilePreview turns each %name% into an upper-case [NAME], writes %EXT% as the tool's own
// %(ext)s and puts [FOLDER] in front; an empty pattern shows [FILE.EXT]. YoutubeCommandPreview
// puts the tool's file name after [FULLPATH] and [URL] first, and turns the quoted %FN% into -o
// with the quoted file preview.
TEST_F(ProposalsTest, YoutubePreviewsShowTheFileAndTheCommandLine)
{
    const QString file = native("[FOLDER]/") + QStringLiteral("[ARTIST] - [TRACK].%(ext)s");
    EXPECT_EQ(YoutubeFilePreview(QStringLiteral("%Artist% - %track%.%EXT%")), file);
    EXPECT_EQ(YoutubeFilePreview(QString()), native("[FOLDER]/") + QStringLiteral("[FILE.EXT]"));
    EXPECT_EQ(YoutubeCommandPreview(native("/usr/bin/youtube-dl"), QStringLiteral("\"%FN%\" -w"),
                                    QStringLiteral("%artist% - %track%.%ext%")),
              native("[FULLPATH]/") + QStringLiteral("youtube-dl [URL] -o \"") + file + QStringLiteral("\" -w"));
}

} // namespace
