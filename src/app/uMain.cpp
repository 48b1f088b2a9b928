/*
 * Builds and runs the main window: one tab per item list, each a TListView over a TTreeModel over
 * a TItemList that the window owns, plus a welcome tab and a log tab. Every command is a QAction
 * made once from the cCommands table and shared by the menus, the tool bar, the tray menu and the
 * list popup; PagesChange, ListPopupMenuPopup and InitBevels show or hide these actions to suit
 * the current tab. Each command's job runs inside CommandFrame, which disables the work and popup
 * commands, shows Stop, turns exceptions into log lines, refreshes the status counters and leaves
 * a closing text for the job's tab through showJobEnding. Order matters at start: FormCreate reads
 * every list while events run, so frmMain is set only after it. On close the window requests a
 * stop, stops monitoring, saves its placement and view state, and then quits.
 */
#include "app/uMain.h"

#include "app/W7TaskBar.h"
#include "app/uAbout.h"
#include "app/uIDDialog.h"
#include "app/uMainLog.h"
#include "app/uImages.h"
#include "app/uPreview.h"
#include "app/uPreviewWindow.h"
#include "app/uReadLists.h"
#include "app/uStartup.h"
#include "app/uTrayHint.h"
#include "app/uWindowPlacement.h"
#include "artwork/uInternet.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "common/uToolsGui.h"
#include "config/uSettings.h"
#include "config/uSettingsProposals.h"
#include "maintenance/uClean.h"
#include "maintenance/uClear.h"
#include "maintenance/uExtra.h"
#include "monitor/uMonitor.h"
#include "monitor/uMonitorTimer.h"
#include "pane/uPicturePane.h"
#include "platform/uPlatform.h"
#include "store/uMusic.h"
#include "store/uTMDB.h"
#include "videos/uYouTube.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QDir>
#include <QPushButton>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

// The one main window. It stays null until the constructor has finished FormCreate, and the
// destructor clears it again.
TfrmMain *frmMain = nullptr;

namespace {

// The title of the tray's balloons: the name and the version as the program
// writes it everywhere.
QString BalloonTitle()
{
    return cAppTitle + QLatin1Char(' ') + VersionText();
}

// Default text of the welcome tab's label. InitTrees replaces it with a note when the chosen
// databases folder holds no databases, and puts it back otherwise.
const QString cFirstStepsText = QStringLiteral("To begin, open Settings, choose the media centre's database and "
                                               "thumbs folders, and press FILL.");

// Decides whether an action is enabled at creation, and through the quorAvailable property it also
// governs every later enabling: only Available actions are ever switched on.
enum class TAvailability {
    Available,
    Later,     // its job is not part of this version: shown, but disabled
    NoHandler, // "Get Musicbrainz ID": always disabled
};

// One row per action: the member that receives it, its object name, caption, hint, icon name,
// initial visibility and availability.
struct TCommandRow {
    // Pointer to the TfrmMain member that receives the created action, so a single loop fills
    // every act field.
    QAction *TfrmMain::*action;
    const char *name;
    const char *caption;
    const char *hint; // short hint "|" long hint
    const char *icon;
    bool visible;
    TAvailability availability;
};

// Short names that keep each table row on one line.
constexpr TAvailability Available = TAvailability::Available;
constexpr TAvailability Later = TAvailability::Later;

// Each row makes one QAction in createActions; the menus and bars add actions themselves, so the
// order of rows does not affect them. Rows that start hidden (Youtube, Stop) are shown later by
// PagesChange, CommandFrame or the automation and monitoring modes.
const TCommandRow cCommands[] = {
    {&TfrmMain::actSettings, "actSettings", "Settings", "Settings|Change application settings", "settings", true, Available},
    {&TfrmMain::actDB, "actDB", "DB", "DB|Get data from current database", "db", true, Available},
    {&TfrmMain::actDownload, "actDownload", "Download", "Download|Download pictures from fanart.tv", "download", true, Available},
    {&TfrmMain::actUpdate, "actUpdate", "Update", "Update|Download missing pictures from fanart.tv", "update", true, Available},
    {&TfrmMain::actClear, "actClear", "Clear", "Clear|Clear unused pictures", "clear", true, Available},
    {&TfrmMain::actPreview, "actPreview", "Preview", "Preview|Preview in an external program", "preview", true, Available},
    {&TfrmMain::actYoutube, "actYoutube", "Youtube", "Youtube|Download youtube videos", "youtube", false, Available},
    {&TfrmMain::actStop, "actStop", "Stop", "Stop|Send stop flag to process", "stop", false, Available},
    {&TfrmMain::actEditMusic, "actEditMusic", "Edit Music", "Edit local music database", "editmusic", true, Available},
    {&TfrmMain::actAbout, "actAbout", "About", "", "about", true, Available},
    {&TfrmMain::actExit, "actExit", "Exit", "", "exit", true, Available},
    {&TfrmMain::actSUpdate, "actSUpdate", "Update Fanart.tv picture", "Update|Download Fanart.tv pictures...", "update", true, Available},
    {&TfrmMain::actMID, "actMID", "Set Musicbrainz ID", "Set|Set Musicbrainz ID...", "setid", true, Available},
    {&TfrmMain::actGMID, "actGMID", "Get Musicbrainz ID", "Get|Get Musicbrainz ID from site...", "getid", true,
     TAvailability::NoHandler},
    {&TfrmMain::actSetTMDBID, "actSetTMDBID", "Set TMDB ID", "Set TMDB ID|Set The Movie DB site ID...", "tmdb", true, Available},
    {&TfrmMain::actYouTubeDownload, "actYouTubeDownload", "Download Youtube video", "Youtube|Download youtube videos...", "youtube", true,
     Available},
};

// A hint "short|long": the short part is the tooltip, the long part what the
// status bar shows.  Without "|" both are the whole text.
void applyHint(QAction *action, const QString &hint)
{
    // For example, "Settings|Change application settings" gives the tooltip "Settings" and the
    // status tip "Change application settings". An empty hint gives empty tips, and event()
    // answers an empty tip with the resting text.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// Tray tooltip at rest. FormCreate adds cReadingText on a second line while the lists are read.
const QString cTrayHint = cAppTitle;
const QString cReadingText = QStringLiteral("Get data from DBs...");

// Initial widths of the columns other than Name, which takes the rest.
int columnWidth(TListTree tree, int column, const QFontMetrics &metrics)
{
    // Column 1 (Name) is never asked for: createPages skips it and the view stretches it.
    if (column == 0) {
        switch (tree) {
        case ltArtists:
        case ltAlbums:
            // a MusicBrainz id in full, in the list's font, with the cell's margins
            return metrics.horizontalAdvance(QStringLiteral("8c538f11-c141-4588-8ecb-931083524186")) + 20;
        case ltMovies:
            return 90;
        case ltDBs:
            return 140;
        default:
            return 80;
        }
    }
    // Every other column starts 75 pixels wide, except column 7, which starts at 90.
    return column == 7 ? 90 : 75;
}

} // namespace

// ---------------------------------------------------------------------------
// Status bar

TStatusPanels::TStatusPanels(QWidget *parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    // Tooltips of the counter panels, indexed by panel number below TextPanel.
    static const char *const counterTips[TextPanel] = {
        "A: all items of the list",
        "M: items whose main picture is missing",
        "D: pictures or files the last job downloaded or made",
        "C: files or entries the last job cleared",
    };
    // Panels below TextPanel are fixed-width counters. TextPanel and any panel after it get
    // stretch 1 and share the rest of the bar.
    for (int panel = 0; panel < PanelCount; ++panel) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
        if (panel < TextPanel) {
            label->setToolTip(QString::fromLatin1(counterTips[panel]));
            // 50 pixels, or what "A:00000" needs with a larger font
            label->setMinimumWidth(std::max(50, label->fontMetrics().horizontalAdvance(QStringLiteral("A:00000")) + 8));
            addWidget(label);
        } else {
            addWidget(label, 1);
        }
        // m_panels is indexed by panel number, so SetPanelText and PanelText can reach any panel
        // after checking it against PanelCount.
        m_panels[size_t(panel)] = label;
    }
    // Shows the taskbar progress inside the window. It stays hidden until ShowProgress receives a
    // state other than tbpsNone.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("TaskbarProgress"));
    // A range of 0 to 1000 gives a resolution of a tenth of a percent, whatever the job's item
    // count.
    m_progress->setRange(0, 1000);
    m_progress->setMaximumWidth(180);
    m_progress->setTextVisible(true);
    m_progress->hide();
    addPermanentWidget(m_progress);
}

