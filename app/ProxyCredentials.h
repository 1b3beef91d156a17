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

// What the proxy box shows while the user types: each character of the password a bullet, so
// the shown text and the typed one have the same length. Before the "@" is typed, "user:pass"
// cannot be told from "host:port" but by its letters: text after the first colon is masked
// unless it is all digits (a port).
QString ProxyTypingMask(const QString& text);
// The typed text after an edit the user made to the shown (masked) text: shownBefore and
// typedBefore as they were, shownAfter as the box holds it now and caret where the edit left
// it (after what was inserted). The edit is the part of shownAfter between what it shares with
// shownBefore at the start and everything after the caret.
QString ApplyMaskedEdit(const QString& typedBefore, const QString& shownBefore, const QString& shownAfter, int caret);
// True for a password the user did not type: bullets of a masked entry, kept by an edit.
bool IsMaskBullets(const QString& password);

}  // namespace orbvane
