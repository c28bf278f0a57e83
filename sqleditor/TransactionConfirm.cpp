/*
 * Asks before a commit or rollback, driven by one flag per command in the application's
 * confirmation settings. With no settings object or with the flag off, the command goes ahead
 * without a question.
 */
#include "sqleditor/TransactionConfirm.h"

#include "foundation/locale/LanguageSource.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/dnDialogs.h"

namespace harlock {

bool ConfirmEndTransaction(bool commit, const TConfirmWithCheck& ask)
{
    TBaseConfirmations* confirmations = AppConfirmations();
    const auto flag = commit ? TBaseConfirmations::etcTranCommit : TBaseConfirmations::etcTranRollback;
    if (!confirmations || !confirmations->TranConfirmations.testFlag(flag))
        return true;
    bool checked = false;
    const QString message = commit ? Loc("sCommitTransaction", "Commit transaction?")
                                   : Loc("sRollbackTransaction", "Rollback transaction?");
    const QString check = commit ? Loc("sCommitWoQuestions", "Commit without confirmation")
                                 : Loc("sRollbackWoQuestions", "Rollback without confirmation");
    const int answer = ask ? ask(message, check, checked)
                           : ShowMessageDialogWithCheck(message, mtConfirmation,
                                                        TMsgDlgButtons(MsgButton(mbOK) | MsgButton(mbCancel)),
                                                        0, check, checked);
    // Runs before the answer is looked at: Cancel with the box ticked returns false, yet the next
    // call for the same command finds the flag off and returns true without asking.
    if (checked)
        confirmations->TranConfirmations.setFlag(flag, false);
    return answer == mrOk;
}

} // namespace harlock
