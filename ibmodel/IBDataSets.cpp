/*
 * Turns the on/off settings of a registered database into the option and prepare flags of a new
 * dataset, then binds it to its connection, transaction and select. The dataset is handed to the
 * caller, who must give it back through FreeIBDataSet. Its name travels as the QObject object
 * name, which is where IBDataSetName reads it.
 */
#include "ibmodel/IBDataSets.h"

#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibSQLMonitor.h"

namespace harlock {

TpFIBDataSet* CreateIBDataSet(const TIBDataSetSettings& settings, TpFIBDatabase* database,
                              TFIBTransaction* transaction, const QString& name,
                              const QString& selectSQL)
{
    auto* ds = new TpFIBDataSet();
    ds->setObjectName(name);
    ds->SetAutoCommit(settings.AutoCommit);
    TpFIBDataSetOptions options;
    if (settings.TrimCharFields)
        options |= poTrimCharFields;
    if (settings.ProtectedEdit)
        options |= poProtectedEdit;
    ds->SetOptions(options);
    // Large integer fields are asked for whatever the settings say; the flags below join only when
    // their setting is on.
    TpFIBPrepareOptions prepare = psUseLargeIntField;
    if (settings.UseBoolean)
        prepare |= psUseBooleanField;
    if (settings.SetRequired)
        prepare |= pfSetRequiredFields;
    if (settings.SetReadOnly)
        prepare |= pfSetReadOnlyFields;
    if (settings.GetDefaults)
        prepare |= pfImportDefaultValues;
    if (settings.GetRecordCountBeforeHand)
        prepare |= psAskRecordCount;
    ds->SetPrepareOptions(prepare);
    ds->SetDatabase(database);
    ds->SetTransaction(transaction);
    ds->SetSQLMonitorSupport(msOwnMonitorOnly);
    ds->SetSelectSQLText(selectSQL);
    return ds;
}

void FreeIBDataSet(TpFIBDataSet* dataSet)
{
    delete dataSet;
}

QString IBDataSetName(const TpFIBDataSet* dataSet)
{
    return dataSet ? dataSet->objectName() : QString();
}

} // namespace harlock
