/*
 * Describes one SQL data type, keeps its dependent parts in step and logs changes under short
 * keys, from which an owner can later build ALTER statements. The setters skip equal values, and
 * nothing is recorded while the owning meta object is updating. The text methods share one
 * formatter and add array bounds and character set on top. Copying runs in one of three modes,
 * held in a member for the length of one Assign call. The data type has to be set first, because
 * setting it can reset sub-type, segment size and character set.
 */
#include "ibmodel/IBFieldData.h"

#include "foundation/charsets/Charsets.h"
#include "foundation/util/NewValue.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBMeta.h"

namespace harlock {

TIFFieldData::TIFFieldData(QObject* owner)
    : TPersistent(nullptr), FOwner(owner), FChanges(std::make_unique<TModifyList>())
{
}

TIFFieldData::~TIFFieldData() = default;

bool TIFFieldData::IsOwnerUpdating() const
{
    // An owner that is no TMetaObject, or no owner at all, counts as not updating, so a
    // free-standing description records its changes.
    if (auto* object = qobject_cast<TMetaObject*>(FOwner))
        return object->IsUpdating();
    return false;
}

bool TIFFieldData::IsParameterOwner() const
{
    auto* owner = dynamic_cast<IIFFieldDataOwner*>(FOwner);
    return owner && owner->IsParameterOwner();
}

void TIFFieldData::RefileOwner()
{
    if (auto* owner = dynamic_cast<IIFFieldDataOwner*>(FOwner); owner && owner->IsParameterOwner())
        owner->RefileInNameIndex();
}

void TIFFieldData::Record(const QString& key)
{
    if (IsOwnerUpdating())
        return;
    FChanges->AddModification(mkAltered, key);
}

void TIFFieldData::SetDataType(TIFFieldType value)
{
    if (value != FDataType) {
        FDataType = value;
        Record(KeyType);
        // The sub-type tells exact numbers apart: going from NUMERIC to INTEGER moves it from 1 to
        // 0. Text and blob types keep the sub-type they had.
        switch (value) {
        case ibftSmallint:
        case ibftInteger:
        case ibftDouble:
        case ibftInt64:
            SetSubType(0);
            break;
        case ibftNumeric:
            SetSubType(1);
            break;
        case ibftDecimal:
            SetSubType(2);
            break;
        case ibftChar:
        case ibftVarchar:
        case ibftBlob:
            break;
        default:
            SetSubType(-1);
        }
        if (value != ibftBlob)
            SetSegmentSize(0);
        if (value != ibftChar && value != ibftVarchar && value != ibftBlob)
            SetCharacterSetID(-1);
    }
    RefileOwner();
}

void TIFFieldData::SetSize(int value)
{
    if (value == FSize)
        return;
    FSize = value;
    Record(KeyType);
    // A caller that knows another character length must set it afterwards: for VARCHAR, size 40
    // gives length 40 until SetCharacterLen(10) is called.
    SetCharacterLen(FDataType == ibftChar || FDataType == ibftVarchar ? value : -1);
}

void TIFFieldData::SetScale(int value)
{
    if (TakeNewValue(FScale, value))
        Record(KeyType);
}

void TIFFieldData::SetPrecision(int value)
{
    if (TakeNewValue(FPrecision, value))
        Record(KeyType);
}

void TIFFieldData::SetCharacterLen(int value)
{
    if (TakeNewValue(FCharacterLen, value))
        Record(KeyType);
}

void TIFFieldData::SetSegmentSize(uint value)
{
    // The clamp comes before the narrowing cast: 70000 is stored as 65535, where the cast alone
    // would wrap it to 4464.
    const uint16_t stored = value > 65534 ? 65535 : uint16_t(value);
    if (stored == FSegmentSize)
        return;
    FSegmentSize = stored;
    Record(KeyType);
}

void TIFFieldData::SetSubType(int value)
{
    if (TakeNewValue(FSubType, value))
        Record(KeySubType);
}

void TIFFieldData::SetCharacterSet(const QString& value)
{
    if (TakeNewValue(FCharacterSet, value))
        Record(KeyCharset);
}

void TIFFieldData::SetCharacterSetID(int value)
{
    if (value == FCharacterSetID)
        return;
    FCharacterSetID = value;
    Record(KeyCharset);
    // The flag is worked out afresh here, so a caller that wants to force it must do so after
    // setting the ID.
    UpdateCharsetRequired(false);
}

void TIFFieldData::SetDimensions(const QString& value)
{
    // "[10]" and "[1:10]" count as equal, so respelling the same bounds records nothing.
    if (NormalizeDimensions(value) == NormalizeDimensions(FDimensions)) {
        return;
    }
    FDimensions = value;
    Record(KeyType);
}

QString TIFFieldData::NormalizeDimensions(const QString& text)
{
    // The first and last characters are dropped as the brackets. "[5, 0:3]" leaves "5, 0:3" and
    // comes out as "[1:5,0:3]", since a missing lower bound means 1.
    QString rest = text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
    QStringList parts;
    auto number = [](const QString& s) {
        bool ok = false;
        const int n = s.trimmed().toInt(&ok);
        return ok ? n : -1;
    };
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        const QString dim = comma < 0 ? rest : rest.left(comma);
        rest = comma < 0 ? QString() : rest.mid(comma + 1);
        const qsizetype colon = dim.indexOf(QLatin1Char(':'));
        int lower = 1;
        int upper = 0;
        if (colon >= 0) {
            lower = number(dim.left(colon));
            upper = number(dim.mid(colon + 1));
        } else {
            upper = number(dim);
        }
        if (lower < 0 || upper <= 0)
            break;
        parts.append(QStringLiteral("%1:%2").arg(lower).arg(upper));
    }
    if (parts.isEmpty())
        return {};
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

TIFDatabase* TIFFieldData::GetDatabase() const
{
    // The lookups run from the most direct to the most general: the owner is the database, knows
    // it, or reaches it as a meta item. Without an owner the result is null.
    if (auto* database = qobject_cast<TIFDatabase*>(FOwner))
        return database;
    if (auto* owner = dynamic_cast<IIFFieldDataOwner*>(FOwner))
        if (TIFDatabase* database = owner->FieldDataDatabase())
            return database;
    if (auto* item = qobject_cast<TMetaItem*>(FOwner))
        return qobject_cast<TIFDatabase*>(item->GetDatabase());
    return nullptr;
}

bool TIFFieldData::GetCharsetRequired() const
{
    if (FCharsetRequired)
        return true;
    TIFDatabase* database = GetDatabase();
    return database && database->DefinitionOptions().testFlag(odoCharsetRequired);
}

bool TIFFieldData::UpdateCharsetRequired(bool force)
{
    bool required = force;
    if (!required) {
        TIFDatabase* database = GetDatabase();
        const bool carriesCharset = FDataType == ibftChar || FDataType == ibftVarchar ||
                                    FDataType == ibftCString ||
                                    (FDataType == ibftBlob && FSubType == 1);
        // Only a text type whose set differs from the database default needs the clause. Without a
        // database nothing can be compared, so the flag stays false unless forced.
        if (database && carriesCharset && FCharacterSetID != -1)
            required = FCharacterSetID != DatabaseDefaultCharsetId(database);
    }
    FCharsetRequired = required;
    return required;
}

QString TIFFieldData::FormatType(bool withParameter)
{
    TIFDatabase* database = GetDatabase();
    const int dialect = database ? database->GetSQLDialect() : 3;
    const bool cursor = withParameter && IsParameterOwner();
    return FormatDataType(FDataType, FSubType, FSize, FPrecision, FScale, FCharacterLen,
                          FSegmentSize, dialect, true, cursor);
}

QString TIFFieldData::GetTypeName()
{
    QString text = FormatType(true);
    if (FDataType != ibftBlob)
        text += FDimensions;
    return text;
}

QString TIFFieldData::GetTypeDefinition()
{
    QString text = GetTypeName();
    if (GetCharsetRequired()) {
        // Without a database the stored name stands.
        QString name = DatabaseCharsetName(GetDatabase(), FCharacterSetID);
        if (name.isEmpty())
            name = FCharacterSet;
        text += QStringLiteral(" CHARACTER SET %1").arg(name);
    }
    return text;
}

QString TIFFieldData::GetBaseTypeName()
{
    return FormatType(false);
}

bool TIFFieldData::SameType(TIFFieldData* other)
{
    if (!other)
        return false;
    // Both flags are raised for the comparison so that the definitions spell out their character
    // sets; otherwise two types differing only there could look the same. The saved values then go
    // back.
    const bool mine = FCharsetRequired;
    const bool theirs = other->FCharsetRequired;
    FCharsetRequired = true;
    other->FCharsetRequired = true;
    const bool same = GetTypeDefinition() == other->GetTypeDefinition();
    FCharsetRequired = mine;
    other->FCharsetRequired = theirs;
    return same;
}

void TIFFieldData::Clear()
{
    // Direct writes keep the reset itself out of the log. The type is then ibftUnknown, so setting
    // a known type afterwards counts as a change.
    FDataType = ibftUnknown;
    FSize = 0;
    FScale = 0;
    FPrecision = 0;
    FSubType = 0;
    FSegmentSize = 0;
    FCharacterLen = 0;
    FCharacterSet.clear();
    FCharacterSetID = -1;
    FDimensions.clear();
    FChanges->Clear();
}

void TIFFieldData::ClearChanges(bool keep)
{
    if (!keep)
        FChanges->Clear();
}

void TIFFieldData::AssignInMode(TIFFieldData* source, TFieldAssignMode mode)
{
    // Assign has a fixed signature, so the mode travels in a member. It must fall back to famPlain
    // even after an exception, or the next ordinary Assign would run in the wrong mode.
    FAssignMode = mode;
    try {
        Assign(source);
    } catch (...) {
        FAssignMode = famPlain;
        throw;
    }
    FAssignMode = famPlain;
}

void TIFFieldData::AssignWithChanges(TIFFieldData* source)
{
    AssignInMode(source, famWithChanges);
}

void TIFFieldData::AssignThroughSetters(TIFFieldData* source)
{
    AssignInMode(source, famSetters);
}

void TIFFieldData::Assign(TPersistent* source)
{
    auto* other = qobject_cast<TIFFieldData*>(source);
    if (!other) {
        FAssignMode = famPlain;
        TPersistent::Assign(source);
        return;
    }
    if (other == this)
        return;
    if (FAssignMode == famSetters) {
        // Emptying the log first leaves just the differences found by the setters below.
        // SetDataType leads because it resets other parts, and SetCharacterLen follows SetSize,
        // which overwrites the length.
        FChanges->Clear();
        SetDataType(other->FDataType);
        SetSize(other->FSize);
        SetScale(other->FScale);
        SetPrecision(other->FPrecision);
        SetSubType(other->FSubType);
        SetSegmentSize(other->FSegmentSize);
        SetCharacterSet(other->FCharacterSet);
        SetCharacterSetID(other->FCharacterSetID);
        SetCharacterLen(other->FCharacterLen);
        SetDimensions(other->FDimensions);
    } else {
        // Direct copying records nothing, and it bypasses the re-filing done in SetDataType, hence
        // the explicit RefileOwner call.
        FDataType = other->FDataType;
        FSize = other->FSize;
        FScale = other->FScale;
        FPrecision = other->FPrecision;
        FSubType = other->FSubType;
        FSegmentSize = other->FSegmentSize;
        FCharacterSet = other->FCharacterSet;
        FCharacterSetID = other->FCharacterSetID;
        FCharacterLen = other->FCharacterLen;
        FDimensions = other->FDimensions;
        RefileOwner();
    }
    // This comes after the setters, since SetCharacterSetID recomputes the flag. The source's
    // effective answer is taken, including its database's option.
    FCharsetRequired = other->GetCharsetRequired();
    if (FAssignMode == famWithChanges) {
        // The source's log replaces this one, so edits made on a separate description carry over
        // as changes of this type.
        FChanges->Clear();
        for (int32_t i = 0; i < other->FChanges->Count(); ++i) {
            const TModifyItem* item = other->FChanges->Item(i);
            FChanges->AddModification(item->Kind, item->Text);
        }
    }
}

} // namespace harlock
