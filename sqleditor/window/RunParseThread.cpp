/*
 * Parses the text of a run on a thread of its own and then hands over the parser with its
 * statements. The constructor takes everything the parse needs from the model in the creating
 * thread, Execute parses and keeps what was thrown, and TakeParser gives the parser away. No lock
 * guards FParser and FError, so both may be touched from outside only before the start and after
 * the thread has ended.
 */
#include "sqleditor/window/RunParseThread.h"

#include "sqlparse/script/IBParser.h"
#include "sqlparse/script/ScriptDatabaseCopy.h"

namespace harlock {

TRunParseThread::TRunParseThread(std::unique_ptr<TBaseParser> parser, const TBaseParser& model,
                                 QString text)
    : FText(std::move(text)), FParser(std::move(parser))
{
    if (TScriptDatabase* db = model.Database())
        FDatabase = std::make_unique<TScriptDatabaseCopy>(*db, nullptr);
    FParser->ScriptCharset = model.ScriptCharset;
    FParser->AutoConnect = model.AutoConnect;
    FParser->SetDatabase(FDatabase.get());
    // A dialect that the window's last script set stays, as in the window's parser.
    auto* ib = dynamic_cast<TIBParser*>(FParser.get());
    if (const auto* from = dynamic_cast<const TIBParser*>(&model); ib && from) {
        ib->ClientDirectives = from->ClientDirectives;
        ib->SetSQLDialect(from->SQLDialect());
    }
}

TRunParseThread::~TRunParseThread()
{
    Stop();
    wait();
}

bool TRunParseThread::CanParseApart(const TBaseParser& model)
{
    const TScriptDatabase* db = model.Database();
    return !db || !db->Repository();
}

void TRunParseThread::Stop()
{
    // Kept apart from the base's flag, which a starting run clears.
    FStopAsked = true;
    TBaseParserThread::Stop();
    requestInterruption();
}

void TRunParseThread::Execute()
{
    TBaseParserThread::Execute();
    // A Stop that came before the run began is put back here, and the text is then not parsed at
    // all.
    if (FStopAsked)
        FStop = true;
    try {
        if (!Stopped())
            FParser->ParseText(FText, this);
    } catch (...) {
        FError = std::current_exception();
    }
}

std::unique_ptr<TBaseParser> TRunParseThread::TakeParser(TScriptDatabase* database)
{
    if (!FParser || FError || FStopAsked || !FParser->Complete())
        return nullptr;
    // The dialect is read before the database changes and set again after it, so that the one the
    // script left outlives the switch.
    auto* ib = dynamic_cast<TIBParser*>(FParser.get());
    const int32_t dialect = ib ? ib->SQLDialect() : 3;
    FParser->SetDatabase(database);
    if (ib)
        ib->SetSQLDialect(dialect);
    FParser->DetachThread();
    // The move leaves FParser empty, so a second call returns nullptr.
    return std::move(FParser);
}

} // namespace harlock
