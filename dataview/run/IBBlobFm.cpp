/*
 * Extends the base frame's test for wide text, so that BLOB fields reporting Unicode text pass
 * too.
 */
#include "dataview/run/IBBlobFm.h"

#include "platform/db/Fields.h"

namespace harlock {

bool TIBBlobFrame::IsWideTextField(const TField* field) const
{
    if (TBlobFrame::IsWideTextField(field))
        return true;
    const auto* blob = qobject_cast<const TBlobField*>(field);
    return blob && blob->IsUnicodeText();
}

} // namespace harlock
