/*
 * Holds the options of four tools as groups derived from TOptionsGroup and publishes the values as
 * Qt properties, so that generic code can reach them by name. Simple values are fields with an
 * initial value, while structured ones are objects the constructor creates. Reading an object
 * property hands out the group's own object, and writing one copies into that same object.
 * SetDefaults applies the defaults to a group that already exists, so it can run again at any time
 * after construction. The four classes share no state with one another.
 */
#pragma once

#include "settings/DesignerAttrs.h"
#include "settings/OptionsGroup.h"
#include "settings/PrintOptions.h"
#include "settings/QBStyles.h"

#include <QChar>

namespace harlock {

// Options for printed reports: the paper size, the page number style, fourteen print-data objects
// and the set of parts to leave out when saving. The set is only a record kept beside the objects:
// a setter copies its value whether or not the matching part is excluded.
class TBaseReportOptions : public TOptionsGroup {
    Q_OBJECT
public:
    // The values count up from 0 in this order, so an enumerator inserted in the middle renumbers
    // those after it.
    enum TPageNumberFormat { pnfNumeral, pnfChars, pnfUpperChars, pnfRoman, pnfUpperRoman };
    Q_ENUM(TPageNumberFormat)
    enum TPrintDataPart {
        // One bit for each part, from 0x1 to 0x4000, which add up to kAllPrintDataParts (0x7FFF).
        // A new part needs the next free bit, 0x8000, and a constant widened to 0xFFFF; otherwise
        // GetSavedPrintDataParts and SetSavedPrintDataParts mask it away.
        pdoCards = 0x1,
        pdoDetails = 0x2,
        pdoExpanding = 0x4,
        pdoFormatting = 0x8,
        pdoLevels = 0x10,
        pdoOnEveryPage = 0x20,
        pdoPagination = 0x40,
        pdoPreview = 0x80,
        pdoRefinements = 0x100,
        pdoSelection = 0x200,
        pdoSize = 0x400,
        pdoView = 0x800,
        pdoPageNumberFormat = 0x1000,
        pdoPrinterPage = 0x2000,
        pdoReportTitle = 0x4000,
    };
    // Q_DECLARE_FLAGS makes the type-safe set and Q_FLAG registers it with the meta-object system,
    // which can then turn a set into enumerator names and back.
    Q_DECLARE_FLAGS(TPrintDataParts, TPrintDataPart)
    Q_FLAG(TPrintDataParts)
    static constexpr int kAllPrintDataParts = 0x7FFF;

private:
    // The properties stay reachable through the meta-object although this section is private,
    // because the code moc generates belongs to the class. Property types are spelled with the
    // harlock:: prefix where they name a class of the namespace, since moc works with the type
    // name as written.
    Q_PROPERTY(uchar PaperSize MEMBER PaperSize)
    Q_PROPERTY(harlock::TdxGridReportLinkOptionsCards* PrintDataOptCards READ GetPrintDataOptCards WRITE SetPrintDataOptCards)
    Q_PROPERTY(harlock::TdxGridReportLinkOptionsDetails* PrintDataOptDetails READ GetPrintDataOptDetails WRITE SetPrintDataOptDetails)
    Q_PROPERTY(harlock::TdxGridReportLinkOptionsExpanding* PrintDataOptExpanding READ GetPrintDataOptExpanding WRITE SetPrintDataOptExpanding)
    Q_PROPERTY(harlock::TdxGridReportLinkOptionsFormatting* PrintDataOptFormatting READ GetPrintDataOptFormatting WRITE SetPrintDataOptFormatting)
    Q_PROPERTY(harlock::TdxGridReportLinkOptionsLevels* PrintDataOptLevels READ GetPrintDataOptLevels WRITE SetPrintDataOptLevels)
    Q_PROPERTY(harlock::TdxGridReportLinkOptionsOnEveryPage* PrintDataOptOnEveryPage READ GetPrintDataOptOnEveryPage WRITE SetPrintDataOptOnEveryPage)
    Q_PROPERTY(harlock::TdxGridReportLinkOptionsPagination* PrintDataOptPagination READ GetPrintDataOptPagination WRITE SetPrintDataOptPagination)
    Q_PROPERTY(harlock::TdxGridReportLinkOptionsPreview* PrintDataOptPreview READ GetPrintDataOptPreview WRITE SetPrintDataOptPreview)
    Q_PROPERTY(harlock::TdxGridReportLinkOptionsRefinements* PrintDataOptRefinements READ GetPrintDataOptRefinements WRITE SetPrintDataOptRefinements)
    Q_PROPERTY(harlock::TdxGridReportLinkOptionsSelection* PrintDataOptSelection READ GetPrintDataOptSelection WRITE SetPrintDataOptSelection)
    Q_PROPERTY(harlock::TdxGridReportLinkOptionsSize* PrintDataOptSize READ GetPrintDataOptSize WRITE SetPrintDataOptSize)
    Q_PROPERTY(harlock::TdxGridReportLinkOptionsView* PrintDataOptView READ GetPrintDataOptView WRITE SetPrintDataOptView)
    Q_PROPERTY(TPageNumberFormat PrintDataPageNumberFormat MEMBER PrintDataPageNumberFormat)
    Q_PROPERTY(harlock::TdxPrinterPage* PrintDataPrinterPage READ GetPrintDataPrinterPage WRITE SetPrintDataPrinterPage)
    Q_PROPERTY(harlock::TdxReportTitle* PrintDataReportTitle READ GetPrintDataReportTitle WRITE SetPrintDataReportTitle)
    Q_PROPERTY(TPrintDataParts DontSavePrintDataOpts READ GetDontSavePrintDataOpts WRITE SetDontSavePrintDataOpts)
    TPrintDataParts GetDontSavePrintDataOpts() const { return DontSavePrintDataOpts; }
    // Stores the set as given, without the masking that SetSavedPrintDataParts applies.
    void SetDontSavePrintDataOpts(TPrintDataParts value) { DontSavePrintDataOpts = value; }

public:
    explicit TBaseReportOptions(QObject* parent = nullptr);
    void SetDefaults() override;

