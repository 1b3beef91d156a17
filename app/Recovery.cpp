#include "app/Recovery.h"

#include "app/CMainFrame.h"
#include "document/CZqDocument.h"
#include "document/PathBytes.h"
#include "document/RecoveryJournal.h"

#include <QDir>
#include <QFile>
#include <QLocale>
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

// Puts the recovered copy's bytes in place of the document's as one edit, so the document
// reads as modified and Undo goes back to the file on disk. Read in windows: the copy ends
// with its digest, which is not part of the document.
bool ReplaceWithCopy(CZqDocument* document, const RecoveredDocument& recovered)
{
    QFile file(recovered.dataPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    IByteStore& store = document->Store();
    store.BeginUndoGroup();
    const Offset length = store.GetLength();
    if (length > 0)
        store.DeleteRange(0, length);
    bool ok = true;
    for (qint64 done = 0; done < recovered.size && ok;) {
        const QByteArray window = file.read(qMin<qint64>(qint64(1) << 20, recovered.size - done));
        ok = !window.isEmpty();
        if (ok)
            store.InsertBytes(Offset(done), reinterpret_cast<const uint8_t*>(window.constData()), Offset(window.size()));
        done += window.size();
    }
    store.EndUndoGroup();
    if (!ok) {
        store.Undo();
        return false;
    }
    document->SetModifiedFlag(true);
    return true;
}

bool RestoreCopy(CMainFrame* frame, const RecoveredDocument& recovered)
{
    CZqDocument* document = nullptr;
    if (PathIsFile(recovered.originalPath))
        document = frame->OpenDocument(recovered.originalPath);
    if (!document) {
        // Untitled, or its file is gone: a new document that saves to the old path.
        document = frame->NewDocument();
        if (!document)
            return false;
        if (!recovered.originalPath.isEmpty())
            document->SetPathName(recovered.originalPath, false);
        else if (!recovered.title.isEmpty())
            document->SetTitle(recovered.title);
    }
    return ReplaceWithCopy(document, recovered);
}

// A journal is rebuilt over its original file, shown where it is.
bool RestoreJournal(CMainFrame* frame, const RecoveredDocument& recovered, QString* problem)
{
    CZqDocument* document = frame->OpenDocument(recovered.originalPath);
    if (!document) {
        *problem = QStringLiteral("its original file could not be opened");
        return false;
    }
    const QString base = recovered.dataPath.chopped(int(QStringLiteral(".journal").size()));
    if (!ApplyJournal(base, recovered.originalPath, document->Store(), problem))
        return false;
    document->SetModifiedFlag(true);
    return true;
}

QString Name(const RecoveredDocument& doc)
{
    return PathForDisplay(doc.originalPath.isEmpty() ? doc.title : doc.originalPath);
}

}  // namespace

QString DescribeKept(const RecoveredDocument& doc)
{
    const QString size = QLocale::system().formattedDataSize(doc.size, 1, QLocale::DataSizeIecFormat);
    return QStringLiteral("%1 (%2, kept %3)")
        .arg(Name(doc), size, doc.keptAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

int RestoreDocuments(CMainFrame* frame, const QList<RecoveredDocument>& documents, QList<RecoveredDocument>* failed)
{
    int restored = 0;
    for (RecoveredDocument recovered : documents) {
        bool ok = false;
        if (recovered.kind == RecoveredDocument::Kind::Journal) {
            ok = RestoreJournal(frame, recovered, &recovered.problem);
        } else {
            ok = RestoreCopy(frame, recovered);
            if (!ok)
                recovered.problem = QStringLiteral("its copy could not be read");
        }
        if (ok)
            ++restored;
        else if (failed)
            *failed << recovered;
    }
    return restored;
}

int OfferRecovery(CMainFrame* frame, const QString& recoveryFolder)
{
    const QList<RecoveredDocument> found = CZqRecoveryKeeper::FindAbandoned(recoveryFolder);
    QList<RecoveredDocument> sound, unrestored;
    for (const RecoveredDocument& doc : found)
        (doc.problem.isEmpty() ? sound : unrestored) << doc;
    int restored = 0;
    if (!sound.isEmpty()) {
        QStringList names;
        for (const RecoveredDocument& doc : sound) names << DescribeKept(doc);
        QString text = QStringLiteral("Orbvane did not close properly last time. Unsaved changes to these documents "
                                      "were kept:\n\n%1\n\nEdits made in the last seconds before the close are not "
                                      "in them. Restore them?")
                           .arg(names.join(QLatin1Char('\n')));
        QMessageBox box(QMessageBox::Question, QStringLiteral("Orbvane"), text, QMessageBox::Yes | QMessageBox::Discard,
                        frame);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Restore"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("Discard"));
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Yes);  // closing the box must not throw the work away
        if (box.exec() == QMessageBox::Yes)
            restored = RestoreDocuments(frame, sound, &unrestored);
    }
    if (!unrestored.isEmpty()) {
        // Never applied, never thrown away: moved aside for the user, and said why.
        QStringList lines;
        for (const RecoveredDocument& doc : unrestored) {
            const bool kept = CZqRecoveryKeeper::KeepUnrestored(recoveryFolder, doc);
            lines << QStringLiteral("%1: %2%3").arg(DescribeKept(doc), doc.problem,
                                                     kept ? QString() : QStringLiteral(" (and it could not be moved aside)"));
        }
        QMessageBox::warning(frame, QStringLiteral("Orbvane"),
                             QStringLiteral("Unsaved changes kept after an earlier run cannot be restored:\n\n%1\n\n"
                                            "What was kept was moved to %2.")
                                 .arg(lines.join(QLatin1Char('\n')),
                                      QDir::toNativeSeparators(CZqRecoveryKeeper::UnrestoredFolder(recoveryFolder))));
    }
    CZqRecoveryKeeper::DiscardAbandoned(recoveryFolder);
    return restored;
}

}  // namespace orbvane
