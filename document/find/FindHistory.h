#pragma once
// The find dialog's history of search texts, kept in the setting "FindDialog"/"FindWhat"
// as one scrambled text: the sorted texts each followed by ',', trailing commas trimmed.
// Each UTF-16 unit is stored XOR-ed with the previous unit of the plain text, the first
// with a fixed seed. A text holding ',' comes back split.
#include <QSettings>
#include <QString>

#include <set>

namespace orbvane {

using FindHistory = std::set<QString>;

constexpr char16_t FindWhatSeed = 0x5A3C;

QString ScrambleFindWhat(const QString& plain);
QString UnscrambleFindWhat(const QString& stored);

QString JoinFindHistory(const FindHistory& history);
// Empty pieces are dropped.
FindHistory SplitFindHistory(const QString& joined);

FindHistory LoadFindHistory(QSettings& settings);
void SaveFindHistory(QSettings& settings, const FindHistory& history);

}  // namespace orbvane
