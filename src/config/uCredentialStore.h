#pragma once
// The system's credential store itself, under the service name "Quor Tools"
// (uCredentials.cpp decides whether it is asked at all).  One file per
// system: QtKeychain on Linux, the Credential Manager on Windows.

#include "config/uCredentials.h"

namespace CredentialStore {

TCredentialReply Read(const QString &account);
TCredentialStatus Write(const QString &account, const QString &secret);
// A missing entry answers NotFound.
TCredentialStatus Remove(const QString &account);

} // namespace CredentialStore
