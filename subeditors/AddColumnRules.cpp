/*
 * Turns a plain snapshot of the column editor into control states, and holds the size ranges, SQL
 * texts and key change that go with saving a column. The control rules work on values alone: the
 * type the column would get is settled first, and the later rules for identity, autoincrement,
 * default value and primary key read it. The text builders return strings and execute nothing. The
 * primary-key function is the one place here that changes the table's model.
 */
#include "subeditors/AddColumnRules.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTextHelpers.h"
#include "servers/IFEditorHelpers.h"
#include "sqlparse/grammar/SqlGrammar.h"

namespace harlock {

namespace {

const QString CrLf = QStringLiteral("\r\n");

} // namespace

bool IsAutoincType(TIFFieldType type)
{
    return IsNumericDataType(type);
}

// Whole-number types qualify whatever scale is passed; NUMERIC and DECIMAL need scale 0, so
// NUMERIC(9,0) is accepted and NUMERIC(9,2) is not.
bool IsIdentityType(TIFFieldType type, int scale)
{
    switch (type) {
    case ibftSmallint:
    case ibftInteger:
    case ibftInt64:
        return true;
    case ibftNumeric:
    case ibftDecimal:
        return scale == 0;
    default:
        return false;
    }
}

TColumnControlStates ComputeColumnControlStates(const TColumnStateInput& in)
{
    // Starts from the defaults in the struct, and each branch writes just what differs. With a
    // domain chosen, for example, the length, character set and array states are never touched and
    // stay false.
    TColumnControlStates s;
    const bool standard = in.BasedOn == cboStandard;
    const bool domain = in.BasedOn == cboDomain;
    const bool computed = in.BasedOn == cboComputed;
    // True for a column that already exists outside this edit. The editedIsNew value below is its
    // exact opposite, so a rule may test either one.
    s.Locked = in.Editing && !in.NewColumnFlag && in.ColumnExists;
    // An edited column that is new (in this editor's model or a new table's row).
    const bool editedIsNew = !in.Editing || in.NewColumnFlag || !in.ColumnExists;

    int currentScale = 0;
    int currentSubType = 0;
    if (domain) {
        // A system domain counts like no domain at all: the type stays unknown, which rules out
        // identity further down.
        s.CurrentType = in.DomainSelected && !in.SystemDomain ? in.DomainType : ibftUnknown;
        currentScale = in.DomainScale;
        currentSubType = in.DomainSubType;
    } else if (standard) {
        s.CurrentType = in.StandardType;
        currentScale = in.Scale;
        // One box serves as scale and as BLOB sub-type, so its value goes to both variables; the
        // type decides which one a later rule looks at.
        currentSubType = in.Scale;
    }
    const TIFFieldType t = s.CurrentType;

    s.DefaultPanelVisible = !computed;
    s.ComputedChoiceOffered = !in.Editing || in.NewColumnFlag || computed;
    s.CheckPage = !computed && in.CheckPageWasVisible && !s.Locked;

    if (domain) {
        s.EditDomainEnabled = in.DomainSelected && !in.SystemDomain;
        s.DomCollateEnabled = in.DomainSelected &&
                              (in.DomainType == ibftChar || in.DomainType == ibftVarchar ||
                               in.DomainType == ibftCString);
    } else if (standard) {
        const TIFFieldType st = in.StandardType;
        // An existing column shows its array page only if it had dimensions, and then the grid is
        // disabled, because ArrayGridEnabled also needs an unlocked column.
        s.ArrayPage = st != ibftBlob && st != ibftBoolean && (!s.Locked || in.HadDimensions);
        s.ArrayGridEnabled = s.ArrayPage && !s.Locked;
        s.LenEnabled = IsCharacterType(st) || IsFixedPointType(st) || (st == ibftBlob && !s.Locked);
        s.ScaleEnabled = IsFixedPointType(st) ||
                         (st == ibftBlob && !(in.Server.Firebird3 && !in.TableIsNew && in.Editing));
        s.FieldDimEnabled = s.LenEnabled || s.ScaleEnabled;
        s.CharSetEnabled = IsCharacterType(st) || (st == ibftBlob && in.Scale == 1);
        s.CollateEnabled = IsCharacterType(st);
        // Overrides the two assignments above, so it has to stay after them and before
        // FieldCharsetEnabled, which combines their final values.
        if (in.Server.Firebird3 && in.Editing && !editedIsNew) {
            s.CharSetEnabled = false;
            s.CollateEnabled = false;
        }
        s.FieldCharsetEnabled = s.CharSetEnabled || s.CollateEnabled;
    } else {
        // This stays false to the end: PrimKeyEnabled excludes computed columns, so the key rules
        // below cannot switch NOT NULL on again.
        s.NotNullEnabled = false;
        s.NotNullCleared = true;
        s.PrimKeyCleared = true;
        s.ComputedReadOnly = in.Editing && !in.NewColumnFlag && !in.Server.Firebird25;
    }
    // Must be known before the rules below: a single editable dimension row turns off identity,
    // autoincrement, the default value and the primary key. Rows of a locked column do not count.
    s.EditableArrayRows = s.ArrayGridEnabled && in.ArrayRows > 0;

    // Identity.
    s.IdentityEnabled = !computed && IsIdentityType(t, currentScale) && !s.EditableArrayRows &&
                        in.Server.Firebird3 && editedIsNew;
    s.RestartWithEnabled = in.IdentityChecked;
    // The tick counts only while identity is possible, so one left over from an earlier type does
    // not block the default value.
    const bool identityOn = in.IdentityChecked && s.IdentityEnabled;

    // Autoincrement.
    s.AutoincHas = in.HasTrigger && (in.HasGenerator || in.HasProcedure);
    s.AutoincEnabled = !computed && IsAutoincType(t) && !s.EditableArrayRows &&
                       !(s.Locked && in.IdentityChecked);
    const bool autoincOn = in.AutoincChecked && s.AutoincEnabled;
    // Offers the removal of existing autoincrement objects. If an edited column has a trigger and
    // a generator and the user unticks the box, this page appears with both drop choices enabled,
    // while AutoincControlsEnabled turns false.
    s.DisablePage = !in.AutoincChecked && s.AutoincEnabled && in.Editing && s.AutoincHas;
    s.AutoincPages = autoincOn || s.DisablePage;
    s.AutoincControlsEnabled = s.AutoincPages && in.AutoincChecked;
    s.DropGenEnabled = s.DisablePage && in.HasGenerator;
    s.DropTrigEnabled = s.DisablePage && in.HasTrigger;
    s.DropProcEnabled = s.DisablePage && in.HasProcedure;
    s.ProcedureTextEditable = in.ProcedureChecked;

    // The default value.
    s.UseDefaultEnabled = !computed && !(t == ibftBlob && currentSubType != 1) &&
                          !s.EditableArrayRows && !identityOn;

    // The primary key and NOT NULL.
    s.PrimKeyEnabled = !s.EditableArrayRows && t != ibftBlob && !computed &&
                       (!in.TableHasPrimaryKey || (in.Editing && in.LoadedNameInKey) ||
                        in.TableIsNew);
    // A ticked key box forces NOT NULL on and disables its check box, so the user cannot untick it
    // while the column is in the key.
    const bool keyChecked = in.PrimaryKeyChecked && !computed;
    if (keyChecked) {
        s.NotNullForced = true;
        s.NotNullEnabled = false;
    } else if (s.PrimKeyEnabled) {
        s.NotNullEnabled = true;
    }
    s.BasedOnEnabled = !(in.ColumnExists && in.Editing && computed);
    return s;
}

TColumnTypeRanges ColumnTypeRanges(TIFFieldType type, int maxPrecision)
{
    // Types without a case return with every Changes flag false, so the boxes keep their captions
    // and ranges. With maxPrecision 18, NUMERIC gets a precision of 1 to 18 and a scale of 0 to
    // 18, starting at 12 and 2.
    TColumnTypeRanges r;
    switch (type) {
    case ibftChar:
    case ibftVarchar:
        r.ChangesLenCaption = true;
        r.LenCaption = Loc("sLength", "Length");
        r.ChangesLenRange = true;
        r.LenMin = 1;
        r.LenMax = 100000;
        r.InitialLen = 20;
        break;
    case ibftBlob:
        r.ChangesLenCaption = r.ChangesScaleCaption = true;
        r.LenCaption = Loc("sSegmentSize", "Segment size");
        r.ScaleCaption = Loc("sSubtype", "Subtype");
        r.ChangesLenRange = r.ChangesScaleRange = true;
        r.LenMin = 1;
        r.LenMax = 65535;
        r.ScaleMin = -10000;
        r.ScaleMax = 6;
        r.InitialLen = 80;
        break;
    case ibftNumeric:
    case ibftDecimal:
        r.ChangesLenCaption = r.ChangesScaleCaption = true;
        r.LenCaption = Loc("sPrecision", "Precision");
        r.ScaleCaption = Loc("sScale", "Scale");
        r.ChangesLenRange = r.ChangesScaleRange = true;
        r.LenMin = 1;
        r.LenMax = maxPrecision;
        r.ScaleMin = 0;
        r.ScaleMax = maxPrecision;
        r.InitialLen = 12;
        r.InitialScale = 2;
        break;
    default:
        break;
    }
    return r;
}

int ColumnPrecisionOfSize(int size, int dialect, bool interBase)
{
    // Sizes are tested from the largest down: 8 bytes give 18 in dialect 3 outside InterBase and
    // 15 otherwise, 4 bytes give 9, and 2 bytes give 4.
    if (size >= 8)
        return dialect == 3 && !interBase ? 18 : 15;
    if (size >= 4)
        return 9;
    return 4;
}

QString WithoutLeadingComments(const QString& text)
{
    qsizetype at = 0;
    const qsizetype n = text.size();
    for (;;) {
        while (at < n && text[at].isSpace())
            ++at;
        if (text.mid(at, 2) == QLatin1String("--")) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), at);
            at = end < 0 ? n : end + 1;
        } else if (text.mid(at, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), at + 2);
            at = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return text.mid(at);
}

