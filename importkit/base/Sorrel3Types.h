/*
 * Registers the option enumerations of the import components with Qt's meta-object system and then
 * opens them to the whole namespace. They sit together in one gadget because Q_ENUM needs an
 * enclosing class with a meta-object; through it QMetaEnum can turn a value into its name and
 * back. The aliases and using enum lines after the struct let other code write the types and their
 * values without the struct's name.
 */
#pragma once

#include <QObject>

namespace harlock {

// Enumerations of the import components whose value names are stored in configurations.
struct TSorrelEnums {
    // Q_GADGET ends in a private section, so the public label after it is what keeps the
    // enumerations reachable.
    Q_GADGET
public:
    // Values count up from 0 in the order written, so one inserted in the middle renumbers those
    // after it, and renaming one changes its registered name.
    enum TSorrelDestination : int {
        qidDataSet,
        qidDBGrid,
        qidListView,
        qidStringGrid,
        qidUserDefined
    };
    Q_ENUM(TSorrelDestination)
    enum TSorrelMode : int {
        // These names join those of the other enumerations in the namespace, so a new one must be
        // unique among them all.
        qimInsertAll,
        qimInsertNew,
        qimUpdate,
        qimUpdateOrInsert,
        qimDelete,
        qimDeleteOrInsert
    };
    Q_ENUM(TSorrelMode)
    enum TSorrelAddType : int { qatAppend, qatInsert };
    Q_ENUM(TSorrelAddType)
    enum TSorrelStage : int { qisLoadConf, qisSaveConf, qisBefore, qisImport, qisAfter, qisScript };
    Q_ENUM(TSorrelStage)
    enum TQuoteAction : int { qaNone, qaAdd, qaRemove };
    Q_ENUM(TQuoteAction)
    enum TSorrelCharCase : int { iccNone, iccUpper, iccLower, iccUpperFirst, iccUpperFirstWord };
    Q_ENUM(TSorrelCharCase)
    enum TSorrelCharSet : int { icsNone, icsAnsi, icsOem };
    Q_ENUM(TSorrelCharSet)
    enum TSorrelFunctions : int {
        ifNone,
        ifDate,
        ifTime,
        ifDateTime,
        ifLongFileName,
        ifShortFileName
    };
    Q_ENUM(TSorrelFunctions)
    // Spreadsheet sources: rows as many as the longest or the shortest map.
    enum TSorrelRange : int { qirMax, qirMin };
    Q_ENUM(TSorrelRange)
    enum TSorrelSheetIDType : int { qstNumber, qstName };
    Q_ENUM(TSorrelSheetIDType)
};

using TSorrelDestination = TSorrelEnums::TSorrelDestination;
using TSorrelMode = TSorrelEnums::TSorrelMode;
using TSorrelAddType = TSorrelEnums::TSorrelAddType;
using TSorrelStage = TSorrelEnums::TSorrelStage;
using TQuoteAction = TSorrelEnums::TQuoteAction;
using TSorrelCharCase = TSorrelEnums::TSorrelCharCase;
using TSorrelCharSet = TSorrelEnums::TSorrelCharSet;
using TSorrelFunctions = TSorrelEnums::TSorrelFunctions;
using TSorrelRange = TSorrelEnums::TSorrelRange;
using TSorrelSheetIDType = TSorrelEnums::TSorrelSheetIDType;
using enum TSorrelEnums::TSorrelDestination;
using enum TSorrelEnums::TSorrelMode;
using enum TSorrelEnums::TSorrelAddType;
using enum TSorrelEnums::TSorrelStage;
using enum TSorrelEnums::TQuoteAction;
using enum TSorrelEnums::TSorrelCharCase;
using enum TSorrelEnums::TSorrelCharSet;
using enum TSorrelEnums::TSorrelFunctions;
using enum TSorrelEnums::TSorrelRange;
using enum TSorrelEnums::TSorrelSheetIDType;

} // namespace harlock
