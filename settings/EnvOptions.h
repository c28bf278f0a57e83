/*
 * Declares groups of user options as TOptionsGroup subclasses whose values are fields, mostly
 * exposed as Qt properties through MEMBER. Code can use the public fields directly or go through
 * the property names; neither way raises a change signal. Member initialisers hold the starting
 * values and SetDefaults restores them, except for ProjectDir, whose default is worked out at run
 * time. A new option needs both its field and its Q_PROPERTY line, or the property system will not
 * see it. The setters check no range; the table detail is checked when it is read.
 */
#pragma once

#include "settings/OptionsGroup.h"

#include <QDateTime>
#include <QString>

namespace harlock {

// Each property name equals its field name. Renaming an option therefore touches the field and
// both names in its Q_PROPERTY line, and changes the name under which generic code finds it.
class TBaseEnvPreferences : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(bool ShowSplash MEMBER ShowSplash)
    Q_PROPERTY(bool SaveDesktop MEMBER SaveDesktop)
    Q_PROPERTY(bool NotRestoreDesktopIfNoRefresh MEMBER NotRestoreDesktopIfNoRefresh)
    Q_PROPERTY(bool MultiInstances MEMBER MultiInstances)
    Q_PROPERTY(bool ShowDesktopPanel MEMBER ShowDesktopPanel)
public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override;

    bool ShowSplash = true;
    bool SaveDesktop = true;
    bool NotRestoreDesktopIfNoRefresh = true;
    bool MultiInstances = true;
    bool ShowDesktopPanel = true;
};

class TBaseConfirmations : public TOptionsGroup {
    Q_OBJECT
public:
    // One bit per question, so both can be asked independently. A further value would have to be
    // 4, the next free bit.
    enum TTranConfirmation { etcTranCommit = 1, etcTranRollback = 2 };
    Q_DECLARE_FLAGS(TTranConfirmations, TTranConfirmation)
    Q_FLAG(TTranConfirmations)

private:
    // The getter and setter of TranConfirmations are private, yet the property still works: moc
    // puts its access code in a static member function of the class.
    Q_PROPERTY(bool SaveObject MEMBER SaveObject)
    Q_PROPERTY(bool ExitEditor MEMBER ExitEditor)
    Q_PROPERTY(bool DropObject MEMBER DropObject)
    Q_PROPERTY(bool AppExit MEMBER AppExit)
    Q_PROPERTY(bool SuccessCompile MEMBER SuccessCompile)
    Q_PROPERTY(bool DeletingRecords MEMBER DeletingRecords)
    Q_PROPERTY(bool AddToDictionary MEMBER AddToDictionary)
    Q_PROPERTY(bool RemoveMisprint MEMBER RemoveMisprint)
    Q_PROPERTY(TTranConfirmations TranConfirmations READ GetTranConfirmations WRITE SetTranConfirmations)
    TTranConfirmations GetTranConfirmations() const { return TranConfirmations; }
    void SetTranConfirmations(TTranConfirmations value) { TranConfirmations = value; }
    Q_PROPERTY(bool NotSaveQueries MEMBER NotSaveQueries)

public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override;

    bool SaveObject = true;
    bool ExitEditor = true;
    bool DropObject = true;
    bool AppExit = true;
    bool SuccessCompile = true;
    bool DeletingRecords = true;
    bool AddToDictionary = true;
    bool RemoveMisprint = true;
    // Both bits are set, 1 | 2 = 3. The flag operators are declared after the class, so this is a
    // plain integer OR and needs the explicit conversion.
    TTranConfirmations TranConfirmations = TTranConfirmations(etcTranCommit | etcTranRollback);
    bool NotSaveQueries = true;
};

class TBaseWindows : public TOptionsGroup {
    Q_OBJECT
public:
    // A fixed type: a stored value outside the names stays a value, which users range-check.
    enum TZoomOptions : int { zooFullScreen, zooMainForm, zooMainInspector, zooJustified };
    // Registers the enum with the meta-object system, which lets property values be converted
    // between numbers and key names. Renaming an enumerator changes its key.
    Q_ENUM(TZoomOptions)
    enum TDNBarType { dnbtTool, dnbtNav, dnbtBoth };
    Q_ENUM(TDNBarType)
    enum TWindowState { wsNormal, wsMinimized, wsMaximized };
    Q_ENUM(TWindowState)

private:
    Q_PROPERTY(bool MDIStyle MEMBER MDIStyle)
    Q_PROPERTY(bool NewMDIStyle MEMBER NewMDIStyle)
    Q_PROPERTY(bool EditorsRestricted MEMBER EditorsRestricted)
    Q_PROPERTY(int EditorsCount MEMBER EditorsCount)
    Q_PROPERTY(TZoomOptions ZoomOptions MEMBER ZoomOptions)
    Q_PROPERTY(TDNBarType BarType MEMBER BarType)
    Q_PROPERTY(bool FloatingBars MEMBER FloatingBars)
    Q_PROPERTY(TWindowState MDIChildState MEMBER MDIChildState)

public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override;

