// The music ID editor on real widgets (offscreen) and the local store on a
// real file: what it lists, the video flag, Delete, Erase, Set Musicbrainz ID,
// and the Edit Music command around it.
#include "app/uMain.h"
#include "common/uConst.h"
#include "config/uSettings.h"
#include "editor/uEditor.h"
#include "library/uItemList.h"
#include "platform/uPlatform.h"
#include "store/uIniFile.h"
#include "store/uMusic.h"
#include "store/uQuorDB.h"
#include "support/uTestEnv.h"
#include "uAppTest.h"

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace QuorTest;

namespace {

// Two ids in the 36-character form; cAir also serves as the new id typed in the dialog cases.
const QString cKasabian = QStringLiteral("f4a31f0a-51dd-4fa7-986d-3095c40c5ed9");
const QString cAir = QStringLiteral("cb67438a-7f50-4f2b-a6f1-2bb2729fd538");

// Each test starts a real local store and writes the old identifier file itself.
class EditorTest : public TLoggedTest
{
protected:
    void SetUp() override
    {
        TLoggedTest::SetUp();
        // Switched off before each test; the tests then expect deleted files to be gone from their
        // paths.
        RecycleBin = false;
        ASSERT_TRUE(StartQuorDB());
    }

    // The old identifier file as the former program wrote it: UTF-16 with
    // a byte-order mark, CR LF.
    static void WriteOldIds(const QString &text)
    {
        // Line ends are converted first, so each CR LF is written as UTF-16 too.
        QString content = text;
        content.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // utf16() gives host-order units, so the FF FE mark matches them on a little-endian host;
        // "a\n" becomes 3 units, 6 bytes after the mark.
        QByteArray bytes("\xFF\xFE", 2);
        bytes += QByteArray(reinterpret_cast<const char *>(content.utf16()), content.size() * 2);
        WriteFile(OldMIDFile(gdbMusic), bytes);
    }

    static void WriteThreeArtists()
    {
        // Three sections: an id with flag 1, an id with flag 0, and neither.
        WriteOldIds(QStringLiteral("[kasabian]\nMID=") + cKasabian + QStringLiteral("\nDownload=1\n[air]\nMID=") + cAir
                    + QStringLiteral("\nDownload=0\n[unknown artist]\n"));
    }

    std::unique_ptr<TfrmEditor> Open()
    {
        auto editor = std::make_unique<TfrmEditor>();
        editor->FillEditorTree(gdbMusic);
        // Shown and exposed before returning, so clicks hit laid-out cells.
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        return editor;
    }

    // Column `column` as the editor shows it, top to bottom.
    static QStringList Shown(const TfrmEditor &editor, int column)
    {
        // Reads the view's model row by row; the tests compare this order.
        QStringList shown;
        const QAbstractItemModel *model = editor.EditorTree->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown.append(model->index(row, column).data().toString());
        return shown;
    }

    static int ViewRowOf(const TfrmEditor &editor, const QString &name)
    {
        // -1 when no row has that name.
        return int(Shown(editor, 1).indexOf(name));
    }

    // Answers the next question box with `answer` and keeps its text and title.
    static void Answer(QMessageBox::StandardButton answer, QString *text, QString *title)
    {
        // Queued with delay 0 so it runs inside the event loop the question box starts; `text` and
        // `title` are written before the click closes the box.
        QTimer::singleShot(0, [=] {
            QMessageBox *box = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&box] {
                box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                return box != nullptr;
            }));
            *text = box->text();
            *title = box->windowTitle();
            box->button(answer)->click();
        });
    }

    // Only the log lines Erase writes.
    QStringList EraseLines() const { return FileLines().filter(QStringLiteral(" Erase: ")); }
};

TEST_F(EditorTest, NoOldFileGivesAnEmptyListAndRefreshKeepsIt)
{
    const auto editor = Open();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editor"));
    EXPECT_EQ(editor->EditorTree->model()->rowCount(), 0);
    editor->btnRefresh->click();
    EXPECT_EQ(editor->EditorTree->model()->rowCount(), 0);
}

