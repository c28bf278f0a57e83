// The Host Login dialog with a login filled in, and with a blank user name.

#include "Gallery.h"

#include "ibmodel/IBHostMeta.h"
#include "servers/BaseHostLoginF.h"
#include "shell/TolvBaseF.h"

#include <QLineEdit>

namespace harlock::gallery {
namespace {

QWidget* MakeHostLoginPage(bool blankUser)
{
    auto* dialog = CreateForm<TfmBaseHostLogin>();
    TIBHost host;
    host.SetHostName("db.example");
    host.SetUserName(blankUser ? QByteArray() : QByteArray("SYSDBA"));
    host.SetPassword("masterkey");
    dialog->LoadFromHost(&host);
    dialog->adjustSize();
    return dialog;
}

HARLOCK_GALLERY_PAGE("HostLogin", "filled", [] { return MakeHostLoginPage(false); });
HARLOCK_GALLERY_PAGE("HostLogin", "blank-user", [] { return MakeHostLoginPage(true); });

} // namespace
} // namespace harlock::gallery
