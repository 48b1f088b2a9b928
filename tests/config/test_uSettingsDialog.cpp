// The settings dialog on real widgets (offscreen): filling and reading back,
// the fill command, the reactions of its controls and its choosers.
#include "common/uLogging.h"
#include "config/uSettings.h"
#include "config/uSettingsControls.h"
#include "config/uSettingsDialog.h"
#include "support/uTestEnv.h"
#include "uSettingsFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>

using namespace QuorTest;

namespace {

// Converts '/' to the platform's separator ('\' on Windows, unchanged elsewhere), so the expected
// texts below match the paths as the dialog shows them.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

class SettingsDialogTest : public TIsolatedTest
{
protected:
    void SetUp() override
    {
        TIsolatedTest::SetUp();
        // Each test starts from a default-constructed LogConf, because the round trip below sets
        // its fields and checks them after the dialog.
        LogConf = TLogConf{};
    }

    // The databases folder of a media centre with the given database files.
    QString Databases(std::initializer_list<const char *> files)
    {
        // Each call returns the same folder, so a second call adds files beside those of the
        // first. The loop in FillInAFolderWithoutDatabasesSaysSo relies on this. mkpath creates
        // any missing parents, and each listed file is written with the content "db".
        const QString folder = Path(QStringLiteral("MediaPortal/database"));
        QDir().mkpath(folder);
        for (const char *file : files)
            WriteFile(folder + QLatin1Char('/') + QLatin1String(file), "db");
        // as the user of the system writes it
        return native(folder);
    }

    static QLineEdit *Edit(const TfrmSettings &form, const char *name)
    {
        // EXPECT_NE is used instead of ASSERT_NE because gtest's ASSERT macros only work in
        // functions returning void. A missing name is reported, and null is still returned.
        auto *edit = form.findChild<QLineEdit *>(QLatin1String(name));
        EXPECT_NE(edit, nullptr) << name;
        return edit;
    }
    // Text, Set and Shown go through the form's name-based accessors, so the tests address
    // controls by the names of the settings table whatever widget stands behind them.
    static QString Text(const TfrmSettings &form, const char *name) { return form.ControlText(QLatin1String(name)); }
    static void Set(TfrmSettings &form, const char *name, const QString &text)
    {
        form.SetControlText(QLatin1String(name), text);
    }
    static bool Shown(const TfrmSettings &form, const char *name) { return form.ControlShown(QLatin1String(name)); }

    // Every control of the settings table with its text.
    static std::map<QString, QString> AllTexts(const TfrmSettings &form)
    {
        // A std::map keyed by control name, so comparing two snapshots with == checks every
        // control and its text, independent of order.
        std::map<QString, QString> texts;
        for (const TSettingControl &control : SettingControls())
            texts[QLatin1String(control.control)] = form.ControlText(QLatin1String(control.control));
        // The mvCentral database is read through MvCentralDatabase rather than ControlText, so it
        // is added under its setting's name beside the table's controls.
        texts[QStringLiteral("MusicMVCDB")] = form.MvCentralDatabase();
        return texts;
    }

