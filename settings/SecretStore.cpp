#include "settings/SecretStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace orbvane {

namespace {

const QString kService = QStringLiteral("Orbvane");

// Runs a job to its end; false (with the reason) on an error or when no answer comes in time
// (a service that hangs must not freeze the program).
bool RunJob(QKeychain::Job& job, QString& error, bool& noService)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        error = QStringLiteral("the secret service did not answer");
        noService = true;
        return false;
    }
    if (job.error() == QKeychain::NoError)
        return true;
    error = job.errorString();
    noService = job.error() == QKeychain::NoBackendAvailable || job.error() == QKeychain::NotImplemented ||
                job.error() == QKeychain::OtherError;
    return false;
}

}  // namespace

SecretStore& SecretStore::Instance()
{
    static SecretStore store;
    return store;
}

bool SecretStore::Put(const QString& key, const QString& secret)
{
    memory_.insert(key, secret);
    if (!serviceEnabled_ || serviceMissing_)
        return false;
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key);
    job.setTextData(secret);
    // Never the plain-text fallback: that would be the settings file again.
    job.setInsecureFallback(false);
    return RunJob(job, lastError_, serviceMissing_);
}

QString SecretStore::Get(const QString& key)
{
    const auto known = memory_.constFind(key);
    if (known != memory_.constEnd())
        return *known;
    if (!serviceEnabled_ || serviceMissing_)
        return QString();
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key);
    job.setInsecureFallback(false);
    bool missing = false;
    if (!RunJob(job, lastError_, missing)) {
        serviceMissing_ = missing;
        return QString();
    }
    memory_.insert(key, job.textData());
    return job.textData();
}

}  // namespace orbvane
