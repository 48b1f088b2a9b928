// The Secret Service (and whatever else QtKeychain speaks to) through QtKeychain.
#include "config/uCredentialStore.h"

#include "common/uConst.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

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

} // namespace

namespace CredentialStore {

TCredentialReply Read(const QString &account)
{
    auto *job = new QKeychain::ReadPasswordJob(cAppTitle);
    job->setKey(account);
    return runJob(job);
}

TCredentialStatus Write(const QString &account, const QString &secret)
{
    auto *job = new QKeychain::WritePasswordJob(cAppTitle);
    job->setKey(account);
    job->setTextData(secret);
    return runJob(job).status;
}

TCredentialStatus Remove(const QString &account)
{
    auto *job = new QKeychain::DeletePasswordJob(cAppTitle);
    job->setKey(account);
    return runJob(job).status;
}

} // namespace CredentialStore
