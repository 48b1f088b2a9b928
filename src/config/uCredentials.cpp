#include "config/uCredentials.h"

#include "common/uConst.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

TCredentialBackend backendInUse = TCredentialBackend::System;

TCredentialStatus statusOf(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return TCredentialStatus::Done;
    case QKeychain::EntryNotFound:
        return TCredentialStatus::NotFound;
    default:
        return TCredentialStatus::Unavailable;
    }
}

// Runs `job` and waits for its answer, at most cCredentialAnswerMs.  The answer
// is taken inside the finished signal because the job deletes itself right
// after it, also when it finishes after the wait gave up on it; the connection
// ends with the local loop, so a late answer reaches nothing here.
TCredentialReply runJob(QKeychain::Job *job)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never a plain-text copy of the secret
    TCredentialReply reply;
    bool finished = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
        finished = true;
        reply.status = statusOf(*done);
        if (const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done); read && reply.status == TCredentialStatus::Done)
            reply.secret = read->textData();
        loop.quit();
    });
    QTimer::singleShot(cCredentialAnswerMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return reply;
}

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
    auto *job = new QKeychain::ReadPasswordJob(cAppTitle);
    job->setKey(account);
    return runJob(job);
}

TCredentialStatus StoreCredential(const QString &account, const QString &secret)
{
    if (!storeReachable())
        return TCredentialStatus::Unavailable;
    QKeychain::Job *job = nullptr;
    if (secret.isEmpty()) {
        auto *remove = new QKeychain::DeletePasswordJob(cAppTitle);
        remove->setKey(account);
        job = remove;
    } else {
        auto *write = new QKeychain::WritePasswordJob(cAppTitle);
        write->setKey(account);
        write->setTextData(secret);
        job = write;
    }
    const TCredentialStatus status = runJob(job).status;
    // Removing an entry that is not there leaves the store as wanted.
    return status == TCredentialStatus::NotFound ? TCredentialStatus::Done : status;
}
