#pragma once
// The settings of the headers the user opens, reachable from the Structures pane: which front
// end reads them (Structures/FrontEnd) and the compiler's include folders, searched in order
// before the shipped structs folder (Structures/IncludeFolders).
#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace orbvane {

class HeaderSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Starts from the settings.
    explicit HeaderSettingsDialog(QWidget* parent = nullptr);

    QRadioButton* CompilerChoice() const { return compiler_; }
    QRadioButton* PipelineChoice() const { return pipeline_; }
    QListWidget* Folders() const { return folders_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* UpButton() const { return up_; }
    QPushButton* DownButton() const { return down_; }

    // What the dialog holds now.
    int FrontEnd() const;
    QStringList IncludeFolders() const;
    // Writes them to the settings; true when something changed.
    bool Apply() const;

    // Tests answer the folder dialog here: (parent, start folder) -> chosen folder.
    using FolderPicker = std::function<QString(QWidget*, const QString&)>;
    void SetFolderPicker(FolderPicker picker) { picker_ = std::move(picker); }

private:
    void AddFolder();
    void Move(int step);
    void UpdateButtons();

    QRadioButton* compiler_ = nullptr;
    QRadioButton* pipeline_ = nullptr;
    QListWidget* folders_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    FolderPicker picker_;
};

}  // namespace orbvane
