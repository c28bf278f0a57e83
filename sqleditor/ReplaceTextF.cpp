/*
 * Runs the replace dialog modally and keeps the find and replace texts for later runs.
 * ShowReplaceDialog presets the shared search info, builds the dialog, whose constructor fills
 * both boxes from the stored history, and publishes it through activeDialog while it is open; done
 * writes the history back.
 */
#include "sqleditor/ReplaceTextF.h"

#include "sqleditor/SqlFrameTexts.h"
#include "foundation/util/CommonClasses.h"
#include "shell/BaseF.h"
#include "sqleditor/FindTextF.h"

#include <QComboBox>
#include <QPointer>
#include <QSignalBlocker>

namespace harlock {

namespace {

const QString findTextSuffix = QStringLiteral("\\FindText");
const QString replaceTextSuffix = QStringLiteral("\\ReplaceText");

QPointer<TfmReplaceText>& activeDialog()
{
    static QPointer<TfmReplaceText> dialog;
    return dialog;
}


} // namespace

TfmReplaceText::TfmReplaceText(QWidget* parent) : TfmBaseReplaceText(parent)
{
    setObjectName(QStringLiteral("fmReplaceText"));
    AdjustControlsToServer(this, nullptr, false);
    LoadReplaceOptions();
}

TfmReplaceText::~TfmReplaceText() = default;

void TfmReplaceText::LoadReplaceOptions()
{
    FillRecentTextBox(cbFind, LoadSearchHistory(findTextSuffix));
    FillRecentTextBox(cbReplace, LoadSearchHistory(replaceTextSuffix));
    TfmBaseReplaceText::LoadReplaceOptions();
}

void TfmReplaceText::done(int result)
{
    // Results other than 1 and 8 leave the stored history as it was. Saving returns the list that
    // then refills the box.
    if (result == 1 || result == 8) {
        FillRecentTextBox(cbFind, SaveSearchHistory(findTextSuffix, cbFind->currentText()));
        FillRecentTextBox(cbReplace, SaveSearchHistory(replaceTextSuffix, cbReplace->currentText()));
    }
    TfmBaseReplaceText::done(result);
}

bool ShowReplaceDialog(QWidget* parent, const QString& proposed, bool selectedOnly,
                       const TEditorProperties* editor)
{
    // Set before the dialog exists, because its constructor already loads the replace options.
    TSearchInfo& info = ReplaceInfo();
    info.SelectedOnly = selectedOnly ? 1 : 0;
    info.EntireScope = FindsFromCursor(editor) ? 0 : 1;
    TfmReplaceText dialog(parent);
    activeDialog() = &dialog;
    dialog.SetFindText(proposed);
    if (const TSearchDialogPreparer& prepare = SearchDialogPreparer())
        prepare(&dialog);
    const int result = dialog.exec();
    activeDialog() = nullptr;
    // Both 2 and 0 count as cancelled; 0 is what QDialog gives on reject, as with Escape.
    return result != 2 && result != 0;
}

TfmReplaceText* ActiveReplaceDialog()
{
    return activeDialog();
}

} // namespace harlock
