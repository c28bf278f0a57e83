#pragma once

#include "sqlparse/script/BaseParser.h"

#include <atomic>
#include <exception>
#include <memory>

namespace harlock {

// Splits the text of a run into statements in a thread of its own, so that a long
// script leaves the window free while it is parsed. The parser is a new one set up as
// the window's parser is: a copy of its database (it never refers back to the window's)
// and its dialect. The thread reads only its own text, parser and copy; once it has
// finished the window takes the parser with its statements.
class TRunParseThread : public TBaseParserThread {
    Q_OBJECT
public:
    TRunParseThread(std::unique_ptr<TBaseParser> parser, const TBaseParser& model, QString text);
    // Stops the parse and waits for the thread (a stopped parse ends within a statement).
    ~TRunParseThread() override;

    // The model's parse may run in another thread: its database lends the parse no
    // repository to register the script's databases in.
    static bool CanParseApart(const TBaseParser& model);

    std::unique_ptr<TScriptRepository> CreateRepository() override { return nullptr; }
    void Stop() override;
    // After the thread has finished: the parser with its statements, on the database
    // given and with the dialect its parse left; nullptr when it was stopped or threw.
    std::unique_ptr<TBaseParser> TakeParser(TScriptDatabase* database);
    // What the parse threw, if anything.
    std::exception_ptr Error() const { return FError; }

protected:
    void Execute() override;

private:
    const QString FText;
    std::unique_ptr<TScriptDatabase> FDatabase;
    std::unique_ptr<TBaseParser> FParser;
    std::exception_ptr FError;
    std::atomic<bool> FStopAsked{false};
};

} // namespace harlock