TEST_F(EditorTest, ListsTheOldFilesArtistsWithTheirIdsAndFlags)
{
    // Sets the default shown for an artist with no stored flag.
    YoutubeDefDownload = true;
    WriteThreeArtists();
    const auto editor = Open();
    const QAbstractItemModel *model = editor->EditorTree->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Youtube"));
    // column 0 descending, the artist without an id last
    EXPECT_EQ(Shown(*editor, 0), QStringList({cKasabian, cAir, QString()}));
    EXPECT_EQ(Shown(*editor, 1), QStringList({QStringLiteral("kasabian"), QStringLiteral("air"), QStringLiteral("unknown artist")}));
    // stored on, stored off, nothing stored: YoutubeDefDownload
    EXPECT_EQ(Shown(*editor, 2), QStringList({cVideoDownload, cVideoSkip, cVideoDownload}));
    // the ids now live in the local store
    EXPECT_EQ(GetMID(QStringLiteral("Air"), QStringLiteral("-"), gdbMusic), cAir);
}

TEST_F(EditorTest, TwoClicksOnTheYoutubeCellRestoreTheFlagAndStoreBoth)
{
    WriteThreeArtists();
    const auto editor = Open();
    const int row = ViewRowOf(*editor, QStringLiteral("kasabian"));
    const auto clickFlag = [&editor, row] {
        TListView *tree = editor->EditorTree;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualRect(tree->model()->index(row, 2)).center());
    };
    clickFlag();
    EXPECT_EQ(Shown(*editor, 2)[row], cVideoSkip);
    // The default passed is the opposite of the expected value, so only a stored flag can pass:
    // true here expects false, and false at 705 expects true.
    EXPECT_FALSE(GetDownload(QStringLiteral("Kasabian"), true, gdbMusic));
    clickFlag();
    EXPECT_EQ(Shown(*editor, 2)[row], cVideoDownload);
    EXPECT_TRUE(GetDownload(QStringLiteral("Kasabian"), false, gdbMusic));
    // another column changes nothing
    QTest::mouseClick(editor->EditorTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      editor->EditorTree->visualRect(editor->EditorTree->model()->index(row, 1)).center());
    EXPECT_EQ(Shown(*editor, 2)[row], cVideoDownload);
}

TEST_F(EditorTest, TheFlagOfAnArtistWithoutAnIdRowStaysAndTheLineSaysWhy)
{
    YoutubeDefDownload = true;
    WriteThreeArtists(); // "unknown artist" has no id
    const auto editor = Open();
    const int row = ViewRowOf(*editor, QStringLiteral("unknown artist"));
    TListView *tree = editor->EditorTree;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(tree->model()->index(row, 2)).center());
    // Clicking the flag of an artist with no id changes neither the cell nor the store.
    EXPECT_EQ(Shown(*editor, 2)[row], cVideoDownload); // as before: nothing was stored
    EXPECT_TRUE(GetDownload(QStringLiteral("unknown artist"), true, gdbMusic));
    EXPECT_TRUE(editor->lblInfo->text().contains(QStringLiteral("\"unknown artist\" cannot be stored")))
        << qPrintable(editor->lblInfo->text());
}

TEST_F(EditorTest, TheLineUnderTheListSaysWhatItShows)
{
    const auto empty = Open();
    // With no old file the line names the file's path and says it is missing.
    EXPECT_TRUE(empty->lblInfo->text().contains(QStringLiteral("and there is none"))) << qPrintable(empty->lblInfo->text());
    EXPECT_TRUE(empty->lblInfo->text().contains(QDir::toNativeSeparators(OldMIDFile(gdbMusic))));
    WriteThreeArtists();
    // Refresh rereads the file written after opening.
    empty->btnRefresh->click();
    EXPECT_EQ(empty->lblInfo->text(), QStringLiteral("The artists of the identifier file of an earlier version (")
                                          + QDir::toNativeSeparators(OldMIDFile(gdbMusic)) + QStringLiteral("): 3."));
}

TEST_F(EditorTest, TheIdDialogFitsAWholeId)
{
    WriteOldIds(QStringLiteral("[unknown artist]\n"));
    const auto editor = Open();
    editor->EditorTree->setCurrentIndex(editor->EditorTree->model()->index(0, 0));
    bool inspected = false;
    QTimer::singleShot(0, [&inspected] {
        QInputDialog *dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&dialog] {
            dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }));
        auto *edit = dialog->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        // The edit field is at least one id's text width plus 8 pixels.
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(cKasabian) + 8);
        inspected = true;
        dialog->reject();
    });
    editor->mnuSetMusicbrainzID->trigger();
    EXPECT_TRUE(inspected);
}

