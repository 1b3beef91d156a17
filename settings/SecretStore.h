#pragma once
// Passwords the user gave (a proxy's), kept out of the settings file: in the desktop's secret
// service, through QtKeychain, when one answers; otherwise in this process's memory only, for
// the session, so they are asked for again in the next one.
#include <QHash>
#include <QString>

namespace orbvane {

class SecretStore {
public:
    // The program's one store (the user interface thread's: the service is asked through its
    // event loop).
    static SecretStore& Instance();

    // Keeps secret under key. True when the secret service took it; false when it is kept in
    // memory only (no service, or it refused).
    bool Put(const QString& key, const QString& secret);
    // The secret under key, from memory or the service; a null string when none is known.
    QString Get(const QString& key);
    // Off: memory only, the service never asked (tests, and machines without a desktop).
    void SetServiceEnabled(bool enabled) { serviceEnabled_ = enabled; }
    // Why the last request to the service failed, or empty.
    const QString& LastServiceError() const { return lastError_; }

private:
    QHash<QString, QString> memory_;
    bool serviceEnabled_ = true;
    bool serviceMissing_ = false;  // asked once and no service answered: not asked again
    QString lastError_;
};

}  // namespace orbvane