    // Clicks a check box the way the user does (its click reaction runs).
    static void Click(TfrmSettings &form, const char *name)
    {
        auto *box = form.findChild<QCheckBox *>(QLatin1String(name));
        // Unlike Set, which changes the value through the form, click() emits the box's clicked
        // signal, so the reaction tied to the user's click runs.
        ASSERT_NE(box, nullptr) << name;
        box->click();
    }
};

// A value of the row's kind that differs from its default and that the
// dialog can show (within its control's range).
QVariant otherValue(const TSettingRow &row, const TSettingControl &control)
{
    // The name is used only for the address and folder values, so that each row gets a different
    // text.
    const QString name = QLatin1String(row.name);
    switch (control.kind) {
    case TControlKind::Check:
        // A switch gets the opposite of its default.
        return !row.defaultValue.toBool();
    case TControlKind::Number:
    case TControlKind::Spin:
        // The maximum is used unless the default already is the maximum; then the minimum is used.
        // With a range of 1 to 99, a default of 3 gives 99 and a default of 99 gives 1.
        return row.defaultValue.toInt() == control.maximum ? control.minimum : control.maximum;
    case TControlKind::Choice:
        // The largest choice, with the control's offset added as the control defines it.
        return control.maximum + control.offset;
    case TControlKind::Address:
        // Web addresses get a https address ending in the row's name, so the dialog's web-address
        // check on OK has nothing to refuse.
        return QStringLiteral("https://mirror.example/") + name;
    case TControlKind::Text:
    case TControlKind::Trimmed:
    case TControlKind::Service:
        // These kinds leave the switch and take the folder-shaped text below.
        break;
    }
    // A natively separated folder with a trailing separator, e.g. "/x/<name>/".
    return native(QStringLiteral("/x/") + name + QLatin1Char('/'));
}

TEST_F(SettingsDialogTest, EveryControlOfTheTableIsInTheDialogWithItsKind)
{
    TfrmSettings form;
    for (const TSettingControl &control : SettingControls()) {
        const QString name = QLatin1String(control.control);
        // Controls are looked up by their object names, as listed in the settings table. ASSERT_NE
        // stops the test at the first control that is missing.
        QWidget *widget = form.findChild<QWidget *>(name);
        ASSERT_NE(widget, nullptr) << control.control;
        bool fits = false;
        switch (control.kind) {
        case TControlKind::Check:
            fits = qobject_cast<QCheckBox *>(widget);
            break;
        case TControlKind::Spin:
            fits = qobject_cast<QSpinBox *>(widget);
            break;
        case TControlKind::Choice:
            // A choice may be either a combo box or the project's TChoiceGroup.
            fits = qobject_cast<QComboBox *>(widget) || qobject_cast<TChoiceGroup *>(widget);
            break;
        default:
            // Every other kind (number, address, text, trimmed, service) is expected to be a line
            // edit.
            fits = qobject_cast<QLineEdit *>(widget);
            break;
        }
        EXPECT_TRUE(fits) << control.control << " is a " << widget->metaObject()->className();
    }
}

TEST_F(SettingsDialogTest, AFullRoundTripLeavesEverySettingAsItWas)
{
    // Every setting the dialog shows gets a value other than its default;
    // the switches that depend on the media centre's files find them.
    for (const TSettingControl &control : SettingControls()) {
        // Every control of the table is taken to have a setting row, since the result of
        // FindSetting is dereferenced without a check.
        const TSettingRow &row = *FindSetting(QLatin1String(control.setting));
        row.SetValue(otherValue(row, control));
    }
    // These settings are set by hand after the loop. The dialog checks them against the databases
    // folder's files or derives them from other controls, so arbitrary values would not come back
    // unchanged. Both the MovingPictures and mvCentral databases exist, so their switches can stay
    // on.
    DBsFolder = Databases({"MovingPictures.db3", "mvCentral.db3"});
    ThumbsFolder = native(Path(QStringLiteral("thumbs/")));
    MovingMP = MoviesAddMV = true;
    FanartLang = 5;
    // A language other than 'All' is chosen, because 'All' hides and unchecks the any-language
    // switch (see ControlsFollowTheSwitchesTheyDependOn).
    LanguageAny = true;
    MusicBackCount = -1;
    // The season CD folder gets exactly what the dialog derives from the series CD folder, so the
    // derivation while filling reproduces it. The season banner folder gets an unrelated path,
    // which must be kept as stored.
    SeasonCFolder = SeasonFolderOf(SeriesCFolder);
    SeasonBFolder = native(QStringLiteral("/kept/as/stored/"));
    LogConf.isLog = false;
    LogConf.DebugLevel = 3;
    std::map<QString, QVariant> before;
    // A snapshot of every setting's value before the dialog, to compare with after reading it
    // back.
    for (const TSettingRow &row : SettingsTable())
        before[QLatin1String(row.name)] = row.Value();

    {
        // The form lives only inside this block, so it is destroyed before the settings are
        // checked.
        TfrmSettings form;
        FillSettingsDialog(form);
        ReadSettingsDialog(form);
    }
    // found by the dialog in the databases folder
    EXPECT_EQ(MusicMVCDB, native(DBsFolder + QStringLiteral("/mvCentral.db3")));
    // This setting is the only one expected to change. After the check it is reset to its earlier
    // value, so the loop below compares all the rest.
    MusicMVCDB = before[QStringLiteral("MusicMVCDB")].toString();
    for (const TSettingRow &row : SettingsTable())
        EXPECT_EQ(row.Value(), before[QLatin1String(row.name)])
            << row.name << ": " << qPrintable(row.Value().toString()) << " instead of "
            << qPrintable(before[QLatin1String(row.name)].toString());
    EXPECT_FALSE(LogConf.isLog);
    EXPECT_EQ(LogConf.DebugLevel, 3);
}

TEST_F(SettingsDialogTest, FillingDependsOnTheMediaCentresFiles)
{
    // A movies database ending in .XML counts as a MyFilms catalog. The databases folder stays
    // empty, and only the clean job's DBFolder holds a database.
    MoviesDB = QStringLiteral("D:\\MP\\films.XML");
    MoviesCollections = MovingMP = MusicMVC = true;
    DBFolder = Databases({"mvCentral_1.db3"});
    {
        TfrmSettings form;
        FillSettingsDialog(form);
        // the clean job's folder stands in for an empty databases folder
        EXPECT_EQ(Text(form, "edtGlobalDBsFolder"), DBFolder);
        // a catalog: MyFilms on, no collections
        EXPECT_EQ(Text(form, "cbMyFilmsSupport"), QStringLiteral("1"));
        EXPECT_FALSE(Shown(form, "cbMovieCollection"));
        EXPECT_EQ(Text(form, "cbMovieCollection"), QStringLiteral("0"));
        // no MovingPictures database: its switch is hidden and off
        EXPECT_FALSE(Shown(form, "cbMoviesMP"));
        EXPECT_EQ(Text(form, "cbMoviesMP"), QStringLiteral("0"));
        EXPECT_TRUE(Shown(form, "cbMusicMVC"));
        EXPECT_EQ(Text(form, "cbMusicMVC"), QStringLiteral("1"));
        // The mvCentral database is found even under a numbered file name.
        EXPECT_EQ(form.MvCentralDatabase(), native(DBFolder + QStringLiteral("/mvCentral_1.db3")));
        // the collections switch stays off whatever it shows
        Set(form, "cbMovieCollection", QStringLiteral("1"));
        ReadSettingsDialog(form);
    }
    // After reading back, the collections switch is off although its control was set to 1. The
    // clean job's folder has also been stored as the databases folder.
    EXPECT_FALSE(MoviesCollections);
    EXPECT_EQ(MusicMVCDB, native(DBFolder + QStringLiteral("/mvCentral_1.db3")));
    EXPECT_EQ(DBsFolder, DBFolder);
}

struct FillCase {
    const char *situation;
    TFillMode mode;
    // The keys are pointers to literals, so a map orders them by address, not by name. The entries
    // are applied independently, so their order doesn't matter.
    std::map<const char *, QString> before; // field texts before the fill
    std::map<const char *, QString> after;  // field texts after it
};

TEST_F(SettingsDialogTest, FillProposesFoldersBelowTheThumbsFolderByMode)
{
    const QString thumbs = native(Path(QStringLiteral("MP/Thumbs")));
    const QString mine = native(QStringLiteral("/my/movies/"));
    // Every proposed folder lies below the thumbs folder. With thumbs ".../MP/Thumbs", t is
    // ".../MP/Thumbs" plus the separator, and the series folder becomes t + "ClearArt/Series/".
    const QString t = thumbs + QDir::separator();
    const std::vector<FillCase> cases = {
        {"fill all fills the series folder and derives the season CD folder",
         TFillMode::All,
         {{"edtMoviesFolder", mine}},
         {{"edtSeriesFolder", t + native(QStringLiteral("ClearArt/Series/"))},
          {"edtSeriesCDFolder", t + native(QStringLiteral("CDArt/Series/"))},
          {"edtSeasonCDFolder", t + native(QStringLiteral("CDArt/Seasons/"))},
          {"edtSeasonBFolder", t + native(QStringLiteral("Banner/Seasons/"))},
          {"edtMoviesFolder", t + native(QStringLiteral("ClearArt/Movies/"))},
          {"edtMovieColPFolder", t + native(QStringLiteral("Videos/Collection/"))},
          {"edtThumbFolder", t},
          {"edtArtistThumbFolder", t + native(QStringLiteral("Music/Artists/"))},
          {"edtAlbumsCoverFolder", t + native(QStringLiteral("Music/Albums/"))},
          {"edtFakeCDSeriesSource", t + native(QStringLiteral("Fan Art/FanArt/Original/"))},
          {"edtFakeCDSeriesMask", QStringLiteral("%id-*.jpg")},
          {"edtFakeCDMoviesSource", t + native(QStringLiteral("Skin FanArt/Scraper/Movies/"))},
          {"edtFakeCDMoviesMask", QStringLiteral("%mi{*}.jpg")},
          {"edtFakeCDMusicSource", t + native(QStringLiteral("Music/Albums/"))},
          {"edtFakeCDMusicMask", QStringLiteral("%an-%alL.jpg")},
          {"edtFakeParameter", QStringLiteral("\"%s\" \"%t\" %rm %ns")}}},
        {"fill empty leaves a folder with a text",
         TFillMode::Empty,
         {{"edtMoviesFolder", mine}},
         {{"edtMoviesFolder", mine}, {"edtMoviesLogoFolder", t + native(QStringLiteral("ClearLogo/Movies/"))}}},
        {"fill not empty leaves an empty folder empty",
         TFillMode::NotEmpty,
         {{"edtMoviesFolder", mine}},
         {{"edtMoviesFolder", t + native(QStringLiteral("ClearArt/Movies/"))},
          {"edtMoviesLogoFolder", QString()},
          {"edtFakeParameter", QString()}}},
        {"parameters with a text are never changed",
         TFillMode::All,
         {{"edtFakeParameter", QStringLiteral("-in %s -out %t")}},
         {{"edtFakeParameter", QStringLiteral("-in %s -out %t")}}},
    };
    for (const FillCase &c : cases) {
        // Each case gets a new form filled from the settings. The parameter is cleared so that
        // only the last case starts with a text there, and the thumbs folder is set because Fill
        // proposes nothing without global folders.
        TfrmSettings form;
        FillSettingsDialog(form);
        Set(form, "edtFakeParameter", QString());
        Set(form, "edtGlobalThumbsFolder", thumbs);
        for (const auto &[name, text] : c.before)
            Set(form, name, text);
        // All replaces every field, Empty fills only empty fields, and NotEmpty replaces only
        // fields that have a text. A parameter that has a text is kept in every mode.
        form.Fill(c.mode);
        for (const auto &[name, text] : c.after)
            EXPECT_EQ(Text(form, name), text) << c.situation << ": " << name;
    }
    // A thumbs folder at the top of a drive (the root on Linux).
    TfrmSettings form;
    // QDir::rootPath() already ends in a separator ("/" on Linux), so top is "/MP/Thumbs". The
    // expected "/MP/Thumbs/ClearArt/Series/" shows that no doubled separator appears at the top of
    // a drive.
    const QString top = QDir::rootPath() + QStringLiteral("MP/Thumbs");
    Set(form, "edtGlobalThumbsFolder", native(top));
    form.Fill(TFillMode::All);
    EXPECT_EQ(Text(form, "edtSeriesFolder"), native(top + QStringLiteral("/ClearArt/Series/")));
    EXPECT_EQ(Text(form, "edtSeasonCDFolder"), native(top + QStringLiteral("/CDArt/Seasons/")));
}

TEST_F(SettingsDialogTest, TheCleaningsFoldersAreNotLabelledAsTheGeneralOnes)
{
    TfrmSettings form;
    // Collects the texts of all labels anywhere below the page widget with the given object name.
    // EXPECT_NE is used because the lambda returns a value.
    const auto labelsOf = [&form](const char *page) {
        QStringList texts;
        const QWidget *widget = form.findChild<QWidget *>(QLatin1String(page));
        EXPECT_NE(widget, nullptr) << page;
        if (widget)
            for (const QLabel *label : widget->findChildren<QLabel *>())
                texts.append(label->text());
        return texts;
    };
    const QStringList clean = labelsOf("tsCleanThumbs");
    for (const QString &general : labelsOf("tsFanart")) {
        // Empty labels are skipped, since an empty text on both pages would count as a repeat.
        if (!general.isEmpty()) {
            EXPECT_FALSE(clean.contains(general)) << qPrintable(general);
        }
    }
    EXPECT_TRUE(clean.contains(QStringLiteral("Clean the thumbs in:"))) << qPrintable(clean.join(QLatin1Char('|')));
}

TEST_F(SettingsDialogTest, FillInAFolderWithoutDatabasesSaysSo)
{
    // The same folder, first without a database, then with one.
    for (const auto &[files, told] : {std::pair{"notes.txt", true}, std::pair{"MusicDatabaseV12.db3", false}}) {
        // The first pass writes only a text file. The second adds a music database to the same
        // folder, so its notes.txt is still there.
        const QString folder = Databases({files});
        TfrmSettings form;
        FillSettingsDialog(form);
        Set(form, "edtGlobalDBsFolder", folder);
        form.Fill(TFillMode::All);
        // Each pass uses a new form, so a box from the first pass is not found in the second. The
        // box is looked up by object name among the form's children.
        const auto *box = form.findChild<QMessageBox *>(QStringLiteral("NoDatabasesBox"));
        ASSERT_EQ(box != nullptr, told) << qPrintable(folder);
        if (box) {
            // Fill has already returned while the box is still visible, so the box does not block
            // Fill until it is closed.
            EXPECT_TRUE(box->isVisible());
            EXPECT_TRUE(box->text().startsWith(QStringLiteral("No media-centre databases found in ") + folder))
                << qPrintable(box->text());
        }
    }
}

TEST_F(SettingsDialogTest, FillFindsTheDatabasesAndTheMovieSourceOfTheChosenDatabase)
{
    const QString databases = Databases({"TVSeriesDatabase4.db3", "VideoDatabaseV5.db3", "MovingPictures.db3",
                                         "MusicDatabaseV12.db3", "mvCentral.db3"});
    // databases is already natively separated; d adds the separator, so each database is expected
    // as d + file name.
    const QString d = native(databases) + QDir::separator();
    TfrmSettings form;
    FillSettingsDialog(form);
    Set(form, "edtGlobalDBsFolder", databases);
    Set(form, "edtGlobalThumbsFolder", native(Path(QStringLiteral("thumbs"))));
    form.Fill(TFillMode::All);
    EXPECT_EQ(Text(form, "edtDBFolder"), d);
    EXPECT_EQ(Text(form, "edtSeriesDB"), d + QStringLiteral("TVSeriesDatabase4.db3"));
    EXPECT_EQ(Text(form, "edtMoviesDB"), d + QStringLiteral("VideoDatabaseV5.db3"));
    EXPECT_EQ(Text(form, "edtMusicDB"), d + QStringLiteral("MusicDatabaseV12.db3"));
    EXPECT_TRUE(Shown(form, "cbMusicMVC"));
    EXPECT_EQ(form.MvCentralDatabase(), d + QStringLiteral("mvCentral.db3"));
    // The MyVideo switch appears only while MovingPictures is chosen (checked below).
    EXPECT_FALSE(Shown(form, "cbAddMyVideo"));

    // With MovingPictures chosen, its database and its backdrops.
    Click(form, "cbMoviesMP");
    EXPECT_EQ(Text(form, "edtMoviesDB"), d + QStringLiteral("MovingPictures.db3"));
    EXPECT_TRUE(Shown(form, "cbAddMyVideo"));
    // A second Fill after the switch proposes the MovingPictures backdrops as the movie source,
    // with its own mask.
    form.Fill(TFillMode::All);
    EXPECT_TRUE(Text(form, "edtFakeCDMoviesSource").endsWith(native(QStringLiteral("MovingPictures/Backdrops/FullSize/"))));
    EXPECT_EQ(Text(form, "edtFakeCDMoviesMask"), QStringLiteral("{%nm-%yo}*.jpg"));

    // A MyFilms catalog: the field asks for it, the sources are MyFilms'.
    Click(form, "cbMyFilmsSupport");
    // Switching MyFilms on empties the database field and leaves only a placeholder request, which
    // Fill does not replace.
    EXPECT_EQ(Text(form, "edtMoviesDB"), QString());
    EXPECT_EQ(Edit(form, "edtMoviesDB")->placeholderText(), QStringLiteral("Select MyFilms XML database"));
    form.Fill(TFillMode::All);
    EXPECT_EQ(Text(form, "edtMoviesDB"), QString());
    // OK before a catalog was chosen stores no request text as the database
    ReadSettingsDialog(form);
    // The placeholder is not text, so reading an unchosen catalog stores an empty database. The
    // form is still alive after reading, so its mask can be checked: the MyFilms mask contains a
    // separator and so is natively separated.
    EXPECT_EQ(MoviesDB, QString());
    EXPECT_EQ(Text(form, "edtFakeCDMoviesMask"), native(QStringLiteral("{%nm}/*.jpg")));
    // Switching MyFilms off again brings back the MovingPictures database and removes the
    // placeholder.
    Click(form, "cbMyFilmsSupport");
    EXPECT_EQ(Text(form, "edtMoviesDB"), d + QStringLiteral("MovingPictures.db3"));
    EXPECT_EQ(Edit(form, "edtMoviesDB")->placeholderText(), QString());
}

TEST_F(SettingsDialogTest, FillWithEmptyGlobalFoldersChangesNothing)
{
    // A stored folder, to show that it survives all three modes.
    SeriesFolder = native(QStringLiteral("/keep/me/"));
    TfrmSettings form;
    FillSettingsDialog(form);
    // No global databases or thumbs folder is set, so no mode has anything to derive from.
    const auto before = AllTexts(form);
    for (const TFillMode mode : {TFillMode::All, TFillMode::Empty, TFillMode::NotEmpty})
        form.Fill(mode);
    EXPECT_EQ(AllTexts(form), before);
}

TEST_F(SettingsDialogTest, FillProposesTheBundledDiscMakerForAnEmptyProgramField)
{
    // The bundled disc maker's path below the program folder. A script is written there and made
    // executable for its owner, so the file exists when Fill proposes it.
    const QString maker = BundledDiscMakerPath(ProgramFolder());
    WriteFile(maker, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(maker, QFile::permissions(maker) | QFile::ExeOwner);
    const struct {
        const char *situation;
        TFillMode mode;
        QString program;
        QString expected;
    } cases[] = {
        {"fill all, empty field", TFillMode::All, QString(), native(maker)},
        {"fill empty, empty field", TFillMode::Empty, QString(), native(maker)},
        {"fill not empty leaves it empty", TFillMode::NotEmpty, QString(), QString()},
        {"the user's program stays", TFillMode::All, QStringLiteral("/usr/bin/convert"), QStringLiteral("/usr/bin/convert")},
    };
    for (const auto &c : cases) {
        TfrmSettings form;
        // The form is not filled from the settings; only a thumbs folder is set, because Fill
        // changes nothing while the global folders are empty.
        Set(form, "edtGlobalThumbsFolder", native(Path(QStringLiteral("thumbs"))));
        Set(form, "edtFakeCDProgram", c.program);
        form.Fill(c.mode);
        EXPECT_EQ(Text(form, "edtFakeCDProgram"), c.expected) << c.situation;
    }
}

TEST_F(SettingsDialogTest, FillAllFromTheMenuEqualsTheButton)
{
    DBsFolder = Databases({"TVSeriesDatabase4.db3", "VideoDatabase.db3", "mvCentral.db3"});
    ThumbsFolder = native(Path(QStringLiteral("thumbs")));
    MoviesFolder = native(QStringLiteral("/mine/"));
    TfrmSettings byButton;
    TfrmSettings byMenu;
    FillSettingsDialog(byButton);
    // Both forms start from the same settings, so any difference in the end comes from the button
    // versus the menu.
    FillSettingsDialog(byMenu);
    byButton.btnFill->click();
    byMenu.mnuFillAll->trigger();
    // The movies folder "/mine/" is replaced, which shows that the button fills everything.
    EXPECT_EQ(Text(byButton, "edtMoviesFolder"), native(ThumbsFolder + QStringLiteral("/ClearArt/Movies/")));
    EXPECT_EQ(AllTexts(byMenu), AllTexts(byButton));
    // The dynamic "tag" property of the button and of the fill-all menu item is the same, 900. The
    // other two menu items carry 901 and 902.
    EXPECT_EQ(byButton.btnFill->property("tag").toInt(), 900);
    EXPECT_EQ(byMenu.mnuFillAll->property("tag").toInt(), 900);
    EXPECT_EQ(byMenu.mnuFillEmpty->property("tag").toInt(), 901);
    EXPECT_EQ(byMenu.mnuFillNotEmpty->property("tag").toInt(), 902);
}

struct DependentCase {
    const char *situation;
    // The change made to a filled form, and the condition that must hold after it.
    std::function<void(TfrmSettings &)> change;
    std::function<bool(const TfrmSettings &)> holds;
};

TEST_F(SettingsDialogTest, ControlsFollowTheSwitchesTheyDependOn)
{
    // A databases folder with a MovingPictures database, for the case that shows its switch.
    const QString databases = Databases({"MovingPictures.db3"});
    const std::vector<DependentCase> cases = {
        {"'All' hides and unchecks the any-language switch",
         [](TfrmSettings &f) {
             // A language is chosen first so that the any-language switch is shown and can be
             // checked, before 'All' (0) is chosen.
             Set(f, "cbLang", QStringLiteral("3"));
             Set(f, "cbLanguageAny", QStringLiteral("1"));
             Set(f, "cbLang", QStringLiteral("0"));
         },
         [](const TfrmSettings &f) { return !Shown(f, "cbLanguageAny") && Text(f, "cbLanguageAny") == QStringLiteral("0"); }},
        {"a language shows it again",
         [](TfrmSettings &f) { Set(f, "cbLang", QStringLiteral("2")); },
         [](const TfrmSettings &f) { return Shown(f, "cbLanguageAny"); }},
        {"the clean switch shows its page",
         [](TfrmSettings &f) { Set(f, "cbCleanSupport", QStringLiteral("1")); },
         [](const TfrmSettings &f) { return f.Pages->isTabVisible(f.PageIndex(QStringLiteral("Clean Thumbs"))); }},
        {"and hides it again",
         [](TfrmSettings &f) {
             // The clean switch is turned on and then off, so the page is first shown and then
             // hidden again.
             Set(f, "cbCleanSupport", QStringLiteral("1"));
             Set(f, "cbCleanSupport", QStringLiteral("0"));
         },
         [](const TfrmSettings &f) { return !f.Pages->isTabVisible(f.PageIndex(QStringLiteral("Clean Thumbs"))); }},
        {"seasons show their random switch",
         [](TfrmSettings &f) { Set(f, "cbFakeCDSeasons", QStringLiteral("1")); },
         [](const TfrmSettings &f) { return Shown(f, "cbFakeCDSeasonsRand"); }},
        {"albums from the track list allow all artists",
         [](TfrmSettings &f) { Set(f, "cbAlbumsFromTracks", QStringLiteral("0")); },
         [](const TfrmSettings &f) { return !f.findChild<QCheckBox *>(QStringLiteral("cbMusicAddArtist"))->isEnabled(); }},
        {"a databases folder with MovingPictures shows its switch, off",
         [&databases](TfrmSettings &f) { Set(f, "edtGlobalDBsFolder", databases); },
         [](const TfrmSettings &f) { return Shown(f, "cbMoviesMP") && Text(f, "cbMoviesMP") == QStringLiteral("0"); }},
        {"a similarity above 100 becomes 100",
         [](TfrmSettings &f) {
             Edit(f, "edtYoutubeSimilarPerc")->clear();
             // keyClicks types one character at a time, as a user would. Typing "150" in full is
             // turned into 100.
             QTest::keyClicks(Edit(f, "edtYoutubeSimilarPerc"), QStringLiteral("150"));
         },
         [](const TfrmSettings &f) { return Text(f, "edtYoutubeSimilarPerc") == QStringLiteral("100"); }},
        {"number fields take digits only",
         [](TfrmSettings &f) {
             Edit(f, "edtProxyPort")->clear();
             // Of "8a0-8 0", only the digits reach the field, giving "8080".
             QTest::keyClicks(Edit(f, "edtProxyPort"), QStringLiteral("8a0-8 0"));
         },
         [](const TfrmSettings &f) { return Text(f, "edtProxyPort") == QStringLiteral("8080"); }},
        {"the series banner folder gives the season banner folder",
         [](TfrmSettings &f) { Set(f, "edtSeriesBFolder", native(QDir::rootPath() + QStringLiteral("art/Banner/Series"))); },
         [](const TfrmSettings &f) {
             // The season banner folder is a "Seasons/" sibling of the series banner folder, with
             // a trailing separator. The series field's tooltip shows its own path as typed.
             return Text(f, "edtSeasonBFolder") == native(QDir::rootPath() + QStringLiteral("art/Banner/Seasons/"))
                    && Edit(f, "edtSeriesBFolder")->toolTip() == native(QDir::rootPath() + QStringLiteral("art/Banner/Series"));
         }},
        {"no series CD folder, no season CD folder",
         [](TfrmSettings &f) {
             // A series CD folder is set first so that a season CD folder is derived, then cleared
             // to show that the derived folder goes as well.
             Set(f, "edtSeriesCDFolder", native(QStringLiteral("/art/CD/Series")));
             Set(f, "edtSeriesCDFolder", QString());
         },
         [](const TfrmSettings &f) { return Text(f, "edtSeasonCDFolder").isEmpty(); }},
    };
    for (const DependentCase &c : cases) {
        // Every case starts from the default settings and a new form, so no case depends on an
        // earlier one.
        ResetSettingsToDefaults();
        TfrmSettings form;
        FillSettingsDialog(form);
        c.change(form);
        EXPECT_TRUE(c.holds(form)) << c.situation;
    }
}

TEST_F(SettingsDialogTest, InvalidOrEmptyNumbersKeepTheirSettings)
{
    ProxyPort = 3128;
    OldAge = 30;
    MusicBackCount = 7;
    TfrmSettings form;
    FillSettingsDialog(form);
    // An empty port and an empty count, and a file age of 4, below the smallest allowed age of 5
    // (see the range message further down). None of them is stored.
    Set(form, "edtProxyPort", QString());
    Set(form, "edtFileAge", QStringLiteral("4"));
    Set(form, "edtMusicFACount", QString());
    ReadSettingsDialog(form);
    EXPECT_EQ(ProxyPort, 3128);
    EXPECT_EQ(OldAge, 30);
    // Unlike the other two, an empty background count is not kept: it is read as 3.
    EXPECT_EQ(MusicBackCount, 3); // the background count's own rule
    // The count's button sets -1 in the field.
    form.findChild<QToolButton *>(QStringLiteral("edtMusicFACountButton"))->click();
    EXPECT_EQ(Text(form, "edtMusicFACount"), QStringLiteral("-1"));
}

// Presses OK; a message box it shows is closed. Its text, or empty when none came.
QString pressOK(TfrmSettings &form)
{
    // The shared_ptr keeps the state alive even if pressOK has returned before the timer fires.
    struct State {
        bool done = false;
        QString text;
    };
    auto state = std::make_shared<State>();
    // The 0 ms timer fires from the next event loop that runs. When accept() shows a message box,
    // that is the box's own modal loop; otherwise it is the qWaitFor below.
    QTimer::singleShot(0, [state] {
        QMessageBox *box = nullptr;
        // Waits up to 300 ms for a message box to become the active modal widget. The open form
        // itself is modal too, but it is not a QMessageBox, so it doesn't count. This short wait
        // is all that passes when OK shows no box.
        if (QTest::qWaitFor([&box] {
                box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                return box != nullptr;
            }, 300)) {
            // The text is recorded before the box is closed. done is set whether a box came or
            // not, so the wait below always ends.
            state->text = box->text();
            box->accept();
        }
        state->done = true;
    });
    // open() shows the form without blocking, so accept() runs its checks on a visible form, and a
    // refusal can be seen afterwards by the form still being visible.
    if (!form.isVisible())
        form.open();
    form.accept();
    EXPECT_TRUE(QTest::qWaitFor([state] { return state->done; }));
    return state->text;
}

// Answers the next folder chooser with `folder`.
void chooseFolder(const QString &folder)
{
    // Must be called before the click that opens the chooser: the queued lambda then runs inside
    // the chooser's modal loop. ASSERT_TRUE here ends only the lambda, after waiting the default
    // time for a chooser.
    QTimer::singleShot(0, [folder] {
        QFileDialog *dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&dialog] {
            dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }));
        dialog->setDirectory(folder);
        dialog->selectFile(folder);
        static_cast<QDialog *>(dialog)->accept(); // the file dialog's own accept checks the choice
    });
}

