#include "ibmodel/IBDatabaseStatements.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSourceUtils.h"
#include "platform/fib/FibDatabase.h"

namespace harlock {

namespace {

QString Quoted(const QString& value)
{
    QString text = value;
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString Quoted(const QByteArray& value)
{
    return Quoted(QString::fromUtf8(value));
}

void Param(QString& text, const QString& clause)
{
    text += QStringLiteral("\r\n  ") + clause;
}

void TunnelClauses(TIFDatabase* database, QString& text)
{
    const TObjectDefinitionOptions options = database->DefinitionOptions();
    if (!database->IsSSHConnection() || !options.testFlag(odoDBDefIncludeTunneling))
        return;
    const bool passwords = options.testFlag(odoDBDefIncludePassword);
    if (!database->GetSSHHost().isEmpty())
        Param(text, QStringLiteral("SSHHOST %1")
                        .arg(Quoted(database->GetSSHPort() > 0
                                        ? database->GetSSHHost() + QLatin1Char(':') +
                                              QString::number(database->GetSSHPort())
                                        : database->GetSSHHost())));
    if (!database->GetSSHLogin().isEmpty())
        Param(text, QStringLiteral("SSHUSER %1").arg(Quoted(database->GetSSHLogin())));
    if (database->GetSSHUseKeyFile()) {
        if (!database->GetSSHKeyFile().isEmpty()) {
            Param(text, QStringLiteral("KEY %1").arg(Quoted(database->GetSSHKeyFile())));
            if (passwords && !database->GetSSHKeyPassphrase().isEmpty())
                Param(text,
                      QStringLiteral("PHRASE %1").arg(Quoted(database->GetSSHKeyPassphrase())));
        }
    } else if (passwords && !database->GetSSHPassword().isEmpty()) {
        Param(text, QStringLiteral("SSHPASSWORD %1").arg(Quoted(database->GetSSHPassword())));
    }
}

} // namespace

QString GetCreateStatement(TIFDatabase* database)
{
    if (!database)
        return {};
    const TObjectDefinitionOptions options = database->DefinitionOptions();
    QString text = QStringLiteral("CREATE DATABASE %1").arg(Quoted(database->GetConnectString()));
    if (options.testFlag(odoDBDefIncludeClient)) {
        if (!database->GetLibraryName().isEmpty())
            Param(text, QStringLiteral("CLIENT %1").arg(Quoted(database->GetLibraryName())));
        TunnelClauses(database, text);
    }
    if (!database->GetLogin().isEmpty())
        Param(text, QStringLiteral("USER %1").arg(Quoted(database->GetLogin())));
    if (options.testFlag(odoDBDefIncludePassword) && !database->GetPassword().isEmpty())
        Param(text, QStringLiteral("PASSWORD %1").arg(Quoted(database->GetPassword())));
    if (database->GetConnected())
        if (TpFIBDatabase* connection = database->GetFIBDatabase())
            Param(text, QStringLiteral("PAGE_SIZE = %1").arg(connection->PageSize()));
    if (!database->GetCharSet().isEmpty())
        Param(text, QStringLiteral("DEFAULT CHARACTER SET %1")
                        .arg(QString::fromUtf8(database->GetCharSet())));
    return text + QLatin1Char(';');
}

QString GetConnectStatement(TIFDatabase* database)
{
    if (!database)
        return {};
    const TObjectDefinitionOptions options = database->DefinitionOptions();
    QString text = QStringLiteral("CONNECT %1").arg(Quoted(database->GetConnectString()));
    if (options.testFlag(odoDBDefIncludeClient) && !database->GetLibraryName().isEmpty())
        Param(text, QStringLiteral("CLIENT %1").arg(Quoted(database->GetLibraryName())));
    TunnelClauses(database, text);
    if (!database->GetLogin().isEmpty())
        Param(text, QStringLiteral("USER %1").arg(Quoted(database->GetLogin())));
    if (options.testFlag(odoDBDefIncludePassword) && !database->GetPassword().isEmpty())
        Param(text, QStringLiteral("PASSWORD %1").arg(Quoted(database->GetPassword())));
    if (!database->GetRole().isEmpty())
        Param(text, QStringLiteral("ROLE %1").arg(Quoted(database->GetRole())));
    return text + QLatin1Char(';');
}

QString GetDropStatement()
{
    return QStringLiteral("DROP DATABASE;");
}

QString GetDatabaseCommentStatement(TIFDatabase* database, const QString& comment, bool asParameter)
{
    if (database && database->IsFirebird21Capable())
        return QStringLiteral("COMMENT ON DATABASE IS '%1';").arg(EscapeWideScriptLiteral(comment));
    return QStringLiteral("update rdb$database set\r\nrdb$description = %1;")
        .arg(asParameter
                 ? QStringLiteral(":VALUE")
                 : QLatin1Char('\'') + EscapeWideScriptLiteral(comment) + QLatin1Char('\''));
}

} // namespace harlock
