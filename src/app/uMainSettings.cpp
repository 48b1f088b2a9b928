// The window's Settings and Edit Music commands: the dialogs they show and
// what the window applies after them.
#include "app/uMain.h"
#include "app/uReadLists.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "common/uToolsGui.h"
#include "config/uSettings.h"
#include "config/uSettingsDialog.h"
#include "editor/uEditor.h"
#include "monitor/uMonitorTimer.h"

#include <QMessageBox>
#include <QTimer>

namespace {

QString trueOrFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

void TfrmMain::actSettingsExecute()
{
    {
        TfrmSettings settings(this);
        FillSettingsDialog(settings);
        if (settings.exec() != QDialog::Accepted)
            return;
        ReadSettingsDialog(settings);
    }
    if (!SaveUserConfirmedSettings())
        QMessageBox::warning(this, cAppTitle,
                             QStringLiteral("The settings could not be saved (the log file says why). The changes "
                                            "are in force until the program ends."));
    WriteLog(9, QStringLiteral("Setting changed. Log: ") + trueOrFalse(LogConf.isLog) + QStringLiteral(". Debug level: ")
                    + QString::number(LogConf.DebugLevel));
    StopLog();
    StartLog();
    InitTrees();
    if (TimerMonitor->IsRunning()) {
        TimerMonitor->SetInterval(MonitorInt);
        AddLogLine(QStringLiteral("Change monitoring interval to ") + QString::number(MonitorInt) + QStringLiteral(" min."),
                   llInt);
        InitSBPanels(TResetCounters::All);
        return;
    }
    readListsAfterSettings();
}

void TfrmMain::readListsAfterSettings()
{
    // A job that runs now (automation that monitoring started, whose
    // message pumping let the dialog open) walks the lists: they are read
    // anew when it has ended, never under it.
    if (ProcessBusy || m_inFrame || m_monitor->Busy()) {
        QTimer::singleShot(200, this, &TfrmMain::readListsAfterSettings);
        return;
    }
    // Everything is read anew; the frame keeps the commands off meanwhile.
    CommandFrame({TFrameOptions::TPump::Pump, TFrameOptions::TRefresh::ResetAll}, [this] {
        const TWaitCursor wait;
        const auto show = [this](const QString &text) {
            Panels()->SetPanelText(TStatusBar::TextPanel, text);
            ProcessMessages();
        };
        ReadAllLists([&show](const QString &list) { show(QStringLiteral("Get data from DBs... [") + list + QLatin1Char(']')); });
        show(QStringLiteral("Sort trees..."));
        SortTrees();
        show(QString());
        return TFrameEnd::Restore;
    });
}

void TfrmMain::actEditMusicExecute()
{
    {
        TfrmEditor editor(this);
        editor.FillEditorTree(gdbMusic);
        editor.exec();
    }
    // The editor may have changed ids and flags: the artists are read anew.
    CommandFrame({TFrameOptions::TPump::Pump, TFrameOptions::TRefresh::ResetAll}, [this] {
        const TWaitCursor wait;
        ReadMediaList(gdbMusic, List(ltArtists));
        Tree(ltArtists)->SortTree();
        return TFrameEnd::Restore;
    });
}