    // The positive view of DontSavePrintDataOpts, worked out on each call and not stored, so the
    // two cannot drift apart.
    TPrintDataParts GetSavedPrintDataParts() const;
    // Replaces the whole exclusion set: parts missing from the argument become excluded, and an
    // empty argument excludes all fifteen.
    void SetSavedPrintDataParts(TPrintDataParts parts);

// Generates the getter and setter of one owned object. The setter skips null, so the field never
// loses its object, and skips the object itself, so nothing is assigned onto its own contents. Any
// other value is copied with Assign, and ownership of it does not move to the group.
#define HARLOCK_PRINT_OPT(Type, Name)                                                              \
    Type* Get##Name() const { return F##Name; }                                                    \
    void Set##Name(Type* value)                                                                    \
    {                                                                                              \
        if (value && value != F##Name)                                                             \
            F##Name->Assign(value);                                                                \
    }
    // The second argument has to match both the field name without its F and the accessor names in
    // the Q_PROPERTY lines. Adding an object therefore takes a field, a constructor entry, a
    // property and a line here.
    HARLOCK_PRINT_OPT(TdxGridReportLinkOptionsCards, PrintDataOptCards)
    HARLOCK_PRINT_OPT(TdxGridReportLinkOptionsDetails, PrintDataOptDetails)
    HARLOCK_PRINT_OPT(TdxGridReportLinkOptionsExpanding, PrintDataOptExpanding)
    HARLOCK_PRINT_OPT(TdxGridReportLinkOptionsFormatting, PrintDataOptFormatting)
    HARLOCK_PRINT_OPT(TdxGridReportLinkOptionsLevels, PrintDataOptLevels)
    HARLOCK_PRINT_OPT(TdxGridReportLinkOptionsOnEveryPage, PrintDataOptOnEveryPage)
    HARLOCK_PRINT_OPT(TdxGridReportLinkOptionsPagination, PrintDataOptPagination)
    HARLOCK_PRINT_OPT(TdxGridReportLinkOptionsPreview, PrintDataOptPreview)
    HARLOCK_PRINT_OPT(TdxGridReportLinkOptionsRefinements, PrintDataOptRefinements)
    HARLOCK_PRINT_OPT(TdxGridReportLinkOptionsSelection, PrintDataOptSelection)
    HARLOCK_PRINT_OPT(TdxGridReportLinkOptionsSize, PrintDataOptSize)
    HARLOCK_PRINT_OPT(TdxGridReportLinkOptionsView, PrintDataOptView)
    HARLOCK_PRINT_OPT(TdxPrinterPage, PrintDataPrinterPage)
    HARLOCK_PRINT_OPT(TdxReportTitle, PrintDataReportTitle)
#undef HARLOCK_PRINT_OPT

    uint8_t PaperSize = 0;
    // Held directly in the group, unlike the other print-data values, yet it has its own bit,
    // pdoPageNumberFormat, in the set of parts.
    TPageNumberFormat PrintDataPageNumberFormat = pnfNumeral;
    // Parts to leave out when saving. Storing exclusions means that the initial empty set stands
    // for saving everything.
    TPrintDataParts DontSavePrintDataOpts;

private:
    // Created in the constructor and not replaced afterwards. These pointers have no initializer
    // here, so a new one must be added to the constructor's list before a getter or setter can use
    // it.
    TdxGridReportLinkOptionsCards* FPrintDataOptCards;
    TdxGridReportLinkOptionsDetails* FPrintDataOptDetails;
    TdxGridReportLinkOptionsExpanding* FPrintDataOptExpanding;
    TdxGridReportLinkOptionsFormatting* FPrintDataOptFormatting;
    TdxGridReportLinkOptionsLevels* FPrintDataOptLevels;
    TdxGridReportLinkOptionsOnEveryPage* FPrintDataOptOnEveryPage;
    TdxGridReportLinkOptionsPagination* FPrintDataOptPagination;
    TdxGridReportLinkOptionsPreview* FPrintDataOptPreview;
    TdxGridReportLinkOptionsRefinements* FPrintDataOptRefinements;
    TdxGridReportLinkOptionsSelection* FPrintDataOptSelection;
    TdxGridReportLinkOptionsSize* FPrintDataOptSize;
    TdxGridReportLinkOptionsView* FPrintDataOptView;
    TdxPrinterPage* FPrintDataPrinterPage;
    TdxReportTitle* FPrintDataReportTitle;
};

// Default value formats of the data export wizards.
class TBaseDataExportOptions : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(QByteArray IntegerFormat MEMBER IntegerFormat)
    Q_PROPERTY(QByteArray FloatFormat MEMBER FloatFormat)
    Q_PROPERTY(QByteArray DateFormat MEMBER DateFormat)
    Q_PROPERTY(QByteArray TimeFormat MEMBER TimeFormat)
    Q_PROPERTY(QByteArray DateTimeFormat MEMBER DateTimeFormat)
    Q_PROPERTY(QByteArray CurrencyFormat MEMBER CurrencyFormat)
    Q_PROPERTY(QByteArray BooleanFalse MEMBER BooleanFalse)
    Q_PROPERTY(QByteArray BooleanTrue MEMBER BooleanTrue)
    Q_PROPERTY(QByteArray NullString MEMBER NullString)
    Q_PROPERTY(QChar DecimalSeparator READ GetDecimalSeparator WRITE SetDecimalSeparator)
    Q_PROPERTY(QChar ThousandSeparator READ GetThousandSeparator WRITE SetThousandSeparator)
    Q_PROPERTY(QChar DateSeparator READ GetDateSeparator WRITE SetDateSeparator)
    Q_PROPERTY(QChar TimeSeparator READ GetTimeSeparator WRITE SetTimeSeparator)
    Q_PROPERTY(bool AutoSaveFormat MEMBER AutoSaveFormat)
public:
    using TOptionsGroup::TOptionsGroup;
    // Ends with the system's separators in place, which may differ from the fixed ones a new
    // object starts with.
    void SetDefaults() override;
    // Clears IntegerFormat when it is the old default "#t###t##0" (t the
    // thousand separator).
    void ClearOldIntegerFormat();
    // Clears every value mask that is a former default (the integer and float masks,
    // the system's short date, short time and both together): an empty mask is the
    // export format's own default.
    void ClearOldDefaultFormats();

