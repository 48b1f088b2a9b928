/*
 * Builds the music ID editor dialog and handles its actions. The dialog owns a TItemList, which a
 * TTreeModel exposes and a TListView shows. FillEditorTree fills the list through FillEditorItems
 * and sets Mode, which every later action passes to the store functions. Actions that change a row
 * write the store first and the list after, and the destructor removes the view and model before
 * the list goes.
 */
#include "editor/uEditor.h"

#include "app/uIDDialog.h"
#include "app/uImages.h"
#include "common/uConst.h"
#include "common/uTools.h"
#include "common/uToolsGui.h"
#include "editor/uEditorItems.h"
#include "library/uItemList.h"
#include "store/uMusic.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

constexpr int cIDColumn = 0;
constexpr int cYoutubeColumn = 2;

} // namespace

TfrmEditor::TfrmEditor(QWidget *parent)
    : QDialog(parent)
    , m_list(std::make_unique<TItemList>())
{
    setObjectName(QStringLiteral("TfrmEditor"));
    setWindowTitle(QStringLiteral("Editor"));
    setWindowIcon(ProgramIcon(QStringLiteral("editmusic")));

    m_model = new TTreeModel(ltEditor, m_list.get(), this);
    EditorTree = new TListView(m_model, TSearchMode::Incremental, this);
    EditorTree->setObjectName(QStringLiteral("EditorTree"));
    QHeaderView *header = EditorTree->header();
    // "ID": 150 to 300 pixels, as wide as a MusicBrainz id where that fits
    const int idWidth = std::clamp(fontMetrics().horizontalAdvance(QString(38, QLatin1Char('0'))), 150, 300);
    header->resizeSection(cIDColumn, idWidth);
    // Keeps user drags within 150 to 300 pixels. The resize made here signals again, but with a
    // size in range, so the loop stops there.
    connect(header, &QHeaderView::sectionResized, this, [header](int section, int, int size) {
        if (section == cIDColumn && (size < 150 || size > 300))
            header->resizeSection(section, std::clamp(size, 150, 300));
    });
    // "Youtube": 50 pixels, or what its caption needs with a larger font
    header->setSectionResizeMode(cYoutubeColumn, QHeaderView::Fixed);
    // The column cannot be dragged; a caption 60 pixels wide gives 76, and narrower captions keep
    // 50.
    header->resizeSection(cYoutubeColumn, std::max(50, fontMetrics().horizontalAdvance(QStringLiteral("Youtube")) + 16));
    // Every click goes to EditorTreeColumnClick, which ignores all but the "Youtube" column.
    connect(EditorTree, &QAbstractItemView::clicked, this, &TfrmEditor::EditorTreeColumnClick);

    EditorPopupMenu = new QMenu(this);
    EditorPopupMenu->setObjectName(QStringLiteral("EditorPopupMenu"));
    mnuSetMusicbrainzID = EditorPopupMenu->addAction(ProgramIcon(QStringLiteral("setid")), QStringLiteral("Set Musicbrainz ID"));
    mnuSetMusicbrainzID->setObjectName(QStringLiteral("mnuSetMusicbrainzID"));
    connect(mnuSetMusicbrainzID, &QAction::triggered, this, &TfrmEditor::SetMusicbrainzIDClick);
    EditorTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(EditorTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { EditorPopupMenu->popup(EditorTree->viewport()->mapToGlobal(position)); });

    const auto button = [this](const char *name, const QString &caption) {
        auto *push = new QPushButton(caption, this);
        push->setObjectName(QString::fromLatin1(name));
        // The button does not become the dialog's default when it takes focus, so Enter does not
        // press it.
        push->setAutoDefault(false);
        return push;
    };
    btnRefresh = button("btnRefresh", QStringLiteral("Refresh"));
    btnDelete = button("btnDelete", QStringLiteral("Delete"));
    btnErase = button("btnErase", QStringLiteral("Erase"));
    btnClose = button("btnClose", QStringLiteral("Close"));
    btnRefresh->setToolTip(QStringLiteral("List the artists anew"));
    btnDelete->setToolTip(QStringLiteral("Delete the id and the records of the selected artist"));
    btnErase->setToolTip(QStringLiteral("Delete the old identifier and background files"));
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmEditor::btnRefreshClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmEditor::btnDeleteClick);
    connect(btnErase, &QPushButton::clicked, this, &TfrmEditor::btnEraseClick);
    // Close accepts the dialog directly, with no handler of its own.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept); // btnCloseClick

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnErase);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(EditorTree, 1);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setTextFormat(Qt::PlainText);
    layout->addWidget(lblInfo);
    layout->addLayout(buttons);
    // The dialog's width follows the ID column: an ID column of 150 gives 570.
    resize(idWidth + 420, 440);
    SetupFormLook(this);
}

