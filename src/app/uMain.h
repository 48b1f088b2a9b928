#pragma once
// The main window: one tab per list, the welcome and monitoring tabs, the
// command buttons, the status bar and the tray icon, and the commands the
// buttons and menus run.
//
// Components carry the names the rest of the program and its tests know them
// by (actDB, SeriesTree, ...), as public members: the window is their owner,
// everybody else only reads or triggers them.

#include "app/uListView.h"
#include "app/uMainLog.h"
#include "app/uTrees.h"
#include "common/uConst.h"
#include "common/uStatusBar.h"
#include "library/uItemList.h"
#include "monitor/uMonitor.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QProgressBar;
class QSystemTrayIcon;
class QTabWidget;
class QToolBar;
class TMonitorTimer;
class TPicturePane;
class TPreviewWindow;
struct TTaskbarProgress;

// The status bar: five text panels and the progress bar that mirrors the
// taskbar progress.
class TStatusPanels : public QStatusBar, public TStatusBar
{
    Q_OBJECT
public:
    explicit TStatusPanels(QWidget *parent = nullptr);

    void SetPanelText(int panel, const QString &text) override;
    QString PanelText(int panel) const override;

    QProgressBar *ProgressBar() const { return m_progress; }
    void ShowProgress(const TTaskbarProgress &progress);

private:
    std::array<QLabel *, PanelCount> m_panels{};
    QProgressBar *m_progress = nullptr;
};

enum class TResetCounters {
    All,                // all four counters start from zero
    KeepDoneAndCleared, // "D:" and "C:" keep what the last job counted
    KeepAll,            // a job is counting: no counter changes, the panels only
                        // show the active list's "A:" and "M:" besides the job's "D:" and "C:"
};

// How a command frame ends.
enum class TFrameEnd {
    Restore,      // Stop hidden, the commands enabled again
    KeepDisabled, // monitoring started: Stop stays, the commands stay off
};

struct TFrameOptions {
    enum class TPump { Pump, NoPump } pump = TPump::Pump; // let events run before the job
    enum class TRefresh { ResetAll, KeepDoneAndCleared, None } refresh = TRefresh::None;
};

class TfrmMain : public QMainWindow, private TMonitorHost
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    QSystemTrayIcon *TrayIcon() const { return m_trayIcon; }
    // Monitoring and automation, run on this window's lists.
    TMonitor &Monitor() { return *m_monitor; }

    // Whether the window was closed (tray Exit, window close, the end of the
    // session); a close during the window's creation ends the program as soon
    // as the creation is over.
    bool CloseRequested() const { return m_closeRequested; }

    TItemList &List(TListTree tree) { return *m_lists[size_t(tree)]; }
    TListView *Tree(TListTree tree) const { return m_trees[size_t(tree)]; }
    TStatusPanels *Panels() const { return m_statusBar; }
    TLogModel &LogModel() { return *m_log; }

    // The active tab's index (0..8; see uTrees.h).
    int ActiveTab() const;
    // Switches tabs the way the user does (the page-change rules run).
    void SetActiveTab(int tab);

    // Reads every list anew, as the window's creation does; `step`, when
    // given, hears the name of each list before it is read.
    void ReadAllLists(const std::function<void(const QString &list)> &step = {});

    void InitSBPanels(TResetCounters reset);
    void InitTrees();
    void SortTrees();
    void InitBevels();
    void PagesChange();
    // Focuses the active list: its first row when none is, and the keyboard.
    void FocusActiveList();
    // Shows or hides one "setting" column; false when the tree has no such column.
    bool SetSettingColumnVisible(TListTree tree, int column, bool visible);

    // The frame around every command that runs a job: the work commands and
    // the popup commands off, Stop shown, taskbar progress, then everything
    // restored however the job ended.  Jobs that throw are logged.
    void CommandFrame(const TFrameOptions &options, const std::function<TFrameEnd()> &job);
    // Ends the hold of a frame that ended with TFrameEnd::KeepDisabled
    // (monitoring stopped): Stop hidden, the work commands enabled again.
    // Until then every later frame (a popup command's) leaves them held.
    void ReleaseCommands();

    // Commands.
    QAction *actSettings = nullptr;
    QAction *actDB = nullptr;
    QAction *actDownload = nullptr;
    QAction *actUpdate = nullptr;
    QAction *actClear = nullptr;
    QAction *actPreview = nullptr;
    QAction *actYoutube = nullptr;
    QAction *actStop = nullptr;
    QAction *actEditMusic = nullptr;
    QAction *actAbout = nullptr;
    QAction *actExit = nullptr;
    QAction *actSUpdate = nullptr;
    QAction *actMID = nullptr;
    QAction *actGMID = nullptr;
    QAction *actSetTMDBID = nullptr;
    QAction *actYouTubeDownload = nullptr;

    // Separators between the buttons (InitBevels) and in the list popup menu.
    QAction *Bevel1 = nullptr; // DB | Download
    QAction *Bevel2 = nullptr; // Update | Clear
    QAction *Bevel3 = nullptr; // Clear | Preview
    QAction *Bevel4 = nullptr; // Youtube | Stop
    QAction *mnuPopupSeparator1 = nullptr;
    QAction *mnuPopupSeparator2 = nullptr;

    QTabWidget *Pages = nullptr;
    QMenu *ListPopupMenu = nullptr;
    QMenu *TrayMenu = nullptr;
    QToolBar *Buttons = nullptr;
    TLogView *MainLog = nullptr;
    // The pictures of the active list's focused item, in a dock beside the lists.
    TPicturePane *PicturePane = nullptr;
    // The Preview command's window, made at its first use.
    TPreviewWindow *PreviewWindow() const { return m_preview; }
    // Drives monitoring every MonitorInt minutes; stopped while monitoring is off.
    TMonitorTimer *TimerMonitor = nullptr;

