// The "Decode" submenu of the hex control run by the view on a real document: the result
// replaces the selection, is selected, and one undo brings the old bytes back.
#include "commands/CommandId.h"
#include "hexview/CZqByteControl.h"
#include "docview/CZqView.h"
#include "tests/docview/ViewFixture.h"
#include "tests/support/ModalAnswer.h"
#include "textview/CZqTextControl.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace orbvane;

namespace {
// A zlib stream of the text (qCompress puts a 4-byte length in front of it).
QByteArray ZlibStream(const QByteArray& text)
{
    return qCompress(text).mid(4);
}
}

class DecodeView : public ViewFixture {
protected:
    // Caret to start, then Shift+Right count times, as a user selects.
    void SelectWithKeys(int64_t start, int count)
    {
        CZqByteControl* hex = view->HexControl();
        hex->setFocus();
        hex->MoveCaret(start, true);
        for (int i = 0; i < count; ++i)
            QTest::keyClick(hex, Qt::Key_Right, Qt::ShiftModifier);
    }
    // The right-click menu's "Decode" submenu.
    QMenu* DecodeSubmenu()
    {
        menu = view->HexControl()->BuildContextMenu(QPoint(5, 5));
        for (QAction* action : menu->actions())
            if (action->menu() && action->text() == "Decode")
                return action->menu();
        return nullptr;
    }
    QAction* DecodeEntry(const QString& text)
    {
        QMenu* decode = DecodeSubmenu();
        if (!decode)
            return nullptr;
        for (QAction* action : decode->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    QByteArray Bytes()
    {
        const std::vector<uint8_t> v = Store().GetBytes(0, Store().GetLength());
        return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
    }

    std::unique_ptr<QMenu> menu;
};

TEST_F(DecodeView, SubmenuListsTheKeylessOperationsAndNeedsASelectedByte)
{
    Load("abcdef");
    QMenu* decode = DecodeSubmenu();
    ASSERT_NE(decode, nullptr);
    QStringList texts;
    for (QAction* action : decode->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Invert", "Compute MD5", "Inflate", "Base64", "JavaScript Escapes", "ASCII to Hex",
                                  "Hex to ASCII", "UTF8 to UTF16LE", "UTF16LE to UTF8"}));
    EXPECT_FALSE(decode->isEnabled());
    EXPECT_FALSE(view->IsCommandEnabled(CommandId::DecodeFirst));
    view->ExecuteCommand(CommandId::DecodeFirst);  // no selection: the command does nothing
    EXPECT_EQ(Bytes(), "abcdef");

    SelectWithKeys(2, 1);
    EXPECT_TRUE(DecodeSubmenu()->isEnabled());
    EXPECT_TRUE(view->IsCommandEnabled(CommandId::DecodeFirst));
}

TEST_F(DecodeView, InflateFromTheMenuReplacesSelectsAndUndoesInOneStep)
{
    const QByteArray plain = "hello, decoded world";
    const QByteArray original = "<<" + ZlibStream(plain) + ">>";
    Load(original);
    SelectWithKeys(2, int(original.size()) - 4);
    QAction* inflate = DecodeEntry("Inflate");
    ASSERT_NE(inflate, nullptr);
    inflate->trigger();

    EXPECT_EQ(Bytes(), "<<" + plain + ">>");
    const HexSelection& selection = view->HexControl()->GetSelection();
    EXPECT_EQ(selection.Start, 2);
    EXPECT_EQ(selection.End, 2 + plain.size());
    EXPECT_TRUE(view->Document()->IsModified());

    view->HexControl()->ExecuteCommand(CommandId::Undo);
    EXPECT_EQ(Bytes(), original);
    EXPECT_FALSE(Store().CanUndo());  // the replacement was a single step
    EXPECT_FALSE(view->Document()->IsModified());
}

