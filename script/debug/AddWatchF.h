#pragma once
// The Add Watch dialog: the variables of a context in two lists, watched on the right.

#include "shell/dialogs/DialogF.h"

#include <vector>

namespace harlock {

struct TVarInfo;
class TExtraDualList;
class TOkCancelFrame;

class TfmAddWatch : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmAddWatch(QWidget* parent = nullptr);
    void SetVariables(std::vector<TVarInfo>* variables);
    // The lists' choice into the variables' watched flags.
    void Store();

    TExtraDualList* dlWatches = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;

private:
    std::vector<TVarInfo>* FVariables = nullptr;
};

// True on OK, the watched flags then set from the lists; Cancel changes nothing.
bool ShowAddWatch(std::vector<TVarInfo>& variables);

} // namespace harlock