TEST_F(SettingsDialogTest, TheFolderButtonFillsItsOwnFieldRelativeBelowTheProgram)
{
    // A folder below the program folder and one elsewhere, to compare how each is stored.
    const QString art = ProgramFolder() + QStringLiteral("/Art");
    const QString elsewhere = Path(QStringLiteral("posters"));
    QDir().mkpath(art);
    QDir().mkpath(elsewhere);
    TfrmSettings form;
    FillSettingsDialog(form);
    auto *button = form.findChild<QToolButton *>(QStringLiteral("edtMovieColCFolderButton"));
    ASSERT_NE(button, nullptr);
    // The button of this collection folder carries the tag 74, as in the table of the next test.
    EXPECT_EQ(button->property("tag").toInt(), 74);
    chooseFolder(art);
    button->click();
    // A folder below the program folder is stored relative to it with a trailing separator,
    // "Art/". The other collection field stays empty, which shows that the button writes only its
    // own field.
    EXPECT_EQ(Text(form, "edtMovieColCFolder"), native(QStringLiteral("Art/")));
    EXPECT_EQ(Text(form, "edtMovieColPFolder"), QString());

    chooseFolder(elsewhere);
    form.findChild<QToolButton *>(QStringLiteral("edtMovieColPFolderButton"))->click();
    // A folder outside the program folder is stored as its full path with a trailing separator,
    // and the first field keeps its relative text.
    EXPECT_EQ(Text(form, "edtMovieColPFolder"), native(elsewhere + QLatin1Char('/')));
    EXPECT_EQ(Text(form, "edtMovieColCFolder"), native(QStringLiteral("Art/")));
}

