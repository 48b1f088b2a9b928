#include "store/uQuorDBGui.h"

#include "app/uStartup.h"
#include "common/uConst.h"
#include "store/uQuorDB.h"

#include <QMessageBox>

void InstallSQLCountWarningBox()
{
    SetSQLCountWarning([](const QString &text) {
        if (AutoMode)
            return;
        // Without a parent the box is modal to the application and centred on the screen.
        QMessageBox::warning(nullptr, cAppTitle, text);
    });
}