    QChar GetDecimalSeparator() const { return FDecimalSeparator; }
    QChar GetThousandSeparator() const { return FThousandSeparator; }
    QChar GetDateSeparator() const { return FDateSeparator; }
    QChar GetTimeSeparator() const { return FTimeSeparator; }
    // The setters store the character unchecked and leave the masks alone. ClearOldIntegerFormat
    // and ClearOldDefaultFormats ask the system for its separator, so a value set here has no
    // effect on what they recognize.
    void SetDecimalSeparator(QChar value) { FDecimalSeparator = value; }
    void SetThousandSeparator(QChar value) { FThousandSeparator = value; }
    void SetDateSeparator(QChar value) { FDateSeparator = value; }
    void SetTimeSeparator(QChar value) { FTimeSeparator = value; }

    // The masks are UTF-8 text. Initially they are empty, which leaves the choice of format to the
    // export.
    QByteArray IntegerFormat;
    QByteArray FloatFormat;
    QByteArray DateFormat;
    QByteArray TimeFormat;
    QByteArray DateTimeFormat;
    // Not among the five masks that ClearOldDefaultFormats examines, so a currency mask survives
    // that call.
    QByteArray CurrencyFormat;
    // Unlike the masks, these three texts start out filled in, so an empty one is a different
    // setting from the initial one.
    QByteArray BooleanFalse = "false";
    QByteArray BooleanTrue = "true";
    QByteArray NullString = "null";
    bool AutoSaveFormat = true;

private:
    // In force from construction until SetDefaults or a setter replaces them; with these values a
    // number reads 1,234.5 and a time 12:30.
    QChar FDecimalSeparator = QLatin1Char('.');
    QChar FThousandSeparator = QLatin1Char(',');
    QChar FDateSeparator = QLatin1Char('/');
    QChar FTimeSeparator = QLatin1Char(':');
};

// Options for the visual query builder. General and Tabs are bit sets, and the palette, script
// format and style are owned objects that callers may edit in place through the getters or
// overwrite by copy through the setters.
class TBaseQueryBuilderOptions : public TOptionsGroup {
    Q_OBJECT
public:
    enum TQBGeneralOption {
        // Single bits that combine in General; the default sets just qboRowSelect.
        qboRowSelect = 0x1,
        qboDragFieldName = 0x2,
        qboHideSelection = 0x4,
        qboShowFieldTypes = 0x8,
        qboClearTabsOnTypeChange = 0x10,
    };
    Q_DECLARE_FLAGS(TQBGeneralOptions, TQBGeneralOption)
    Q_FLAG(TQBGeneralOptions)
    enum TQBTab {
        // Bits for the set of tabs. The default combines the first four into 0xF and leaves out
        // qbtData.
        qbtCriterions = 0x1,
        qbtSelection = 0x2,
        qbtGroupCriterions = 0x4,
        qbtSorting = 0x8,
        qbtData = 0x10,
    };
    Q_DECLARE_FLAGS(TQBTabs, TQBTab)
    Q_FLAG(TQBTabs)

private:
    // The flag sets go through private accessors for the property system, while C++ callers use
    // the public fields General and Tabs directly. Both routes reach the same storage.
    Q_PROPERTY(TQBGeneralOptions General READ GetGeneral WRITE SetGeneral)
    TQBGeneralOptions GetGeneral() const { return General; }
    void SetGeneral(TQBGeneralOptions value) { General = value; }
    Q_PROPERTY(harlock::TQBPalette* Palette READ GetPalette WRITE SetPalette)
    Q_PROPERTY(harlock::TQBScriptFormat* ScriptFormat READ GetScriptFormat WRITE SetScriptFormat)
    Q_PROPERTY(harlock::TQBStyle* Style READ GetStyle WRITE SetStyle)
    Q_PROPERTY(TQBTabs Tabs READ GetTabs WRITE SetTabs)
    TQBTabs GetTabs() const { return Tabs; }
    void SetTabs(TQBTabs value) { Tabs = value; }
    Q_PROPERTY(bool OnlySelect MEMBER OnlySelect)
    Q_PROPERTY(bool UnionAllByDefault MEMBER UnionAllByDefault)
    Q_PROPERTY(bool UseIcons MEMBER UseIcons)
    Q_PROPERTY(bool ExplainQuery MEMBER ExplainQuery)

public:
    // Creates the three owned objects, so the getters return usable pointers from here on.
    explicit TBaseQueryBuilderOptions(QObject* parent = nullptr);
    void SetDefaults() override;

