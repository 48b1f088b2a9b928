#include "app/uMain.h"

#include "app/uStartup.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "monitor/uMonitor.h"
#include "platform/uPlatform.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

TfrmMain *frmMain = nullptr;

TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(cAppTitle + QLatin1Char(' ')
                   + FormatFileVersion(Platform::ExecutablePath(), QStringLiteral("#vma.#vmi build #vbd"))
                   + QStringLiteral(" [") + cBuildTag + QLatin1Char(']'));
    auto *label = new QLabel(cAppTitle, this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(800, 500);

    m_trayIcon = new QSystemTrayIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon), this);
    m_trayIcon->setToolTip(cAppTitle);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_trayIcon->show();
    frmMain = this;
}

TfrmMain::~TfrmMain()
{
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::ReceiveMessage(const QString &received)
{
    const QString text = received.left(100).trimmed();
    WriteLog(4, QStringLiteral("- Request from another copy: ") + text);
    const QString title = QStringLiteral("Quor Tools v ") + VersionText();
    if (text == cRunAutoRequest && MoniMode) {
        WriteLog(1, QStringLiteral("Automation flag recieved..."));
        QTimer::singleShot(0, this, &TfrmMain::RunAutomationWhenIdle);
        m_trayIcon->showMessage(title, QString(), QSystemTrayIcon::Information);
        return;
    }
    m_trayIcon->showMessage(title, text, QSystemTrayIcon::Information);
}

void TfrmMain::RunAutomationWhenIdle()
{
    // The request may arrive while a job pumps events; waiting for the job
    // inside its own pumping would never end, so the run is put off instead.
    if (ProcessBusy) {
        QTimer::singleShot(500, this, &TfrmMain::RunAutomationWhenIdle);
        return;
    }
    RunAutomation();
}