// A panel number out of range is ignored, with no effect and no error.
void TStatusPanels::SetPanelText(int panel, const QString &text)
{
    if (panel >= 0 && panel < PanelCount)
        m_panels[size_t(panel)]->setText(text);
}

QString TStatusPanels::PanelText(int panel) const
{
    return panel >= 0 && panel < PanelCount ? m_panels[size_t(panel)]->text() : QString();
}

void TStatusPanels::ShowProgress(const TTaskbarProgress &progress)
{
    if (progress.state == tbpsNone) {
        m_progress->hide();
        return;
    }
    if (progress.state == tbpsIndeterminate) {
        m_progress->setRange(0, 0); // the busy animation
    } else {
        m_progress->setRange(0, 1000);
        // Completed is clamped to total and scaled to 0..1000 in 64 bits. For example, 37 of 120
        // items gives 37*1000/120 = 308. A total of zero shows 0 instead of dividing by zero.
        const quint64 value = progress.total > 0 ? std::min<quint64>(progress.completed, progress.total) * 1000 / progress.total : 0;
        m_progress->setValue(int(value));
    }
    // The palette starts from the application's palette each time, so an error or pause colour
    // does not linger once the state returns to normal.
    QPalette palette = QApplication::palette(m_progress);
    if (progress.state == tbpsError)
        palette.setColor(QPalette::Highlight, QColor(0xC5, 0x30, 0x30));
    else if (progress.state == tbpsPaused)
        palette.setColor(QPalette::Highlight, QColor(0xD6, 0x9E, 0x2E));
    m_progress->setPalette(palette);
    m_progress->show();
}

// ---------------------------------------------------------------------------
// Window

TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent)
    , m_log(std::make_unique<TLogModel>())
{
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowIcon(ProgramIcon(QStringLiteral("app")));
    // One TItemList per list tab. These own the items; the models and views made in createPages
    // only point at them.
    for (auto &list : m_lists)
        list = std::make_unique<TItemList>();
    // The log model is attached before anything else, so log lines written during creation land in
    // it.
    AttachMainLog(m_log.get());

    // Actions come first because pages, menus and tray add them. createPages runs before
    // createPicturePane, which reads Pages' current index and follows its tab changes.
    createActions();
    createPages();
    createMenus();
    createPicturePane();
    m_statusBar = new TStatusPanels(this);
    setStatusBar(m_statusBar);
    createTray();
    // TimerMonitor drives monitoring: on each tick m_monitor checks the databases. The window
    // serves as the monitor's host.
    TimerMonitor = new TMonitorTimer(this);
    m_monitor = std::make_unique<TMonitor>(static_cast<TMonitorHost &>(*this), *TimerMonitor);
    connect(TimerMonitor, &TMonitorTimer::Tick, this, [this] { m_monitor->CheckMonitoring(); });
    // Tray hint texts set elsewhere go to the tray icon's tooltip. The destructor detaches this
    // callback before the icon is gone.
    AttachTrayHint([this](const QString &text) { m_trayIcon->setToolTip(text); });
    PlaceMainWindow(*this, QSize(960, 600));

    // winId() gives the native window handle for the taskbar; progress updates are mirrored in the
    // status bar's progress bar.
    InitTaskbar(quintptr(winId()), [this](const TTaskbarProgress &progress) { m_statusBar->ShowProgress(progress); });
    FormCreate();
    // Only now: FormCreate lets events run (it reads every list), and
    // requests of later copies that arrive meanwhile must wait for a whole
    // window, which the start does while frmMain is not set.
    frmMain = this;
}

TfrmMain::~TfrmMain()
{
    // Callbacks that capture this are detached first, so nothing calls into a half-destroyed
    // window.
    InitTaskbar(0, {});
    AttachTrayHint({});
    // The global log is detached only if it still points at this window's model.
    if (::MainLog() == m_log.get())
        AttachMainLog(nullptr);
    // The views and their models go before the lists they show.
    delete Pages;
    // Pages is cleared after deleting it, so nothing later in teardown can use the deleted tab
    // widget.
    Pages = nullptr;
    // The models have the window as parent but are deleted here by hand. The unique_ptr members in
    // m_lists are freed right after this body, before the base QObject would delete its children,
    // so the models must go first.
    for (TTreeModel *&model : m_models) {
        delete model;
        model = nullptr;
    }
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::createActions()
{
    // Each table row becomes an action owned by the window and stored through its member pointer.
    for (const TCommandRow &row : cCommands) {
        auto *action = new QAction(ProgramIcon(QString::fromLatin1(row.icon)), QString::fromLatin1(row.caption), this);
        action->setObjectName(QString::fromLatin1(row.name));
        applyHint(action, QString::fromLatin1(row.hint));
        action->setVisible(row.visible);
        // Later and NoHandler rows start disabled. Their quorAvailable property is false, so
        // setWorkCommandsEnabled and setPopupCommandsEnabled never turn them on.
        action->setEnabled(row.availability == TAvailability::Available);
        action->setProperty("quorAvailable", row.availability == TAvailability::Available);
        this->*row.action = action;
    }
    actDB->setShortcut(QKeySequence(Qt::Key_F5));
    actExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // actGMID gets no triggered handler. Exit closes the window, which goes through closeEvent.
    connect(actDB, &QAction::triggered, this, &TfrmMain::actDBExecute);
    connect(actClear, &QAction::triggered, this, &TfrmMain::actClearExecute);
    connect(actDownload, &QAction::triggered, this, &TfrmMain::actDownloadExecute);
    connect(actUpdate, &QAction::triggered, this, &TfrmMain::actUpdateExecute);
    connect(actSUpdate, &QAction::triggered, this, &TfrmMain::actSUpdateExecute);
    connect(actPreview, &QAction::triggered, this, &TfrmMain::actPreviewExecute);
    connect(actStop, &QAction::triggered, this, &TfrmMain::actStopExecute);
    connect(actAbout, &QAction::triggered, this, &TfrmMain::actAboutExecute);
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(actMID, &QAction::triggered, this, &TfrmMain::actMIDExecute);
    connect(actSetTMDBID, &QAction::triggered, this, &TfrmMain::actSetTMDBIDExecute);
    connect(actSettings, &QAction::triggered, this, &TfrmMain::actSettingsExecute);
    connect(actEditMusic, &QAction::triggered, this, &TfrmMain::actEditMusicExecute);
    connect(actYoutube, &QAction::triggered, this, &TfrmMain::actYoutubeExecute);
    connect(actYouTubeDownload, &QAction::triggered, this, &TfrmMain::actYouTubeDownloadExecute);
}

void TfrmMain::createPages()
{
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setDocumentMode(true);
    // Indexed by tab number: the first cListTreeCount captions belong to the list trees, and
    // cTabWellcome and cTabMonitoring index the last two.
    static const char *const captions[cTabCount] = {
        "TVSeries", "Movies", "Movie Collections", "Music (Artist)", "Music (Albums)",
        "Clean",    "DB (Extra entries)", "Wellcome", "Monitoring",
    };
    static const char *const treeNames[cListTreeCount] = {
        "SeriesTree", "MoviesTree", "MoviesCollectionsTree", "MusicArtistTree", "MusicAlbumTree", "CleanTree", "DBsTree",
    };

    // A tab's index equals its TListTree value; activeList and the command handlers rely on that
    // by casting ActiveTab directly.
    for (int tab = 0; tab < cListTreeCount; ++tab) {
        const auto tree = TListTree(tab);
        m_models[size_t(tab)] = new TTreeModel(tree, m_lists[size_t(tab)].get(), this);
        // Only the media lists (the first cMediaTreeCount tabs) get typing search and the context
        // menu; Clean and DBs get neither.
        const TSearchMode search = tab < cMediaTreeCount ? TSearchMode::Incremental : TSearchMode::Off;
        auto *view = new TListView(m_models[size_t(tab)], search);
        view->setObjectName(QString::fromLatin1(treeNames[tab]));
        const auto columns = TreeColumns(tree);
        // Widths come from columnWidth, except for Name (column 1). A column whose show setting is
        // not Always starts hidden; InitTrees may show it later from the settings.
        for (int column = 0; column < int(columns.size()); ++column) {
            if (column != 1)
                view->header()->resizeSection(column, columnWidth(tree, column, view->fontMetrics()));
            view->setColumnHidden(column, columns[size_t(column)].show != TColumnShow::Always);
        }
        if (tab < cMediaTreeCount) {
            view->setContextMenuPolicy(Qt::CustomContextMenu);
            // Anywhere in the list: the commands act on the focused item, and
            // without one they do nothing.
            connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &position) {
                ListPopupMenu->popup(view->viewport()->mapToGlobal(position));
            });
        }
        if (tab == ltClean)
            view->SetEmptyHint(QStringLiteral("Press DB to list the databases whose thumbnails can be cleaned; "
                                              "then Clear cleans their thumbs folders."));
        else if (tab == ltDBs)
            view->SetEmptyHint(QStringLiteral("Press DB to find extra entries in the media centre's databases; "
                                              "then Clear deletes them."));
        // m_trees, m_models and m_lists all share the tab index, so Tree(), List() and the models
        // line up.
        m_trees[size_t(tab)] = view;
        Pages->addTab(view, QString::fromLatin1(captions[tab]));
    }
    // A click on the artist list may flip the video download flag in column 6 (see
    // MusicArtistTreeColumnClick).
    connect(m_trees[ltArtists], &QAbstractItemView::clicked, this, &TfrmMain::MusicArtistTreeColumnClick);

    // "Wellcome": the first start, nothing switched on yet.
    auto *welcome = new QWidget;
    welcome->setObjectName(QStringLiteral("tsSettings"));
    auto *layout = new QVBoxLayout(welcome);
    // The stretches above and below centre the picture, the button and the text vertically.
    layout->addStretch(1);
    auto *picture = new TPicture(QStringLiteral("welcome"), QSize(480, 300), welcome);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    auto *settingsButton = new QToolButton(welcome);
    settingsButton->setObjectName(QStringLiteral("btnSettings"));
    // The button triggers actSettings itself, so it follows that action's enabled state and text.
    settingsButton->setDefaultAction(actSettings);
    settingsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    settingsButton->setIconSize(QSize(32, 32));
    QFont large = settingsButton->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    settingsButton->setFont(large);
    settingsButton->setMinimumSize(240, 56);
    layout->addSpacing(16);
    layout->addWidget(settingsButton, 0, Qt::AlignHCenter);
    auto *firstSteps = new QLabel(cFirstStepsText, welcome);
    // InitTrees finds this label by the name lblFirstSteps, so the name must stay.
    firstSteps->setObjectName(QStringLiteral("lblFirstSteps"));
    firstSteps->setTextFormat(Qt::PlainText);
    firstSteps->setWordWrap(true);
    firstSteps->setAlignment(Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(firstSteps); // the whole width: a wrapped line is never cut
    layout->addStretch(1);
    Pages->addTab(welcome, QString::fromLatin1(captions[cTabWellcome]));

    // The log tab shows the window's log model m_log; MainLog is only the view.
    MainLog = new TLogView(m_log.get());
    MainLog->SetEmptyHint(QStringLiteral("Press Start to watch the media centre's databases for new items. "
                                         "What monitoring and the jobs report is listed here."));
    MainLog->setObjectName(QStringLiteral("MainLog"));
    Pages->addTab(MainLog, QString::fromLatin1(captions[cTabMonitoring]));

    setCentralWidget(Pages);
    // Both handlers run on every tab change: PagesChange updates the commands and counters, and
    // FocusActiveList gives the keyboard to the new list.
    connect(Pages, &QTabWidget::currentChanged, this, &TfrmMain::PagesChange);
    connect(Pages, &QTabWidget::currentChanged, this, &TfrmMain::FocusActiveList);
}

