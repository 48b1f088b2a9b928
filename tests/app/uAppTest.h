#pragma once
// A private test folder with the log file on at its most detailed level, for
// tests that check what the window and its helpers write.
#include "common/uLogging.h"
#include "platform/uPlatform.h"
#include "support/uTestEnv.h"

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
};

} // namespace QuorTest
