/*
 * Before each test, creates a 900 by 500 view whose document is bound to SilentPrompts, shows it
 * and runs pending events. Load then hands raw bytes to the text control, resets the view and
 * picks a view mode.
 */
#pragma once
// A shown view with a new document whose prompts answer nothing, filled as opening a file does.
#include "CZqTextControl.h"
#include "CZqView.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

// Declines to remove write protection, gives no save path and drops errors.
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
        view = std::make_unique<CZqView>();
        view->CreateDocument(prompts);
        view->resize(900, 500);
        view->show();
        // Lets the show and resize events be handled before a test starts.
        QApplication::processEvents();
    }
    void Load(const QByteArray& bytes, ViewMode mode = ViewMode::Hex)
    {
        view->TextControl()->LoadBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), int32_t(bytes.size()));
        view->ResetAfterLoad();
        view->SetViewMode(mode);
    }

    // Declared before view, so it is destroyed after the view.
    SilentPrompts prompts;
    std::unique_ptr<CZqView> view;
};