TEST_F(SettingsDialogTest, EveryFolderButtonFillsTheFieldOfItsTag)
{
    struct Row {
        int tag;
        const char *field;
    };
    // the folder fields by their tags
    const Row rows[] = {
        {10, "edtSeriesFolder"},       {11, "edtSeriesCDFolder"},     {12, "edtSeriesLogoFolder"},
        {13, "edtSeriesBFolder"},      {14, "edtSeasonCDFolder"},     {15, "edtSeasonBFolder"},
        {16, "edtSeriesCharFolder"},   {20, "edtMoviesFolder"},       {21, "edtMoviesCDFolder"},
        {22, "edtMoviesLogoFolder"},   {23, "edtMoviesBFolder"},      {31, "edtMusicAlbumFolder"},
        {40, "edtMusicArtistFolder"},  {41, "edtMusicBannerFolder"},  {42, "edtMusicFolderF"},
        {50, "edtFakeCDSeriesSource"}, {51, "edtFakeCDMoviesSource"}, {52, "edtFakeCDMusicSource"},
        {70, "edtMovieColFolder"},     {71, "edtMovieColLFolder"},    {72, "edtMovieColBFolder"},
        {73, "edtMovieColPFolder"},    {74, "edtMovieColCFolder"},    {100, "edtDBFolder"},
        {101, "edtThumbFolder"},       {200, "edtGlobalDBsFolder"},   {201, "edtGlobalThumbsFolder"},
        {300, "edtYoutubeFolder"},
    };
    // The clean switch is on while the form is filled, so the form is filled with cleaning
    // enabled.
    CleanSupport = true;
    TfrmSettings form;
    FillSettingsDialog(form);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.field);
        // Each tag gets its own existing folder, "chosen/<tag>", so each field's expected text is
        // distinct.
        const QString chosen = Path(QStringLiteral("chosen/") + QString::number(row.tag));
        QDir().mkpath(chosen);
        // Each field's button is found by the field's name plus "Button".
        auto *button = form.findChild<QToolButton *>(QLatin1String(row.field) + QStringLiteral("Button"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->property("tag").toInt(), row.tag);
        chooseFolder(chosen);
        button->click();
        EXPECT_EQ(Text(form, row.field), native(chosen + QLatin1Char('/')));
    }
    // shown only: the program always takes these below the thumbs folder
    for (const char *shown : {"edtArtistThumbFolder", "edtAlbumsCoverFolder"})
        EXPECT_EQ(form.findChild<QToolButton *>(QLatin1String(shown) + QStringLiteral("Button")), nullptr) << shown;
}

