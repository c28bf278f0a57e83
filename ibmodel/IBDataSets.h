#pragma once

#include <QString>

namespace harlock {

class TFIBTransaction;
class TpFIBDatabase;
class TpFIBDataSet;

// The data-set settings of a registered database.
struct TIBDataSetSettings {
    bool AutoCommit = false;
    bool TrimCharFields = true;
    bool ProtectedEdit = false;
    bool UseBoolean = true;
    bool SetRequired = false;
    bool SetReadOnly = true;
    bool GetDefaults = true;
    bool GetRecordCountBeforeHand = false;
};

// A dataset over a select, bound to the connection and transaction, reporting
// to the program's own SQL monitor only. The caller frees it (FreeIBDataSet).
TpFIBDataSet* CreateIBDataSet(const TIBDataSetSettings& settings, TpFIBDatabase* database,
                              TFIBTransaction* transaction, const QString& name,
                              const QString& selectSQL);
void FreeIBDataSet(TpFIBDataSet* dataSet);
QString IBDataSetName(const TpFIBDataSet* dataSet);

} // namespace harlock
