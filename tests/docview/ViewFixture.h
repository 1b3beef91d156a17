#pragma once
// A shown view with a new document whose prompts answer nothing, filled as opening a file does.
#include "docview/CZqView.h"
#include "textview/CZqTextControl.h"
#include "textview/ScintillaByteStore.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace orbvane {

class SilentPrompts : public IDocumentPrompts {
public:
    bool AskRemoveWriteProtection(const QString&) override { return false; }
    QString AskSaveAsPath(const QString&) override { return {}; }
    void ShowError(const QString&) override {}
};

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = std::make_unique<CZqDocument>(CreateScintillaByteStore());
        document->SetPrompts(&prompts);
        view = std::make_unique<CZqView>(*document);
        view->resize(900, 500);
        view->show();
        QApplication::processEvents();
    }
    void Load(const QByteArray& bytes, ViewMode mode = ViewMode::Hex)
    {
        document->Store().LoadBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
        view->ResetAfterLoad();
        view->SetViewMode(mode);
    }

    IByteStore& Store() { return document->Store(); }

    SilentPrompts prompts;
    std::unique_ptr<CZqDocument> document;  // declared first: the view goes before it
    std::unique_ptr<CZqView> view;
};

}  // namespace orbvane
