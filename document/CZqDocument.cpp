#include "CZqDocument.h"

#include "ContentSniffer.h"
#include "MappedFile.h"
#include "PathHash.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

CZqDocument::CZqDocument(IByteStore& store, IDocumentHost& host, IDocumentPrompts& prompts, QObject* parent)
    : QObject(parent), store_(store), host_(host), prompts_(prompts)
{
    store_.AddListener(this);
}

CZqDocument::~CZqDocument()
{
    store_.RemoveListener(this);
}

void CZqDocument::OnNewDocument(const QString& title)
{
    SetTitle(title);
    if (host_.GetViewMode() == ViewMode::None)
        host_.SetViewMode(ViewMode::Text);
}

bool CZqDocument::OnOpenDocument(const QString& path)
{
    SetPathName(path, false);
    MappedFile file;
    QString reason;
    if (!file.Open(path, &reason)) {
        prompts_.ShowError(QStringLiteral("Failed to open file '%1'").arg(path) + QStringLiteral("\n") + reason);
        return false;
    }
    if (file.size() > 0) {
        store_.LoadBytes(file.data(), int32_t(file.size()));
        const ViewMode mode = SniffViewMode(file.data(), file.size());
        if (mode != host_.GetViewMode())
            host_.SetViewMode(mode);
    } else if (store_.GetLength() > 0) {
        // Reloading a file that became empty still replaces the old bytes, undoably.
        store_.LoadBytes(nullptr, 0);
    }
    SetPathName(path, true);
    store_.SetSavePoint();
    SetModifiedFlag(false);
    host_.ResetAfterLoad();
    if (host_.GetViewMode() == ViewMode::None)
        host_.SetViewMode(ViewMode::Text);
    return true;
}

bool CZqDocument::WriteBuffer(const QString& path, QString* error)
{
    // The whole buffer in one write to a temporary file that replaces the target only
    // when complete.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    {
        LockedBuffer buffer(store_);
        if (buffer.size() > 0 &&
            out.write(reinterpret_cast<const char*>(buffer.data()), buffer.size()) != buffer.size()) {
            *error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

bool CZqDocument::DoSave(const QString& requestedPath)
{
    QString path = requestedPath;
    // Read-only means the owner's write permission is off (root may write anyway).
    const QFileInfo current(path_);
    if (!path_.isEmpty() && current.exists() && !(current.permissions() & QFileDevice::WriteOwner)) {
        if (prompts_.AskRemoveWriteProtection(path_)) {
            QFile file(path_);
            if (file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser))
                path = path_;
        }
    }

    const bool hadMark = title_.endsWith('*');
    auto restoreMark = [&] {
        if (hadMark && !title_.endsWith('*'))
            SetTitle(title_ + '*');
    };
    if (hadMark) {
        QString plain = title_;
        while (plain.endsWith('*')) plain.chop(1);
        SetTitle(plain);
    }

    if (path.isEmpty()) {
        path = prompts_.AskSaveAsPath(title_.isEmpty() ? QStringLiteral("Untitled") : title_);
        if (path.isEmpty()) {
            restoreMark();
            return false;
        }
    }

    QString error;
    if (!WriteBuffer(path, &error)) {
        prompts_.ShowError(QStringLiteral("Failed to save file '%1'").arg(path) + QStringLiteral("\n") + error);
        restoreMark();
        return false;
    }
    SetPathName(path, true);
    store_.SetSavePoint();
    SetModifiedFlag(false);
    return true;
}

void CZqDocument::SetModifiedFlag(bool modified)
{
    modified_ = modified;
    if (title_.isEmpty())
        return;
    QString title = title_;
    if (modified) {
        if (!title.contains('*'))
            title += '*';
    } else {
        while (title.endsWith('*')) title.chop(1);
    }
    SetTitle(title);
}

void CZqDocument::SetPathName(const QString& path, bool addToRecent)
{
    path_ = QFileInfo(path).absoluteFilePath();
    pathHash_ = PathHash(path_);
    QString title = QFileInfo(path_).fileName();
    if (modified_) title += '*';
    SetTitle(title);
    emit PathChanged(path_, addToRecent);
}

void CZqDocument::SetTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    emit TitleChanged(title_);
}

void CZqDocument::SavePointChanged(bool atSavePoint)
{
    SetModifiedFlag(!atSavePoint);
}
