#include "app/DocumentStores.h"

#include "document/CZqDocument.h"
#include "document/HeadlessByteStore.h"
#include "document/PathBytes.h"
#include "settings/Settings.h"
#include "textview/ScintillaByteStore.h"

#include <QFileInfo>

namespace orbvane {

std::unique_ptr<CZqDocument> MakeDocument(StoreKind kind, IDocumentPrompts* prompts)
{
    std::unique_ptr<IByteStore> store;
    if (kind == StoreKind::Mapped)
        store = std::make_unique<HeadlessByteStore>(HeadlessByteStore::FileLoading::Map);
    else
        store = CreateScintillaByteStore(kind == StoreKind::StyledText);
    auto document = std::make_unique<CZqDocument>(std::move(store));
    document->SetPrompts(prompts);
    document->SetBookmarksFolder(GetSettings().BookmarksFolder);
    return document;
}

OpenPlan PlanOpen(const QString& path)
{
    OpenPlan plan;
    plan.path = AbsolutePath(path);
    Offset size = 0;
    ViewMode sniffed = ViewMode::Text;
    if (PeekFile(plan.path, &size, &sniffed))
        plan.kind = ChooseStore(size, sniffed);
    plan.inBackground = plan.kind != StoreKind::Mapped && size > kBackgroundLoadAbove;
    return plan;
}

}  // namespace orbvane
