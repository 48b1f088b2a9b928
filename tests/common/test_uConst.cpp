/*
 * Checks two tables from the constants module in an isolated environment: Fanart language codes by
 * table index, and picture kinds. For picture kinds it checks that each one names a setting that
 * exists, and how a kind's folder is derived from the global thumbs folder and the kind's on/off
 * switch.
 */
#include "common/uConst.h"
#include "config/uSettings.h"
#include "support/uTestEnv.h"

#include <QDir>

using namespace QuorTest;

namespace {

class ConstTest : public TIsolatedTest {};

TEST_F(ConstTest, LanguageCodesFollowTheTable)
{
    // Index 1 is the "All" entry and gives an empty code; indexes 0 and 25 lie outside the table
    // and give an empty code too.
    EXPECT_EQ(FanartLanguageCode(1), QString());          // "All"
    EXPECT_EQ(FanartLanguageCode(2), QStringLiteral("en"));
    EXPECT_EQ(FanartLanguageCode(24), QStringLiteral("xx"));
    EXPECT_EQ(FanartLanguageCode(0), QString());
    EXPECT_EQ(FanartLanguageCode(25), QString());
}

TEST_F(ConstTest, EveryPictureKindNamesAnExistingSetting)
{
    for (const TPictureKind &kind : PictureKinds()) {
        // A kind without a folder setting must still name a condition setting, so each kind is
        // tied to at least one real setting.
        if (kind.folderSetting)
            EXPECT_NE(FindSetting(QLatin1String(kind.folderSetting)), nullptr) << kind.folderSetting;
        else
            EXPECT_NE(FindSetting(QLatin1String(kind.condition)), nullptr) << kind.artKind;
    }
}

TEST_F(ConstTest, FixedFoldersNeedThumbsFolderAndTheirSwitch)
{
    const TPictureKind *thumb = FindPictureKind(gdbMusic, QLatin1String("ArtistThumb"));
    ASSERT_NE(thumb, nullptr);
    // Lookup uses the database and the name together: ArtistThumb exists for gdbMusic but not for
    // gdbMusicAlbums.
    EXPECT_EQ(FindPictureKind(gdbMusicAlbums, QLatin1String("ArtistThumb")), nullptr);
    const struct {
        const char *thumbs;
        bool on;
        const char *folder; // PictureFolder
        const char *fixed;  // FixedPictureFolder, whatever the switch says
    } cases[] = {
        {"/thumbs", false, "", "/thumbs/Music/Artists/"},
        {"/thumbs", true, "/thumbs/Music/Artists/", "/thumbs/Music/Artists/"},
        {"/thumbs/", true, "/thumbs/Music/Artists/", "/thumbs/Music/Artists/"}, // one delimiter between
        {"", true, "", ""},
    };
    for (const auto &c : cases) {
        // Folders as the user of each system writes them.
        ThumbsFolder = QDir::toNativeSeparators(QString::fromUtf8(c.thumbs));
        MusicArtist = c.on;
        EXPECT_EQ(PictureFolder(*thumb), QDir::toNativeSeparators(QString::fromUtf8(c.folder))) << c.thumbs << " " << c.on;
        EXPECT_EQ(FixedPictureFolder(*thumb), QDir::toNativeSeparators(QString::fromUtf8(c.fixed)))
            << c.thumbs << " " << c.on;
    }
    // A kind with a folder setting has no fixed folder.
    EXPECT_EQ(FixedPictureFolder(*FindPictureKind(gdbMusic, QLatin1String("ClearArt"))), QString());
}

} // namespace
