// The search panel's match painted inverted in the focused node's caption.

#include "explorer/DBExplorerF.h"
#include "widgets/treelist/TreeList.h"

namespace harlock {

void TfmDBExplorer::DrawSearchHighlight(const TcxTreeList* tree, TcxTreeListCustomDrawInfo& info) const
{
    info.MatchStart = -1;
    info.MatchLength = 0;
    if (!FSearchHighlight || FSearchText.isEmpty() || !info.Node || info.Node != tree->FocusedNode())
        return;
    const qsizetype at = info.Text.toUpper().indexOf(FSearchText.toUpper());
    if (at < 0)
        return;
    info.MatchStart = int(at);
    info.MatchLength = int(FSearchText.size());
}

} // namespace harlock
