/*
 * Holds the settings shared by data grids and exposes them as Qt properties. Plain settings are
 * public fields that a property write changes directly; formats, their lists and the two view
 * flags go through setters, because a format also joins its list and one view flag can clear the
 * other. The format lists start empty, and FillEmptyFormatLists belongs after stored lists have
 * been set: a later list setter would replace what it filled in, even with an empty list.
 */
#pragma once

#include "settings/OptionsGroup.h"

#include <QString>
#include <QStringList>

namespace harlock {

// Every data grid and data view of the program.
class TBaseGridOptions : public TOptionsGroup {
    Q_OBJECT
public:
    // Q_ENUM makes the value names known to the meta-object system, so the property
    // ShowEditButtons can be read or written by name. Values count from 0 in order, so adding one
    // in the middle renumbers the rest and changes what a stored number means.
    enum TGridShowEditButtons { gsebNever, gsebForFocusedRecord, gsebAlways };
    Q_ENUM(TGridShowEditButtons)
    enum TGridLines { glBoth, glNone, glVertical, glHorizontal };
    Q_ENUM(TGridLines)
    enum TCardLayoutDirection { ldHorizontal, ldVertical };
    Q_ENUM(TCardLayoutDirection)
    enum TSpinButtonPosition { sbpHorzLeftRight, sbpHorzRight, sbpVert };
    Q_ENUM(TSpinButtonPosition)
    enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };
    Q_ENUM(TUpdateMode)
    enum TGetRecordsCountMode { grcNever, grcAlways, grcSometimes };
    Q_ENUM(TGetRecordsCountMode)

private:
    // moc reads these lines whatever the access section, so the properties are not hidden by
    // private. A MEMBER property stores straight into its field, with no check; those with READ
    // and WRITE call the named methods.
    Q_PROPERTY(int GridColor MEMBER GridColor)
    Q_PROPERTY(int RowColor MEMBER RowColor)
    Q_PROPERTY(int StripyColor MEMBER StripyColor)
    Q_PROPERTY(QByteArray IntFormat READ GetIntFormat WRITE SetIntFormat)
    Q_PROPERTY(QByteArray FloatFormat READ GetFloatFormatText WRITE SetFloatFormat)
    Q_PROPERTY(QByteArray DateTimeFormat READ GetDateTimeFormat WRITE SetDateTimeFormat)
    Q_PROPERTY(QByteArray DateFormat READ GetDateFormat WRITE SetDateFormat)
    Q_PROPERTY(QByteArray TimeFormat READ GetTimeFormat WRITE SetTimeFormat)
    Q_PROPERTY(QStringList IntFormats READ GetIntFormats WRITE SetIntFormats)
    Q_PROPERTY(QStringList FloatFormats READ GetFloatFormats WRITE SetFloatFormats)
    Q_PROPERTY(QStringList DateFormats READ GetDateFormats WRITE SetDateFormats)
    Q_PROPERTY(QStringList TimeFormats READ GetTimeFormats WRITE SetTimeFormats)
    Q_PROPERTY(QStringList DateTimeFormats READ GetDateTimeFormats WRITE SetDateTimeFormats)
    Q_PROPERTY(bool StripyGrid MEMBER StripyGrid)
    Q_PROPERTY(bool FitWidths READ GetFitWidths WRITE SetFitWidths)
    Q_PROPERTY(bool SaveGridView READ GetSaveGridView WRITE SetSaveGridView)
    Q_PROPERTY(QByteArray NullText MEMBER NullText)
    Q_PROPERTY(int NullColor MEMBER NullColor)
    Q_PROPERTY(int StrFldsWidth MEMBER StrFldsWidth)
    Q_PROPERTY(int LimitRecords MEMBER LimitRecords)
    Q_PROPERTY(bool SelectAll MEMBER SelectAll)
    Q_PROPERTY(bool UseCtrlInc MEMBER UseCtrlInc)
    Q_PROPERTY(bool ImmediateEditor MEMBER ImmediateEditor)
    Q_PROPERTY(bool AutoSearch MEMBER AutoSearch)
    Q_PROPERTY(bool RowMultiSelect MEMBER RowMultiSelect)
    Q_PROPERTY(bool StoreResult READ GetStoreResult WRITE SetStoreResult)
    Q_PROPERTY(bool SharedConnection MEMBER SharedConnection)
    Q_PROPERTY(int SwitchToGridModeRecs MEMBER SwitchToGridModeRecs)
    Q_PROPERTY(bool LoadAllRowsMode MEMBER LoadAllRowsMode)
    Q_PROPERTY(bool UseTransactions MEMBER UseTransactions)
    Q_PROPERTY(bool SQLSort MEMBER SQLSort)
    Q_PROPERTY(bool SQLFilter MEMBER SQLFilter)
    Q_PROPERTY(bool DontRestoreSorting MEMBER DontRestoreSorting)
    Q_PROPERTY(bool ExpandButtonsForEmptyDetails READ GetExpandButtonsForEmptyDetails WRITE
                   SetExpandButtonsForEmptyDetails)
    Q_PROPERTY(int CellTextMaxLineCount MEMBER CellTextMaxLineCount)
    Q_PROPERTY(TGridShowEditButtons ShowEditButtons MEMBER ShowEditButtons)
    Q_PROPERTY(bool CellSelect MEMBER CellSelect)
    Q_PROPERTY(bool AlwaysShowEditor MEMBER AlwaysShowEditor)
    Q_PROPERTY(bool AsyncQueryExecution MEMBER AsyncQueryExecution)
    Q_PROPERTY(bool GridCellHints MEMBER GridCellHints)
    Q_PROPERTY(bool FocusCellOnCycle MEMBER FocusCellOnCycle)
    Q_PROPERTY(bool FocusFirstCellOnNewRecord MEMBER FocusFirstCellOnNewRecord)
    Q_PROPERTY(bool GoToNextCellOnEnter MEMBER GoToNextCellOnEnter)
    Q_PROPERTY(bool ShowNavigatorHints MEMBER ShowNavigatorHints)
    Q_PROPERTY(bool ColumnMRUItemsList MEMBER ColumnMRUItemsList)
    Q_PROPERTY(bool ColumnAutoWidth MEMBER ColumnAutoWidth)
    Q_PROPERTY(bool CellAutoHeight MEMBER CellAutoHeight)
    Q_PROPERTY(TGridLines GridLines MEMBER GridLines)
    Q_PROPERTY(int CardWidth MEMBER CardWidth)
    Q_PROPERTY(TCardLayoutDirection CardLayoutDirection MEMBER CardLayoutDirection)
    Q_PROPERTY(bool RootGroupByBox MEMBER RootGroupByBox)
    Q_PROPERTY(bool RootIndicator MEMBER RootIndicator)
    Q_PROPERTY(bool RootNavigator MEMBER RootNavigator)
    Q_PROPERTY(bool RootNewItemRow MEMBER RootNewItemRow)
    Q_PROPERTY(bool DetailTabsOnTop MEMBER DetailTabsOnTop)
    Q_PROPERTY(bool DetailGroupByBox MEMBER DetailGroupByBox)
    Q_PROPERTY(bool HideDetailTabsForOne MEMBER HideDetailTabsForOne)
    Q_PROPERTY(bool DetailIndicator MEMBER DetailIndicator)
    Q_PROPERTY(bool DetailNavigator MEMBER DetailNavigator)
    Q_PROPERTY(bool DetailNewItemRow MEMBER DetailNewItemRow)
    Q_PROPERTY(bool GridColAutoSelect MEMBER GridColAutoSelect)
    Q_PROPERTY(bool GridColHideSelection MEMBER GridColHideSelection)
    Q_PROPERTY(double GridColSpinInc MEMBER GridColSpinInc)
    Q_PROPERTY(double GridColSpinLargeInc MEMBER GridColSpinLargeInc)
    Q_PROPERTY(TSpinButtonPosition GridColSpinButtonPos MEMBER GridColSpinButtonPos)
    Q_PROPERTY(bool GridColSpinFastButtons MEMBER GridColSpinFastButtons)
    Q_PROPERTY(bool GridColMemoWantReturns MEMBER GridColMemoWantReturns)
    Q_PROPERTY(bool GridColMemoWantTabs MEMBER GridColMemoWantTabs)
    Q_PROPERTY(bool GridColMemoWordWrap MEMBER GridColMemoWordWrap)
    Q_PROPERTY(bool FormColMemoWordWrap MEMBER FormColMemoWordWrap)
    Q_PROPERTY(bool FormColStringWordWrap MEMBER FormColStringWordWrap)
    Q_PROPERTY(TUpdateMode UpdateMode MEMBER UpdateMode)
    Q_PROPERTY(bool FVBigMemo MEMBER FVBigMemo)
    Q_PROPERTY(int FVMemoLines MEMBER FVMemoLines)
    Q_PROPERTY(bool ShowTextFields MEMBER ShowTextFields)
    Q_PROPERTY(TGetRecordsCountMode GetRecordsCountMode MEMBER GetRecordsCountMode)
    Q_PROPERTY(uint QuickQueryLatency MEMBER QuickQueryLatency)

public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override;

