/*
 * Gives tests a loaded options dialog over a settings store of their own. SetUp saves fresh
 * settings, installs the message box answers and only then creates the dialog and loads its
 * controls; TearDown goes the opposite way. Tests change controls through the helpers and compare
 * what Store() returns before and after.
 */
#pragma once

// The options dialog on a seeded private store: message boxes answered by Answer and
// their texts collected in Boxes.

#include "settingsdialogs/IBOptionsF.h"

#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/settingsdialogs/MessageAnswers.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace harlock::test {

class OptionsDialog : public test::SettingsTest {
protected:
    void SetUp() override
    {
        test::SettingsTest::SetUp();
        // Settings left by an earlier test would be used by the dialog unnoticed.
        ASSERT_EQ(GetAppSettings(), nullptr);
        CreateAppSettings()->ProgramFileVersion = QStringLiteral("5.5.3.52046");
        GetAppSettings()->Save();
        // Passed as pointers, so a test can change Answer at any time and the next box follows it.
        AnswerMessageBoxes(&Boxes, &Answer);
        Dialog.reset(CreateForm<TfmIBOptions>());
        Dialog->LoadControls();
    }
    void TearDown() override
    {
        // The dialog goes while the settings still exist, and the hook is cleared because it
        // points into this fixture.
        Dialog.reset();
        MessageFormShowHook = nullptr;
        FreeAppSettings();
        test::SettingsTest::TearDown();
    }
    template <class T>
    T* Control(const char* name)
    {
        auto* control = Dialog->findChild<T*>(QString::fromLatin1(name));
        // Does not stop the test: a missing control is returned as null.
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    void Show(TTabSheet* sheet)
    {
        Dialog->SelectPage(sheet);
        ASSERT_EQ(Dialog->pcPages->ActivePage(), sheet);
    }
    // Every check box and radio group of the dialog set to another state.
    void EditEveryControl()
    {
        for (QCheckBox* box : Dialog->findChildren<QCheckBox*>())
            box->setChecked(!box->isChecked());
        // Moves to the next item and from the last to the first: with three items 2 becomes 0, and
        // no selection (-1) also gives 0. A group without items would divide by zero.
        for (TcxRadioGroup* group : Dialog->findChildren<TcxRadioGroup*>())
            group->SetItemIndex((group->ItemIndex() + 1) % group->Items().size());
        Dialog->rbToolBar->setChecked(true);
        Dialog->rbActiveDbFromFocusedEditor->setChecked(true);
        for (QSpinBox* spin : Dialog->findChildren<QSpinBox*>())
            spin->setValue(spin->value() + 3);
    }
    // The settings part of the store: the dialogs' own placements under "Forms" left out.
    QString Store() const
    {
        QStringList kept;
        bool placement = false;
        // A "[Forms" header starts the skipping, and the next header without it ends it, so whole
        // sections drop out together with their values.
        for (const QString& line : test::DumpRegistryTree(Branch()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('[')))
                placement = line.startsWith(QLatin1String("[Forms"));
            if (!placement)
                kept << line;
        }
        return kept.join(QLatin1Char('\n'));
    }

    QString Scratch() const { return FDir.path(); }

    std::unique_ptr<TfmIBOptions> Dialog;
    QStringList Boxes;
    QString Answer = QStringLiteral("Yes");
};

} // namespace harlock::test
