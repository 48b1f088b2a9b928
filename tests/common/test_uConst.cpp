#include "common/uConst.h"
#include "config/uSettings.h"
#include "support/uTestEnv.h"

using namespace QuorTest;

namespace {

class ConstTest : public TIsolatedTest {};

TEST_F(ConstTest, LanguageCodesFollowTheTable)
{
    EXPECT_EQ(FanartLanguageCode(1), QString());          // "All"
    EXPECT_EQ(FanartLanguageCode(2), QStringLiteral("en"));
    EXPECT_EQ(FanartLanguageCode(24), QStringLiteral("xx"));
    EXPECT_EQ(FanartLanguageCode(0), QString());
    EXPECT_EQ(FanartLanguageCode(25), QString());
}

TEST_F(ConstTest, EveryPictureKindNamesAnExistingSetting)
{
    for (const TPictureKind &kind : PictureKinds()) {
        if (kind.folderSetting)
            EXPECT_NE(FindSetting(QLatin1String(kind.folderSetting)), nullptr) << kind.folderSetting;
        else
            EXPECT_NE(FindSetting(QLatin1String(kind.condition)), nullptr) << kind.artKind;
    }
}

TEST_F(ConstTest, FixedFoldersNeedThumbsFolderAndTheirSwitch)
{
    const TPictureKind *thumb = nullptr;
    for (const TPictureKind &kind : PictureKinds())
        if (QLatin1String(kind.artKind) == QLatin1String("ArtistThumb"))
            thumb = &kind;
    ASSERT_NE(thumb, nullptr);
    ThumbsFolder = QStringLiteral("/thumbs");
    MusicArtist = false;
    EXPECT_EQ(PictureFolder(*thumb), QString());
    MusicArtist = true;
    EXPECT_EQ(PictureFolder(*thumb), QStringLiteral("/thumbs/Music/Artists/"));
    ThumbsFolder.clear();
    EXPECT_EQ(PictureFolder(*thumb), QString());
}

} // namespace
