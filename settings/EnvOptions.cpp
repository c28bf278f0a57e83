/*
 * Implements the defaults of the option groups and the few values that are computed: poll times,
 * the clamped table detail and the project folder.
 */
#include "settings/EnvOptions.h"

#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/servers/ServerKind.h"

namespace harlock {

void TBaseEnvPreferences::SetDefaults() { ResetToInitialValues(this); }

void TBaseConfirmations::SetDefaults() { ResetToInitialValues(this); }

void TBaseWindows::SetDefaults() { ResetToInitialValues(this); }

void TBaseInfoDirect::SetDefaults() { ResetToInitialValues(this); }

bool TBaseInfoDirect::IsPollDue(double now) const { return now - LastUpdate >= PollInterval; }

double TBaseInfoDirect::TimeValue(const QDateTime& moment)
{
    // 1900-01-01 06:00 is two days after the base date plus a quarter day, so it gives 2.25.
    return double(QDate(1899, 12, 30).daysTo(moment.date())) + moment.time().msecsSinceStartOfDay() / 86400000.0;
}

void TBaseDBExplorerOptions::SetDefaults()
{
    ResetToInitialValues(this);
    FTableDetails = tdFields;
}

TBaseDBExplorerOptions::TTableDetails TBaseDBExplorerOptions::ClampDetails(int32_t ordinal)
{
    // The range is checked before the cast: 10 gives tdUnique, while 11 and -1 give tdFields.
    return ordinal < tdFields || ordinal > tdUnique ? tdFields : TTableDetails(ordinal);
}

TBaseDBExplorerOptions::TTableDetails TBaseDBExplorerOptions::GetTableDetails() const
{
    return ClampDetails(FTableDetails);
}

void TBaseTableEditorOptions::SetDefaults() { ResetToInitialValues(this); }

QString TBaseProjectOptions::DefaultProjectDir()
{
    const IServerKind* kind = GetServerKind();
    const QString product =
        ReplaceInvalidFileChars(kind ? kind->GetProductFolderName() : QString());
    QString folder = PersonalFolder();
    // An empty folder stays empty, so the result is then a relative path and not one starting at
    // the root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + product + QStringLiteral("/Projects/");
}

// Worked out on each call, so the result follows the server kind set at that moment.
void TBaseProjectOptions::SetDefaults() { ProjectDir = DefaultProjectDir(); }

void TDiffFrameOptions::SetDefaults() { ResetToInitialValues(this); }

} // namespace harlock