    TQBPalette* GetPalette() const { return FPalette; }
    TQBScriptFormat* GetScriptFormat() const { return FScriptFormat; }
    TQBStyle* GetStyle() const { return FStyle; }
    // These three share one rule: null or the group's own object changes nothing, and other values
    // are copied into the existing object.
    void SetPalette(TQBPalette* value);
    void SetScriptFormat(TQBScriptFormat* value);
    void SetStyle(TQBStyle* value);

    // The initial values from here to ExplainQuery are repeated in SetDefaults. Change both places
    // together, or a new group and a reset one will differ.
    TQBGeneralOptions General = qboRowSelect;
    // Inside the class the flag operators are not declared yet, so the bits combine as a plain int
    // and need the explicit TQBTabs conversion.
    TQBTabs Tabs = TQBTabs(qbtCriterions | qbtSelection | qbtGroupCriterions | qbtSorting);
    bool OnlySelect = false;
    bool UnionAllByDefault = true;
    bool UseIcons = false;
    bool ExplainQuery = false;

private:
    // Children of the group through the Qt parent link, which deletes them along with it.
    TQBPalette* FPalette;
    TQBScriptFormat* FScriptFormat;
    TQBStyle* FStyle;
};

// Default options of new diagrams of the visual database designer.
class TBaseVDDOptions : public TOptionsGroup {
    Q_OBJECT
public:
    // The diagram notation; mnIDEF1x is 0 and the default.
    enum TModelNotation { mnIDEF1x, mnIE };
    Q_ENUM(TModelNotation)

private:
    // The simple values bind straight to their fields with MEMBER, so a write through the property
    // system runs no code of this class. The attribute properties go through accessors, since a
    // write has to copy into the existing object.
    Q_PROPERTY(bool ShowGrid MEMBER ShowGrid)
    Q_PROPERTY(bool SnapToGrid MEMBER SnapToGrid)
    Q_PROPERTY(int GridXSize MEMBER GridXSize)
    Q_PROPERTY(int GridYSize MEMBER GridYSize)
    Q_PROPERTY(TModelNotation Notation MEMBER Notation)
    Q_PROPERTY(bool DrawPKFirst MEMBER DrawPKFirst)
    Q_PROPERTY(bool ShowEntIcons MEMBER ShowEntIcons)
    Q_PROPERTY(bool ShowAttrIcons MEMBER ShowAttrIcons)
    Q_PROPERTY(bool DrawFKNames MEMBER DrawFKNames)
    Q_PROPERTY(bool OpenLastFile MEMBER OpenLastFile)
    Q_PROPERTY(bool ShowOnlyNames MEMBER ShowOnlyNames)
    Q_PROPERTY(bool ShowAttrInfo MEMBER ShowAttrInfo)
    Q_PROPERTY(bool DrawPageBounds MEMBER DrawPageBounds)
    Q_PROPERTY(harlock::TvDBDObjectAttr* WorkspaceAttr READ GetWorkspaceAttr WRITE SetWorkspaceAttr)
    Q_PROPERTY(harlock::TvDBDObjectAttr* RelationAttr READ GetRelationAttr WRITE SetRelationAttr)
    Q_PROPERTY(harlock::TvDBDObjectAttr* TableAttr READ GetTableAttr WRITE SetTableAttr)
    Q_PROPERTY(harlock::TvDBDObjectAttr* ViewAttr READ GetViewAttr WRITE SetViewAttr)
    Q_PROPERTY(harlock::TvDBDObjectAttr* FunctionAttr READ GetFunctionAttr WRITE SetFunctionAttr)
    Q_PROPERTY(harlock::TvDBDObjectAttr* ProcedureAttr READ GetProcedureAttr WRITE SetProcedureAttr)
    Q_PROPERTY(harlock::TvDBDObjectAttr* SelectedAttr READ GetSelectedAttr WRITE SetSelectedAttr)
    Q_PROPERTY(harlock::TvDBDObjectAttr* FieldAttr READ GetFieldAttr WRITE SetFieldAttr)
    Q_PROPERTY(harlock::TvDBDObjectAttr* PrimaryAttr READ GetPrimaryAttr WRITE SetPrimaryAttr)
    Q_PROPERTY(harlock::TvDBDObjectAttr* ForeignAttr READ GetForeignAttr WRITE SetForeignAttr)
    Q_PROPERTY(harlock::TvDBDObjectAttr* AutoincrementAttr READ GetAutoincrementAttr WRITE SetAutoincrementAttr)
    Q_PROPERTY(harlock::TvDBDObjectAttr* NotNullAttr READ GetNotNullAttr WRITE SetNotNullAttr)
    Q_PROPERTY(harlock::TvDBDObjectAttr* UniqueAttr READ GetUniqueAttr WRITE SetUniqueAttr)
    Q_PROPERTY(harlock::TvDBDObjectAttr* CommentAttr READ GetCommentAttr WRITE SetCommentAttr)

public:
    // Fills all slots of FAttrs with new objects. Their default attributes are applied by
    // SetDefaults, not here.
    explicit TBaseVDDOptions(QObject* parent = nullptr);
    void SetDefaults() override;

