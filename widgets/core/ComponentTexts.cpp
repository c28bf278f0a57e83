/*
 * Keeps the present text of each language key in one hash and falls back to a fixed table of
 * English defaults for keys the hash lacks. Reading goes through ComponentText, which asks the
 * hash first and then the table, so it gives usable text before any language has been attached.
 * Writing goes through LocalizeComponentText, which stores what LocalizeMessage answers for a key;
 * LocalizeComponentTexts does this for the whole table. AttachComponentTexts ties that refill to a
 * language source through a single localizer object, which the source owns. A control that has
 * already copied a text has to read it again after a change, as nothing here notifies it.
 */
#include "widgets/core/ComponentTexts.h"

#include "foundation/locale/LanguageSource.h"

#include <QHash>
#include <QPointer>

#include <memory>

namespace harlock {

namespace {

// Lookups go by the second field, the key; the first only tells the uses apart. Several rows may
// share a key, as the OK buttons share sOK, but they must then carry the same default: DefaultOf
// takes the first row with the key, while LocalizeComponentTexts lets the last row write the hash,
// so differing defaults could change a text merely by localizing it. Ampersands, '%s' marks and
// outer spaces are part of the text and reach the caller untouched. Adding or removing a row also
// changes the counts given in the header.
const TComponentTextEntry kTable[] = {
    {"FilterBuilder.sFB_Blank", "sFB_Blank", "blank"},
    {"FilterBuilder.sFB_ApplyBtn", "sFB_ApplyBtn", "&Apply"},
    {"FilterBuilder.sFB_OpenBtn", "sFB_OpenBtn", "&Open..."},
    {"FilterBuilder.sFB_SaveBtn", "sFB_SaveBtn", "&Save As..."},
    {"FilterBuilder.sFB_Capt", "sFB_Capt", "Filter builder"},
    {"FilterBuilder.sFB_ODCapt", "sFB_ODCapt", "Open an existing filter"},
    {"FilterBuilder.sFB_SDCapt", "sFB_SDCapt", "Save the active filter to file"},
    {"FilterBuilder.sFB_AddCondition", "sFB_AddCondition", "Add &Condition"},
    {"FilterBuilder.sFB_AddGroup", "sFB_AddGroup", "Add &Group"},
    {"FilterBuilder.sFB_And", "sFB_And", "and"},
    {"FilterBuilder.sFB_Or", "sFB_Or", "or"},
    {"FilterBuilder.sFB_ClearAll", "sFB_ClearAll", "Clear &All"},
    {"FilterBuilder.sFB_Empty", "sFB_Empty", "<empty>"},
    {"FilterBuilder.sFB_ErrorBuilding", "sFB_ErrorBuilding", "Can't build filter from source"},
    {"FilterBuilder.sFB_AddNewCondition", "sFB_AddNewCondition", "press the button to add a new condition"},
    {"FilterBuilder.sFB_AppliesTo", "sFB_AppliesTo", "applies to the following conditions"},
    {"FilterBuilder.sFB_RemoveRow", "sFB_RemoveRow", "&Remove Row"},
    {"FilterBuilder.sFB_Filter", "sFB_Filter", "Filter"},
    {"FilterBuilder.sFB_Root", "sFB_Root", "<root>"},
    {"FilterBuilder.sFB_CustomizeBtn", "sFB_CustomizeBtn", "Customize..."},
    {"FilterBuilder.sFB_GridNoDataInfoText", "sFB_GridNoDataInfoText", "<No data to display>"},
    {"FilterBuilder.ValueBlank", "sFB_Blank", "blank"},
    {"FilterBuilder.OK", "sOK", "OK"},
    {"FilterBuilder.Cancel", "sCancel", "Cancel"},
    {"CustomFilter.sCF_Capt", "sCF_Capt", "Custom Filter"},
    {"CustomFilter.sCF_Lbl", "sCF_Lbl", "Show rows where:"},
    {"CustomFilter.sCF_Use", "sCF_Use", "Use"},
    {"CustomFilter.sCF_Info1", "sCF_Info1", "to represent any single character"},
    {"CustomFilter.sCF_Info2", "sCF_Info2", "to represent any series of characters"},
    {"CustomFilter.sCF_All", "sCF_All", "(All)"},
    {"CustomFilter.sCF_Custom", "sCF_Custom", "(Custom...)"},
    {"CustomFilter.sCF_Invalid", "sCF_Invalid", "Invalid value"},
    {"CustomFilter.sCF_Between", "sCF_Between", "between"},
    {"CustomFilter.sCF_Equal", "sCF_Equal", "equals"},
    {"CustomFilter.sCF_Greater", "sCF_Greater", "is greater than"},
    {"CustomFilter.sCF_GreaterEqual", "sCF_GreaterEqual", "is greater than or equal to"},
    {"CustomFilter.sCF_InList", "sCF_InList", "in"},
    {"CustomFilter.sCF_NonBlanks", "sCF_NonBlanks", "is not blank"},
    {"CustomFilter.sCF_Blanks", "sCF_Blanks", "is blank"},
    {"CustomFilter.sCF_LastMonth", "sCF_LastMonth", "is last month"},
    {"CustomFilter.sCF_LastWeek", "sCF_LastWeek", "is last week"},
    {"CustomFilter.sCF_LastYear", "sCF_LastYear", "is last year"},
    {"CustomFilter.sCF_Less", "sCF_Less", "is less than"},
    {"CustomFilter.sCF_LessEqual", "sCF_LessEqual", "is less than or equal to"},
    {"CustomFilter.sCF_Like", "sCF_Like", "like"},
    {"CustomFilter.sCF_NextMonth", "sCF_NextMonth", "is next month"},
    {"CustomFilter.sCF_NextWeek", "sCF_NextWeek", "is next week"},
    {"CustomFilter.sCF_NextYear", "sCF_NextYear", "is next year"},
    {"CustomFilter.sCF_NotBetween", "sCF_NotBetween", "not between"},
    {"CustomFilter.sCF_NotEqual", "sCF_NotEqual", "does not equal"},
    {"CustomFilter.sCF_NotInList", "sCF_NotInList", "not in"},
    {"CustomFilter.sCF_NotLike", "sCF_NotLike", "not like"},
    {"CustomFilter.sCF_ThisMonth", "sCF_ThisMonth", "is this month"},
    {"CustomFilter.sCF_ThisWeek", "sCF_ThisWeek", "is this week"},
    {"CustomFilter.sCF_ThisYear", "sCF_ThisYear", "is this year"},
    {"CustomFilter.sCF_Tomorrow", "sCF_Tomorrow", "is tomorrow"},
    {"CustomFilter.sCF_Today", "sCF_Today", "is today"},
    {"CustomFilter.sCF_Yesterday", "sCF_Yesterday", "is yesterday"},
    {"CustomFilter.sCF_OKBtn", "sCF_OKBtn", "OK"},
    {"CustomFilter.sCF_CancelBtn", "sCF_CancelBtn", "Cancel"},
    {"Grid.sTV_GroupPrompt", "sTV_GroupPrompt", "Drag a column header here to group by that column"},
    {"Grid.sAE_DeleteRow", "sAE_DeleteRow", "Delete Row"},
    {"Grid.sAE_DeleteColumn", "sAE_DeleteColumn", "Delete Column"},
    {"Grid.sC_DatePopupToday", "sC_DatePopupToday", "Today"},
    {"Grid.sC_DatePopupClear", "sC_DatePopupClear", "Clear"},
    {"Grid.sC_DatePopupNow", "sC_DatePopupNow", "Now"},
    {"BarMenu.sShowMoreButtons", "sShowMoreButtons", "Show &More Buttons"},
    {"BarMenu.sShowFewerButtons", "sShowFewerButtons", "Show &Fewer Buttons"},
    {"BarMenu.sAddRemoveButtons", "sAddRemoveButtons", "&Add or Remove Buttons"},
    {"BarMenu.sCustomize", "sCustomize", "Customize..."},
    {"BarMenu.CustomizeAddRemove", "sAddRemoveButtons", "&Add or Remove Buttons"},
    {"MessageBox.sOK", "sOK", "OK"},
    {"MessageBox.sCancel", "sCancel", "Cancel"},
    {"MessageBox.sYes", "sYes", "Yes"},
    {"MessageBox.sNo", "sNo", "No"},
    {"MessageBox.sHelp", "sHelp", "&Help"},
    {"MessageBox.sClose", "sClose", "Close"},
    {"MessageBox.sIgnore", "sIgnore", "&Ignore"},
    {"MessageBox.sRepeat", "sRepeat", "&Repeat"},
    {"MessageBox.sAbort", "sAbort", "&Abort"},
    {"MessageBox.sAll", "sAll", "&All"},
    {"MessageBox.sWarning", "sWarning", "Warning"},
    {"MessageBox.sError", "sError", "Error"},
    {"MessageBox.sInformation", "sInformation", "Information"},
    {"MessageBox.sQuestion", "sQuestion", "Question"},
    {"MessageBox.sDetails", "sDetails", "Details"},
    {"MessageBox.sHelpFileNotDefined", "sHelpFileNotDefined", "Help file is not defined"},
    {"MessageBox.sRetry", "sRetry", "&Retry"},
    {"MessageBox.sSkip", "sSkip", "&Skip"},
    {"MessageBox.sNoForAll", "sNoForAll", "No &for all"},
    {"MessageBox.sYesForAll", "sYesForAll", "Yes &for all"},
    {"MessageBox.YesToAllOf", "sYes", "Yes"},
    {"MessageBox.NoToAllOf", "sNo", "No"},
    {"MessageBox.AbortOf", "sAbort", "&Abort"},
    {"MessageBox.AllOf", "sAll", "&All"},
    {"DatePopup.OK", "sOK", "OK"},
    {"DatePopup.Cancel", "sCancel", "Cancel"},
    {"Customize.OK", "sOK", "OK"},
    {"Customize.Cancel", "sCancel", "Cancel"},
    {"Customize.Help", "sHelp", "&Help"},
    {"Lookup.OK", "sOK", "OK"},
    {"Lookup.Cancel", "sCancel", "Cancel"},
    {"Lookup.Help", "sHelp", "&Help"},
    {"BarManager.sSBarCOLOR_STR_0", "sSBarCOLOR_STR_0", "Black"},
    {"BarManager.sSBarCOLOR_STR_1", "sSBarCOLOR_STR_1", "Maroon"},
    {"BarManager.sSBarCOLOR_STR_2", "sSBarCOLOR_STR_2", "Green"},
    {"BarManager.sSBarCOLOR_STR_3", "sSBarCOLOR_STR_3", "Olive"},
    {"BarManager.sSBarCOLOR_STR_4", "sSBarCOLOR_STR_4", "Navy"},
    {"BarManager.sSBarCOLOR_STR_5", "sSBarCOLOR_STR_5", "Purple"},
    {"BarManager.sSBarCOLOR_STR_6", "sSBarCOLOR_STR_6", "Teal"},
    {"BarManager.sSBarCOLOR_STR_7", "sSBarCOLOR_STR_7", "Gray"},
    {"BarManager.sSBarCOLOR_STR_8", "sSBarCOLOR_STR_8", "Silver"},
    {"BarManager.sSBarCOLOR_STR_9", "sSBarCOLOR_STR_9", "Red"},
    {"BarManager.sSBarCOLOR_STR_10", "sSBarCOLOR_STR_10", "Lime"},
    {"BarManager.sSBarCOLOR_STR_11", "sSBarCOLOR_STR_11", "Yellow"},
    {"BarManager.sSBarCOLOR_STR_12", "sSBarCOLOR_STR_12", "Blue"},
    {"BarManager.sSBarCOLOR_STR_13", "sSBarCOLOR_STR_13", "Fuchsia"},
    {"BarManager.sSBarCOLOR_STR_14", "sSBarCOLOR_STR_14", "Aqua"},
    {"BarManager.sSBarCOLOR_STR_15", "sSBarCOLOR_STR_15", "White"},
    {"BarManager.sSBarLOOKUPDIALOGCAPTION", "sSBarLOOKUPDIALOGCAPTION", "Select value"},
    {"BarManager.sSBarCOLORAUTOTEXT", "sSBarCOLORAUTOTEXT", "(automatic)"},
    {"BarManager.sSBarCOLORCUSTOMTEXT", "sSBarCOLORCUSTOMTEXT", "(custom)"},
    {"BarManager.sSBarDATETODAY", "sSBarDATETODAY", "Today"},
    {"BarManager.sSBarDATECLEAR", "sSBarDATECLEAR", "Clear"},
    {"BarManager.sSBarDATEDIALOGCAPTION", "sSBarDATEDIALOGCAPTION", "Select the date"},
    {"BarManager.sSBarTREEVIEWDIALOGCAPTION", "sSBarTREEVIEWDIALOGCAPTION", "Select item"},
    {"BarManager.sSBarIMAGEDIALOGCAPTION", "sSBarIMAGEDIALOGCAPTION", "Select item"},
    {"BarManager.sSBarIMAGEINDEX", "sSBarIMAGEINDEX", "Image Index"},
    {"BarManager.sSBarIMAGETEXT", "sSBarIMAGETEXT", "Text"},
    {"BarManager.sSBarPLACEFORCONTROL", "sSBarPLACEFORCONTROL", "The place for the "},
    {"BarManager.sSBarCANTASSIGNCONTROL", "sSBarCANTASSIGNCONTROL", "You cannot assign the same control to more than one TdxBarControlContainerItem."},
    {"BarManager.sSBarWANTTORESETTOOLBAR", "sSBarWANTTORESETTOOLBAR", "Are you sure you want to reset the changes made to the '%s' toolbar?"},
    {"BarManager.sSBarWANTTORESETUSAGEDATA", "sSBarWANTTORESETUSAGEDATA", "This will delete the record of the commands you've used in this application and restore the default set of visible commands to the menus and toolbars. It will not undo any explicit customizations.   Are you sure you want to proceed?"},
    {"BarManager.sSBarBARMANAGERBADOWNER", "sSBarBARMANAGERBADOWNER", "The bar manager needs a window as its owner"},
    {"BarManager.sSBarNOBARMANAGERS", "sSBarNOBARMANAGERS", "There are no bar managers available"},
    {"BarManager.sSBarWANTTODELETETOOLBAR", "sSBarWANTTODELETETOOLBAR", "Are you sure you want to delete the '%s' toolbar?"},
    {"BarManager.sSBarWANTTODELETECATEGORY", "sSBarWANTTODELETECATEGORY", "Are you sure you want to delete the '%s' category?"},
    {"BarManager.sSBarWANTTOCLEARCOMMANDS", "sSBarWANTTOCLEARCOMMANDS", "Are you sure you want to delete all commands in the '%s' category?"},
    {"BarManager.sSBarRECURSIVESUBITEMS", "sSBarRECURSIVESUBITEMS", "You cannot create recursive subitems"},
    {"BarManager.sSBarCOMMANDNAMECANNOTBEBLANK", "sSBarCOMMANDNAMECANNOTBEBLANK", "A command name cannot be blank. Please enter a name."},
    {"BarManager.sSBarTOOLBAREXISTS", "sSBarTOOLBAREXISTS", "A toolbar named '%s' already exists. Type another name."},
    {"BarManager.sSBarRECURSIVEGROUPS", "sSBarRECURSIVEGROUPS", "You cannot create recursive groups"},
    {"BarManager.sSBarDEFAULTCATEGORYNAME", "sSBarDEFAULTCATEGORYNAME", "Default"},
    {"BarManager.sSBarCP_ADDSUBITEM", "sSBarCP_ADDSUBITEM", "Add &SubItem"},
    {"BarManager.sSBarCP_ADDBUTTON", "sSBarCP_ADDBUTTON", "Add &Button"},
    {"BarManager.sSBarCP_ADDITEM", "sSBarCP_ADDITEM", "Add &Item"},
    {"BarManager.sSBarCP_DELETEBAR", "sSBarCP_DELETEBAR", "Delete Bar"},
    {"BarManager.sSBarCP_RESET", "sSBarCP_RESET", "&Reset"},
    {"BarManager.sSBarCP_DELETE", "sSBarCP_DELETE", "&Delete"},
    {"BarManager.sSBarCP_NAME", "sSBarCP_NAME", "&Name:"},
    {"BarManager.sSBarCP_CAPTION", "sSBarCP_CAPTION", "&Caption:"},
    {"BarManager.sSBarCP_DEFAULTSTYLE", "sSBarCP_DEFAULTSTYLE", "Defa&ult style"},
    {"BarManager.sSBarCP_TEXTONLYALWAYS", "sSBarCP_TEXTONLYALWAYS", "&Text Only (Always)"},
    {"BarManager.sSBarCP_TEXTONLYINMENUS", "sSBarCP_TEXTONLYINMENUS", "Text &Only (in Menus)"},
    {"BarManager.sSBarCP_IMAGEANDTEXT", "sSBarCP_IMAGEANDTEXT", "Image &and Text"},
    {"BarManager.sSBarCP_BEGINAGROUP", "sSBarCP_BEGINAGROUP", "Begin a &Group"},
    {"BarManager.sSBarCP_VISIBLE", "sSBarCP_VISIBLE", "&Visible"},
    {"BarManager.sSBarCP_MOSTRECENTLYUSED", "sSBarCP_MOSTRECENTLYUSED", "&Most recently used"},
    {"BarManager.sSBarADDEX", "sSBarADDEX", "Add..."},
    {"BarManager.sSBarRENAMEEX", "sSBarRENAMEEX", "Rename..."},
    {"BarManager.sSBarDELETE", "sSBarDELETE ", "Delete"},
    {"BarManager.sSBarCLEAR", "sSBarCLEAR", "Clear"},
    {"BarManager.sSBarVISIBLE", "sSBarVISIBLE", "Visible"},
    {"BarManager.sSBarSUBMENUEDITOR", "sSBarSUBMENUEDITOR", "SubMenu Editor..."},
    {"BarManager.sSBarSUBMENUEDITORCAPTION", "sSBarSUBMENUEDITORCAPTION", "Bar SubMenus Editor"},
    {"BarManager.sSBarINSERTEX", "sSBarINSERTEX", "Insert..."},
    {"BarManager.sSBarMOVEUP", "sSBarMOVEUP", "Move Up"},
    {"BarManager.sSBarMOVEDOWN", "sSBarMOVEDOWN", "Move Down"},
    {"BarManager.sSBarPOPUPMENUEDITOR", "sSBarPOPUPMENUEDITOR", "PopupMenu Editor..."},
    {"BarManager.sSBarTABSHEET1", "sSBarTABSHEET1", " Toolbars "},
    {"BarManager.sSBarTABSHEET2", "sSBarTABSHEET2", " Commands "},
    {"BarManager.sSBarTABSHEET3", "sSBarTABSHEET3", " Options "},
    {"BarManager.sSBarTOOLBARSars:", "sSBarTOOLBARS&ars:", "Toolb&ars:"},
    {"BarManager.sSBarTNEW", "sSBarTNEW", "&New..."},
    {"BarManager.sSBarTRENAME", "sSBarTRENAME", "R&ename..."},
    {"BarManager.sSBarTDELETE", "sSBarTDELETE", "&Delete"},
    {"BarManager.sSBarTRESET", "sSBarTRESET", "&Reset..."},
    {"BarManager.sSBarCLOSE", "sSBarCLOSE", "Close"},
    {"BarManager.sSBarCAPTION", "sSBarCAPTION", "Customize"},
    {"BarManager.sSBarCATEGORIES", "sSBarCATEGORIES", "Cate&gories:"},
    {"BarManager.sSBarCOMMANDS", "sSBarCOMMANDS", "Comman&ds:"},
    {"BarManager.sSBarDESCRIPTION", "sSBarDESCRIPTION", "Description  "},
    {"BarManager.sSBarMOREBUTTONS", "sSBarMOREBUTTONS", "More Buttons"},
    {"BarManager.sSBarRESETTOOLBAR", "sSBarRESETTOOLBAR", "Reset Toolbar"},
    {"BarManager.sSBarEXPAND", "sSBarEXPAND", "Expand (Ctrl-Down)"},
    {"BarManager.sSBarDRAGTOMAKEMENUFLOAT", "sSBarDRAGTOMAKEMENUFLOAT", "Drag to make this menu float"},
    {"BarManager.sSBarTOOLBARNEWNAME", "sSBarTOOLBARNEWNAME", "Custom "},
    {"BarManager.sSBarCATEGORYADD", "sSBarCATEGORYADD", "Add Category"},
    {"BarManager.sSBarCATEGORYINSERT", "sSBarCATEGORYINSERT", "Insert Category"},
    {"BarManager.sSBarCATEGORYRENAME", "sSBarCATEGORYRENAME", "Rename Category"},
    {"BarManager.sSBarTOOLBARADD", "sSBarTOOLBARADD", "Add Toolbar"},
    {"BarManager.sSBarTOOLBARRENAME", "sSBarTOOLBARRENAME", "Rename Toolbar"},
    {"BarManager.sSBarCATEGORYNAME", "sSBarCATEGORYNAME", "&Category name:"},
    {"BarManager.sSBarTOOLBARNAME", "sSBarTOOLBARNAME", "&Toolbar name:"},
    {"BarManager.sSBarCUSTOMIZINGFORM", "sSBarCUSTOMIZINGFORM", "Customization Form..."},
    {"BarManager.sSBarMODIFY", "sSBarMODIFY", "... modify"},
    {"BarManager.sSBarPERSMENUSANDTOOLBARS", "sSBarPERSMENUSANDTOOLBARS", "Personalized Menus and Toolbars  "},
    {"BarManager.sSBarMENUSSHOWRECENTITEMS", "sSBarMENUSSHOWRECENTITEMS", "Me&nus show recently used commands first"},
    {"BarManager.sSBarSHOWFULLMENUSAFTERDELAY", "sSBarSHOWFULLMENUSAFTERDELAY", "Show f&ull menus after a short delay"},
    {"BarManager.sSBarRESETUSAGEDATA", "sSBarRESETUSAGEDATA", "&Reset my usage data"},
    {"BarManager.sSBarOTHEROPTIONS", "sSBarOTHEROPTIONS", "Other  "},
    {"BarManager.sSBarLARGEICONS", "sSBarLARGEICONS", "&Large icons"},
    {"BarManager.sSBarHINTOPT1", "sSBarHINTOPT1", "Show Tool&Tips on toolbars"},
    {"BarManager.sSBarHINTOPT2", "sSBarHINTOPT2", "Show s&hortcut keys in ToolTips"},
    {"BarManager.sSBarMENUANIMATIONS", "sSBarMENUANIMATIONS", "&Menu animations:"},
    {"BarManager.sSBarMENUANIM1", "sSBarMENUANIM1", "(None)"},
    {"BarManager.sSBarMENUANIM2", "sSBarMENUANIM2", "Random"},
    {"BarManager.sSBarMENUANIM3", "sSBarMENUANIM3", "Unfold"},
    {"BarManager.sSBarMENUANIM4", "sSBarMENUANIM4", "Slide"},
    {"BarManager.sSBarMENUANIM5", "sSBarMENUANIM5", "Fade"},
};

// The one store behind both the reading and the localizing functions. It maps a language key, not
// a use, to its present text, so all uses that share a key change together. It starts empty and
// gains entries through LocalizeComponentText; no function here removes one. Nothing locks it, so
// reading and localizing have to happen on the same thread or be kept apart by the callers.
QHash<QString, QString>& Texts()
{
    // Being local to the function, the hash is built on the first call, so even code that runs
    // during static initialization of another source file finds it ready.
    static QHash<QString, QString> texts;
    return texts;
}

// Finds the English text for a key that the hash does not hold. The search runs through the rows
// from the top, which costs up to 210 comparisons, but once the table has been localized its keys
// are found in the hash and no longer come here.
QString DefaultOf(const QString& key)
{
    // Only Key is compared, with case. "sCF_Like" gives "like", whereas the use name
    // "CustomFilter.sCF_Like" matches no row and comes back as it went in. Keys are read as
    // Latin-1 and defaults as UTF-8, so a default may hold characters outside ASCII but a key
    // should not.
    for (const TComponentTextEntry& entry : kTable)
        if (key == QLatin1String(entry.Key))
            return QString::fromUtf8(entry.Default);
    // An unknown key is shown as itself, so a mistyped key appears on screen as its own name
    // instead of leaving a blank caption.
    return key;
}

// Hears the language changes of a source.
class TComponentTextsLocalizer : public TQCustomLocalizer {
public:
    using TQCustomLocalizer::TQCustomLocalizer;
    // Refills the whole table on each call, since the hash keeps one text per key and remembers
    // nothing of the earlier language.
    void Localize() override { LocalizeComponentTexts(); }
    // Deliberately empty: this call leaves the hash unchanged, and the texts follow Localize alone
    // as far as this class is concerned.
    void UpdateAllLanguages(QObject*) override {}

protected:
    // The texts stay as they are when the source goes.
    void SourceDestroyed() override {}
};

} // namespace

// Gives read access to the rows in their written order, including those that repeat a key. A
// caller that wants each key once has to drop the repeats itself.
std::span<const TComponentTextEntry> ComponentTextTable()
{
    // The span takes its length from the array, so new rows are included without further change.
    // It refers to static data whose strings are literals, so it and the pointers in it stay valid
    // for the whole run.
    return kTable;
}

// Answers by value, so a text already handed out does not change when the language does; callers
// have to ask again. The key is the table's second field, such as "sOK", not the use name in front
// of it. A null key becomes a null string, matches nothing and comes back as a null string.
QString ComponentText(const char* key)
{
    // Converted once, because the same string serves the hash lookup, the table search and, for an
    // unknown key, the answer. Latin-1 matches the conversion used when the entry was stored; the
    // two must stay alike or stored texts would not be found.
    const QString name = QString::fromLatin1(key);
    // constFind leaves the hash as it is when the key is missing. Indexing with operator[] would
    // insert an empty text, and the next call would then return that instead of the default.
    const auto it = Texts().constFind(name);
    // An entry in the hash wins even if its text is empty, because the test is whether the key is
    // present and not whether the text has content.
    return it != Texts().constEnd() ? *it : DefaultOf(name);
}

// Also accepts a key that the table lacks. ComponentText then finds it in the hash, but
// LocalizeComponentTexts, which walks the table, will not refresh it on a later language change,
// so the caller has to repeat the call itself.
void LocalizeComponentText(const char* key, const char* defaultText)
{
    // insert replaces an earlier text of the same key, so repeated calls leave one entry holding
    // the latest result. The default is passed along on every call, and the present text is never
    // used as the fallback, so a text from one language does not carry over into the next.
    Texts().insert(QString::fromLatin1(key),
                   LocalizeMessage(QString::fromLatin1(key), QString::fromUtf8(defaultText)));
}

// Can be called at any time and as often as wanted, with or without an attached source, because it
// takes its texts from LocalizeMessage and not from the localizer object.
void LocalizeComponentTexts()
{
    // Goes through uses, not distinct keys, so a shared key is asked for again at each of its
    // rows: sOK stands in five rows and is stored five times over, ending as one entry. The 210
    // rows thus leave 194 entries.
    for (const TComponentTextEntry& entry : kTable)
        LocalizeComponentText(entry.Key, entry.Default);
}

// Attaching again replaces the former source, so at most one localizer made here exists at a time.
// Passing null detaches: the texts keep the last language and do not return to the English
// defaults.
void AttachComponentTexts(TQCustomLanguageSource* source)
{
    // The pointer has to be a QPointer because the source may delete the localizer as its child.
    // QPointer then turns null by itself, and the next call does not delete the same object twice.
    static QPointer<TComponentTextsLocalizer> localizer;
    // Removes the old localizer before a new one is made; otherwise a second call would leave two
    // of them listening, each refilling the table on a change. Deleting null, as on the first call
    // or after the source has gone, does nothing.
    delete localizer.data();
    // Comes after the delete, so that a null source still ends the earlier attachment.
    if (!source)
        return;
    // Owned by the source: it goes with it.
    localizer = new TComponentTextsLocalizer(source);
    // Having the source as its parent settles only the localizer's lifetime; this separate call
    // names the source it is to listen to.
    localizer->SetSource(source);
    // Fills the hash at once, so the texts are current when this function returns and need not
    // wait for the source's next change. The source is not handed on, since LocalizeMessage takes
    // only a key and a default.
    LocalizeComponentTexts();
}

} // namespace harlock