QString WrapComputedSource(const QString& expression)
{
    // Leading comments go before the SELECT test, which then sees the statement's first word. The
    // closing parenthesis gets its own line, so a "--" comment at the end of the expression cannot
    // swallow it.
    const QString text = WithoutLeadingComments(expression).trimmed();
    if (IsSelectText(text))
        return QStringLiteral("((") + CrLf + text + CrLf + QStringLiteral("))");
    return QLatin1Char('(') + CrLf + text + CrLf + QLatin1Char(')');
}

QString AutoincTriggerText(TIFDatabase* database, const QString& triggerName,
                           const QString& tableName, const QString& columnName,
                           const QString& generatorName)
{
    // The trigger and table names are quoted here; the column and generator names are handed on as
    // they came, together with the database, to the function that makes the body.
    return QStringLiteral("CREATE TRIGGER ") + QuoteName(database, triggerName) +
           QStringLiteral(" FOR ") + QuoteName(database, tableName) + CrLf +
           QStringLiteral("ACTIVE BEFORE INSERT ") + CrLf + QStringLiteral("POSITION 0") + CrLf +
           QStringLiteral("AS ") + CrLf +
           MakeAutoIncTriggerBody(columnName, generatorName, database);
}

QString AutoincProcedureText(TIFDatabase* database, const QString& procedureName,
                             const QString& generatorName)
{
    return QStringLiteral("CREATE PROCEDURE ") + QuoteName(database, procedureName) + CrLf +
           MakeAutoIncProcBody(generatorName, database);
}