TEST_F(SettingsDialogTest, TheProgramsOwnFolderChosenIsNoEmptyField)
{
    TfrmSettings form;
    FillSettingsDialog(form);
    QDir().mkpath(ProgramFolder());
    chooseFolder(ProgramFolder());
    form.findChild<QToolButton *>(QStringLiteral("edtMoviesFolderButton"))->click();
    // The program folder itself becomes "." with the separator, not an empty text that would mean
    // "not set".
    EXPECT_EQ(Text(form, "edtMoviesFolder"), QStringLiteral(".") + QDir::separator());
}

TEST_F(SettingsDialogTest, SeasonFoldersOfSiblingSeriesFoldersDifferAndOneFolderForBothIsRefused)
{
    const QString tv = Path(QStringLiteral("tv"));
    TfrmSettings form;
    FillSettingsDialog(form);
    // The two derivations differ: the CD folder tv/CDArt/ gives the sibling tv/Seasons/, and the
    // banner folder tv/Banner/ gives its child tv/Banner/Seasons/. Series folders that are
    // siblings therefore get distinct season folders.
    Set(form, "edtSeriesCDFolder", native(tv + QStringLiteral("/CDArt/")));
    Set(form, "edtSeriesBFolder", native(tv + QStringLiteral("/Banner/")));
    EXPECT_EQ(Text(form, "edtSeasonCDFolder"), native(tv + QStringLiteral("/Seasons/")));
    EXPECT_EQ(Text(form, "edtSeasonBFolder"), native(tv + QStringLiteral("/Banner/Seasons/")));

    // both season folders chosen as one folder
    const QString seasons = tv + QStringLiteral("/Seasons");
    QDir().mkpath(seasons);
    // The season banner folder is chosen as tv/Seasons, the folder already derived for the season
    // CD pictures.
    chooseFolder(seasons);
    form.findChild<QToolButton *>(QStringLiteral("edtSeasonBFolderButton"))->click();
    // The Global page is made current first, so the move to page 0 on refusal can be seen.
    form.Pages->setCurrentIndex(form.PageIndex(QStringLiteral("Global")));
    EXPECT_EQ(pressOK(form), QStringLiteral("\"Season CDArt\" and \"Season Banner\" are one folder, and their pictures have the "
                                      "same names: choose another folder for one of them."));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Pages->currentIndex(), 0);

    // other kinds in one folder are refused as well when their names are alike
    Set(form, "edtSeasonBFolder", native(tv + QStringLiteral("/Banner/Seasons/")));
    // The two folders differ only by the trailing separator and still count as one folder.
    Set(form, "edtMoviesFolder", native(tv + QStringLiteral("/movies/")));
    Set(form, "edtMoviesBFolder", native(tv + QStringLiteral("/movies")));
    const QString warning = pressOK(form);
    EXPECT_TRUE(warning.startsWith(QStringLiteral("\"Movies ClearArt\" and \"Movies Banner\" are one folder"))) << qPrintable(warning);

    // a collection's poster ("<name>L.jpg") beside its clear art ("<name>.png") is no clash
    Set(form, "edtMoviesBFolder", native(tv + QStringLiteral("/banners/")));
    Set(form, "edtMovieColFolder", native(tv + QStringLiteral("/collections/")));
    Set(form, "edtMovieColPFolder", native(tv + QStringLiteral("/collections/")));
    EXPECT_EQ(pressOK(form), QString());
    // With no clash left, OK shows no box and the dialog is accepted.
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(SettingsDialogTest, ServicesShowTheirDefaultsAndRestoreThem)
{
    // A TMDB address other than the default, and a path map, both for the default buttons to
    // reset.
    TMDBURL = QStringLiteral("http://127.0.0.1:8000/tmdb");
    PathMap = QStringLiteral("D:\\=/mnt/d/");
    TfrmSettings form;
    FillSettingsDialog(form);
    // The stored fanart address is not set, so the field is empty and shows the default as its
    // placeholder.
    EXPECT_EQ(Text(form, "edtFanartURL"), QString());
    EXPECT_EQ(Edit(form, "edtFanartURL")->placeholderText(), QStringLiteral("https://webservice.fanart.tv"));
    EXPECT_EQ(Text(form, "edtTMDBURL"), TMDBURL);
    EXPECT_EQ(Text(form, "edtPathMap"), PathMap);
    // Each service field's default button is found by the field's name plus "Default".
    form.findChild<QToolButton *>(QStringLiteral("edtTMDBURLDefault"))->click();
    form.findChild<QToolButton *>(QStringLiteral("edtPathMapDefault"))->click();
    Set(form, "edtLastFMAPIKey", QStringLiteral(" my-own-key "));
    ReadSettingsDialog(form);
    // The TMDB default is stored as an address, and the path map's default is empty. The Last.fm
    // key is trimmed when read.
    EXPECT_EQ(TMDBURL, QStringLiteral("https://api.themoviedb.org"));
    EXPECT_EQ(PathMap, QString());
    EXPECT_EQ(LastFMAPIKey, QStringLiteral("my-own-key"));
}

