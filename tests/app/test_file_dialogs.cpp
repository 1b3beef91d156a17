// Choosing files whose names are not UTF-8: the Open and Save as dialogs, and a drop. The toolkit's dialog lists names
// decoded as text (each such byte becomes U+FFFD, and names that decode alike show as one
// entry); what the user picks must still be the file they meant, never its lookalike.
#include "app/FileDialogs.h"
#include "document/PathBytes.h"
#include "document/CZqDocument.h"
#include "docview/CZqView.h"
#include "settings/Settings.h"
#include "tests/support/ShownFrame.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QAbstractItemView>
#include <QCompleter>
#include <QStyledItemDelegate>
#include <QDropEvent>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace orbvane;
using orbvane::test::WaitUntil;

namespace {

// Plays the user: types a name into the file dialog and presses Return, picks an entry in the
// "Which file?" question, answers message boxes, and cancels the file dialog when it refuses
// the name.
struct DialogUser {
    QString typed;
    QString pick;  // the entry to choose among lookalikes, as shown
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QStringList offered, messages;
    bool refused = false;
    QString listed, completed;
    QTimer timer;

    DialogUser()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] { Step(); });
        timer.start();
    }

    void Step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            box->button(box->button(answer) ? answer : QMessageBox::Ok)->click();
        } else if (auto* choice = qobject_cast<QInputDialog*>(modal)) {
            offered = choice->comboBoxItems();
            choice->setTextValue(pick);
            choice->accept();
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!edit || files->property("typedInto").toBool())
                return;
            files->setProperty("typedInto", true);
            // How the dialog's lists and its completer show a name with a right-to-left override.
            const QString bidi = QString::fromUtf8("invoice\xe2\x80\xae" "fdp.exe");
            if (auto* names = qobject_cast<QStyledItemDelegate*>(files->itemDelegate()))
                listed = names->displayText(bidi, QLocale());
            if (auto* popup = edit->completer() ? edit->completer()->popup() : nullptr)
                if (auto* names = qobject_cast<QStyledItemDelegate*>(popup->itemDelegate()))
                    completed = names->displayText(bidi, QLocale());
            edit->setText(typed);
            // Pressed from a timer of its own: a message the dialog shows runs a loop inside the
            // key press, and this one's poll must be free to answer it.
            QTimer::singleShot(0, files, [this, files, edit] {
                QTest::keyClick(edit, Qt::Key_Return);
                if (files->isVisible()) {  // it refused the name
                    refused = true;
                    files->reject();
                }
            });
        }
    }
};

struct FileDialogsByBytes : ::testing::Test {
    TempDir dir;
    QByteArray folder = QFile::encodeName(dir.path());
    void SetUp() override
    {
        for (const char* name : {"a\xff", "a\xfe", "a\xef\xbf\xbd", "b\xff"})
            dir.writeByName(name, "x");
        GetSettings().OpenFilePath = dir.path();
        GetSettings().SaveFilePath = dir.path();
    }
};

}  // namespace

TEST_F(FileDialogsByBytes, OpenFindsAFileWhoseNameIsNotUtf8)
{
    DialogUser user;
    user.typed = QFile::decodeName("b\xff");  // as the dialog lists it
    const QStringList chosen = FileDialogs::PromptOpenFiles(nullptr);
    EXPECT_FALSE(user.refused);
    ASSERT_EQ(chosen.size(), 1) << user.messages.join('|').toStdString();
    EXPECT_EQ(PathToBytes(chosen[0]), folder + "/b\xff");
    EXPECT_TRUE(user.messages.isEmpty()) << user.messages.join('|').toStdString();
    EXPECT_EQ(user.listed, QStringLiteral("invoice\\u202Efdp.exe"));
    EXPECT_EQ(user.completed, QStringLiteral("invoice\\u202Efdp.exe"));
}

TEST_F(FileDialogsByBytes, OpenAsksWhichOfTheLookalikesTheUserMeant)
{
    DialogUser user;
    user.typed = QFile::decodeName("a\xff");
    user.pick = dir.path() + QStringLiteral("/a\\xfe");
    const QStringList chosen = FileDialogs::PromptOpenFiles(nullptr);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(PathToBytes(chosen[0]), folder + "/a\xfe");
    QStringList offered = user.offered;
    offered.sort();
    EXPECT_EQ(offered, QStringList({dir.path() + "/a\\xfe", dir.path() + "/a\\xff",
                                    dir.path() + QString::fromUtf8("/a\xef\xbf\xbd")}));
}

TEST_F(FileDialogsByBytes, SaveAsAsksBeforeReplacingTheFileTheNameStandsFor)
{
    DialogUser user;
    user.typed = QFile::decodeName("b\xff");
    const QString chosen = FileDialogs::PromptSaveAs(nullptr, QStringLiteral("new.bin"));
    EXPECT_EQ(PathToBytes(chosen), folder + "/b\xff");
    ASSERT_EQ(user.messages.size(), 1);
    EXPECT_TRUE(user.messages[0].contains(QStringLiteral("b\\xff already exists"))) << user.messages[0].toStdString();
}

// A file manager drags a file as a URL with its bytes percent-encoded; the drop opens that file.
TEST_F(FileDialogsByBytes, ADroppedFileOpensByItsBytes)
{
    ShownFrame f;
    QMimeData data;
    data.setUrls({QUrl::fromEncoded("file://" + folder.toPercentEncoding("/") + "/a%FE", QUrl::StrictMode)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.frame, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.frame, &drop);
    CZqDocument* document = nullptr;
    ASSERT_TRUE(WaitUntil([&] { CZqView* view = f.frame.GetActiveDocumentView();
        return view && (document = view->Document()) != nullptr; }));
    EXPECT_EQ(PathToBytes(document->GetPathName()), folder + "/a\xfe");
}
