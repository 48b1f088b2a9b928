// The Windows Credential Manager: one generic credential per setting, named
// "Quor Tools/<setting>", kept for the user on this computer.  The secret is
// stored as UTF-8.
#include "config/uCredentialStore.h"

#include "common/uConst.h"

#include <windows.h>
#include <wincred.h>

namespace {

std::wstring targetOf(const QString &account)
{
    // The target is the app title, a slash and the account, so one account maps to one generic
    // credential.
    return (cAppTitle + QLatin1Char('/') + account).toStdWString();
}

TCredentialStatus statusOfError(DWORD error)
{
    // Only a missing entry counts as NotFound; every other error code becomes Unavailable.
    return error == ERROR_NOT_FOUND ? TCredentialStatus::NotFound : TCredentialStatus::Unavailable;
}

} // namespace

namespace CredentialStore {

TCredentialReply Read(const QString &account)
{
    TCredentialReply reply;
    const std::wstring target = targetOf(account);
    PCREDENTIALW credential = nullptr;
    // On failure nothing was allocated, so there is nothing to free; the last error code picks the
    // status.
    if (!::CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        reply.status = statusOfError(::GetLastError());
        return reply;
    }
    // The blob is decoded as UTF-8 using its byte size, matching how Write stores it, so no
    // terminator is expected.
    reply.secret = QString::fromUtf8(reinterpret_cast<const char *>(credential->CredentialBlob),
                                     qsizetype(credential->CredentialBlobSize));
    reply.status = TCredentialStatus::Done;
    ::SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    ::CredFree(credential);
    // The secret lives on in the QString after the API's buffer has been wiped and freed with
    // CredFree.
    return reply;
}

TCredentialStatus Write(const QString &account, const QString &secret)
{
    std::wstring target = targetOf(account);
    std::wstring user = account.toStdWString();
    // This UTF-8 copy is wiped after the write, whether or not the write succeeded.
    QByteArray blob = secret.toUtf8();
    CREDENTIALW credential = {};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.CredentialBlobSize = DWORD(blob.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    // The credential is kept for later logon sessions on this computer.
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    const bool written = ::CredWriteW(&credential, 0);
    ::SecureZeroMemory(blob.data(), size_t(blob.size()));
    return written ? TCredentialStatus::Done : TCredentialStatus::Unavailable;
}

TCredentialStatus Remove(const QString &account)
{
    const std::wstring target = targetOf(account);
    // Deleting an entry that is not there fails with ERROR_NOT_FOUND, which is reported as
    // NotFound.
    if (::CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0))
        return TCredentialStatus::Done;
    return statusOfError(::GetLastError());
}

} // namespace CredentialStore