TEST_F(SettingsDialogTest, OKWithAnAddressThatIsNoWebAddressAsksAgain)
{
    TfrmSettings form;
    FillSettingsDialog(form);
    Set(form, "edtMusicBrainzURL", QStringLiteral("musicbrainz.org"));
    QString warning;
    // Like pressOK, but the box must come: a missing box fails the test after the default wait.
    // warning is captured by reference, which works because the lambda runs inside accept() while
    // this test is still running.
    QTimer::singleShot(0, [&warning] {
        QMessageBox *box = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&box] {
            box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            return box != nullptr;
        }));
        warning = box->text();
        box->accept();
    });
    form.open();
    form.accept();
    EXPECT_TRUE(warning.contains(QStringLiteral("\"musicbrainz.org\" is not a web address"))) << qPrintable(warning);
    EXPECT_TRUE(form.isVisible());
    // On refusal the dialog stays open on the Services page, where the address is.
    EXPECT_EQ(form.Pages->currentIndex(), form.PageIndex(QStringLiteral("Services")));
    Set(form, "edtMusicBrainzURL", QStringLiteral("https://musicbrainz.example"));
    // The second accept() shows no box, so the timer above has nothing left to answer.
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(SettingsDialogTest, OKWithATypedNumberOutOfRangeNamesTheFieldAndStaysOpen)
{
    struct Case {
        const char *control;
        QString typed;
        QString expected; // in the message
        QString page;
        QString inRange;
    };
    const Case cases[] = {
        {"edtFileAge", QStringLiteral("2000"),
         QStringLiteral("\"Delete files older than ... days\" takes a whole number from 5 to 1000, not 2000."),
         QStringLiteral("Clean Thumbs"), QStringLiteral("1000")},
        {"edtProxyPort", QStringLiteral("70000"), QStringLiteral("\"Proxy port\" takes a whole number from 0 to 65535"),
         QStringLiteral("Global"), QStringLiteral("8080")},
        {"edtYouTubeMaxAttempts", QStringLiteral("0"), QStringLiteral("\"Attempts per video\" takes a whole number from 1 to 99"),
         QStringLiteral("Youtube"), QStringLiteral("3")},
        {"edtYoutubeSimilarMax", QStringLiteral("-1"), QString(), QString(), QString()}, // cannot be typed at all
    };
    CleanSupport = true;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.control);
        TfrmSettings form;
        FillSettingsDialog(form);
        QLineEdit *edit = Edit(form, row.control);
        if (row.expected.isEmpty()) {
            QString typed = row.typed;
            int position = 0;
            // The validator needs a modifiable text and position, hence the copies.
            EXPECT_NE(edit->validator()->validate(typed, position), QValidator::Acceptable);
            continue;
        }
        // Set bypasses the keystroke checks, so an out-of-range number such as 2000 (range 5 to
        // 1000) reaches OK.
        Set(form, row.control, row.typed);
        // Page 0 is made current so that the move to the field's page is seen. For the proxy port,
        // that page is Global.
        form.Pages->setCurrentIndex(0);
        const QString warning = pressOK(form);
        EXPECT_TRUE(warning.contains(row.expected)) << qPrintable(warning);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.Pages->currentIndex(), form.PageIndex(row.page));
        // After a number within range is entered, the same field passes and the dialog is
        // accepted.
        Set(form, row.control, row.inRange);
        EXPECT_EQ(pressOK(form), QString());
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
}

