/*
 * Declares the base class that concrete services derive from, supplying Execute and
 * GetProgressRange and overriding other steps as needed. Callers set the handlers and options
 * first, then call Run and read Success.
 */
#pragma once

#include "foundation/util/Exception.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace harlock {

class TMetaDatabase;

// Base of every server service run: fixes the order of the steps, the
// messages that frame a run and when it counts as successful.
class TCoreService {
public:
    using TNotify = std::function<void(TCoreService* sender)>;
    using TMessageEvent = std::function<void(TCoreService* sender, const QString& text, int32_t kind)>;
    using TProgressEvent = std::function<void(TCoreService* sender, int32_t position)>;
    using TCheckAbortEvent = std::function<void(TCoreService* sender, bool& abort)>;
    using TErrorEvent = std::function<void(TCoreService* sender, const Exception& error)>;
    using TTextLookup = std::function<void(const QString& id, const QString& defaultText, QString& text)>;

    // The kind that Run passes with failure messages; start and end messages use GetInfoKind
    // instead.
    static constexpr int32_t mkError = 3;

    TCoreService();
    virtual ~TCoreService() = default;

    int32_t Tag = 0;
    TNotify OnAfterExecute;
    TNotify OnBeforeExecute;
    // PostMessage calls this handler first and then OnLogMessage, with the same text and kind;
    // either may be empty.
    TMessageEvent OnMessage;
    TMessageEvent OnLogMessage;
    // When set, an Exception from Execute leaves Run after it has been reported through OnError
    // and a message.
    bool RaiseOnError = false;
    TProgressEvent OnProgress;
    TTextLookup TextLookup;
    // Held as a plain pointer: this class does not delete it.
    TMetaDatabase* Database = nullptr;
    TCheckAbortEvent OnCheckAbort;
    TErrorEvent OnError;
    bool Success = false;

    virtual int32_t GetProgressRange() = 0;
    virtual bool CanRun();
    // An override that leaves the text empty suppresses the message, since Run posts only
    // non-empty texts.
    virtual void GetStartMessage(QString& text);
    virtual void GetEndMessage(QString& text);
    virtual void DoAfterExecute();
    virtual bool IsAborted();
    virtual void DoBeforeExecute();
    virtual void DoError(const Exception& error);
    virtual void Execute() = 0;
    virtual void SetDatabase(TMetaDatabase* database);
    virtual int32_t GetInfoKind();

    // One run; Success tells the outcome.
    void Run();
    QString LookupText(const QString& id, const QString& defaultText) const;
    void PostMessage(const QString& text, int32_t kind);
};

} // namespace harlock
