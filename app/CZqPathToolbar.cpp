#include "app/CZqPathToolbar.h"

#include "commands/CommandId.h"
#include "document/CZqDocument.h"
#include "document/PathBytes.h"

#include <QAction>
#include <QStyle>

namespace orbvane {

CZqPathToolbar::CZqPathToolbar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    path_ = addAction(QString());
    path_->setData(Id(CommandId::OpenContainingFolder));
    path_->setToolTip(QStringLiteral("Open Containing Folder"));
    copy_ = addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Copy Full Path"));
    copy_->setData(Id(CommandId::CopyFullPath));
    connect(path_, &QAction::triggered, this, [this] { emit CommandRequested(CommandId::OpenContainingFolder); });
    connect(copy_, &QAction::triggered, this, [this] { emit CommandRequested(CommandId::CopyFullPath); });
    UpdateState();
}

void CZqPathToolbar::SetDocument(CZqDocument* document)
{
    document_ = document;
    UpdateState();
}

void CZqPathToolbar::UpdateState()
{
    if (!document_) {
        path_->setText(QString());
        path_->setEnabled(false);
        copy_->setEnabled(false);
        return;
    }
    const QString& path = document_->GetPathName();
    path_->setText(PathForDisplay(path.isEmpty() ? document_->GetTitle() : path));
    const bool exists = PathIsFile(path);
    path_->setEnabled(exists);
    copy_->setEnabled(exists);
}

}  // namespace orbvane
