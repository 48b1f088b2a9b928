#pragma once
// Secrets in the operating system's credential store (Windows Credential
// Manager, the Secret Service on Linux) through QtKeychain, under the service
// name "Quor Tools" and the setting's name as the account.
//
// A store that does not answer within cCredentialAnswerMs counts as absent, so
// a hung or locked keyring never holds up the program: the caller falls back
// to the scrambled value in the settings file.  While waiting, events are
// processed (a local event loop, as the store's replies arrive through it).

#include <QString>

inline constexpr int cCredentialAnswerMs = 1000;

enum class TCredentialBackend {
    System, // the operating system's store
    None,   // no store: every call answers Unavailable at once
};

// The backend in use; System unless changed.  Tests choose None so that they
// never reach the user's keyring, or System on a private test bus.
void SetCredentialBackend(TCredentialBackend backend);
TCredentialBackend CredentialBackend();

enum class TCredentialStatus {
    Done,        // the store answered: read a secret, stored, or removed
    NotFound,    // the store answered: there is no such entry
    Unavailable, // no store, no answer in time, or the store refused (locked, denied)
};

struct TCredentialReply {
    TCredentialStatus status = TCredentialStatus::Unavailable;
    QString secret;
};

TCredentialReply ReadCredential(const QString &account);

// Stores `secret`; an empty secret removes the entry instead (a missing entry
// counts as removed).
TCredentialStatus StoreCredential(const QString &account, const QString &secret);

// Whether the status means that a store answered.
inline bool CredentialStoreAnswered(TCredentialStatus status)
{
    return status != TCredentialStatus::Unavailable;
}
