#include "settingsdialogs/ShortCutEditF.h"

#include "shell/TolvBaseF.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Keys pressed in the field, one after the other, and the text they leave.
TEST(ShortCutEdit, KeysPressedReplaceTheText)
{
    struct Case {
        const char* what;
        TShortCut start;
        QList<QPair<Qt::Key, Qt::KeyboardModifiers>> keys;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"Ctrl alone", TextToShortCut("F2"), {{Qt::Key_Control, Qt::ControlModifier}}, "F2"},
        {"Shift, Alt and the lock keys alone", TextToShortCut("F2"),
         {{Qt::Key_Shift, Qt::ShiftModifier}, {Qt::Key_Alt, Qt::AltModifier}, {Qt::Key_CapsLock, {}},
          {Qt::Key_NumLock, {}}, {Qt::Key_ScrollLock, {}}, {Qt::Key_Pause, {}}},
         "F2"},
        {"Ctrl+Shift+F5", scNone, {{Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier}}, "Shift+Ctrl+F5"},
        {"the last key wins", scNone, {{Qt::Key_A, Qt::AltModifier}, {Qt::Key_F12, {}}}, "F12"},
        {"Meta is refused", TextToShortCut("F2"), {{Qt::Key_A, Qt::MetaModifier}}, "F2"},
        {"no key on 0", scNone, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TfmShortCutEdit> dialog(CreateForm<TfmShortCutEdit>());
        dialog->SetShortCut(c.start);
        for (const auto& [key, modifiers] : c.keys)
            QTest::keyClick(dialog->edShortCut, key, modifiers);
        EXPECT_EQ(dialog->edShortCut->text().toStdString(), c.text);
        EXPECT_EQ(dialog->ShortCut(), TextToShortCut(QString::fromLatin1(c.text)));
    }
}

TEST(ShortCutEdit, TheFieldIsReadOnlyAndKeepsTheFocus)
{
    std::unique_ptr<TfmShortCutEdit> dialog(CreateForm<TfmShortCutEdit>());
    EXPECT_TRUE(dialog->edShortCut->isReadOnly());
    EXPECT_EQ(dialog->focusProxy(), dialog->edShortCut);
    EXPECT_EQ(dialog->windowTitle(), "Edit Shortcut");
    dialog->SetShortCut(TextToShortCut("Ctrl+Shift+F5"));
    EXPECT_EQ(dialog->ShortCut(), TextToShortCut("Shift+Ctrl+F5"));
}

} // namespace