    // Formats are kept as byte arrays but their lists as strings; SetFormat converts from UTF-8
    // between the two.
    QByteArray GetIntFormat() const { return FIntFormat; }
    // The property is FloatFormat; the plain name GetFloatFormat belongs to the static function
    // that builds a format from a number of decimals.
    QByteArray GetFloatFormatText() const { return FFloatFormat; }
    QByteArray GetDateTimeFormat() const { return FDateTimeFormat; }
    QByteArray GetDateFormat() const { return FDateFormat; }
    QByteArray GetTimeFormat() const { return FTimeFormat; }
    // A new text is stored and added to its list.
    void SetIntFormat(const QByteArray& value);
    void SetFloatFormat(const QByteArray& value);
    void SetDateTimeFormat(const QByteArray& value);
    void SetDateFormat(const QByteArray& value);
    void SetTimeFormat(const QByteArray& value);

    QStringList GetIntFormats() const { return FIntFormats; }
    QStringList GetFloatFormats() const { return FFloatFormats; }
    QStringList GetDateFormats() const { return FDateFormats; }
    QStringList GetTimeFormats() const { return FTimeFormats; }
    QStringList GetDateTimeFormats() const { return FDateTimeFormats; }
    // The list setters replace the whole list as given, blanks and duplicates included, and leave
    // the current format untouched. When a format and its list are both written, a format written
    // first loses its place in the list unless the new list holds it too.
    void SetIntFormats(const QStringList& value) { FIntFormats = value; }
    void SetFloatFormats(const QStringList& value) { FFloatFormats = value; }
    void SetDateFormats(const QStringList& value) { FDateFormats = value; }
    void SetTimeFormats(const QStringList& value) { FTimeFormats = value; }
    void SetDateTimeFormats(const QStringList& value) { FDateTimeFormats = value; }

