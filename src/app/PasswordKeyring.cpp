/*
 * Keeps an office library's password in the desktop keyring through QtKeychain when built with
 * BID_KEYCHAIN; otherwise reads and writes return false and a write explains that there is no
 * keyring. Entries are filed under one fixed service name and a key built from the library's
 * connection settings. Each job runs to its end before the call returns.
 */
#include "app/PasswordKeyring.h"

#ifdef BID_KEYCHAIN
#include <qt6keychain/keychain.h>

#include <QEventLoop>
#endif

namespace app {

namespace {

const char* const kKeyringService = "bid 단가 라이브러리";

#ifdef BID_KEYCHAIN
// Runs a keyring job to its end (the jobs report through a signal).
void RunJob(QKeychain::Job& job)
{
    // The job lives on the caller's stack, so auto-delete must stay off. With the insecure
    // fallback off, the password is never written to a plain file when no keyring answers.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    // A local event loop turns the asynchronous job into a blocking call: the loop quits on
    // finished. The connection is made before start, so the signal is not missed.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}
#endif

} // namespace

bool KeyringBuiltIn()
{
#ifdef BID_KEYCHAIN
    return true;
#else
    return false;
#endif
}

std::string KeyringKey(const library::LibraryConfig& config)
{
    // For example user "estimator", host "db", port 5432 and database "bid" give
    // "estimator@db:5432/bid".
    return config.user + "@" + config.host + ":" + std::to_string(config.port) + "/" + config.database;
}

bool ReadKeyringPassword(const library::LibraryConfig& config, std::string& password)
{
#ifdef BID_KEYCHAIN
    QKeychain::ReadPasswordJob job(QString::fromUtf8(kKeyringService));
    job.setKey(QString::fromStdString(KeyringKey(config)));
    RunJob(job);
    // Any error, including no stored entry, leaves password untouched and returns false.
    if (job.error() != QKeychain::NoError)
        return false;
    password = job.textData().toStdString();
    return true;
#else
    (void)config;
    (void)password;
    return false;
#endif
}

bool WriteKeyringPassword(const library::LibraryConfig& config, const std::string& password, std::string& error)
{
#ifdef BID_KEYCHAIN
    QKeychain::WritePasswordJob job(QString::fromUtf8(kKeyringService));
    job.setKey(QString::fromStdString(KeyringKey(config)));
    job.setTextData(QString::fromStdString(password));
    RunJob(job);
    if (job.error() != QKeychain::NoError) {
        error = job.errorString().toStdString();
        return false;
    }
    return true;
#else
    (void)config;
    (void)password;
    error = "이 프로그램에는 데스크톱 키링 기능이 없습니다.";
    return false;
#endif
}

} // namespace app
