#include "app/Recovery.h"

#include "app/CMainFrame.h"
#include "document/CZqDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

namespace orbvane {

QString RecoveryFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("recovery"));
}

qint64 RecoverySizeLimit(QSettings& store)
{
    bool ok = false;
    const qint64 mib = store.value(QStringLiteral("Recovery/SizeLimitMiB"), 64).toLongLong(&ok);
    if (!ok || mib < 0)
        return CZqRecoveryKeeper::kDefaultSizeLimit;
    return mib << 20;
}

namespace {

// Puts the recovered bytes in place of the document's as one edit, so the document reads as
// modified and Undo goes back to the file on disk.
bool ReplaceContent(CZqDocument* document, const QByteArray& bytes)
{
    IByteStore& store = document->Store();
    store.BeginUndoGroup();
    const Offset length = store.GetLength();
    if (length > 0)
        store.DeleteRange(0, length);
    if (!bytes.isEmpty())
        store.InsertBytes(0, reinterpret_cast<const uint8_t*>(bytes.constData()), Offset(bytes.size()));
    store.EndUndoGroup();
    document->SetModifiedFlag(true);
    return true;
}

}  // namespace

int RestoreDocuments(CMainFrame* frame, const QList<RecoveredDocument>& documents)
{
    int restored = 0;
    for (const RecoveredDocument& recovered : documents) {
        QFile file(recovered.dataPath);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        CZqDocument* document = nullptr;
        if (!recovered.originalPath.isEmpty() && QFileInfo(recovered.originalPath).isFile())
            document = frame->OpenDocument(recovered.originalPath);
        if (!document) {
            // Untitled, or its file is gone: a new document that saves to the old path.
            document = frame->NewDocument();
            if (!document)
                continue;
            if (!recovered.originalPath.isEmpty())
                document->SetPathName(recovered.originalPath, false);
            else if (!recovered.title.isEmpty())
                document->SetTitle(recovered.title);
        }
        if (ReplaceContent(document, bytes))
            ++restored;
    }
    return restored;
}

int OfferRecovery(CMainFrame* frame, const QString& recoveryFolder)
{
    const QList<RecoveredDocument> found = CZqRecoveryKeeper::FindAbandoned(recoveryFolder);
    if (found.isEmpty()) {
        CZqRecoveryKeeper::DiscardAbandoned(recoveryFolder);  // empty leftovers
        return 0;
    }
    QStringList names;
    for (const RecoveredDocument& doc : found)
        names << (doc.originalPath.isEmpty() ? doc.title : QDir::toNativeSeparators(doc.originalPath));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Orbvane"),
                    QStringLiteral("Orbvane did not close properly last time. Unsaved changes to these documents "
                                   "were kept:\n\n%1\n\nRestore them?")
                        .arg(names.join(QLatin1Char('\n'))),
                    QMessageBox::Yes | QMessageBox::Discard, frame);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Restore"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Discard"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Yes);  // closing the box must not throw the work away
    const int restored = box.exec() == QMessageBox::Yes ? RestoreDocuments(frame, found) : 0;
    CZqRecoveryKeeper::DiscardAbandoned(recoveryFolder);
    return restored;
}

}  // namespace orbvane
