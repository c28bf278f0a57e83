#pragma once

// The column editor's decisions that need no window: which controls are enabled, shown or
// read-only for a state of the editor, the ranges a data type gives the size boxes, the
// wrapping of a COMPUTED BY text, the autoincrement texts and the primary-key change.

#include "ibmodel/IBGlobal.h"

#include <QString>
#include <QStringList>

namespace harlock {

class TIFDatabase;
class TIFTable;

// The items of the " Field based on " group.
enum TColumnBasedOn : int { cboDomain = 0, cboStandard = 1, cboComputed = 2 };

// What the server allows.
struct TColumnServerCaps {
    bool Firebird3 = false;  // identity; character sets of existing columns locked
    bool Firebird25 = false; // the expression of an existing computed column can change
    int MaxPrecision = 18;   // 15 on InterBase before version 6
};

struct TColumnStateInput {
    TColumnBasedOn BasedOn = cboStandard;
    // The type of cbType (standard choice) and its scale box (scale or BLOB sub-type).
    TIFFieldType StandardType = ibftUnknown;
    int Scale = 0;
    // The selected domain (domain choice).
    bool DomainSelected = false;
    bool SystemDomain = false;
    TIFFieldType DomainType = ibftUnknown;
    int DomainScale = 0;
    int DomainSubType = 0;
    // An existing column is edited (not added).
    bool Editing = false;
    // The editor's new-column flag.
    bool NewColumnFlag = true;
    // The column found under the editor's name exists and is not new.
    bool ColumnExists = false;
    bool NewTableMode = false;
    bool TableIsNew = false;
    bool HadDimensions = false;
    int ArrayRows = 0;
    bool CheckPageWasVisible = true;
    bool IdentityChecked = false;
    bool AutoincChecked = false;
    bool HasGenerator = false;
    bool HasTrigger = false;
    bool HasProcedure = false;
    bool ProcedureChecked = false;
    bool PrimaryKeyChecked = false;
    bool TableHasPrimaryKey = false;
    bool LoadedNameInKey = false;
    TColumnServerCaps Server;
};

struct TColumnControlStates {
    // The type the column would get (ibftUnknown for computed or no domain).
    TIFFieldType CurrentType = ibftUnknown;
    bool Locked = false;
    bool EditableArrayRows = false;
    // Pages.
    bool ArrayPage = false;
    bool ArrayGridEnabled = false;
    bool CheckPage = false;
    bool DefaultPanelVisible = true; // default value and autoincrement/identity group
    // Domain choice.
    bool EditDomainEnabled = false;
    bool DomCollateEnabled = false;
    // Standard choice.
    bool LenEnabled = false;
    bool ScaleEnabled = false;
    bool FieldDimEnabled = false;
    bool CharSetEnabled = false;
    bool CollateEnabled = false;
    bool FieldCharsetEnabled = false;
    // Computed choice.
    bool ComputedReadOnly = false;
    // NOT NULL and the primary key.
    bool NotNullEnabled = true;
    bool NotNullForced = false;   // checked by the key
    bool NotNullCleared = false;  // unchecked (computed)
    bool PrimKeyEnabled = false;
    bool PrimKeyCleared = false;  // unchecked (computed)
    // Identity.
    bool IdentityEnabled = false;
    bool RestartWithEnabled = false;
    // Autoincrement.
    bool AutoincEnabled = false;
    bool AutoincPages = false;    // "Autoincrement", "Generator", "Trigger", "Procedure"
    bool AutoincControlsEnabled = false;
    bool DisablePage = false;
    bool DropGenEnabled = false;
    bool DropTrigEnabled = false;
    bool DropProcEnabled = false;
    bool ProcedureTextEditable = false;
    // The default frame's "Use default value".
    bool UseDefaultEnabled = true;
    bool BasedOnEnabled = true;
    bool ComputedChoiceOffered = true;

    bool HasAutoincrement() const { return AutoincHas; }
    bool AutoincHas = false;
};

// Every control's state for the editor's state, in the order the window applies them.
TColumnControlStates ComputeColumnControlStates(const TColumnStateInput& input);

// Whether autoincrement is offered for a type (exact and approximate numbers).
bool IsAutoincType(TIFFieldType type);
// Whether identity is offered for a type and scale.
bool IsIdentityType(TIFFieldType type, int scale);

// What choosing a type in cbType does to the size boxes; Changes* false leaves a box as it is.
struct TColumnTypeRanges {
    bool ChangesLenCaption = false;
    bool ChangesScaleCaption = false;
    QString LenCaption;
    QString ScaleCaption;
    bool ChangesLenRange = false;
    bool ChangesScaleRange = false;
    int LenMin = 0, LenMax = 0;
    int ScaleMin = 0, ScaleMax = 0;
    int InitialLen = 0;
    int InitialScale = 0;
};
TColumnTypeRanges ColumnTypeRanges(TIFFieldType type, int maxPrecision);

// The precision a NUMERIC or DECIMAL stored without one shows, by its storage size.
int ColumnPrecisionOfSize(int size, int dialect, bool interBase);

// The stored COMPUTED BY source of an expression: "(\r\n" text "\r\n)", a SELECT in double
// parentheses; the text loses its leading comments first.
QString WrapComputedSource(const QString& expression);
// The text without the comments in front of it.
QString WithoutLeadingComments(const QString& text);

// The autoincrement texts, the names already made (not quoted); inside the texts every
// name is quoted for the database.
QString AutoincTriggerText(TIFDatabase* database, const QString& triggerName,
                           const QString& tableName, const QString& columnName,
                           const QString& generatorName);
QString AutoincProcedureText(TIFDatabase* database, const QString& procedureName,
                             const QString& generatorName);

// The primary-key change of saving a column: n the name in the name field, o the loaded
// name, checked the "primary key" box. A new key has n as its only column; unchecking the
// only key column drops the key; renaming the only key column leaves the key to follow
// the rename.
void UpdateColumnPrimaryKey(TIFTable* table, const QString& newName, const QString& loadedName,
                            bool checked);

} // namespace harlock