TEST_F(EditorTest, EraseAnsweredNoDeletesNothing)
{
    WriteThreeArtists();
    WriteFile(OldBackgroundFile(gdbMusic), "[kasabian]\r\nkasabian (1)=1\r\n");
    const auto editor = Open();
    QString text;
    QString title;
    Answer(QMessageBox::No, &text, &title);
    editor->btnErase->click();
    EXPECT_EQ(text, QStringLiteral("Erase local music database?"));
    EXPECT_EQ(title, QStringLiteral("Quor Tools"));
    // Answering No keeps both old files, writes no Erase line and keeps all three rows.
    EXPECT_TRUE(QFile::exists(OldMIDFile(gdbMusic)));
    EXPECT_TRUE(QFile::exists(OldBackgroundFile(gdbMusic)));
    EXPECT_TRUE(EraseLines().isEmpty());
    EXPECT_EQ(editor->EditorTree->model()->rowCount(), 3);
}

TEST_F(EditorTest, EraseDeletesTheOldFilesAndLeavesAnEmptyList)
{
    WriteThreeArtists(); // no background file
    const auto editor = Open();
    QString text;
    QString title;
    Answer(QMessageBox::Yes, &text, &title);
    editor->btnErase->click();
    EXPECT_FALSE(QFile::exists(OldMIDFile(gdbMusic)));
    const QStringList lines = EraseLines();
    ASSERT_EQ(lines.size(), 2);
    // The first Erase line starts with "N ".
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("N ")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Erase: ") + OldMIDFile(gdbMusic) + QStringLiteral(" - successfully.")));
    // The background file was never written, so its line reports error 2.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" Erase: ") + OldBackgroundFile(gdbMusic) + QStringLiteral(" - with error 2")));
    EXPECT_EQ(editor->EditorTree->model()->rowCount(), 0);
    // the local store keeps its ids
    EXPECT_EQ(GetMID(QStringLiteral("kasabian"), QStringLiteral("-"), gdbMusic), cKasabian);
}

TEST_F(EditorTest, DeleteRemovesTheNodeAndTheStoredRows)
{
    WriteThreeArtists();
    const auto editor = Open();
    editor->EditorTree->setCurrentIndex(QModelIndex());
    // With no current index Delete does nothing.
    editor->btnDelete->click(); // no focused node: nothing
    EXPECT_EQ(editor->EditorTree->model()->rowCount(), 3);
    editor->EditorTree->setCurrentIndex(editor->EditorTree->model()->index(ViewRowOf(*editor, QStringLiteral("kasabian")), 0));
    editor->btnDelete->click();
    EXPECT_EQ(Shown(*editor, 1), QStringList({QStringLiteral("air"), QStringLiteral("unknown artist")}));
    EXPECT_EQ(GetMID(QStringLiteral("kasabian"), QStringLiteral("-"), gdbMusic), QStringLiteral("-"));
    // Delete also removes the section from the old identifier file.
    EXPECT_EQ(TIniFile(OldMIDFile(gdbMusic)).Sections(), QStringList({QStringLiteral("air"), QStringLiteral("unknown artist")}));
    EXPECT_EQ(GetMID(QStringLiteral("air"), QStringLiteral("-"), gdbMusic), cAir);
    // the focus stays on the row where the deleted one was
    EXPECT_GE(editor->EditorTree->FocusedRow(), 0);
}

TEST_F(EditorTest, SetMusicbrainzIDStoresTheAnswerAndDeletesTheArtistsPictures)
{
    WriteOldIds(QStringLiteral("[unknown artist]\n"));
    // The artist's picture lives in MusicFolder as "<name>.png".
    MusicFolder = Path(QStringLiteral("clearart"));
    const QString clearArt = MusicFolder + QStringLiteral("/unknown artist.png");
    WriteFile(clearArt, "picture");
    const auto editor = Open();
    editor->EditorTree->setCurrentIndex(editor->EditorTree->model()->index(0, 0));
    QTimer::singleShot(0, [] {
        QInputDialog *dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&dialog] {
            dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Musicbrainz ID"));
        EXPECT_EQ(dialog->labelText(), QStringLiteral("ID for unknown artist"));
        dialog->setTextValue(cAir);
        dialog->accept();
    });
    editor->mnuSetMusicbrainzID->trigger();
    EXPECT_EQ(Shown(*editor, 0), QStringList({cAir}));
    EXPECT_EQ(GetMID(QStringLiteral("unknown artist"), QStringLiteral("-"), gdbMusic), cAir);
    EXPECT_FALSE(QFile::exists(clearArt));
}