void TfrmMain::createMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    // Settings in the File menu is checked each time the menu opens, and is off while a command
    // frame or another job runs.
    connect(file, &QMenu::aboutToShow, this, [this] { setPopupCommandsEnabled(!m_inFrame && !ProcessBusy); });
    file->addAction(actSettings);
    file->addSeparator();
    file->addAction(actExit);
    QMenu *work = menuBar()->addMenu(QStringLiteral("&Work"));
    work->addAction(actDB);
    work->addSeparator();
    work->addAction(actDownload);
    work->addAction(actUpdate);
    work->addSeparator();
    work->addAction(actClear);
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(actAbout);

    // The tool bar sits at the bottom and the user cannot move or hide it. It keeps its separators
    // as Bevel1 to Bevel4, so InitBevels can hide those that would separate nothing.
    Buttons = new QToolBar(QStringLiteral("Commands"), this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    Buttons->setMovable(false);
    Buttons->setFloatable(false);
    Buttons->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Buttons->setIconSize(QSize(24, 24));
    Buttons->toggleViewAction()->setVisible(false);
    // The window's own context menu, which would offer to hide the tool bar, is turned off.
    setContextMenuPolicy(Qt::NoContextMenu);
    Buttons->addAction(actDB);
    Bevel1 = Buttons->addSeparator();
    Buttons->addAction(actDownload);
    Buttons->addAction(actUpdate);
    Bevel2 = Buttons->addSeparator();
    Buttons->addAction(actClear);
    Bevel3 = Buttons->addSeparator();
    Buttons->addAction(actPreview);
    Buttons->addAction(actYoutube);
    Bevel4 = Buttons->addSeparator();
    Buttons->addAction(actStop);
    // An expanding spacer pushes Exit to the far end of the bar.
    auto *spacer = new QWidget(Buttons);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Buttons->addWidget(spacer);
    Buttons->addAction(actExit);
    addToolBar(Qt::BottomToolBarArea, Buttons);

    // The list popup. ListPopupMenuPopup sets which commands it shows each time, just before it
    // opens.
    ListPopupMenu = new QMenu(this);
    ListPopupMenu->setObjectName(QStringLiteral("ListPopupMenu"));
    ListPopupMenu->addAction(actSUpdate);
    ListPopupMenu->addAction(actPreview);
    mnuPopupSeparator1 = ListPopupMenu->addSeparator();
    ListPopupMenu->addAction(actMID);
    ListPopupMenu->addAction(actGMID);
    ListPopupMenu->addAction(actSetTMDBID);
    mnuPopupSeparator2 = ListPopupMenu->addSeparator();
    ListPopupMenu->addAction(actYouTubeDownload);
    ListPopupMenu->addAction(actEditMusic);
    connect(ListPopupMenu, &QMenu::aboutToShow, this, &TfrmMain::ListPopupMenuPopup);
}

void TfrmMain::createTray()
{
    TrayMenu = new QMenu(this);
    QAction *show = TrayMenu->addAction(QStringLiteral("Show"));
    show->setObjectName(QStringLiteral("mnuTrayShow"));
    connect(show, &QAction::triggered, this, &TfrmMain::TrayIconDblClick);
    TrayMenu->addSeparator();
    TrayMenu->addAction(actDownload);
    TrayMenu->addAction(actUpdate);
    TrayMenu->addSeparator();
    TrayMenu->addAction(actClear);
    TrayMenu->addSeparator();
    TrayMenu->addAction(actExit);
    m_trayIcon = new QSystemTrayIcon(ProgramIcon(QStringLiteral("app")), this);
    m_trayIcon->setContextMenu(TrayMenu);
    m_trayIcon->setToolTip(cTrayHint);
    // Only a double click brings the window back; the tray's context menu serves the other
    // commands.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            TrayIconDblClick();
    });
    // Without a system tray the icon stays hidden, and changeEvent then never hides a minimised
    // window.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_trayIcon->show();
}

