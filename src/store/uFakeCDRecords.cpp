/*
 * Keeps which items of a kind carry a fake disc picture, as rows of the FakeCD table with Name set
 * to the store key and Type set to the kind's tag. A read falls back to the old .fakecd file's
 * boolean when LastDBResult is not set after the select. Forgetting an item deletes its rows and
 * also its key in the old file. TFakeCDLookup reads one kind's names once, from the key column of
 * DBSelectAll's hash.
 */
#include "store/uFakeCDRecords.h"

#include "config/uSettings.h"
#include "store/uIniFile.h"
#include "store/uQuorDB.h"

namespace {

const QString cFakeCD = QStringLiteral("FakeCD");
const QString cType = QStringLiteral("Type");
const QString cName = QStringLiteral("Name");

// The old file holds one boolean per key in its section "FakeCD"; it is read
// and cleaned, never added to.
TIniFile oldFile()
{
    return TIniFile(OldDataFile(QStringLiteral(".fakecd")));
}

void forgetInOldFile(const QString &key)
{
    TIniFile old = oldFile();
    if (old.Exists())
        old.DeleteKey(cFakeCD, key);
}

} // namespace

bool FakeCDRecorded(const QString &Key, TGetDB Kind)
{
    const QString key = StoreKey(Key);
    DBSelect(cFakeCD, cName, key, cType, QString(), SQLWhere({cType}, {KindTag[Kind]}));
    if (LastDBResult)
        return true;
    return oldFile().ReadBool(cFakeCD, key, false);
}

bool HasFakeCD(const QString &Key, TGetDB Kind)
{
    return FakeCDIgnore && FakeCDRecorded(Key, Kind);
}

void RecordFakeCD(const QString &Key, TGetDB Kind)
{
    DBInsert(cFakeCD, {cType, cName}, {KindTag[Kind], StoreKey(Key)}, TSQL());
}

void ForgetFakeCD(const QString &Key, TGetDB Kind)
{
    const QString key = StoreKey(Key);
    DBDeleteWhere(cFakeCD, {cType, cName}, {KindTag[Kind], key});
    forgetInOldFile(key);
}

void ForgetFakeCDAll(const QString &Key)
{
    const QString key = StoreKey(Key);
    DBDeleteWhere(cFakeCD, {cName}, {key});
    forgetInOldFile(key);
}

TFakeCDLookup::TFakeCDLookup(TGetDB Kind)
    : m_kind(Kind)
{
    // The old file is kept only when it exists, so Has skips the file check for a library without
    // one.
    if (TIniFile old = oldFile(); old.Exists())
        m_oldFile = old;
    // With FakeCDIgnore off, Has always answers false, so the rows are never read.
    if (!FakeCDIgnore)
        return;
    const QHash<QString, QString> rows = DBSelectAll(cFakeCD, cName, cType, SQLWhere({cType}, {KindTag[Kind]}));
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
        m_keys.insert(it.key());
}

bool TFakeCDLookup::Has(const QString &Key) const
{
    if (!FakeCDIgnore)
        return false;
    if (m_keys.contains(StoreKey(Key)))
        return true;
    // A key missing from the loaded set goes to HasFakeCD only when the old file has a value for
    // it. That call re-reads the database and the old file for this one item.
    return m_oldFile && m_oldFile->ValueExists(cFakeCD, StoreKey(Key)) && HasFakeCD(Key, m_kind);
}
