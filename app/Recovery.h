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

// When a run that died left copies, asks "Restore" or "Discard", naming each document with its
// size and the time its state was kept. Restore reopens each as a modified document under its
// own path (untitled ones as new documents; a journal over its original file). Copies found
// damaged, journals whose original changed, and any that fail to restore are never applied:
// they are reported and moved to the unrestored folder. Everything else the dead run left is
// removed afterwards. Returns how many were restored.
int OfferRecovery(CMainFrame* frame, const QString& recoveryFolder);
// Restores each document; those that fail go to failed (when given) with their problem.
int RestoreDocuments(CMainFrame* frame, const QList<RecoveredDocument>& documents,
                     QList<RecoveredDocument>* failed = nullptr);
// "path (1.5 MiB, kept 2026-12-14 14:32:05)".
QString DescribeKept(const RecoveredDocument& document);

}  // namespace orbvane