void TfrmMain::createPicturePane()
{
    PicturePane = new TPicturePane(this);
    // The picture pane follows only the media lists, each attached under its tree.
    for (int tab = 0; tab < cMediaTreeCount; ++tab)
        PicturePane->AttachList(TListTree(tab), &List(TListTree(tab)));
    PicturePane->SetActiveTab(Pages->currentIndex());
    // The pane learns the active tab now and again on each tab change.
    connect(Pages, &QTabWidget::currentChanged, PicturePane, &TPicturePane::SetActiveTab);
    addDockWidget(Qt::RightDockWidgetArea, PicturePane);
    resizeDocks({PicturePane}, {340}, Qt::Horizontal);
    auto *view = new QMenu(QStringLiteral("&View"), this);
    view->addAction(PicturePane->toggleViewAction());
    // The View menu is inserted before the last menu, Help, which createMenus added last.
    menuBar()->insertMenu(menuBar()->actions().constLast(), view); // before Help
    // Restores whether the pane was shown; closeEvent saves this.
    PicturePane->RestoreVisibility();
}

void TfrmMain::FormCreate()
{
    // 1.
    setWindowTitle(cAppTitle + QLatin1Char(' ') + VersionText() + QStringLiteral(" [") + cBuildTag + QLatin1Char(']'));
    SetupFormLook(this);
    // 2.
    Pages->setCurrentIndex(0);
    // Tab 0 is made current first; InitTrees then decides which tabs are visible.
    InitTrees();
    // 3.
    SetTaskbarProgress(100, 100);
    SetTaskbarState(tbpsIndeterminate);
    m_statusBar->SetPanelText(TStatusBar::TextPanel, cReadingText);
    setTrayHint(cTrayHint + QLatin1Char('\n') + cReadingText);
    // Lets the window paint the reading text before the blocking read starts.
    ProcessMessages();
    // 4.
    ReadAllLists();
    // 5.
    m_statusBar->SetPanelText(TStatusBar::TextPanel, QString());
    setTrayHint(cTrayHint);
    // Only an interactive start restores the sort order, the focused items and the tab. The
    // automation and monitoring modes sort with the models' current state instead.
    if (!AutoMode && !MoniMode)
        restoreViewState(); // sorts the lists as they were left
    else
        SortTrees();
    SetTaskbarState(tbpsNone);
    // 6.
    if (MoniMode) {
        // Monitoring mode opens on its tab. PagesChange is called directly because setting the
        // index that is already current emits no change signal.
        SetActiveTab(cTabMonitoring);
        PagesChange();
        // Fresh, unlike actDBExecute's ReadAnew, because the lists were read a moment ago.
        m_monitor->StartMonitoring(TMonitor::TLists::Fresh);
    }
    // 7.
    if (AutoMode) {
        // In automation the four work commands are off and Stop is shown for the whole run.
        for (QAction *action : {actDB, actUpdate, actDownload, actClear})
            action->setEnabled(false);
        actStop->setVisible(true);
        m_monitor->RunAutomation();
    }
    // 8.
    InitSBPanels(TResetCounters::All);
    // Counters and separators are set last, after the modes may have changed which actions are
    // visible.
    InitBevels();
    FocusActiveList();
}

namespace {
// Keys of the saved window values, numbered by tree: tree 3, for example, uses Sort3 and Focus3.
QString sortKey(int tree)
{
    return QStringLiteral("Sort%1").arg(tree);
}
QString focusKey(int tree)
{
    return QStringLiteral("Focus%1").arg(tree);
}
// An item is found again by its id and name: the rows may come in another
// order at the next start.
QString itemKey(const TDBData &item)
{
    // An ID "x" and a name "y" give "x", a tab, then "y". Two items with the same ID and name
    // cannot be told apart; restoreViewState takes the first one it finds.
    return item.ID + QLatin1Char('\t') + item.Name;
}
} // namespace

void TfrmMain::rememberViewState() const
{
    // A hidden window still counts if show or hide was called on it, for example one minimised to
    // the tray.
    if (!isVisible() && !testAttribute(Qt::WA_WState_ExplicitShowHide))
        return; // a window the user never saw was not left in any state
    QVariantMap values;
    values.insert(QStringLiteral("Tab"), ActiveTab());
    for (int tree = 0; tree < cListTreeCount; ++tree) {
        const TTreeModel *model = m_models[size_t(tree)];
        // Sort state is stored as "column,order"; "2,1", for example, means column 2 descending
        // (Qt::DescendingOrder is 1).
        values.insert(sortKey(tree), QStringLiteral("%1,%2").arg(model->SortColumn()).arg(int(model->SortOrder())));
        const int row = m_lists[size_t(tree)]->FocusedRow();
        // Empty when no row has focus; restoreViewState then skips the tree.
        values.insert(focusKey(tree), row >= 0 ? itemKey(m_lists[size_t(tree)]->Item(row)) : QString());
    }
    SaveWindowValues(values);
}

void TfrmMain::restoreViewState()
{
    for (int tree = 0; tree < cListTreeCount; ++tree) {
        // Unless the value is two integers, with the column inside the model and a valid Qt sort
        // order, the model's sort state is left alone. "9,0" on a model with 8 columns, for
        // example, is dropped.
        const QStringList sort = LoadWindowValue(sortKey(tree)).toString().split(QLatin1Char(','));
        bool columnOk = false;
        bool orderOk = false;
        const int column = sort.value(0).toInt(&columnOk);
        const int order = sort.value(1).toInt(&orderOk);
        TTreeModel *model = m_models[size_t(tree)];
        if (sort.size() == 2 && columnOk && orderOk && column >= 0 && column < model->columnCount()
            && (order == Qt::AscendingOrder || order == Qt::DescendingOrder))
            model->SetSortState(column, Qt::SortOrder(order));
    }
    // Sorting comes before focusing, because RowOf maps a list row to its place in the sorted
    // model.
    SortTrees();
    for (int tree = 0; tree < cListTreeCount; ++tree) {
        const QString key = LoadWindowValue(focusKey(tree)).toString();
        if (key.isEmpty())
            continue;
        const TItemList &list = *m_lists[size_t(tree)];
        // A linear search per tree; the first item with the same key gets the focus and is
        // centred.
        for (int row = 0; row < list.Count(); ++row) {
            if (itemKey(list.Item(row)) != key)
                continue;
            TListView *view = m_trees[size_t(tree)];
            view->setCurrentIndex(view->model()->index(m_models[size_t(tree)]->RowOf(row), 0));
            view->scrollTo(view->currentIndex(), QAbstractItemView::PositionAtCenter);
            break;
        }
    }
    bool tabOk = false;
    const int tab = LoadWindowValue(QStringLiteral("Tab")).toInt(&tabOk);
    // The tab is restored only if it exists and is visible now, since the settings may have hidden
    // it since.
    if (tabOk && tab >= 0 && tab < Pages->count() && Pages->isTabVisible(tab))
        SetActiveTab(tab);
}

void TfrmMain::FocusActiveList()
{
    if (!onListTab())
        return;
    // The first row focused and the list taking the keys: typing searches and
    // Preview works at once.
    TListView *view = Tree(activeList());
    // Only an unfocused, non-empty list gets row 0; a restored or user-chosen focus stays.
    if (!view->currentIndex().isValid() && view->model()->rowCount() > 0)
        view->setCurrentIndex(view->model()->index(0, 0));
    view->setFocus();
}

void TfrmMain::ReadAllLists(const std::function<void(const QString &)> &step)
{
    // Listed in TGetDB order. Each kind's value is also used as its TListTree, so the two
    // numberings must agree for the media lists.
    static const std::pair<TGetDB, const char *> mediaLists[] = {
        {gdbSeries, "Series"},         {gdbMovies, "Movies"},           {gdbMoviesCollections, "Movies Collections"},
        {gdbMusic, "Misic (Artists)"}, {gdbMusicAlbums, "Misic (Albums)"},
    };
    for (const auto &[kind, label] : mediaLists) {
        // When a step callback is given, it receives each list's label just before that list is
        // read.
        if (step)
            step(QString::fromLatin1(label));
        ReadMediaList(kind, List(TListTree(kind)));
    }
    if (MoviesFromCatalog())
        MoviesCollections = false; // until the program ends; the tab goes at the next InitTrees
    if (step)
        step(QStringLiteral("Clean"));
    LoadCleanList(List(ltClean));
    if (step)
        step(QStringLiteral("Extra"));
    FindExtraEntries(List(ltDBs));
}

int TfrmMain::ActiveTab() const
{
    return Pages->currentIndex();
}

