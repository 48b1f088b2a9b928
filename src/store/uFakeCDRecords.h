#pragma once
// Movies and albums whose disc picture was made by the fake CD maker.

#include "library/uDBData.h"

#include <QString>

// True when a fake disc picture is recorded for the item and FakeCDIgnore is
// on; always false while FakeCDIgnore is off.
bool HasFakeCD(const QString &Key, TGetDB Kind);
void RecordFakeCD(const QString &Key, TGetDB Kind);
void ForgetFakeCD(const QString &Key, TGetDB Kind);
void ForgetFakeCDAll(const QString &Key);