TEST_F(DecodeView, CommandsWorkOnTheVisibleControlsSelection)
{
    // In hex mode through the hex control's menu, in text mode as the command the view receives.
    const struct {
        const char* entry;
        int command;
        ViewMode mode;
        QByteArray document;
        int start, count;
        QByteArray replacement;
    } cases[] = {
        {"Invert", 12141, ViewMode::Hex, QByteArray("x\x00" "Ay", 4), 1, 2, QByteArray("\xff@", 2)},
        {"Compute MD5", 12142, ViewMode::Hex, "abc", 0, 3, "900150983cd24fb0d6963f7d28e17f72"},
        {"Base64", 12144, ViewMode::Text, "[QUJD]", 1, 4, "ABC"},
        {"UTF16LE to UTF8", 12149, ViewMode::Text, QByteArray("A\x00\xe9\x00" "B", 5), 0, 5, "A\xc3\xa9"},
    };
    for (const auto& c : cases) {
        Load(c.document);
        view->SetViewMode(c.mode);
        view->SelectRange(c.start, c.start + c.count);
        if (c.mode == ViewMode::Hex) {
            QAction* entry = DecodeEntry(c.entry);
            ASSERT_NE(entry, nullptr) << c.entry;
            entry->trigger();
        } else {
            view->ExecuteCommand(static_cast<CommandId>(c.command));
        }
        const QByteArray expected = c.document.left(c.start) + c.replacement + c.document.mid(c.start + c.count);
        EXPECT_EQ(Bytes(), expected) << c.entry;
        EXPECT_EQ(view->GetSelectionRange(), std::make_pair(int64_t(c.start), int64_t(c.start + c.replacement.size())))
            << c.entry;
        Store().Undo();
        EXPECT_EQ(Bytes(), c.document) << c.entry;
    }
}

TEST_F(DecodeView, InflateErrorShowsTheZlibTextAndChangesNothing)
{
    // 'n' opens a deflate block of the reserved type 3: no stream of any framing.
    const QByteArray text("not compressed at all");
    Load(text);
    SelectWithKeys(0, int(text.size()));

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer iconWatch;  // started before the answer so it sees the box first
    iconWatch.setInterval(1);
    QObject::connect(&iconWatch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            icon = box->icon();
    });
    iconWatch.start();
    ModalAnswer answer;
    DecodeEntry("Inflate")->trigger();

    EXPECT_EQ(answer.count(), 1);
    EXPECT_EQ(answer.text(), "ZLib Error: data error");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(Bytes(), text);
    EXPECT_EQ(view->HexControl()->GetSelection().Start, 0);
    EXPECT_EQ(view->HexControl()->GetSelection().End, text.size());
    EXPECT_FALSE(Store().CanUndo());
}

// Raw deflate (no header) inflates without a word; a stream cut short gives what it decodes
// to, and a warning says so.
TEST_F(DecodeView, RawDeflateInflatesAndACutStreamWarns)
{
    QByteArray raw = ZlibStream("raw deflate has no header");
    raw = raw.mid(2, raw.size() - 6);  // strip the zlib header and checksum
    Load(raw);
    SelectWithKeys(0, int(raw.size()));
    {
        ModalAnswer answer;
        DecodeEntry("Inflate")->trigger();
        EXPECT_EQ(answer.count(), 0);
    }
    EXPECT_EQ(Bytes(), QByteArray("raw deflate has no header"));

    const QByteArray cut = ZlibStream("raw deflate has no header").chopped(4);  // no checksum
    Load(cut);
    SelectWithKeys(0, int(cut.size()));
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer iconWatch;
    iconWatch.setInterval(1);
    QObject::connect(&iconWatch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            icon = box->icon();
    });
    iconWatch.start();
    ModalAnswer answer;
    DecodeEntry("Inflate")->trigger();
    EXPECT_EQ(answer.count(), 1);
    EXPECT_TRUE(answer.text().startsWith("The compressed data ends before the end of its stream")) << answer.text().toStdString();
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(Bytes(), QByteArray("raw deflate has no header"));
    EXPECT_TRUE(Store().CanUndo());
}
