#include "config/uCredentials.h"

#include "config/uCredentialStore.h"

#include <QCoreApplication>

namespace {

TCredentialBackend backendInUse = TCredentialBackend::System;

bool storeReachable()
{
    // The wait needs an event loop, and so do the store's replies.
    return backendInUse == TCredentialBackend::System && QCoreApplication::instance() != nullptr;
}

} // namespace

void SetCredentialBackend(TCredentialBackend backend)
{
    backendInUse = backend;
}

TCredentialBackend CredentialBackend()
{
    return backendInUse;
}

TCredentialReply ReadCredential(const QString &account)
{
    if (!storeReachable())
        return TCredentialReply{};
    return CredentialStore::Read(account);
}

TCredentialStatus StoreCredential(const QString &account, const QString &secret)
{
    if (!storeReachable())
        return TCredentialStatus::Unavailable;
    const TCredentialStatus status =
        secret.isEmpty() ? CredentialStore::Remove(account) : CredentialStore::Write(account, secret);
    // Removing an entry that is not there leaves the store as wanted.
    return status == TCredentialStatus::NotFound ? TCredentialStatus::Done : status;
}
