#include "sqleditor/TransactionConfirm.h"

#include "foundation/locale/LanguageSource.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/dnDialogs.h"

namespace harlock {

namespace {

QString ConfirmMsg(const char* key, const char* text)
{
    return LocalizeMessage(QString::fromLatin1(key), QString::fromUtf8(text));
}

} // namespace

bool ConfirmEndTransaction(bool commit, const TConfirmWithCheck& ask)
{
    TIBAppSettings* settings = GetAppSettings();
    TBaseConfirmations* confirmations = settings ? settings->GetConfirmations() : nullptr;
    const auto flag = commit ? TBaseConfirmations::etcTranCommit : TBaseConfirmations::etcTranRollback;
    if (!confirmations || !confirmations->TranConfirmations.testFlag(flag))
        return true;
    bool checked = false;
    const QString message = commit ? ConfirmMsg("sCommitTransaction", "Commit transaction?")
                                   : ConfirmMsg("sRollbackTransaction", "Rollback transaction?");
    const QString check = commit ? ConfirmMsg("sCommitWoQuestions", "Commit without confirmation")
                                 : ConfirmMsg("sRollbackWoQuestions", "Rollback without confirmation");
    const int answer = ask ? ask(message, check, checked)
                           : ShowMessageDialogWithCheck(message, mtConfirmation,
                                                        TMsgDlgButtons(MsgButton(mbOK) | MsgButton(mbCancel)),
                                                        0, check, checked);
    if (checked)
        confirmations->TranConfirmations.setFlag(flag, false);
    return answer == mrOk;
}

} // namespace harlock