void UpdateColumnPrimaryKey(TIFTable* table, const QString& newName, const QString& loadedName,
                            bool checked)
{
    if (!table)
        return;
    TIFPrimary* key = table->GetPrimaryKey();
    if (key) {
        const QStringList fields = key->KeyFields();
        // Returns even when the name has changed. With key {ID}, loaded name ID and new name NO,
        // going on would give {ID, NO}.
        if (fields.size() == 1 && !loadedName.isEmpty() && fields.first() == loadedName) {
            if (!checked)
                table->DropSubObject(key);
            return;
        }
    }
    // A key object without columns is treated like a missing key, but the object is reused instead
    // of a second one being made.
    if (!key || key->KeyFields().isEmpty()) {
        if (!checked)
            return;
        if (!key)
            key = qobject_cast<TIFPrimary*>(table->NewConstraint(ibctPrimary, {}));
        if (key)
            key->SetKeyFields({newName});
        return;
    }
    QStringList fields = key->KeyFields();
    const bool listed = fields.contains(newName);
    if (checked && !listed) {
        // The column goes last, so the order of the existing key columns is kept: {A, B} with C
        // ticked becomes {A, B, C}.
        fields.append(newName);
        key->SetKeyFields(fields);
    } else if (!checked && listed) {
        fields.removeAll(newName);
        // The list can run empty here although single-column keys are handled above, because that
        // test needs a matching loaded name. A column with no loaded name that was the only key
        // column ends up here, and the key is dropped.
        if (fields.isEmpty())
            table->DropSubObject(key);
        else
            key->SetKeyFields(fields);
    }
}

} // namespace harlock
