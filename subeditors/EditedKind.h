#pragma once

// The names of the kind an editor window edits, given once per editor.

#include <cstdint>

namespace harlock {

struct TEditedKind {
    int32_t ObjectKind; // og…: the window's and the explorer's kind
    int32_t ObjectType; // ifob…: the model's object type
    // The caption of one object of the kind ("Index"): its Loc identifier and English text.
    const char* CaptionId;
    const char* Caption;
    // The plural caption ("indices"): the server's for the node kind nk…, else the fallback;
    // no fallback: the caption.
    int32_t PluralNodeKind = -1;
    const char* PluralCaption = nullptr;
};

} // namespace harlock