    // Indexes the array with no range check, so the type must lie between 0 and
    // vdbdObjectTypeCount - 1. The returned object still belongs to the group.
    TvDBDObjectAttr* ObjectAttr(TvDBDObjectType type) const { return FAttrs[type]; }
    // Copies the attributes into the slot's object. Null or the slot's own object leaves it
    // unchanged, so a slot always keeps the object made in the constructor.
    void SetObjectAttr(TvDBDObjectType type, TvDBDObjectAttr* value)
    {
        if (value && value != FAttrs[type])
            FAttrs[type]->Assign(value);
    }

// Gives one array slot a named getter and setter, because a Q_PROPERTY needs an accessor pair of
// its own. The setter goes through SetObjectAttr and so follows its rules for null and for the
// same object.
#define HARLOCK_VDD_ATTR(Name, Type)                                                               \
    TvDBDObjectAttr* Get##Name() const { return FAttrs[Type]; }                                    \
    void Set##Name(TvDBDObjectAttr* value) { SetObjectAttr(Type, value); }
    // Each line ties a property name to its slot, and the two names can differ: PrimaryAttr uses
    // vdbdPrimaryKey and UniqueAttr uses vdbdUniqueField. A wrong type here would still compile
    // and make two properties share one object.
    HARLOCK_VDD_ATTR(WorkspaceAttr, vdbdWorkspace)
    HARLOCK_VDD_ATTR(RelationAttr, vdbdRelation)
    HARLOCK_VDD_ATTR(TableAttr, vdbdTable)
    HARLOCK_VDD_ATTR(ViewAttr, vdbdView)
    HARLOCK_VDD_ATTR(FunctionAttr, vdbdFunction)
    HARLOCK_VDD_ATTR(ProcedureAttr, vdbdProcedure)
    HARLOCK_VDD_ATTR(SelectedAttr, vdbdSelected)
    HARLOCK_VDD_ATTR(FieldAttr, vdbdField)
    HARLOCK_VDD_ATTR(PrimaryAttr, vdbdPrimaryKey)
    HARLOCK_VDD_ATTR(ForeignAttr, vdbdForeignKey)
    HARLOCK_VDD_ATTR(AutoincrementAttr, vdbdAutoinc)
    HARLOCK_VDD_ATTR(NotNullAttr, vdbdNotNull)
    HARLOCK_VDD_ATTR(UniqueAttr, vdbdUniqueField)
    HARLOCK_VDD_ATTR(CommentAttr, vdbdComment)
#undef HARLOCK_VDD_ATTR

