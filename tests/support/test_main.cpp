// main() of every test program: private folders for the whole process before
// anything can touch settings, then the application object (offscreen).
#include "support/uTestEnv.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    int code = 0;
    {
        QTemporaryDir processFolder;
        QuorTest::UseFolders(processFolder.path());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        code = RUN_ALL_TESTS();
    }
    QuorTest::EndTestProcess(code);
}
