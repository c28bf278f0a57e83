#pragma once

// The BLOB frame of InterBase/Firebird grids: text BLOBs in a Unicode character set are
// shown and written as wide text.

#include "dataview/editors/BlobFm.h"

namespace harlock {

class TIBBlobFrame : public TBlobFrame {
    Q_OBJECT
public:
    using TBlobFrame::TBlobFrame;

protected:
    bool IsWideTextField(const TField* field) const override;
};

} // namespace harlock
