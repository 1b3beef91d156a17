// The editing component's store keeps the byte-store contract, and the text control shows
// that same store: typing and undo in the control are changes of the document.
#include "document/CZqDocument.h"
#include "tests/support/ByteStoreContract.h"
#include "tests/support/SnapshotContract.h"
#include "textview/CZqTextControl.h"
#include "textview/ScintillaByteStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace orbvane;

namespace {
struct MakeScintilla {
    static std::unique_ptr<IByteStore> Make() { return CreateScintillaByteStore(); }
};

struct MakePlainScintilla {
    static std::unique_ptr<IByteStore> Make() { return CreateScintillaByteStore(false); }
};
}  // namespace

using MakeStores = ::testing::Types<MakeScintilla, MakePlainScintilla>;
INSTANTIATE_TYPED_TEST_SUITE_P(Scintilla, ByteStoreContract, MakeStores);
INSTANTIATE_TYPED_TEST_SUITE_P(Scintilla, SnapshotContract, MakeStores);

TEST(TextControlOverAStore, APlainStoreHasNoStyleBytesAndStillShowsBookmarks)
{
    // Binary and large documents keep no style byte per byte; the marks over bookmarked bytes
    // are indicators and must not need them.
    CZqDocument document(CreateScintillaByteStore(false));
    contract::Load(document.Store(), std::string("MZ\x90\0 plain bytes", 16));  // 16 bytes, the NUL included
    CZqTextControl text{TextAppearance()};
    text.ShowStore(document.Store());
    EXPECT_EQ(text.SendScintilla(QsciScintillaBase::SCI_GETDOCUMENTOPTIONS) & QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE,
              QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE);
    text.MarkRanges({{5, 5, 0x123456}});
    std::string marked;
    for (int i = 0; i < 12; ++i)  // the bookmark indicator is number 30
        marked += text.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 30, i) != 0 ? 'x' : '.';
    EXPECT_EQ(marked, ".....xxxxx..");
}

TEST(TextControlOverAStore, ShowsTheStoreAndEditsItWithOneHistory)
{
    CZqDocument document(CreateScintillaByteStore());
    contract::Load(document.Store(), "hello world");
    CZqTextControl text{TextAppearance()};
    text.ShowStore(document.Store());
    text.show();
    EXPECT_EQ(text.Bytes(0, text.ByteLength()), QByteArray("hello world")) << "no copy: the same buffer";

    QSignalSpy changes(&document, &CZqDocument::BytesChanged);
    text.SelectBytes(5, 5);
    text.setFocus();
    QTest::keyClicks(&text, QStringLiteral(","));
    EXPECT_EQ(contract::Content(document.Store()), "hello, world");
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][3].value<ChangeOrigin>(), ChangeOrigin::User);
    EXPECT_TRUE(document.IsModified());

    // The document's undo reverts the control's typing; the control's undo reverts the store's edit.
    document.Store().Undo();
    EXPECT_EQ(text.Bytes(0, text.ByteLength()), QByteArray("hello world"));
    EXPECT_FALSE(document.IsModified());
    document.Store().InsertBytes(0, contract::U(">"), 1);
    text.undo();
    EXPECT_EQ(contract::Content(document.Store()), "hello world");
}

TEST(TextControlOverAStore, ShowsTheAppearanceItIsGivenAndKeepsItOverAStore)
{
    TextAppearance appearance;
    appearance.Back = QColor(10, 20, 30);
    appearance.SelectionBack = QColor(200, 100, 0);
    appearance.LineNumbersShown = true;
    CZqTextControl text(appearance);
    CZqDocument document(CreateScintillaByteStore());
    contract::Load(document.Store(), "bytes");
    text.ShowStore(document.Store());
    EXPECT_EQ(text.paper(), QColor(10, 20, 30));
    EXPECT_GT(text.marginWidth(0), 0) << "line numbers shown";
    EXPECT_EQ(QColor(QRgb(text.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::STYLE_DEFAULT)) & 0xFFFFFF).rgb() & 0xFFFFFF,
              qRgb(30, 20, 10) & 0xFFFFFF) << "the component keeps colours as BGR";
}
