#pragma once

#include "settings/OptionsGroup.h"

namespace harlock {

class TBaseSQLEditorOptions : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(bool AlwaysSaveFavorite MEMBER AlwaysSaveFavorite)
    Q_PROPERTY(bool ExplainQuery MEMBER ExplainQuery)
    Q_PROPERTY(bool FetchAll MEMBER FetchAll)
    Q_PROPERTY(bool ShowEachResult MEMBER ShowEachResult)
    Q_PROPERTY(bool QueryResultsOnSameTab MEMBER QueryResultsOnSameTab)
    Q_PROPERTY(bool ShowStrPlan MEMBER ShowStrPlan)
    Q_PROPERTY(bool ExecuteSelText MEMBER ExecuteSelText)
    Q_PROPERTY(bool DontLogQueriesWithError MEMBER DontLogQueriesWithError)
    Q_PROPERTY(bool SQLEditorKeepContents MEMBER SQLEditorKeepContents)
    Q_PROPERTY(int NextTabRegName MEMBER NextTabRegName)
    Q_PROPERTY(bool RefreshDBExplorer MEMBER RefreshDBExplorer)
    Q_PROPERTY(bool SameQueriesForAllDb MEMBER SameQueriesForAllDb)
public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override { ResetToInitialValues(this); }
    bool GetLogErroneousQueries() const { return !DontLogQueriesWithError; }

    bool AlwaysSaveFavorite = false;
    bool ExplainQuery = false;
    bool FetchAll = false;
    bool ShowEachResult = true;
    bool QueryResultsOnSameTab = false;
    bool ShowStrPlan = false;
    bool ExecuteSelText = true;
    bool DontLogQueriesWithError = true;
    bool SQLEditorKeepContents = true;
    int32_t NextTabRegName = 1;
    bool RefreshDBExplorer = false;
    bool SameQueriesForAllDb = false;
};

class TBaseSQLScriptOptions : public TOptionsGroup {
    Q_OBJECT
public:
    enum TBatchOption {
        bsoSkipErroneous = 1,
        bsoSkipUnknown = 2,
        bsoRollbackOnError = 4,
        bsoAutostart = 8,
        bsoAutoConnect = 16,
    };
    Q_DECLARE_FLAGS(TBatchOptions, TBatchOption)
    Q_FLAG(TBatchOptions)

private:
    Q_PROPERTY(bool ParseSQL MEMBER ParseSQL)
    Q_PROPERTY(bool MsgWhenDone MEMBER MsgWhenDone)
    Q_PROPERTY(bool ExecuteSelText MEMBER ExecuteSelText)
    Q_PROPERTY(bool NotClearErrorsOnExecSelText MEMBER NotClearErrorsOnExecSelText)
    Q_PROPERTY(TBatchOptions BatchOptions READ GetBatchOptions WRITE SetBatchOptions)
    TBatchOptions GetBatchOptions() const { return BatchOptions; }
    void SetBatchOptions(TBatchOptions value) { BatchOptions = value; }
    Q_PROPERTY(bool RegisterDatabases MEMBER RegisterDatabases)
    Q_PROPERTY(bool DisableLexer MEMBER DisableLexer)

public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override { ResetToInitialValues(this); }

    bool ParseSQL = true;
    bool MsgWhenDone = true;
    bool ExecuteSelText = true;
    bool NotClearErrorsOnExecSelText = true;
    TBatchOptions BatchOptions = TBatchOptions(bsoRollbackOnError | bsoAutostart | bsoAutoConnect);
    bool RegisterDatabases = true;
    bool DisableLexer = false;
};

class TSQLMonitorOptions : public TOptionsGroup {
    Q_OBJECT
public:
    enum TSQLMonitorOperation {
        sqlmConnect = 0x1,
        sqlmCreate = 0x2,
        sqlmDrop = 0x4,
        sqlmDialect = 0x8,
        sqlmDisconnect = 0x10,
        sqlmBegin = 0x20,
        sqlmCommit = 0x40,
        sqlmRollback = 0x80,
        sqlmShow = 0x100,
        sqlmExecute = 0x200,
        sqlmCommitRetaining = 0x400,
        sqlmRollbackRetaining = 0x800,
        sqlmPrepare = 0x1000,
        sqlmFetchRecord = 0x2000,
        sqlmServiceOperations = 0x4000,
        sqlmGetRecCount = 0x8000,
        sqlmSavePoint = 0x10000,
    };
    Q_DECLARE_FLAGS(TSQLMonitorOperations, TSQLMonitorOperation)
    Q_FLAG(TSQLMonitorOperations)

private:
    Q_PROPERTY(TSQLMonitorOperations SQLMonitorOperations READ GetSQLMonitorOperations WRITE SetSQLMonitorOperations)
    TSQLMonitorOperations GetSQLMonitorOperations() const { return SQLMonitorOperations; }
    void SetSQLMonitorOperations(TSQLMonitorOperations value) { SQLMonitorOperations = value; }
    Q_PROPERTY(bool ShowTime MEMBER ShowTime)
    Q_PROPERTY(bool LogSQLEvents MEMBER LogSQLEvents)
    Q_PROPERTY(QByteArray SQLLogFile MEMBER SQLLogFile)
    Q_PROPERTY(bool ClearSQLLog MEMBER ClearSQLLog)
    Q_PROPERTY(int SQLLogLimit MEMBER SQLLogLimit)
    Q_PROPERTY(bool OnTop MEMBER OnTop)

public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override;
    // The operations recorded by default.
    virtual TSQLMonitorOperations DefaultOperations() const;