    bool MDIStyle = true;
    bool NewMDIStyle = true;
    bool EditorsRestricted = false;
    // No limit is applied here; a zero or negative count is kept as written.
    int32_t EditorsCount = 10;
    TZoomOptions ZoomOptions = zooMainInspector;
    TDNBarType BarType = dnbtBoth;
    bool FloatingBars = true;
    TWindowState MDIChildState = wsMaximized;
};

// News and update polling.
class TBaseInfoDirect : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(bool AutoPoll MEMBER AutoPoll)
    Q_PROPERTY(uchar PollInterval MEMBER PollInterval)
    Q_PROPERTY(double LastUpdate MEMBER LastUpdate)
public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override;
    // A poll is due when now (a Delphi date-time) is PollInterval days or more
    // after LastUpdate.
    bool IsPollDue(double now) const;
    // The moment as a Delphi date-time (days since 1899-12-30).
    static double TimeValue(const QDateTime& moment);

    // IsPollDue does not look at this flag, so a caller that wants to respect it must test both.
    bool AutoPoll = true;
    // Whole days from 0 to 255. With 7, a LastUpdate of 45000.5 makes the poll due from 45007.5
    // on; with 0 it is due as soon as now reaches LastUpdate.
    uint8_t PollInterval = 7;
    // Zero stands for 1899-12-30, so with any present-day time a poll is due until a real moment
    // is stored.
    double LastUpdate = 0;
};

class TBaseDataViewOptions : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(bool BlobMemoWordWrap MEMBER BlobMemoWordWrap)
public:
    using TOptionsGroup::TOptionsGroup;
    // Sets its one option by hand and repeats the initialiser below, so the two must be changed
    // together and a second option would need its own assignment.
    void SetDefaults() override { BlobMemoWordWrap = false; }

    bool BlobMemoWordWrap = false;
};

// A placeholder group without options.
class TBasePrintPreview : public TOptionsGroup {
    Q_OBJECT
public:
    using TOptionsGroup::TOptionsGroup;
    // There is nothing to reset. An option added to this group would keep its value through
    // SetDefaults until this body handles it.
    void SetDefaults() override {}
};

class TBaseDBExplorerOptions : public TOptionsGroup {
    Q_OBJECT
public:
    // The ordinals run from 0 (tdFields) to 10 (tdUnique) and FTableDetails holds them as plain
    // integers. Inserting a name in the middle would change the meaning of numbers already stored.
    enum TTableDetails {
        tdFields,
        tdIndices,
        tdForeignKeys,
        tdStatus,
        tdComment,
        tdDDL,
        tdChecks,
        tdTriggers,
        tdRules,
        tdPrimaryKeys,
        // Upper bound of the check in ClampDetails. A name added after this one reads back as
        // tdFields until that bound is moved.
        tdUnique,
    };
    Q_ENUM(TTableDetails)
    enum TObjDetails { odDDL, odComment };
    Q_ENUM(TObjDetails)

private:
    // TableDetails goes through accessors, unlike the other properties here, so that reading it by
    // name gives the clamped value too.
    Q_PROPERTY(bool ShowHosts MEMBER ShowHosts)
    Q_PROPERTY(bool ShowTableSubobjs MEMBER ShowTableSubobjs)
    Q_PROPERTY(TTableDetails TableDetails READ GetTableDetails WRITE SetTableDetails)
    Q_PROPERTY(TObjDetails ObjDetails MEMBER ObjDetails)
    Q_PROPERTY(bool ShowDefPort MEMBER ShowDefPort)
    Q_PROPERTY(bool ShowExplTabRootNode MEMBER ShowExplTabRootNode)
    Q_PROPERTY(int RecentCount MEMBER RecentCount)
    Q_PROPERTY(bool RenameInPlace MEMBER RenameInPlace)
    Q_PROPERTY(bool SortByAliases MEMBER SortByAliases)
    Q_PROPERTY(bool RefreshOnShowInSQLAssistant MEMBER RefreshOnShowInSQLAssistant)
    Q_PROPERTY(bool ShowHint MEMBER ShowHint)
    Q_PROPERTY(bool AutoExpandNavigationPane MEMBER AutoExpandNavigationPane)
    Q_PROPERTY(bool SearchByCategory MEMBER SearchByCategory)
    Q_PROPERTY(bool UseCaseSensitiveSearch MEMBER UseCaseSensitiveSearch)
    Q_PROPERTY(bool SearchInCollapsedNodes MEMBER SearchInCollapsedNodes)
    Q_PROPERTY(bool SearchStartWith MEMBER SearchStartWith)

public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override;
    // The stored value, or tdFields when its ordinal is outside the list.
    TTableDetails GetTableDetails() const;
    // Stores the ordinal unchecked, because GetTableDetails does the clamping: a stored 12 stays
    // 12 in the field and reads as tdFields.
    void SetTableDetails(TTableDetails value) { FTableDetails = int32_t(value); }

