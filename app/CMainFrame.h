#pragma once
// The main window: documents as tabs, the status bar, and the prompts documents need.
#include "DocumentHost.h"

#include <QMainWindow>
#include <QStringList>

class CZqView;
class CZqDocument;
class QLabel;
class QTabWidget;

class CMainFrame : public QMainWindow, public IDocumentPrompts {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Opens each path as a document; a path already open activates its tab.
    void OpenDocuments(const QStringList& paths);
    CZqDocument* OpenDocument(const QString& path);
    CZqDocument* NewDocument();
    // Asks to save when modified; false when the user cancels.
    bool CloseView(CZqView* view);

    CZqView* ActiveView() const;
    QList<CZqView*> Views() const;
    QStringList OpenPaths() const;
    QTabWidget* Tabs() const { return tabs_; }
    QString StatusMessage() const;

    // IDocumentPrompts
    bool AskRemoveWriteProtection(const QString& path) override;
    QString AskSaveAsPath(const QString& proposedName) override;
    void ShowError(const QString& message) override;

    void ApplyTypingModes(bool hexOverwrite, bool textOvertype);

public slots:
    void OnFileNew();
    void OnFileOpen();
    bool OnFileSave();
    void OnFileSaveAll();
    void OnFileClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateStatusBar();
    CZqView* AddView();
    void UpdateTabTitle(CZqView* view);
    void UpdateIndicators();
    bool SaveView(CZqView* view, bool saveAs);

    QTabWidget* tabs_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* position_ = nullptr;   // pane 61446
    QLabel* overwrite_ = nullptr;  // pane 59140
    int untitledCount_ = 0;
    bool hexOverwrite_ = true;
    bool textOvertype_ = false;
};
