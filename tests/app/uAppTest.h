#pragma once
// A private test folder with the log file on at its most detailed level, for
// tests that check what the window and its helpers write; and the same for
// tests of the main window.
#include "app/uMain.h"
#include "app/uStartup.h"
#include "common/uLogging.h"
#include "platform/uPlatform.h"
#include "support/uTestEnv.h"

#include <QTest>

#include <memory>

namespace QuorTest {

class TLoggedTest : public TIsolatedTest
{
protected:
    void SetUp() override
    {
        TIsolatedTest::SetUp();
        auto settings = Platform::OpenSettings();
        settings->setValue(QStringLiteral("log/Debug"), 4);
        Platform::CommitSettings(*settings);
        ASSERT_TRUE(StartLog());
    }

    // The log file's lines, "Log started..." first.
    QStringList FileLines() const { return LogLines(ProgramFolder() + QStringLiteral("/QuorTools.log")); }

    // The main window as the program creates it, shown.
    static std::unique_ptr<TfrmMain> ShowMainWindow()
    {
        auto window = std::make_unique<TfrmMain>();
        window->resize(1000, 600);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
};

class TWindowTest : public TLoggedTest
{
protected:
    void TearDown() override
    {
        AutoMode = MoniMode = false;
        TLoggedTest::TearDown();
    }

    // The window as the program creates it, shown at a size of its own.
    std::unique_ptr<TfrmMain> Create()
    {
        auto window = std::make_unique<TfrmMain>();
        window->resize(1000, 600);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
};

} // namespace QuorTest