void TfrmMain::SetActiveTab(int tab)
{
    Pages->setCurrentIndex(tab);
}

TListTree TfrmMain::activeList() const
{
    // A direct cast of the tab index; it names a list only when the caller has checked the range,
    // as onListTab does.
    return TListTree(ActiveTab());
}

bool TfrmMain::onListTab() const
{
    const int tab = ActiveTab();
    // True only for the media tabs, not for Clean, DBs, the welcome tab or the log tab.
    return tab >= 0 && tab < cMediaTreeCount;
}

void TfrmMain::InitSBPanels(TResetCounters reset)
{
    const int tab = ActiveTab();
    int all = 0;
    int missing = 0;
    // Items are counted only on list tabs; on the welcome and log tabs both counts stay 0.
    if (tab >= 0 && tab < cListTreeCount)
        CountItems(TListTree(tab), List(TListTree(tab)), all, missing);
    // KeepAll leaves every counter as the running job set it. KeepDoneAndCleared refreshes all and
    // missing but keeps downloaded and cleared. All resets all four.
    if (reset != TResetCounters::KeepAll) {
        CountAll = all;
        CountMissing = missing;
    }
    if (reset == TResetCounters::All) {
        CountDownloaded = 0;
        CountCleared = 0;
    }
    // Media tabs show four counters: the fresh counts plus the kept download and clear counts.
    // Clean and DBs show only A.
    if (tab >= 0 && tab < cMediaTreeCount) {
        m_statusBar->SetPanelText(0, FormatCounter(QStringLiteral("A:"), all));
        m_statusBar->SetPanelText(1, FormatCounter(QStringLiteral("M:"), missing));
        m_statusBar->SetPanelText(2, FormatCounter(QStringLiteral("D:"), CountDownloaded));
        m_statusBar->SetPanelText(3, FormatCounter(QStringLiteral("C:"), CountCleared));
    } else if (tab == ltClean || tab == ltDBs) {
        m_statusBar->SetPanelText(0, FormatCounter(QStringLiteral("A:"), all));
    } else {
        m_statusBar->SetPanelText(0, QString());
    }
    // From ltClean on (Clean, DBs, the welcome and log tabs), panels 1 to 3 are blank.
    if (tab >= ltClean)
        for (int panel = 1; panel <= 3; ++panel)
            m_statusBar->SetPanelText(panel, QString());
    // The text panel gets the tab's job ending or read error, or goes blank.
    m_statusBar->SetPanelText(TStatusBar::TextPanel, restingText());
}

QString TfrmMain::restingText() const
{
    // A list that could not be read says why, instead of an empty panel.
    const int tab = ActiveTab();
    // How the last job on this tab ended is the newest news; otherwise a list
    // that could not be read says why.
    if (tab == m_jobEndingTab && !m_jobEnding.isEmpty())
        return m_jobEnding;
    // Empty on the welcome and log tabs; on a list tab, the list's read error text.
    return tab >= 0 && tab < cListTreeCount ? m_lists[size_t(tab)]->ReadError() : QString();
}

void TfrmMain::InitTrees()
{
    bool anyList = false;
    for (int tab = 0; tab < cListTreeCount; ++tab) {
        // Each list tab's visibility follows its switch. The welcome tab shows only when no list
        // is switched on, and the log tab only when at least one is.
        Pages->setTabVisible(tab, TabSwitchOn(tab));
        anyList = anyList || TabSwitchOn(tab);
    }
    Pages->setTabVisible(cTabWellcome, !anyList);
    Pages->setTabVisible(cTabMonitoring, anyList);
    // The welcome screen says why it is still there when the databases
    // folder chosen holds no databases.
    if (auto *firstSteps = findChild<QLabel *>(QStringLiteral("lblFirstSteps"))) {
        // When the note is empty, the default first-steps text comes back.
        const QString note = NoDatabasesNote(DBsFolder);
        firstSteps->setText(note.isEmpty() ? cFirstStepsText
                                           : note + QStringLiteral(".\nIn Settings, choose the folder that holds the "
                                                                   "media centre's database files and press FILL."));
    }
    actYoutube->setVisible(ActiveTab() == ltArtists && Youtube);
    // PagesChange runs even if the current tab stays the same, so the commands match the new set
    // of tabs.
    PagesChange();
    // Column settings are applied only once some list tab is shown.
    if (!Pages->isTabVisible(cTabWellcome))
        ApplySettingColumns(SettingColumns(), [this](TListTree tree, int column, bool visible) {
            return SetSettingColumnVisible(tree, column, visible);
        });
}

bool TfrmMain::SetSettingColumnVisible(TListTree tree, int column, bool visible)
{
    TListView *view = Tree(tree);
    // A column out of range reports false to ApplySettingColumns and changes nothing.
    if (column < 0 || column >= view->model()->columnCount())
        return false;
    const bool wasHidden = view->isColumnHidden(column);
    view->setColumnHidden(column, !visible);
    // Only a column that has just become visible makes the view fit its columns again.
    if (visible && wasHidden)
        view->FitColumns();
    return true;
}

void TfrmMain::SortTrees()
{
    for (TListView *tree : m_trees)
        tree->SortTree();
}

void TfrmMain::InitBevels()
{
    // A separator shows only when a command it separates is visible. On the log tab, for example,
    // Download, Update, Clear and Preview are hidden, so Bevel1 to Bevel3 go, and Bevel4 stays
    // only with Youtube or Stop.
    Bevel1->setVisible(actDownload->isVisible() && actUpdate->isVisible());
    Bevel2->setVisible(actClear->isVisible());
    Bevel3->setVisible(actClear->isVisible() || actPreview->isVisible());
    Bevel4->setVisible(actYoutube->isVisible() || actStop->isVisible());
}

void TfrmMain::PagesChange()
{
    // Tabs stay switchable while a command's job runs; its counters are the
    // job's until it has written its closing line.
    InitSBPanels(m_inFrame ? TResetCounters::KeepAll : TResetCounters::All);
    const int tab = ActiveTab();
    const bool listTab = tab >= 0 && tab < cMediaTreeCount;
    actDownload->setVisible(listTab);
    actUpdate->setVisible(listTab);
    // Clear stays on Clean and DBs, whose job is clearing, and is hidden on the welcome and log
    // tabs.
    actClear->setVisible(tab != cTabWellcome && tab != cTabMonitoring);
    actPreview->setVisible(listTab);
    actYoutube->setVisible(tab == ltArtists && Youtube);
    // On the log tab the DB action becomes Start, which actDBExecute treats as starting
    // monitoring.
    if (tab == cTabMonitoring) {
        actDB->setText(QStringLiteral("Start"));
        actDB->setIcon(ProgramIcon(QStringLiteral("start")));
        applyHint(actDB, QStringLiteral("Start|Start monitoring database ..."));
    } else {
        actDB->setText(QStringLiteral("DB"));
        actDB->setIcon(ProgramIcon(QStringLiteral("db")));
        applyHint(actDB, QStringLiteral("DB|Get data from current database ..."));
    }
    // Neither DB nor Start is offered while the welcome tab shows, that is, while no list is
    // switched on.
    actDB->setVisible(!Pages->isTabVisible(cTabWellcome));
    InitBevels();
}

void TfrmMain::ListPopupMenuPopup()
{
    const int tab = ActiveTab();
    actMID->setVisible(tab == ltArtists || tab == ltAlbums);
    actGMID->setVisible(tab == ltArtists || tab == ltAlbums);
    actSetTMDBID->setVisible(tab == ltCollections);
    actYouTubeDownload->setVisible(tab == ltArtists && Youtube);
    actEditMusic->setVisible(tab == ltArtists);
    mnuPopupSeparator1->setVisible(actGMID->isVisible() || actSetTMDBID->isVisible());
    mnuPopupSeparator2->setVisible(actYouTubeDownload->isVisible() || actEditMusic->isVisible());
    // Get Musicbrainz ID is shown but kept disabled; setPopupCommandsEnabled does not enable it
    // either, since it is not among its actions.
    actGMID->setEnabled(false);
    // A job outside a command frame (monitoring's check) may be running.
    setPopupCommandsEnabled(!m_inFrame && !ProcessBusy);
}