    bool ShowGrid = true;
    // Independent of ShowGrid: either can be on without the other.
    bool SnapToGrid = true;
    // The grid has a separate step for each direction, both 10 at first; the fields accept any
    // value, zero and negatives included.
    int32_t GridXSize = 10;
    int32_t GridYSize = 10;
    TModelNotation Notation = mnIDEF1x;
    bool DrawPKFirst = true;
    bool ShowEntIcons = true;
    bool ShowAttrIcons = true;
    bool DrawFKNames = false;
    bool OpenLastFile = false;
    // Kept separately from ShowAttrInfo and the icon switches; setting it does not alter them.
    bool ShowOnlyNames = false;
    bool ShowAttrInfo = true;
    bool DrawPageBounds = true;

private:
    // One owned object for each object type, indexed by TvDBDObjectType. A type added to the
    // enumeration enlarges the array, and the loops in the constructor and SetDefaults then cover
    // it, but it needs its own property and HARLOCK_VDD_ATTR line to be reachable by name.
    TvDBDObjectAttr* FAttrs[vdbdObjectTypeCount];
};

// The flag operators live beside their flags, where argument-dependent lookup finds them.
Q_DECLARE_OPERATORS_FOR_FLAGS(TBaseReportOptions::TPrintDataParts)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBaseQueryBuilderOptions::TQBGeneralOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBaseQueryBuilderOptions::TQBTabs)

} // namespace harlock