// What an OK in the id dialog does to an artist's pictures and to the
// records of its downloaded backgrounds, by what was stored and what was typed.
TEST_F(EditorTest, SetMusicbrainzIDDeletesPicturesAndBackgroundRecordsOnlyWhenTheIdChanged)
{
    struct Case {
        const char *situation;
        QString stored; // in the old identifier file, empty for none
        QString typed;
        bool changed;
    };
    // Only a changed id counts: the same id in capitals and an id too short to store both leave
    // everything as it was.
    const Case cases[] = {
        {"the id confirmed unchanged", cKasabian, cKasabian, false},
        {"the same id in capitals", cKasabian, cKasabian.toUpper(), false},
        {"an id too short to store", cKasabian, QStringLiteral("12345"), false},
        {"another id", cKasabian, cAir, true},
        {"a first id", QString(), cAir, true},
    };
    // The trailing slash lets file names be appended directly.
    MusicFolder = Path(QStringLiteral("clearart")) + QLatin1Char('/');
    for (const Case &row : cases) {
        SCOPED_TRACE(row.situation);
        // Started again for each case.
        ASSERT_TRUE(StartQuorDB());
        // Clears the id the previous case stored, so each case starts from the old file alone.
        DeleteMID(QStringLiteral("kasabian"), gdbMusic);
        WriteOldIds(QStringLiteral("[kasabian]\n") + (row.stored.isEmpty() ? QString() : QStringLiteral("MID=") + row.stored + QStringLiteral("\n")));
        WriteFile(OldBackgroundFile(gdbMusic), "[kasabian]\r\nold background=1\r\n");
        const QString clearArt = MusicFolder + QStringLiteral("kasabian.png");
        WriteFile(clearArt, "picture");
        const auto editor = Open();
        // Added after opening, so a record exists in the store as well as in the old background
        // file.
        AddBackground(QStringLiteral("Kasabian"), QStringLiteral("new background"), gdbMusic);
        editor->EditorTree->setCurrentIndex(editor->EditorTree->model()->index(0, 0));
        const QString typed = row.typed;
        QTimer::singleShot(0, [typed] {
            QInputDialog *dialog = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&dialog] {
                dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
                return dialog != nullptr;
            }));
            dialog->setTextValue(typed);
            dialog->accept();
        });
        editor->mnuSetMusicbrainzID->trigger();
        // Picture and both background records survive exactly when the id did not change.
        EXPECT_EQ(QFile::exists(clearArt), !row.changed);
        EXPECT_EQ(HasBackground(QStringLiteral("kasabian"), QStringLiteral("new background"), gdbMusic), !row.changed);
        EXPECT_EQ(HasBackground(QStringLiteral("kasabian"), QStringLiteral("old background"), gdbMusic), !row.changed);
    }
}

TEST_F(EditorTest, EditMusicReadsTheArtistsAnewWhenTheEditorCloses)
{
    Music = true;
    WriteThreeArtists();
    TfrmMain window;
    window.show();
    // A row that no database knows; it must be gone once the list is read again.
    window.List(ltArtists).Append([] {
        TDBData artist;
        artist.Name = QStringLiteral("Not in any database");
        return artist;
    }());
    int listed = -1;
    // The editor opens modally, so it is found and closed from the event loop it starts.
    QTimer::singleShot(0, [&listed] {
        TfrmEditor *editor = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&editor] {
            editor = qobject_cast<TfrmEditor *>(QApplication::activeModalWidget());
            return editor != nullptr;
        }));
        listed = editor->EditorTree->model()->rowCount();
        editor->btnClose->click();
    });
    window.actEditMusic->trigger();
    // The editor listed the three artists of the old file.
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(window.List(ltArtists).Count(), 0); // read anew: no music database
    // The command is usable again after the editor closes.
    EXPECT_TRUE(window.actEditMusic->isEnabled());
}

} // namespace
