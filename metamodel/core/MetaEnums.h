#pragma once

#include <QMetaObject>
#include <QObject>

#include "foundation/util/ServerTypes.h"

#include <cstdint>

namespace harlock {

// Enumerations of the model whose value names are stored in the registry
// (TServerPlatform lives with the server identification).
struct TMetaEnums {
    Q_GADGET
public:
    enum TDBConnectionType { dbctDirect, dbctSSH, dbctHTTP };
    Q_ENUM(TDBConnectionType)
    enum TGetRecordsCountMode { grcNever, grcAlways, grcSometimes };
    Q_ENUM(TGetRecordsCountMode)
    enum TErroneousKind { ekGood, ekBad, ekUnknown };
    Q_ENUM(TErroneousKind)
    enum TDependencyType { dtBoth, dtDependent, dtDependOn };
    Q_ENUM(TDependencyType)
    enum TSVCType { svcCVS, svcSVN, svcVSS, svcTFS };
    Q_ENUM(TSVCType)
    enum TVCExecScriptCollecting { vcscAlways, vcscIfChangesObjects, vcscOnlyDBChangeSql };
    Q_ENUM(TVCExecScriptCollecting)
    enum TDatabaseFontCharset {
        dfcDEFAULT_CHARSET,
        dfcANSI_CHARSET,
        dfcSYMBOL_CHARSET,
        dfcMAC_CHARSET,
        dfcSHIFTJIS_CHARSET,
        dfcHANGEUL_CHARSET,
        dfcJOHAB_CHARSET,
        dfcGB2312_CHARSET,
        dfcCHINESEBIG5_CHARSET,
        dfcGREEK_CHARSET,
        dfcTURKISH_CHARSET,
        dfcVIETNAMESE_CHARSET,
        dfcHEBREW_CHARSET,
        dfcARABIC_CHARSET,
        dfcBALTIC_CHARSET,
        dfcRUSSIAN_CHARSET,
        dfcTHAI_CHARSET,
        dfcEASTEUROPE_CHARSET,
        dfcOEM_CHARSET,
    };
    Q_ENUM(TDatabaseFontCharset)
};

using TDBConnectionType = TMetaEnums::TDBConnectionType;
using TGetRecordsCountMode = TMetaEnums::TGetRecordsCountMode;
using TErroneousKind = TMetaEnums::TErroneousKind;
using TDependencyType = TMetaEnums::TDependencyType;
using TSVCType = TMetaEnums::TSVCType;
using TVCExecScriptCollecting = TMetaEnums::TVCExecScriptCollecting;
using TDatabaseFontCharset = TMetaEnums::TDatabaseFontCharset;
using enum TServerTypes::TServerType;
using enum TMetaEnums::TDBConnectionType;
using enum TMetaEnums::TGetRecordsCountMode;
using enum TMetaEnums::TErroneousKind;
using enum TMetaEnums::TDependencyType;
using enum TMetaEnums::TSVCType;
using enum TMetaEnums::TVCExecScriptCollecting;
using enum TMetaEnums::TDatabaseFontCharset;

// Codes 1 to 10: the InterBase/Firebird family.
inline bool IsInterBaseFamily(int32_t code)
{
    return static_cast<uint8_t>(code - 1) < 10;
}

} // namespace harlock