TEST_F(SettingsDialogTest, StoredNumbersOutOfRangeSurviveAnUntouchedOK)
{
    // Stored numbers outside the ranges that OK enforces for typed numbers.
    OldAge = 2000;
    ProxyPort = 70000;
    YouTubeMaxAttempts = 0;
    YoutubeSimilarPerc = 40;
    // The background count is tried with large, negative and -1 values; each must come back as
    // stored.
    for (const int count : {1000, 123456, -5, -1}) {
        SCOPED_TRACE(count);
        MusicBackCount = count;
        TfrmSettings form;
        FillSettingsDialog(form);
        // An untouched form raises no range warning for these stored values.
        EXPECT_EQ(pressOK(form), QString());
        EXPECT_EQ(form.result(), QDialog::Accepted);
        ReadSettingsDialog(form);
        EXPECT_EQ(MusicBackCount, count);
        EXPECT_EQ(OldAge, 2000);
        EXPECT_EQ(ProxyPort, 70000);
        EXPECT_EQ(YouTubeMaxAttempts, 0);
    }
    // a large count typed by the user is taken as it is
    MusicBackCount = 3;
    TfrmSettings form;
    FillSettingsDialog(form);
    Set(form, "edtMusicFACount", QStringLiteral("5000"));
    EXPECT_EQ(pressOK(form), QString());
    ReadSettingsDialog(form);
    EXPECT_EQ(MusicBackCount, 5000);
}

