/*
 * Builds the key column frame inside a given panel the first time it is asked for; a later call
 * with the same filled variable returns at once, so Init does not run twice on it.
 */
#include "subeditors/PrimaryFm.h"

#include "shell/BaseF.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/FieldsAddFm.h"

namespace harlock {

TPrimaryFrame::TPrimaryFrame(QWidget* parent) : TKeyEditFrame(parent)
{
    setObjectName(QStringLiteral("PrimaryFrame"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CreatePrimaryFrame(TPrimaryFrame*& frame, QWidget* owner, QWidget* panel,
                        const QStringList* fields, const QString& tableName,
                        TMetaDatabase* database)
{
    if (frame)
        return;
    frame = CreateForm<TPrimaryFrame>(owner);
    frame->Init(panel, database, fields, tableName);
    // isVisible() is false while an ancestor is hidden, so a form not yet shown gets no focus
    // here.
    if (frame->frmFields->isVisible() && owner && owner->isWindow())
        frame->frmFields->dlFieldsList->setFocus();
    ApplyCurrentAppearance(frame);
}

} // namespace harlock