TfrmEditor::~TfrmEditor()
{
    // The view and its model go before the list they show.
    delete EditorTree;
    // Deleted here because m_list is destroyed after this body, but before the QDialog base would
    // delete its children, and the model refers to the list. Deleting a child QObject takes it off
    // its parent, so it is not deleted twice.
    delete m_model;
}

void TfrmEditor::FillEditorTree(TGetDB mode)
{
    Mode = mode;
    FillEditorItems(mode, *m_list);
    EditorTree->SortTree();
    // The count is taken after the list has been filled anew.
    lblInfo->setText(EditorListText(mode, m_list->Count()));
}

void TfrmEditor::btnRefreshClick()
{
    FillEditorTree(Mode);
}

void TfrmEditor::btnDeleteClick()
{
    // The focused row indexes m_list, while shownAt keeps the sorted view's position for
    // reselecting after the rebuild.
    const int row = EditorTree->FocusedRow();
    if (row < 0)
        return;
    const int shownAt = EditorTree->currentIndex().row();
    // The store is changed before the list, so the row goes only after DeleteMID has been asked to
    // remove its records.
    DeleteMID(m_list->Item(row).Name, Mode);
    // The list keeps no gaps: it is written anew without the row.
    std::vector<TDBData> rest;
    rest.reserve(size_t(m_list->Count()));
    for (int other = 0; other < m_list->Count(); ++other)
        if (other != row)
            rest.push_back(m_list->Item(other));
    m_list->Clear();
    m_list->BeginUpdate();
    for (const TDBData &item : rest)
        m_list->Append(item);
    m_list->EndUpdate();
    EditorTree->SortTree();
    // Reselects the same view position, clamped to the end: deleting position 4 of 5 rows selects
    // position 3, and an empty list selects nothing.
    if (m_model->rowCount() > 0)
        EditorTree->setCurrentIndex(m_model->index(std::min(shownAt, m_model->rowCount() - 1), 0));
}

void TfrmEditor::btnEraseClick()
{
    // No is the default button, and any answer other than Yes keeps the files.
    if (QMessageBox::question(this, cAppTitle, QStringLiteral("Erase local music database?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    EraseOldMusicFiles(Mode);
    // Lists anew, since the items come from the file just erased.
    FillEditorTree(Mode);
}

void TfrmEditor::SetMusicbrainzIDClick()
{
    const int row = EditorTree->FocusedRow();
    if (row >= 0) {
        const QString name = m_list->Item(row).Name;
        QString id = GetMID(name, m_list->Item(row).ID, Mode);
        const bool confirmed = AskForID(this, QStringLiteral("Musicbrainz ID"), name, id);
        // The row takes the dialog's id text whether or not it was confirmed; only a confirmed id
        // reaches ChangeMID.
        m_list->SetField(row, &TDBData::ID, id);
        if (confirmed)
            ChangeMID(m_list->Item(row), id, Mode);
        m_list->Refresh(row);
    }
    // Repaints even when no row is focused.
    EditorTree->viewport()->update();
    ProcessMessages();
}

void TfrmEditor::EditorTreeColumnClick(const QModelIndex &index)
{
    if (!index.isValid() || index.column() != cYoutubeColumn)
        return;
    // The view is sorted, so its row is mapped to the list's row before m_list is read.
    const int row = m_model->SourceRow(index.row());
    // Any value other than cVideoDownload, empty included, switches to download; download switches
    // to skip.
    const QString flag = m_list->Item(row).HCA != cVideoDownload ? cVideoDownload : cVideoSkip;
    // The list shows what is stored: no flip without a place to keep it.
    if (!SetDownload(m_list->Item(row).Name, flag == cVideoDownload, Mode)) {
        lblInfo->setText(NoIDRowText(m_list->Item(row).Name));
        return;
    }
    // The list changes only after SetDownload has reported success.
    m_list->SetField(row, &TDBData::HCA, flag);
}