public Q_SLOTS:
    // A request handed over by a later copy of the program.
    void ReceiveMessage(const QString &text);

    // Sets the popup menu's items for the active tab (ListPopupMenuPopup).
    void ListPopupMenuPopup();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void createActions();
    void createPages();
    void createMenus();
    void createTray();
    void createPicturePane();
    void FormCreate();

    void setWorkCommandsEnabled(bool enabled);
    void setPopupCommandsEnabled(bool enabled);
    void setTrayHint(const QString &text);
    TListTree activeList() const;
    bool onListTab() const;
    // The download job on the active list tab, in its command frame.
    void downloadArt(TDownloadMethod method);
    // Panel 4 when no hint or job uses it: why the active list could not be read.
    QString restingText() const;
    // Puts how the frame's job ended into the status bar of `tab`.
    void showJobEnding(int tab, const TFrameOptions &options, int logStart);

    void actDBExecute();
    void actClearExecute();
    // Asks before Clear deletes `unused`; false: nothing is to be deleted.
    bool ConfirmClear(const QStringList &unused);
    void actStopExecute();
    void actPreviewExecute();
    void actMIDExecute();
    void actSetTMDBIDExecute();
    void actDownloadExecute();
    void actUpdateExecute();
    void actSUpdateExecute();
    void actYoutubeExecute();
    void actYouTubeDownloadExecute();
    void actAboutExecute();
    void actSettingsExecute();
    // The lists read anew after the settings changed, once no job runs.
    void readListsAfterSettings();
    void actEditMusicExecute();
    void MusicArtistTreeColumnClick(const QModelIndex &index);
    void TrayIconDblClick();
    void RunAutomationWhenIdle();
    // The tab, each list's sort and focused item as the user left them.
    void rememberViewState() const;
    void restoreViewState();

    // TMonitorHost
    TItemList &MediaList(TGetDB kind) override { return List(TListTree(kind)); }
    TItemList &CleanList() override { return List(ltClean); }
    TItemList &ExtraList() override { return List(ltDBs); }
    TStatusBar &StatusBar() override { return *m_statusBar; }
    void ShowMonitoring(bool on) override;
    bool StopVisible() const override;
    void ReadLists() override;

    std::array<std::unique_ptr<TItemList>, cListTreeCount> m_lists;
    std::array<TTreeModel *, cListTreeCount> m_models{};
    std::array<TListView *, cListTreeCount> m_trees{};
    std::unique_ptr<TLogModel> m_log;
    std::unique_ptr<TMonitor> m_monitor;
    TStatusPanels *m_statusBar = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    bool m_inFrame = false;
    bool m_closeRequested = false;
    TPreviewWindow *m_preview = nullptr;
    bool m_stopRequested = false; // Stop pressed during the current command frame
    // How the last command frame's job ended, shown on the tab it ran for.
    QString m_jobEnding;
    int m_jobEndingTab = -1;
    bool m_commandsHeld = false; // a frame ended with TFrameEnd::KeepDisabled
};

extern TfrmMain *frmMain;