    bool GetFitWidths() const { return FFitWidths; }
    bool GetSaveGridView() const { return FSaveGridView; }
    // Either set to true clears the other.
    void SetFitWidths(bool value);
    // Setting false clears just this flag, so both can be false, but the setters do not leave both
    // true: with FFitWidths on, SetSaveGridView(true) turns it off before storing its own flag.
    void SetSaveGridView(bool value);
    // Fixed at true: a write is accepted and has no effect, so a stored false does not come back.
    bool GetStoreResult() const { return true; }
    void SetStoreResult(bool) {}
    bool GetExpandButtonsForEmptyDetails() const { return true; }
    void SetExpandButtonsForEmptyDetails(bool) {}

    // The opposite of CellSelect, with no field of its own; with the default CellSelect = false it
    // returns true.
    bool IsRowSelect() const { return !CellSelect; }
    // ",0." and min(decimals, 70) zeros; for 0, 3 x the currency decimals "#".
    static QString GetFloatFormat(int32_t decimals);
    // Grouped digits without decimals; it does not depend on the stored IntFormat or its list.
    static QString GetIntegerFormat() { return QStringLiteral(",0"); }
    // Adds text (untrimmed) unless it is blank or already listed.
    static void AddFormatToList(QStringList* list, const QString& text);
    // Fills the empty format lists from the system formats.
    void FillEmptyFormatLists();