TEST_F(SettingsDialogTest, ThePersonalKeyIsHiddenUntilShown)
{
    PersonalAPIKey = QStringLiteral("0123456789abcdef");
    TfrmSettings form;
    FillSettingsDialog(form);
    QLineEdit *key = Edit(form, "edtPersonalAPIKey");
    EXPECT_EQ(key->text(), PersonalAPIKey);
    // The key is shown hidden right after filling.
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    auto *show = form.findChild<QToolButton *>(QStringLiteral("edtPersonalAPIKeyShow"));
    // The show button toggles the echo mode between normal and hidden on each click.
    show->click();
    EXPECT_EQ(key->echoMode(), QLineEdit::Normal);
    show->click();
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    // The spaces around the new key are trimmed when it is read.
    key->setText(QStringLiteral("  fedcba9876543210 "));
    ReadSettingsDialog(form);
    EXPECT_EQ(PersonalAPIKey, QStringLiteral("fedcba9876543210"));
}

TEST_F(SettingsDialogTest, PagesAndPreviewsAfterFilling)
{
    // The clean switch is on, so the Clean Thumbs page is among the visible pages.
    CleanSupport = true;
    FakeProgram = native(QStringLiteral("/opt/maker"));
    FakeParameter = QString();
    YoutubeMask = QString();
    TfrmSettings form;
    FillSettingsDialog(form);
    QStringList captions;
    // Only visible tabs count; a page hidden by a switch stays in the tab widget.
    for (int page = 0; page < form.Pages->count(); ++page)
        if (form.Pages->isTabVisible(page))
            captions.append(form.Pages->tabText(page));
    EXPECT_EQ(captions, QStringList({QStringLiteral("Fanart.TV"), QStringLiteral("Fanart.TV (Additional)"),
                                     QStringLiteral("Fake CDArt"), QStringLiteral("Youtube"), QStringLiteral("Clean Thumbs"),
                                     QStringLiteral("Automation"), QStringLiteral("Global"), QStringLiteral("Services")}));
    EXPECT_EQ(form.Pages->currentIndex(), 0);
    // Even with an empty stored parameter, the command preview begins with the program and a space
    // and ends with the run mode and season placeholders. Its tooltip repeats the whole command.
    EXPECT_TRUE(Text(form, "edtFakeCommandPreview").endsWith(QStringLiteral("[RunMode] [Season]")));
    EXPECT_TRUE(Text(form, "edtFakeCommandPreview").startsWith(FakeProgram + QLatin1Char(' ')));
    EXPECT_EQ(Edit(form, "edtFakeCommandPreview")->toolTip(), Text(form, "edtFakeCommandPreview"));
    EXPECT_TRUE(Text(form, "edtYoutubeFilePreview").endsWith(QStringLiteral("[FILE.EXT]")));
    // The preview follows an edited mask: "%id" is shown as "[SeriesID]".
    Set(form, "edtFakeCDSeriesMask", QStringLiteral("%id.jpg"));
    EXPECT_TRUE(Text(form, "edtFakeCDSeriesPreview").endsWith(QStringLiteral("[SeriesID].jpg")));
}

} // namespace

namespace {

// Whether `widget` lies inside the dialog's client area, wholly.
bool InsideDialog(const QWidget &dialog, const QWidget *widget)
{
    // The widget's rectangle in the dialog's coordinates. For example, an 80 x 30 button at (700,
    // 460) in an 800 x 500 dialog covers (700, 460) to (779, 489) and so lies wholly inside. A
    // hidden widget never counts as inside.
    const QRect area(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
    return widget->isVisible() && dialog.rect().contains(area);
}

} // namespace

TEST_F(SettingsDialogTest, TheDialogFitsTheScreenScrollingVerticallyAtMostWithItsButtonsInView)
{
    CleanSupport = true;
    // The room of a 1600 x 1000 screen at 200 % (logical pixels), of the same
    // screen at 100 % and of a small laptop screen at 150 %.
    const QRect screens[] = {QRect(0, 0, 800, 500), QRect(0, 0, 1600, 1000), QRect(0, 0, 910, 512)};
    for (const QRect &available : screens) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(available.width()).arg(available.height()).toStdString());
        TfrmSettings form;
        FillSettingsDialog(form);
        // FitToScreen sizes the form for the given room before it is shown.
        form.FitToScreen(available);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // The window with its frame and title fits the room.
        EXPECT_LE(form.width() + 16, available.width());
        EXPECT_LE(form.height() + 48, available.height());

        const auto *buttons = form.findChild<QDialogButtonBox *>(QStringLiteral("Buttons"));
        ASSERT_NE(buttons, nullptr);
        for (int page = 0; page < form.Pages->count(); ++page) {
            SCOPED_TRACE(form.Pages->tabText(page).toStdString());
            form.Pages->setCurrentIndex(page);
            // Processing events lets the layout of the newly shown page take effect before it is
            // measured.
            QApplication::processEvents();
            QScrollArea *scroll = form.PageScroll(page);
            ASSERT_NE(scroll, nullptr);
            // Never a horizontal bar, and nothing cut off at the right: the
            // page's content needs no more width than the area shows.
            EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            // Neither the content's minimum width nor its actual width may exceed the visible
            // width. Either would cut off its right side, since no horizontal bar is allowed.
            EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
            EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
            // On every page, each button of the button box must be wholly visible inside the
            // dialog.
            for (QAbstractButton *button : buttons->buttons())
                EXPECT_TRUE(InsideDialog(form, button)) << qPrintable(button->text());
        }
        // FILL stays in view above the first page's scrolling part.
        form.Pages->setCurrentIndex(0);
        QApplication::processEvents();
        EXPECT_TRUE(InsideDialog(form, form.btnFill));
        // The fill button must not lie inside the first page's scroll area, so scrolling that page
        // never moves it out of view.
        EXPECT_FALSE(form.PageScroll(0)->isAncestorOf(form.btnFill));
    }
}
