#pragma once
// The confirmation of a Commit or Rollback command, shared by the windows that
// end a transaction on the user's command.

#include <QString>

#include <functional>

namespace harlock {

// (message, check box text, checked) -> the modal result; tests answer it.
using TConfirmWithCheck =
    std::function<int(const QString& message, const QString& checkText, bool& checked)>;

// When the settings' transaction confirmations hold the command: "Commit
// transaction?" ("Rollback transaction?") with OK, Cancel and the box "Commit
// without confirmation" ("Rollback without confirmation"); a ticked box drops
// the command from the confirmations whatever the answer. True when the
// command goes ahead.
bool ConfirmEndTransaction(bool commit, const TConfirmWithCheck& ask = {});

} // namespace harlock
