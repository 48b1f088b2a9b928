#pragma once
// The main window.

#include <QMainWindow>

class QSystemTrayIcon;

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    QSystemTrayIcon *TrayIcon() const { return m_trayIcon; }

public Q_SLOTS:
    // A request handed over by a later copy of the program.
    void ReceiveMessage(const QString &text);

private:
    void RunAutomationWhenIdle();

    QSystemTrayIcon *m_trayIcon = nullptr;
};

extern TfrmMain *frmMain;
