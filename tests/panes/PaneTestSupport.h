/*
 * Gives the navigation-pane tests a shown view over a freshly loaded document, plus a scoped
 * change to the global byte-order and value-format settings. PaneTarget builds the document and
 * gives it prompts that refuse or ignore every question. It then creates and shows the view, loads
 * the bytes, resets the view, sets its mode and pumps events. DisplaySwitches saves both settings
 * when built and writes them back when destroyed, so each test leaves them as it found them.
 * ShowActive shows a widget and waits until it is the active window before a test clicks into it.
 */
#pragma once
// A shown view over a new document for the analysis panes to follow, and the display
// switches set for one test and put back after it.
#include "hexview/CZqByteControl.h"
#include "docview/CZqView.h"
#include "settings/Settings.h"
#include "textview/ScintillaByteStore.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace orbvane {

// Keeps write protection, returns an empty save path and drops errors, so no prompt waits for an
// answer during a test.
class QuietPrompts : public IDocumentPrompts {
public:
    bool AskRemoveWriteProtection(const QString&) override { return false; }
    QString AskSaveAsPath(const QString&) override { return {}; }
    void ShowError(const QString&) override {}
};

struct PaneTarget {
    QuietPrompts prompts;
    std::unique_ptr<CZqDocument> document;  // before the view: the view goes first
    std::unique_ptr<CZqView> view;

    explicit PaneTarget(const QByteArray& bytes, ViewMode mode = ViewMode::Hex, const QString& title = "sample")
    {
        document = std::make_unique<CZqDocument>(CreateScintillaByteStore());
        document->SetPrompts(&prompts);
        document->SetTitle(title);
        view = std::make_unique<CZqView>(*document);
        view->resize(700, 400);
        view->show();
        // The bytes go in after the view exists and is shown, and ResetAfterLoad runs only once
        // they are in the store.
        document->Store().LoadBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
        view->ResetAfterLoad();
        view->SetViewMode(mode);
        QApplication::processEvents();
    }
    void Caret(int64_t offset) { view->HexControl()->MoveCaret(offset, true); }
};

class DisplaySwitches {
public:
    DisplaySwitches(bool bigEndian, bool hexadecimal)
        : order_(GetSettings().ByteOrder), format_(GetSettings().ValueFormat)
    {
        GetSettings().ByteOrder = bigEndian ? 1 : 0;
        GetSettings().ValueFormat = hexadecimal ? 1 : 0;
    }
    ~DisplaySwitches()
    {
        GetSettings().ByteOrder = order_;
        GetSettings().ValueFormat = format_;
    }

private:
    int32_t order_, format_;
};

inline void ShowActive(QWidget& w)
{
    w.resize(500, 600);
    w.show();
    QApplication::setActiveWindow(&w);
    (void)QTest::qWaitForWindowActive(&w);
}

}  // namespace orbvane
