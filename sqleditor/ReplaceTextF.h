#pragma once

// The program's replace dialog: the recent find and replace texts kept in the registry and
// the search origin preset from the editor options.

#include "sqleditor/BaseReplaceTextF.h"

namespace harlock {

class TEditorProperties;

class TfmReplaceText : public TfmBaseReplaceText {
    Q_OBJECT
public:
    static constexpr int DialogHelpContext = 17;

    explicit TfmReplaceText(QWidget* parent = nullptr);
    ~TfmReplaceText() override;
    void InitHelpContext() override { HelpContext = DialogHelpContext; }

    void done(int result) override;

protected:
    void LoadReplaceOptions() override;
};

// The dialog as the edit frame runs it: yes unless it was cancelled.
bool ShowReplaceDialog(QWidget* parent, const QString& proposed, bool selectedOnly,
                       const TEditorProperties* editor);
// The replace dialog while it is shown; nullptr otherwise.
TfmReplaceText* ActiveReplaceDialog();

} // namespace harlock
