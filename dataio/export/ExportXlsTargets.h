#pragma once

// The open button of a workbook hyperlink's target: only web, file-transfer and mail
// addresses and existing local files that are no programs are opened.

#include <QString>

namespace harlock {

// True when the target may be opened from the wizard.
bool IsSafeHyperlinkTarget(const QString& target);
// Opens a safe target with the desktop's handler; for any other, refusal (when given)
// receives "The target %s is not opened from here" and nothing is opened.
bool OpenHyperlinkTarget(const QString& target, QString* refusal = nullptr);

} // namespace harlock