    bool ShowHosts = true;
    bool ShowTableSubobjs = false;
    TObjDetails ObjDetails = odDDL;
    bool ShowDefPort = false;
    bool ShowExplTabRootNode = false;
    int32_t RecentCount = 10;
    bool RenameInPlace = false;
    bool SortByAliases = false;
    bool RefreshOnShowInSQLAssistant = true;
    bool ShowHint = true;
    bool AutoExpandNavigationPane = true;
    bool SearchByCategory = false;
    bool UseCaseSensitiveSearch = false;
    bool SearchInCollapsedNodes = true;
    bool SearchStartWith = false;

protected:
    // Clamped to the list of details when read.
    static TTableDetails ClampDetails(int32_t ordinal);

private:
    // An integer instead of the enum, so that a number outside the list can be held until it is
    // read. Read it through GetTableDetails.
    int32_t FTableDetails = tdFields;
};

class TBaseTableEditorOptions : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(bool OpenFieldsTab MEMBER OpenFieldsTab)
    Q_PROPERTY(bool ShowObjExplorer MEMBER ShowObjExplorer)
    Q_PROPERTY(bool DoNotRecCount MEMBER DoNotRecCount)
public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override;

    bool OpenFieldsTab = true;
    bool ShowObjExplorer = true;
    bool DoNotRecCount = false;
};

class TBaseProjectOptions : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(QString ProjectDir MEMBER ProjectDir)
public:
    using TOptionsGroup::TOptionsGroup;
    // Replaces whatever folder was chosen with a newly computed DefaultProjectDir.
    void SetDefaults() override;
    // The documents folder + the server kind's product folder (file-name
    // characters replaced) + "/Projects/".
    static QString DefaultProjectDir();

    // Empty after construction, unlike the options of the other groups, which start at their
    // defaults. Call SetDefaults or set a folder before using it.
    QString ProjectDir;
};

// Colours of the text comparison frame.
class TDiffFrameOptions : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(bool ScrollSynchronizing MEMBER ScrollSynchronizing)
    Q_PROPERTY(int DiffLinesColor MEMBER DiffLinesColor)
    Q_PROPERTY(int DiffFontColor MEMBER DiffFontColor)
    Q_PROPERTY(int AddedLinesColor MEMBER AddedLinesColor)
    Q_PROPERTY(int AddedFontColor MEMBER AddedFontColor)
    Q_PROPERTY(int AdditionalLinesColor MEMBER AdditionalLinesColor)
    Q_PROPERTY(int AdditionalFontColor MEMBER AdditionalFontColor)
    Q_PROPERTY(int DeletedLinesColor MEMBER DeletedLinesColor)
    Q_PROPERTY(int DeletedFontColor MEMBER DeletedFontColor)
public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override;

    bool ScrollSynchronizing = true;
    // The colours come in pairs, one for the line and one for its font, for each of four kinds of
    // line.
    TColor DiffLinesColor = 0xFFFFCC;
    TColor DiffFontColor = 0xFFFFFF;
    TColor AddedLinesColor = 0xCCCCCC;
    TColor AddedFontColor = 0x000000;
    TColor AdditionalLinesColor = 0xCCFFFF;
    TColor AdditionalFontColor = 0x000000;
    TColor DeletedLinesColor = 0x9999FF;
    TColor DeletedFontColor = 0xFFFFFF;
};

// The flag operators live beside their flags, where argument-dependent lookup finds them.
Q_DECLARE_OPERATORS_FOR_FLAGS(TBaseConfirmations::TTranConfirmations)

} // namespace harlock
