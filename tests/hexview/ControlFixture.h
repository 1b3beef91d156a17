/*
 * Open is the first call of every test: it drops any previous control, then builds a store, a
 * document that takes ownership of the store, and a control over that document. It then shows and
 * focuses the control so that key events reach it. The point helpers turn an offset into a
 * viewport pixel from the control's layout and top row, so they, Key, Type and Click all need Open
 * to have run.
 */
#pragma once
// A shown hex control over an in-memory store, with helpers to reach its cells.
#include "hexview/CZqByteControl.h"
#include "tests/support/InMemoryByteStore.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace orbvane {

class ControlTest : public ::testing::Test {
protected:
    void Open(std::vector<uint8_t> bytes, const HexAppearance& appearance = HexAppearance::FromSettings())
    {
        // The control was built over *document, so it must be destroyed before the document it
        // refers to is replaced below.
        control.reset();
        auto owned = std::make_unique<InMemoryByteStore>(bytes);
        // A raw pointer to the store is kept before ownership moves into the document.
        store = owned.get();
        document = std::make_unique<CZqDocument>(std::move(owned));
        control = std::make_unique<CZqByteControl>(*document, appearance);
        control->resize(900, 400);
        control->show();
        control->activateWindow();
        control->setFocus();
        QApplication::processEvents();
    }
    static std::vector<uint8_t> Counting(int n)
    {
        std::vector<uint8_t> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            v[size_t(i)] = uint8_t(i);
        return v;
    }
    // Viewport point inside the hex cell (or character cell) of an offset.
    QPoint HexPoint(int64_t offset, int nibble = 0) const
    {
        // For offset 37, nibble 1, at top row 0: the column is 37 % 16 = 5 and the row is 2. That
        // gives x = HexCellX(5) + W + 1 and y = 2 * H + 2, just inside the second nibble.
        const HexLayout& L = control->Layout();
        return {L.HexCellX(int(offset % 16)) + nibble * L.W + 1, int(offset / 16 - control->TopRow()) * L.H + 2};
    }
    QPoint CharPoint(int64_t offset) const
    {
        const HexLayout& L = control->Layout();
        return {L.CharCellX(int(offset % 16)) + 1, int(offset / 16 - control->TopRow()) * L.H + 2};
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(control.get(), key, mods); }
    void Type(const char* text) { QTest::keyClicks(control.get(), QString::fromLatin1(text)); }
    void Click(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(control->viewport(), Qt::LeftButton, mods, p);
    }
    std::pair<int64_t, int64_t> Sel() const { return {control->GetSelection().Start, control->GetSelection().End}; }
    QImage Grab() const { return control->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    InMemoryByteStore* store = nullptr;  // owned by the document
    std::unique_ptr<CZqDocument> document;
    std::unique_ptr<CZqByteControl> control;
};

}  // namespace orbvane