void TfrmMain::setWorkCommandsEnabled(bool enabled)
{
    // enabled alone is not enough: an action whose table row was not Available stays off.
    for (QAction *action : {actDB, actDownload, actUpdate, actClear, actPreview, actYoutube})
        action->setEnabled(enabled && action->property("quorAvailable").toBool());
}

void TfrmMain::setPopupCommandsEnabled(bool enabled)
{
    // Not listed among the work commands, but each of them changes a list or
    // re-reads one; a running job must not have its list changed under it.
    for (QAction *action : {actSUpdate, actMID, actSetTMDBID, actYouTubeDownload, actSettings, actEditMusic})
        action->setEnabled(enabled && action->property("quorAvailable").toBool());
}

void TfrmMain::CommandFrame(const TFrameOptions &options, const std::function<TFrameEnd()> &job)
{
    if (m_inFrame)
        return; // the commands that start a frame are disabled while one runs
    m_inFrame = true;
    m_stopRequested = false;
    // The start tab and the log length at the start let showJobEnding report on the right tab and
    // count only this job's error lines, even if the user switches tabs meanwhile.
    const int frameTab = ActiveTab();
    const int logStart = m_log->Count();
    m_jobEnding.clear();
    setWorkCommandsEnabled(false);
    setPopupCommandsEnabled(false);
    actStop->setVisible(true);
    InitBevels();
    SetTaskbarState(tbpsIndeterminate);
    // With Pump, events run once so the disabled commands and Stop are drawn before the job
    // blocks. NoPump, used for single-item downloads, skips this.
    if (options.pump == TFrameOptions::TPump::Pump)
        ProcessMessages();

    TFrameEnd end = TFrameEnd::Restore;
    try {
        // Stop ends the command, not only its running job.
        const TStopScope scope;
        // An exception ends the command with a log line instead of leaving the frame, so the steps
        // below still run and the commands come back.
        end = job();
    } catch (const std::exception &error) {
        // The program's exceptions carry UTF-8 texts (TWebError among them).
        WriteLog(3, QStringLiteral("Command failed: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        WriteLog(3, QStringLiteral("Command failed with an unknown error."));
    }

    SetTaskbarState(tbpsNone);
    // None leaves the counters exactly as the job set them.
    switch (options.refresh) {
    case TFrameOptions::TRefresh::ResetAll:
        InitSBPanels(TResetCounters::All);
        break;
    case TFrameOptions::TRefresh::KeepDoneAndCleared:
        InitSBPanels(TResetCounters::KeepDoneAndCleared);
        break;
    case TFrameOptions::TRefresh::None:
        break;
    }
    // A job that returns KeepDisabled leaves no ending text.
    if (end == TFrameEnd::Restore)
        showJobEnding(frameTab, options, logStart);
    // A frame run while monitoring holds the commands (a popup command's
    // frame) leaves them held.
    m_commandsHeld = m_commandsHeld || end == TFrameEnd::KeepDisabled;
    // While the commands are held (monitoring), Stop stays visible and the work commands stay off
    // until ReleaseCommands.
    if (!m_commandsHeld) {
        actStop->setVisible(false);
        setWorkCommandsEnabled(true);
    }
    InitBevels();
    // m_inFrame is cleared before the popup commands are enabled, so a menu opened next sees the
    // frame as ended.
    m_inFrame = false;
    // Settings, Edit Music and the popup commands are off only while a job
    // runs; between monitoring's checks they work.
    setPopupCommandsEnabled(true);
}

void TfrmMain::showJobEnding(int tab, const TFrameOptions &options, int logStart)
{
    // How the job ended stays in the status bar of its tab: a user who comes
    // back to the window learns it there, errors included, whose lines are
    // on the "Monitoring" tab's log.
    int errors = 0;
    // Only lines added since logStart count. If the log had 40 lines at the start and 43 after,
    // with one llError among the new ones, errors is 1.
    for (int row = logStart; row < m_log->Count(); ++row)
        errors += m_log->Item(row).iD == llError ? 1 : 0;
    // A list read afresh shows its counters anyway; only trouble is news then.
    const bool reading = options.refresh == TFrameOptions::TRefresh::ResetAll;
    if (reading && !m_stopRequested && errors == 0)
        return;
    // A download on a media tab with 12 downloaded, 3 missing and no errors or clears, for
    // example, ends as "Done: downloaded 12, missing 3."
    QString ending = m_stopRequested ? QStringLiteral("Stopped") : QStringLiteral("Done");
    if (tab >= 0 && tab < cMediaTreeCount && !reading) {
        ending += QStringLiteral(": downloaded %1, missing %2").arg(CountDownloaded).arg(CountMissing);
        if (CountCleared > 0)
            ending += QStringLiteral(", cleared %1").arg(CountCleared);
    } else if ((tab == ltClean || tab == ltDBs) && CountCleared > 0) {
        ending += QStringLiteral(": cleared %1").arg(CountCleared);
    }
    // The recycle bin note is left out on the DBs tab.
    if (CountCleared > 0 && tab != ltDBs)
        ending += RecycleBin ? QStringLiteral(" (moved to the recycle bin)") : QStringLiteral(" (deleted for good)");
    if (errors > 0)
        ending += (errors == 1 ? QStringLiteral(" - 1 error") : QStringLiteral(" - %1 errors").arg(errors))
                  + QStringLiteral(", listed in the log on the \"Monitoring\" tab");
    ending += QLatin1Char('.');
    m_jobEnding = ending;
    m_jobEndingTab = tab;
    // On another tab the text waits in m_jobEnding until restingText is asked for this tab.
    if (ActiveTab() == tab)
        m_statusBar->SetPanelText(TStatusBar::TextPanel, restingText());
}

void TfrmMain::ReleaseCommands()
{
    m_commandsHeld = false;
    actStop->setVisible(false);
    // While a frame runs, the work commands stay off; CommandFrame enables them at its end,
    // because m_commandsHeld is now false.
    setWorkCommandsEnabled(!m_inFrame);
    InitBevels();
}

void TfrmMain::actDBExecute()
{
    const int tab = ActiveTab();
    if (tab == cTabMonitoring) {
        // On the log tab DB acts as Start, and does nothing while monitoring already runs.
        if (!MoniMode)
            CommandFrame({TFrameOptions::TPump::Pump, TFrameOptions::TRefresh::None}, [this] {
                const TWaitCursor wait;
                m_monitor->StartMonitoring(TMonitor::TLists::ReadAnew);
                // The commands stay held after this frame; ReleaseCommands, also reached through
                // ShowMonitoring(false), frees them.
                return TFrameEnd::KeepDisabled;
            });
        return;
    }
    CommandFrame({TFrameOptions::TPump::Pump, TFrameOptions::TRefresh::ResetAll}, [this, tab] {
        const TWaitCursor wait;
        // The tab decides what is read: media tabs by their TGetDB, Clean and DBs by their own
        // readers; other tabs read nothing.
        if (tab >= 0 && tab < cMediaTreeCount)
            ReadMediaList(TGetDB(tab), List(TListTree(tab)));
        else if (tab == ltClean)
            LoadCleanList(List(ltClean));
        else if (tab == ltDBs)
            FindExtraEntries(List(ltDBs));
        // Every tree is sorted again, since the read may have replaced a list's rows.
        SortTrees();
        return TFrameEnd::Restore;
    });
}

bool TfrmMain::ConfirmClear(const QStringList &unused)
{
    const bool one = unused.size() == 1;
    const QString where = RecycleBin ? (one ? QStringLiteral(" It goes to the recycle bin.")
                                            : QStringLiteral(" They go to the recycle bin."))
                                     : (one ? QStringLiteral(" It is deleted for good (\"Delete to Recycle Bin\" is off).")
                                            : QStringLiteral(" They are deleted for good (\"Delete to Recycle Bin\" is off)."));
    // With nothing to delete there is no dialog: the reason stays in the status bar as the tab's
    // job ending, and Clear does not start.
    if (unused.isEmpty()) {
        m_jobEnding = QStringLiteral("Clear: every picture in the folders belongs to an item; nothing to delete.");
        m_jobEndingTab = ActiveTab();
        m_statusBar->SetPanelText(TStatusBar::TextPanel, m_jobEnding);
        return false;
    }
    QMessageBox question(QMessageBox::Question, QStringLiteral("Clear"),
                         (one ? QStringLiteral("Clear will delete 1 picture that no item uses.")
                              : QStringLiteral("Clear will delete %1 pictures that no item uses.").arg(unused.size()))
                             + where,
                         QMessageBox::NoButton, this);
    question.setObjectName(QStringLiteral("ClearQuestionBox"));
    QStringList shown;
    for (const QString &file : unused)
        shown.append(QDir::toNativeSeparators(file));
    // The box's details list every file with native path separators.
    question.setDetailedText(shown.join(QLatin1Char('\n')));
    QPushButton *remove = question.addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    question.addButton(QMessageBox::Cancel);
    // Cancel is the default, so Enter does not delete. Closing the box any other way returns
    // false, since Delete was not clicked.
    question.setDefaultButton(QMessageBox::Cancel);
    question.exec();
    return question.clickedButton() == remove;
}

void TfrmMain::actClearExecute()
{
    const int tab = ActiveTab();
    if (tab < 0 || tab >= cListTreeCount)
        return;
    // The media tabs' clear targets, by tab.
    static constexpr TClearCode codes[] = {ccSeries, ccMovies, ccMoviesCollections, ccMusicArtists, ccMusicAlbums};
    if (tab < cMediaTreeCount) {
        // What goes is shown before anything is deleted (automation asks nobody).
        QStringList unused = UnusedPictures(codes[tab], List(TListTree(tab)));
        // With both FakeCD switches on, the series' season pictures join the same confirmation.
        if (tab == ltSeries && FakeCD && FakeCDSeries)
            unused += UnusedPictures(ccSeriesSeasons, List(ltSeries));
        // Declining, or an empty list of unused pictures, leaves before any frame starts.
        if (!ConfirmClear(unused))
            return;
    }
    CommandFrame({TFrameOptions::TPump::Pump, TFrameOptions::TRefresh::None}, [this, tab] {
        if (tab < cMediaTreeCount) {
            ClearUnusedPictures(codes[tab], List(TListTree(tab)), *m_statusBar);
            // The season pass is skipped once a stop was requested during the first pass.
            if (tab == ltSeries && FakeCD && FakeCDSeries && !StopRequested)
                ClearUnusedPictures(ccSeriesSeasons, List(ltSeries), *m_statusBar);
        } else if (tab == ltClean) {
            // CleanThumbs is given the pictures that all media lists expect, each list looked up
            // by its kind used as a tree.
            CleanThumbs(List(ltClean), *m_statusBar,
                        PicturesTheListsExpect([this](TGetDB kind) -> const TItemList & { return List(TListTree(kind)); }));
        } else if (tab == ltDBs) {
            DeleteExtraEntries(List(ltDBs), *m_statusBar, TExtraRun::Command);
        }
        return TFrameEnd::Restore;
    });
}

void TfrmMain::actStopExecute()
{
    ProcessMessages();
    // On the "Monitoring" tab Stop ends monitoring (and so skips what is left
    // of an automation run); everywhere else the taskbar shows the stop at once.
    if (ActiveTab() != cTabMonitoring)
        SetTaskbarState(tbpsError);
    // RequestStop tells the running job; m_stopRequested tells this window's frame ending, the
    // automation's closing line and StopVisible.
    RequestStop();
    m_stopRequested = true;
    if (ActiveTab() == cTabMonitoring && MoniMode)
        m_monitor->StopMonitoring();
}

void TfrmMain::actPreviewExecute()
{
    if (!onListTab())
        return;
    const TListTree tree = activeList();
    const TItemList &list = List(tree);
    // FocusedRow is a row of the list, not of the sorted view.
    const int row = list.FocusedRow();
    if (row >= 0) {
        // One window of the program for all the item's pictures (a desktop
        // viewer per picture made a dozen windows), each picture once and
        // only one that exists.
        if (!m_preview)
            m_preview = new TPreviewWindow(this);
        // The window is made once and reused. It receives only the files that exist, each once,
        // and the item's name.
        m_preview->ShowPictures(list.Item(row).Name, ExistingFilesOnce(PreviewFiles(tree, list.Item(row))));
        m_preview->show();
        m_preview->raise();
        m_preview->activateWindow();
    }
    // The list repaints and events run whether or not a row had focus.
    Tree(tree)->viewport()->update();
    ProcessMessages();
}

namespace {

// Whether `row` still holds the item named `name` after a dialog let events
// run (a list read anew meanwhile must not receive the answer).
bool stillThere(const TItemList &list, int row, const QString &name)
{
    // Row 5 in a list that is now 4 long fails on the count; a list re-sorted or read again fails
    // on the name.
    return row >= 0 && row < list.Count() && list.Item(row).Name == name;
}

} // namespace

void TfrmMain::actMIDExecute()
{
    const int tab = ActiveTab();
    if (tab != ltArtists && tab != ltAlbums)
        return;
    // The tab chooses which music database the id belongs to.
    const TGetDB kind = tab == ltArtists ? gdbMusic : gdbMusicAlbums;
    TItemList &list = List(TListTree(tab));
    const int row = list.FocusedRow();
    if (row >= 0) {
        const QString name = list.Item(row).Name;
        // The id offered comes from GetMID, given the item's current ID; the dialog may change it.
        QString id = GetMID(name, list.Item(row).ID, kind);
        const bool confirmed = AskForID(this, QStringLiteral("Musicbrainz ID"), name, id);
        // The id from the dialog is written to the row whether or not it was confirmed, provided
        // the item is still there. Only a confirmation stores it with ChangeMID and downloads the
        // item's pictures.
        if (stillThere(list, row, name)) {
            list.SetField(row, &TDBData::ID, id);
            if (confirmed) {
                ChangeMID(list.Item(row), id, kind);
                // actSUpdateExecute downloads the focused item's pictures as a single-item job.
                actSUpdateExecute();
            }
        }
    }
    list.Refresh(row);
    Tree(TListTree(tab))->viewport()->update();
    ProcessMessages();
}

void TfrmMain::actSetTMDBIDExecute()
{
    if (ActiveTab() != ltCollections)
        return;
    TItemList &list = List(ltCollections);
    const int row = list.FocusedRow();
    if (row >= 0) {
        const QString name = list.Item(row).Name;
        // Collections keep their TMDB id in the Add field.
        QString id = GetTMDBID(name, list.Item(row).Add);
        const bool confirmed = AskForID(this, QStringLiteral("TheMovieDB ID"), name, id);
        if (stillThere(list, row, name)) {
            list.SetField(row, &TDBData::Add, id);
            if (confirmed) {
                SetTMDBID(name, id);
                // The collection's old pictures are deleted before pictures for the new id are
                // downloaded.
                DeleteCollectionPictures(name);
                actSUpdateExecute();
            }
        }
    }
    list.Refresh(row);
    Tree(ltCollections)->viewport()->update();
    ProcessMessages();
}

void TfrmMain::downloadArt(TDownloadMethod method)
{
    if (!onListTab())
        return;
    const TListTree tree = activeList();
    // A single item's download skips the opening event pump; whole-list downloads pump.
    const TFrameOptions::TPump pump = method == dmSingle ? TFrameOptions::TPump::NoPump : TFrameOptions::TPump::Pump;
    CommandFrame({pump, TFrameOptions::TRefresh::KeepDoneAndCleared}, [this, tree, method] {
        // The tree's value serves as its TGetDB kind.
        DownloadArt(TGetDB(tree), List(tree), *m_statusBar, method);
        return TFrameEnd::Restore;
    });
    Tree(tree)->viewport()->update();
}

void TfrmMain::actDownloadExecute()
{
    downloadArt(dmAll);
}

void TfrmMain::actUpdateExecute()
{
    downloadArt(dmUpdate);
}

void TfrmMain::actSUpdateExecute()
{
    downloadArt(dmSingle);
}

void TfrmMain::actYoutubeExecute()
{
    if (ActiveTab() != ltArtists)
        return;
    CommandFrame({TFrameOptions::TPump::Pump, TFrameOptions::TRefresh::KeepDoneAndCleared}, [this] {
        DownloadVideos(gdbMusic, List(ltArtists), *m_statusBar, 0);
        return TFrameEnd::Restore;
    });
    // After the frame, the Youtube button's visibility and the separators are set again.
    actYoutube->setVisible(ActiveTab() == ltArtists && Youtube);
    InitBevels();
}

void TfrmMain::actYouTubeDownloadExecute()
{
    if (ActiveTab() != ltArtists)
        return;
    // Without a focused artist nothing is downloaded, but the list still repaints.
    if (List(ltArtists).FocusedRow() >= 0) {
        CommandFrame({TFrameOptions::TPump::NoPump, TFrameOptions::TRefresh::KeepDoneAndCleared}, [this] {
            DownloadVideos(gdbMusic, List(ltArtists), *m_statusBar, 2);
            return TFrameEnd::Restore;
        });
        actYoutube->setVisible(ActiveTab() == ltArtists && Youtube);
        InitBevels();
    }
    Tree(ltArtists)->viewport()->update();
    ProcessMessages();
}

void TfrmMain::actAboutExecute()
{
    TfrmAbout about(this);
    about.exec();
}

void TfrmMain::MusicArtistTreeColumnClick(const QModelIndex &index)
{
    // Acts only on column 6 of the artist list, and only while Youtube is switched on.
    if (!Youtube || !index.isValid() || index.column() != 6)
        return;
    TItemList &list = List(ltArtists);
    // The view row is mapped to the list row before the item is read.
    const int row = m_models[ltArtists]->SourceRow(index.row());
    // Any value other than cVideoDownload flips to cVideoDownload; cVideoDownload flips to
    // cVideoSkip.
    const QString flag = list.Item(row).HYT != cVideoDownload ? cVideoDownload : cVideoSkip;
    // The screen shows what is stored: no flip without a place to keep it.
    if (!SetDownload(list.Item(row).Name, flag == cVideoDownload, gdbMusic)) {
        const QString why = NoIDRowText(list.Item(row).Name);
        // Panel 4 and a warning log line say why the flag could not be stored.
        m_statusBar->SetPanelText(4, why);
        AddLogLine(why, llWarning);
        return;
    }
    list.SetField(row, &TDBData::HYT, flag);
}

void TfrmMain::setTrayHint(const QString &text)
{
    SetTrayHint(text);
}

void TfrmMain::TrayIconDblClick()
{
    // Brings the window back from the tray or the taskbar: shown normal, raised and active.
    showNormal();
    raise();
    activateWindow();
}

bool TfrmMain::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        // ApplicationEventsHint: the long part of the hint goes to panel 4;
        // when the pointer leaves, what the panel showed before comes back.
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        // An empty tip restores the resting text, that is, a job ending or a read error.
        m_statusBar->SetPanelText(TStatusBar::TextPanel, tip.isEmpty() ? restingText() : tip);
        // Returning true keeps QMainWindow from showing the tip as the status bar's temporary
        // message over the panels.
        return true;
    }
    return QMainWindow::event(event);
}

