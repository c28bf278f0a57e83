/*
 * Asks for the encoding of a script, offering the character sets of the server kind.
 * SelectScriptCodePage drives the dialog: it passes in the database and the stream, reads the
 * charset selected after that, and shows the dialog unless a detected Unicode text may be taken at
 * once.
 */
#include "dataio/SelectCodePageF.h"

#include "metamodel/core/MetaDatabases.h"
#include "servers/BaseServer.h"
#include "shell/dialogs/ScriptDestinationFm.h"

#include <QListWidget>
#include <QRadioButton>

#include <memory>

namespace harlock {

namespace {
const QString kUnicodeCaption = QStringLiteral("Unicode (UCS-2)");
} // namespace

TfmSelectCodePage::TfmSelectCodePage(QWidget* parent) : TfmBaseSelectCodePage(parent)
{
    setObjectName(QStringLiteral("fmSelectCodePage"));
    setProperty("HelpContext", kHelpContext);
    // The base filled its own list while it was constructed.
    lbEncodings->clear();
    // A virtual call during the base's construction reaches the base's own version, so this
    // class's list has to be filled here.
    FillEncodingList();
}

void TfmSelectCodePage::FillEncodingList()
{
    QStringList names;
    if (const TBaseServer* server = GetBaseServer())
        server->FillCharSetNames(names);
    // Added by hand just when the server does not name it, so the caption ChooseOther searches for
    // is there once.
    if (!names.contains(kUnicodeCaption))
        names << kUnicodeCaption;
    names.sort(Qt::CaseInsensitive);
    lbEncodings->addItems(names);
    const QList<QListWidgetItem*> unicode = lbEncodings->findItems(kUnicodeCaption, Qt::MatchExactly);
    if (!unicode.isEmpty())
        lbEncodings->setCurrentItem(unicode.front());
}

TCharsetType TfmSelectCodePage::GetDatabaseCharset(QObject* database) const
{
    auto* meta = qobject_cast<TMetaDatabase*>(database);
    const auto& hook = TScriptDestinationFrame::DatabaseCharsetHook();
    return meta && hook ? hook(meta) : ctUndefined;
}

QString TfmSelectCodePage::GetPlacementKey() const
{
    const TBaseServer* server = GetBaseServer();
    return server ? server->GetToolsKey() : QString();
}

void TfmSelectCodePage::ChooseOther(TCharsetType charset)
{
    rbOther->setChecked(true);
    const QList<QListWidgetItem*> items =
        lbEncodings->findItems(charset == ctUnicode ? kUnicodeCaption : GetCharsetTypeCaption(charset), Qt::MatchFixedString);
    if (!items.isEmpty())
        lbEncodings->setCurrentItem(items.front());
}

bool SelectScriptCodePage(QIODevice* stream, TMetaDatabase* database, TCharsetType& codePage, bool acceptDetectedUnicode,
                          int helpContext)
{
    codePage = ctUndefined;
    if (!stream)
        return false;
    auto dialog = std::make_unique<TfmSelectCodePage>();
    if (helpContext >= 0)
        dialog->setProperty("HelpContext", helpContext);
    dialog->SetDatabaseCharset(database);
    // This default stays in codePage when the dialog is cancelled, although the result is then
    // false.
    if (const TCharsetType own = TScriptDestinationFrame::DatabaseCharsetHook() && database
                                     ? TScriptDestinationFrame::DatabaseCharsetHook()(database)
                                     : ctUndefined;
        own != ctUndefined)
        codePage = own;
    dialog->SetStream(stream);
    bool accepted = false;
    if (dialog->SelectedCharset() == ctUnicode && acceptDetectedUnicode) {
        accepted = true;
    } else {
        // Unicode was detected but has to be confirmed, so the dialog opens with it already chosen
        // in the list.
        if (dialog->SelectedCharset() == ctUnicode)
            dialog->ChooseOther(ctUnicode);
        accepted = dialog->exec() == QDialog::Accepted;
    }
    if (accepted)
        codePage = dialog->SelectedCharset();
    return accepted;
}

} // namespace harlock
