#pragma once
// A proxy address may carry a user and password ("user:password@host:port", with or without a
// scheme). The password never goes to the settings file: the address is kept without it, the
// password in the secret store, and the box shows it masked.
#include <QString>

namespace orbvane {

struct ProxyParts {
    QString address;   // the address without the password: "user@host:port"
    QString password;  // empty when none was given
    bool hasUser = false;
};

ProxyParts SplitProxyPassword(const QString& text);
// The address with the password put back, as the transfer needs it.
QString JoinProxyPassword(const QString& address, const QString& password);
// What the proxy box shows: the password as bullets ("user:••••••@host:port"); an address
// without a user as it is.
QString MaskedProxy(const QString& address);
// The key of the address's password in the secret store.
QString ProxySecretKey(const QString& address);

}  // namespace orbvane