    TSQLMonitorOperations SQLMonitorOperations;
    bool ShowTime = true;
    bool LogSQLEvents = false;
    QByteArray SQLLogFile;
    bool ClearSQLLog = false;
    int32_t SQLLogLimit = 50;
    bool OnTop = false;
};

class TBaseSQLFormatterOptions : public TOptionsGroup {
    Q_OBJECT
public:
    enum TCaseWord { cwDefault, cwUpper, cwLower, cwUpperLower };
    Q_ENUM(TCaseWord)
    enum TOptionInLineItem {
        ilSelect = 0x1,
        ilWhere = 0x2,
        ilGroupBy = 0x4,
        ilOrderBy = 0x8,
        ilInsert = 0x10,
        ilValues = 0x20,
        ilUpdate = 0x40,
        ilFrom = 0x80,
        ilHaving = 0x100,
        ilSet = 0x200,
        ilDelete = 0x400,
        ilExecute = 0x800,
        ilOther = 0x1000,
        ilInto = 0x2000,
    };
    Q_DECLARE_FLAGS(TOptionInLine, TOptionInLineItem)
    Q_FLAG(TOptionInLine)
    enum TOptionOrAnd { opOrAndFull, opOrAndLeft, opOrAndRight };
    Q_ENUM(TOptionOrAnd)
    enum TOptionCRLFItem {
        crSelect = 0x1,
        crWhere = 0x2,
        crGroupBy = 0x4,
        crOrderBy = 0x8,
        crInsert = 0x10,
        crValues = 0x20,
        crUpdate = 0x40,
        crFrom = 0x80,
        crHaving = 0x100,
        crSet = 0x200,
        crDelete = 0x400,
        crExecute = 0x800,
        crOther = 0x1000,
        crInto = 0x2000,
    };
    Q_DECLARE_FLAGS(TOptionCRLFFirstElement, TOptionCRLFItem)
    Q_FLAG(TOptionCRLFFirstElement)
    enum TFormatOption {
        opFormatSubQuery = 0x1,
        opSpaceBeforeBracket = 0x2,
        opFormatQuery = 0x4,
        opFormatBeginEnd = 0x8,
        opSpaceIntoBracket = 0x10,
        opFormatSelection = 0x20,
    };
    Q_DECLARE_FLAGS(TFormatOptions, TFormatOption)
    Q_FLAG(TFormatOptions)

private:
    Q_PROPERTY(TCaseWord CaseReservedWord MEMBER CaseReservedWord)
    Q_PROPERTY(TCaseWord CaseIdentifier MEMBER CaseIdentifier)
    Q_PROPERTY(TOptionInLine OptionInLine READ GetOptionInLine WRITE SetOptionInLine)
    TOptionInLine GetOptionInLine() const { return OptionInLine; }
    void SetOptionInLine(TOptionInLine value) { OptionInLine = value; }
    Q_PROPERTY(TOptionOrAnd OptionOrAnd MEMBER OptionOrAnd)
    Q_PROPERTY(TOptionCRLFFirstElement OptionCRLFFirstElement READ GetOptionCRLFFirstElement WRITE SetOptionCRLFFirstElement)
    TOptionCRLFFirstElement GetOptionCRLFFirstElement() const { return OptionCRLFFirstElement; }
    void SetOptionCRLFFirstElement(TOptionCRLFFirstElement value) { OptionCRLFFirstElement = value; }
    Q_PROPERTY(TFormatOptions Option READ GetOption WRITE SetOption)
    TFormatOptions GetOption() const { return Option; }
    void SetOption(TFormatOptions value) { Option = value; }
    Q_PROPERTY(int ListIndent MEMBER ListIndent)

public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override { ResetToInitialValues(this); }

    TCaseWord CaseReservedWord = cwDefault;
    TCaseWord CaseIdentifier = cwDefault;
    TOptionInLine OptionInLine;
    TOptionOrAnd OptionOrAnd = opOrAndRight;
    TOptionCRLFFirstElement OptionCRLFFirstElement;
    TFormatOptions Option = TFormatOptions(opFormatSubQuery | opFormatQuery);
    int32_t ListIndent = 2;
};

// The flag operators live beside their flags, where argument-dependent lookup finds them.
Q_DECLARE_OPERATORS_FOR_FLAGS(TBaseSQLScriptOptions::TBatchOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSQLMonitorOptions::TSQLMonitorOperations)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBaseSQLFormatterOptions::TOptionInLine)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBaseSQLFormatterOptions::TOptionCRLFFirstElement)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBaseSQLFormatterOptions::TFormatOptions)

} // namespace harlock