void TfrmMain::changeEvent(QEvent *event)
{
    // The base handler runs first. The hide is queued, so it happens after the state change has
    // finished.
    QMainWindow::changeEvent(event);
    // Minimised, the window lives in the tray; without a tray it stays on the
    // taskbar, or nothing would bring it back.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_trayIcon->isVisible())
        QTimer::singleShot(0, this, &QWidget::hide);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // FormCloseQuery, then FormClose: a running job sees the flag at its next
    // item and returns; then the message loop ends.  (Stopping monitoring on
    // the "Monitoring" tab joins with monitoring itself.)
    RequestStop();
    // Monitoring is stopped only in monitoring mode.
    if (MoniMode)
        m_monitor->StopMonitoring();
    // During the window's creation no message loop runs yet for quit() to
    // end; the start asks CloseRequested() before it runs one.
    m_closeRequested = true;
    // Placement and pane visibility are saved in every mode; the lists' view state only in an
    // interactive run, just as FormCreate restores it only then.
    RememberMainWindowPlacement(*this);
    PicturePane->RememberVisibility();
    if (!AutoMode && !MoniMode)
        rememberViewState();
    event->accept();
    // Accepting and quitting ends the program instead of only hiding the window.
    QCoreApplication::quit();
}

void TfrmMain::ReceiveMessage(const QString &received)
{
    // At most 100 characters of the request are used, trimmed.
    const QString text = received.left(100).trimmed();
    WriteLog(4, QStringLiteral("- Request from another copy: ") + text);
    const QString title = BalloonTitle();
    // A scheduled "/auto" finds the window open as often as not; it runs the
    // jobs here then, as in a monitoring copy.  (A copy in automation is
    // running them already.)
    if (text == cRunAutoRequest && !AutoMode) {
        AddLogLine(QStringLiteral("Automation flag recieved..."), llInfo);
        // The request is queued, and RunAutomationWhenIdle then waits until nothing else runs.
        QTimer::singleShot(0, this, &TfrmMain::RunAutomationWhenIdle);
        return;
    }
    if (text == cRunAutoRequest) {
        m_trayIcon->showMessage(title, QStringLiteral("The automatic run is already in progress."),
                                QSystemTrayIcon::Information);
        return;
    }
    // Any other text shows as a tray balloon and brings the window forward.
    m_trayIcon->showMessage(title, text, QSystemTrayIcon::Information);
    // Started again by hand: the user is looking for the window.  (A copy in
    // automation never shows it.)
    if (text != cRunAutoRequest && !AutoMode)
        TrayIconDblClick();
}

