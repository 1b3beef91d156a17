/*
 * Keeps the find history in one setting. Save joins the set with commas and scrambles the result;
 * Load unscrambles it and splits it back into a set.
 */
#include "document/find/FindHistory.h"

namespace orbvane {

static const char* const FindWhatKey = "FindDialog/FindWhat";

QString ScrambleFindWhat(const QString& plain)
{
    QString stored(plain.size(), Qt::Uninitialized);
    // Each stored unit is the plain unit XOR the plain unit before it: "ab" is stored as 'a'^seed,
    // 'b'^'a'.
    char16_t previous = FindWhatSeed;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const char16_t unit = plain[i].unicode();
        stored[i] = QChar(char16_t(unit ^ previous));
        previous = unit;
    }
    return stored;
}

QString UnscrambleFindWhat(const QString& stored)
{
    QString plain(stored.size(), Qt::Uninitialized);
    char16_t previous = FindWhatSeed;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // The recovered plain unit is needed to undo the next stored unit, so errors in one unit
        // carry into the next.
        previous = char16_t(stored[i].unicode() ^ previous);
        plain[i] = QChar(previous);
    }
    return plain;
}

QString JoinFindHistory(const FindHistory& history)
{
    QString joined;
    for (const QString& text : history) joined += text + QLatin1Char(',');
    while (joined.endsWith(QLatin1Char(','))) joined.chop(1);
    return joined;
}

FindHistory SplitFindHistory(const QString& joined)
{
    FindHistory history;
    // Repeated pieces collapse into one entry of the set.
    for (const QString& piece : joined.split(QLatin1Char(','), Qt::SkipEmptyParts)) history.insert(piece);
    return history;
}

FindHistory LoadFindHistory(QSettings& settings)
{
    // A missing setting reads as an empty string and so gives an empty history.
    return SplitFindHistory(UnscrambleFindWhat(settings.value(QLatin1String(FindWhatKey)).toString()));
}

void SaveFindHistory(QSettings& settings, const FindHistory& history)
{
    settings.setValue(QLatin1String(FindWhatKey), ScrambleFindWhat(JoinFindHistory(history)));
}

}  // namespace orbvane
