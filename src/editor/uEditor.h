#pragma once
// The music ID editor: the artists of the old identifier file with the
// MusicBrainz id and the music-video flag the program holds for each.  The
// user sets an id, switches the flag (a click on the "Youtube" cell),
// deletes an artist's records, or erases the old identifier and background
// files.  The Edit Music command shows it and reads the artists anew when it
// closes.

#include "app/uListView.h"
#include "library/uDBData.h"

#include <QDialog>

#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class TItemList;

class TfrmEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditor(QWidget *parent = nullptr);
    ~TfrmEditor() override;

    // Which items the editor shows: gdbMusic (artists), as the program opens
    // it; any other kind uses the old album files.
    TGetDB Mode = gdbMusic;

    TListView *EditorTree = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnErase = nullptr;
    QPushButton *btnClose = nullptr;
    // Under the list: what it shows (or why a flag was not switched).
    QLabel *lblInfo = nullptr;
    QMenu *EditorPopupMenu = nullptr;
    QAction *mnuSetMusicbrainzID = nullptr;

    TItemList &List() { return *m_list; }

    // Lists the items of `mode` anew (sets Mode).
    void FillEditorTree(TGetDB mode);

    void btnRefreshClick();
    // Deletes the focused item's id, background records and old-file entry,
    // and its row; nothing without a focused item.
    void btnDeleteClick();
    // Asks, then deletes the old identifier and background files and lists anew.
    void btnEraseClick();
    // Asks for the focused item's id; on OK stores it and deletes the item's pictures.
    void SetMusicbrainzIDClick();
    // A click on the "Youtube" cell switches the item's video flag and stores
    // it; an item without an id row keeps its flag, and the line under the
    // list says why.
    void EditorTreeColumnClick(const QModelIndex &index);

private:
    std::unique_ptr<TItemList> m_list;
    TTreeModel *m_model = nullptr;
};
