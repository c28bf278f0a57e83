/*
 * Runs a service as a fixed sequence: readiness check, before-step, start message, Execute, end
 * message, after-step. Run drives the virtual methods, whose defaults forward to the optional
 * event handlers, and records the outcome in Success. Texts pass through LookupText, so a handler
 * can replace the built-in wording.
 */
#include "metamodel/core/DBACoreServices.h"

namespace harlock {

TCoreService::TCoreService()
{
    RaiseOnError = false;
}

bool TCoreService::CanRun()
{
    return true;
}

void TCoreService::GetStartMessage(QString& text)
{
    text = LookupText(QStringLiteral("sOperationStarted"), QStringLiteral("Operation started!"));
}

void TCoreService::GetEndMessage(QString& text)
{
    text = LookupText(QStringLiteral("sEndOfOperation"), QStringLiteral("End of operation!"));
}

void TCoreService::DoAfterExecute()
{
    if (OnAfterExecute)
        OnAfterExecute(this);
}

// Without a handler, or when the handler leaves the flag alone, the run goes on.
bool TCoreService::IsAborted()
{
    bool abort = false;
    if (OnCheckAbort)
        OnCheckAbort(this, abort);
    return abort;
}

void TCoreService::DoBeforeExecute()
{
    if (OnBeforeExecute)
        OnBeforeExecute(this);
}

void TCoreService::DoError(const Exception& error)
{
    if (OnError)
        OnError(this, error);
}

void TCoreService::SetDatabase(TMetaDatabase* database)
{
    Database = database;
}

int32_t TCoreService::GetInfoKind()
{
    return 1;
}

QString TCoreService::LookupText(const QString& id, const QString& defaultText) const
{
    if (!TextLookup)
        return defaultText;
    // Starts as the default, so a lookup that does not know the id can simply leave it unchanged.
    QString text = defaultText;
    TextLookup(id, defaultText, text);
    return text;
}

void TCoreService::PostMessage(const QString& text, int32_t kind)
{
    if (OnMessage)
        OnMessage(this, text, kind);
    if (OnLogMessage)
        OnLogMessage(this, text, kind);
}

void TCoreService::Run()
{
    // Cleared first because every early return below counts as an unsuccessful run.
    Success = false;
    const QString failed = LookupText(QStringLiteral("sFailed"), QStringLiteral("Failed"));
    if (!CanRun()) {
        PostMessage(failed + QStringLiteral(": ") +
                        LookupText(QStringLiteral("sCouldNotPrepare"),
                                   QStringLiteral("Could not prepare the service!")),
                    mkError);
        return;
    }
    if (IsAborted())
        return;
    try {
        DoBeforeExecute();
    } catch (const Exception& e) {
        DoError(e);
        PostMessage(e.Message(), mkError);
        return;
    }
    if (IsAborted())
        return;
    QString message;
    GetStartMessage(message);
    if (!message.isEmpty())
        PostMessage(message, GetInfoKind());

    // Set before Execute, so that an implementation can clear it to report failure without
    // throwing.
    Success = true;
    try {
        Execute();
    } catch (const Exception& e) {
        DoError(e);
        Success = false;
        PostMessage(failed + QStringLiteral(": ") + e.Message(), mkError);
        // Rethrowing skips the end message and DoAfterExecute; otherwise both still follow a
        // failed Execute.
        if (RaiseOnError)
            throw;
    }

    message.clear();
    GetEndMessage(message);
    if (!message.isEmpty())
        PostMessage(message, GetInfoKind());
    try {
        DoAfterExecute();
    } catch (const Exception& e) {
        DoError(e);
        PostMessage(e.Message(), mkError);
        // A failing after-step turns a successful run into a failed one, but is not rethrown,
        // whatever RaiseOnError says.
        Success = false;
    }
}

} // namespace harlock
