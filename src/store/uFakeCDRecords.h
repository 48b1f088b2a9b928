#pragma once
// Movies and albums whose disc picture was made by the fake CD maker.

#include "library/uDBData.h"
#include "store/uIniFile.h"

#include <QSet>
#include <QString>

#include <optional>

// True when a fake disc picture is recorded for the item and FakeCDIgnore is
// on; always false while FakeCDIgnore is off.
bool HasFakeCD(const QString &Key, TGetDB Kind);
// Whether a fake disc picture is recorded for the item, whatever FakeCDIgnore
// says: the question before a disc picture on disk may be replaced by a new
// fake (a recorded fake may, a real one never).
bool FakeCDRecorded(const QString &Key, TGetDB Kind);
void RecordFakeCD(const QString &Key, TGetDB Kind);
void ForgetFakeCD(const QString &Key, TGetDB Kind);
void ForgetFakeCDAll(const QString &Key);

// The fake-disc records of one kind, read at once, for the readers that test
// a whole library: Has() answers like HasFakeCD without opening the database
// for every item.  A key the database does not know goes the long way only
// when the old file holds it.
class TFakeCDLookup
{
public:
    explicit TFakeCDLookup(TGetDB Kind);
    bool Has(const QString &Key) const;

private:
    TGetDB m_kind;
    std::optional<TIniFile> m_oldFile; // when one exists
    QSet<QString> m_keys;
};