    // From here to QuickQueryLatency each field backs the MEMBER property of the same name.
    // Renaming a field means changing its property too, and renaming the property changes the name
    // under which name-based code finds the value.
    TColor GridColor = clWindow;
    TColor RowColor = clHighlight;
    TColor StripyColor = clInactiveCaptionText;
    bool StripyGrid = false;
    QByteArray NullText = "Null";
    // Starts with the same system colour as StripyColor but is a separate setting.
    TColor NullColor = clInactiveCaptionText;
    int32_t StrFldsWidth = 0;
    int32_t LimitRecords = 1000;
    bool SelectAll = false;
    bool UseCtrlInc = false;
    bool ImmediateEditor = false;
    bool AutoSearch = false;
    bool RowMultiSelect = true;
    bool SharedConnection = false;
    int32_t SwitchToGridModeRecs = 3000;
    bool LoadAllRowsMode = true;
    bool UseTransactions = true;
    bool SQLSort = false;
    bool SQLFilter = false;
    bool DontRestoreSorting = true;
    int32_t CellTextMaxLineCount = 0;
    TGridShowEditButtons ShowEditButtons = gsebNever;
    bool CellSelect = false;
    bool AlwaysShowEditor = false;
    bool AsyncQueryExecution = true;
    bool GridCellHints = false;
    bool FocusCellOnCycle = false;
    bool FocusFirstCellOnNewRecord = false;
    bool GoToNextCellOnEnter = false;
    bool ShowNavigatorHints = true;
    bool ColumnMRUItemsList = true;
    bool ColumnAutoWidth = false;
    bool CellAutoHeight = false;
    TGridLines GridLines = glBoth;
    int32_t CardWidth = 200;
    TCardLayoutDirection CardLayoutDirection = ldHorizontal;
    // Root and Detail settings are independent; the defaults differ in the group-by box, on for
    // the root and off for the detail, while indicator, navigator and new item row agree.
    bool RootGroupByBox = true;
    bool RootIndicator = true;
    bool RootNavigator = false;
    bool RootNewItemRow = false;
    bool DetailTabsOnTop = true;
    bool DetailGroupByBox = false;
    bool HideDetailTabsForOne = false;
    bool DetailIndicator = true;
    bool DetailNavigator = false;
    bool DetailNewItemRow = false;
    bool GridColAutoSelect = true;
    bool GridColHideSelection = true;
    double GridColSpinInc = 1.0;
    double GridColSpinLargeInc = 10.0;
    TSpinButtonPosition GridColSpinButtonPos = sbpVert;
    bool GridColSpinFastButtons = false;
    bool GridColMemoWantReturns = true;
    bool GridColMemoWantTabs = false;
    // Word wrap has three separate switches: this one starts on, the two FormCol ones below start
    // off.
    bool GridColMemoWordWrap = true;
    bool FormColMemoWordWrap = false;
    bool FormColStringWordWrap = false;
    TUpdateMode UpdateMode = upWhereAll;
    bool FVBigMemo = true;
    int32_t FVMemoLines = 10;
    bool ShowTextFields = true;
    TGetRecordsCountMode GetRecordsCountMode = grcNever;
    // Unsigned, unlike the int32_t settings above: a negative value converted to it becomes very
    // large.
    uint32_t QuickQueryLatency = 800;

private:
    // Shared by the five format setters: ignores an equal value, else stores it and then offers it
    // to the list. A blank text is stored as well but not listed, because AddFormatToList skips
    // it.
    void SetFormat(QByteArray& field, QStringList& list, const QByteArray& value);

    // Empty until set; FillEmptyFormatLists fills the lists only, so a format can stay empty while
    // its list has entries.
    QByteArray FIntFormat;
    QByteArray FFloatFormat;
    QByteArray FDateTimeFormat;
    QByteArray FDateFormat;
    QByteArray FTimeFormat;
    QStringList FIntFormats;
    QStringList FFloatFormats;
    QStringList FDateFormats;
    QStringList FTimeFormats;
    QStringList FDateTimeFormats;
    // The pair starts with one flag on; setting both initial values to true would break the rule
    // the setters keep.
    bool FFitWidths = false;
    bool FSaveGridView = true;
};

} // namespace harlock
