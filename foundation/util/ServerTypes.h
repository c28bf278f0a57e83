#pragma once

#include <QObject>

namespace harlock {

// The server dialects; the ordinal is the numeric server-type code that the
// formatter, the tokenizers and the editor colours select rules by. Value
// names are stored, so the order is fixed.
struct TServerTypes {
    Q_GADGET
public:
    enum TServerType {
        sqlStandard,
        sqlInterbase6,
        sqlInterbase65,
        sqlInterbase7,
        sqlInterbase71,
        sqlInterbase75,
        sqlInterbase8,
        sqlFirebird1,
        sqlFirebird15,
        sqlFirebird2,
        sqlFirebird21,
        sqlMSSQL7,
        sqlMySQL,
        sqlMySQL5,
        sqlOracle,
        sqlSybase,
        sqlIngres,
        sqlMSSQL2K,
        sqlPostgreSQL,
        sqlDB2,
        sqlDBISAM,
        sqlMSSQL_CS,
        sqlMSSQL_CI,
    };
    Q_ENUM(TServerType)
};

using TServerType = TServerTypes::TServerType;

} // namespace harlock