void TfrmMain::RunAutomationWhenIdle()
{
    // The request may arrive while a job pumps events (a reader, a command's
    // job) or while a modal dialog runs its own loop; waiting for either
    // inside its pumping would never end, and running automation nested in
    // it would pull the job's lists or the dialog's item away under it.  The
    // run is put off instead.
    if (ProcessBusy || m_inFrame || m_monitor->Busy() || QApplication::activeModalWidget()) {
        // Checked again every 500 ms until none of the four conditions holds.
        QTimer::singleShot(500, this, &TfrmMain::RunAutomationWhenIdle);
        return;
    }
    m_trayIcon->showMessage(BalloonTitle(),
                            QStringLiteral("Automatic run started: the configured jobs run now."),
                            QSystemTrayIcon::Information);
    // In monitoring mode, monitoring runs the automation itself.
    if (MoniMode) {
        m_monitor->RunAutomation(); // monitoring holds the commands and re-reads the lists itself
        return;
    }
    // In the open window the run is a command like the others: the work
    // commands off, Stop shown, on lists read afresh.
    CommandFrame({TFrameOptions::TPump::Pump, TFrameOptions::TRefresh::ResetAll}, [this] {
        AddLogLine(QStringLiteral("Get data from DBs for automation mode..."), llInfo);
        // The lists are read and sorted inside the frame, so the ResetAll counters reflect the
        // fresh lists.
        ReadLists();
        AddLogLine(QStringLiteral("Start automation..."), llInfo);
        m_monitor->RunAutomation();
        // m_stopRequested, set by actStopExecute during this frame, chooses the closing line.
        AddLogLine(m_stopRequested ? QStringLiteral("Automatic run stopped.") : QStringLiteral("Automatic run complete."),
                   llInfo);
        return TFrameEnd::Restore;
    });
}

void TfrmMain::ShowMonitoring(bool on)
{
    // All seven list tabs come back, whatever the switches say.
    for (int tab = 0; tab < cListTreeCount; ++tab)
        Pages->setTabVisible(tab, !on);
    if (!on) {
        ReleaseCommands();
        return;
    }
    // Holding the commands makes CommandFrame leave them off after any frame, until
    // ReleaseCommands.
    m_commandsHeld = true;
    setWorkCommandsEnabled(false);
    actStop->setVisible(true);
    InitBevels();
}

// Example: in the open window (MoniMode off), a Stop press makes this false; in monitoring mode a
// Stop press alone leaves it true while Stop is shown.
bool TfrmMain::StopVisible() const
{
    // A window that is closing runs no further step either; nor does an
    // automatic run in the open window once the user pressed Stop (while
    // monitoring, Stop on a list tab ends only the job under way).
    return actStop->isVisible() && !m_closeRequested && (MoniMode || !m_stopRequested);
}

void TfrmMain::ReadLists()
{
    // Reading replaces every list's rows, so all trees are sorted again afterwards.
    ReadAllLists();
    SortTrees();
}
