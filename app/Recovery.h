#pragma once
// Unsaved work after a crash: where the copies live, the size limit, and the question at
// the next start.
#include "document/CZqRecoveryKeeper.h"

#include <QList>
#include <QString>

class QSettings;

namespace orbvane {

class CMainFrame;

// The program's data folder + "/recovery" (not the user's documents: these are ours).
QString RecoveryFolder();
// "Recovery"/"SizeLimitMiB" (default 64): larger documents are not copied.
qint64 RecoverySizeLimit(QSettings& store);

// When a run that died left copies, asks "Restore" or "Discard". Restore reopens each as a
// modified document under its own path (untitled ones as new documents); either way the
// copies of the dead run are removed afterwards. Returns how many were restored.
int OfferRecovery(CMainFrame* frame, const QString& recoveryFolder);
int RestoreDocuments(CMainFrame* frame, const QList<RecoveredDocument>& documents);

}  // namespace orbvane
