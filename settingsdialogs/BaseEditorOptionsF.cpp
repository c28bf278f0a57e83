/*
 * Edits the editor, formatter and key mapping options in a tree of pages that work on private
 * copies, so the program's own settings stay as they are until Apply or OK. FormCreate makes the
 * copies first, because the page builders capture pointers into them. Most controls register a
 * load and a save function with Bind; LoadPages and SavePages run them all, while fonts and
 * element styles are edited in the copy directly. The key mapping and spell checking pages are
 * frames with their own state and are loaded, saved and reset separately. ApplyOptions collects
 * everything in the copies, assigns them to the global objects, saves, and refreshes the open
 * forms and editors. FLoading marks the times when controls are filled by code, so their change
 * signals must not write back.
 */
#include "settingsdialogs/BaseEditorOptionsF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/AnsiText.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"
#include "settings/SQLToolOptions.h"
#include "settingsdialogs/AutoReplaceFm.h"
#include "settingsdialogs/KeyMappingFm.h"
#include "settingsdialogs/OptionsControls.h"
#include "settingsdialogs/StyleEditFm.h"
#include "shell/BaseF.h"
#include "shell/CommonFunx.h"
#include "shell/TolvBaseF.h"
#include "shell/ImagesDm.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/frames/ObjectKindImages.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/EditFramePopups.h"
#include "sqleditor/EditorLook.h"
#include "sqleditor/ProgramKeyMapping.h"
#include "sqleditor/control/KeyMapping.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Row data of both element lists. The highlight list keeps the attribute's index here, the
// completion list its Tag, so the two values must not be mixed up.
constexpr int IndexRole = Qt::UserRole + 0x71;

// Returns the host's column layout and creates it on first use. The host must have no layout or a
// column: Qt does not install a second layout on a widget that already has one.
QVBoxLayout* HostLayout(QWidget* host)
{
    if (auto* box = qobject_cast<QVBoxLayout*>(host->layout()))
        return box;
    auto* box = new QVBoxLayout(host);
    box->setContentsMargins(6, 6, 6, 6);
    box->setSpacing(3);
    return box;
}

// Adds the control to a host laid out as a column; other hosts place their controls themselves.
void Place(QWidget* host, QWidget* control)
{
    // A host without a layout becomes a column here. With a grid nothing is added, and the caller
    // has to give the control its cell.
    if (!host->layout() || qobject_cast<QVBoxLayout*>(host->layout()))
        HostLayout(host)->addWidget(control);
}

// The group gets a column layout straight away, so a caller that wants a grid inside it must
// delete that layout first.
QGroupBox* Group(QWidget* host, const QString& name, const QString& caption)
{
    auto* group = new QGroupBox(caption, host);
    group->setObjectName(name);
    HostLayout(group);
    HostLayout(host)->addWidget(group);
    return group;
}

// Appends an empty horizontal strip to the host's column. Callers add their controls through
// row->layout(), as HostLayout would not find a column here.
QWidget* Row(QWidget* host)
{
    auto* row = new QWidget(host);
    Unpadded(new QHBoxLayout(row));
    HostLayout(host)->addWidget(row);
    return row;
}

// Makes the row the parent of the control, so controls may be created without one and are then
// destroyed with the page. The stretch at the end takes the spare width and keeps label and
// control together on the left.
QWidget* Labelled(QWidget* host, const QString& caption, QWidget* control)
{
    QWidget* row = Row(host);
    auto* label = new QLabel(caption, row);
    label->setBuddy(control);
    control->setParent(row);
    row->layout()->addWidget(label);
    row->layout()->addWidget(control);
    // The cast holds because Row gives its widget a QHBoxLayout; the plain QLayout interface has
    // no addStretch.
    static_cast<QHBoxLayout*>(row->layout())->addStretch(1);
    return row;
}

const char* const SampleText =
    "CREATE PROCEDURE SAMPLE_PROC (ID INTEGER)\n"
    "RETURNS (NAME VARCHAR(31) CHARACTER SET UTF8 COLLATE UNICODE)\n"
    "AS\n"
    "DECLARE VARIABLE CNT INTEGER = 0;\n"
    "BEGIN\n"
    "  /* Comment */\n"
    "  FOR SELECT E.FIRST_NAME, COUNT(*) FROM EMPLOYEE E\n"
    "      WHERE E.EMP_NO = :ID AND E.JOB_CODE <> 'Eng' AND E.SALARY > 1000.5\n"
    "      GROUP BY E.FIRST_NAME INTO :NAME, :CNT\n"
    "  DO SUSPEND;\n"
    "  WHEN ANY DO EXCEPTION E_SAMPLE;\n"
    "END";

// Every edit frame of the screen.
QList<TBaseEditFrame*> ScreenEditFrames()
{
    // Looks through all widgets of the application, hidden ones included, so editors on pages that
    // are not in front are found as well.
    QList<TBaseEditFrame*> frames;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* frame = qobject_cast<TBaseEditFrame*>(widget))
            frames << frame;
    return frames;
}

} // namespace

// Reads the switch from the global settings, not from the dialog's copy, so a changed value must
// be assigned there before this is called. It passes the value on to the script options, if there
// are any, and to each open edit frame.
void ApplyLexerSwitch()
{
    TIBAppSettings* settings = GetAppSettings();
    if (!settings || !settings->GetEditor())
        return;
    const bool disabled = settings->GetEditor()->Display.DisableLexer;
    if (TBaseToolOptions* tools = settings->GetTools())
        if (TBaseSQLScriptOptions* script = tools->GetSQLScript())
            script->DisableLexer = disabled;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* frame = qobject_cast<TEditFrame*>(widget))
            frame->SetEditFrameOption(disabled);
}

// Prepares the window, the buttons and the font dialog only. The pages need the copied settings
// and are built in FormCreate.
TfmBaseEditorOptions::TfmBaseEditorOptions(QWidget* parent) : TfmDialogTree(parent)
{
    setObjectName(QStringLiteral("fmBaseEditorOptions"));
    setWindowTitle(Loc("sEditorOptionsCaption", "Editor Options"));
    resize(720, 560);
    AddDefaultsButtons([this] { return CanResetCurrent(); }, [this] { ResetCurrentCategoryClick(); }, [this] { ResetAllCategoriesClick(); },
                       [this] { ApplyClick(); });
    // Changes the font just when the dialog is accepted and reports that through the result, so
    // callers can skip their refresh after a cancel. It is a replaceable function; the pages reach
    // it through ChooseFont.
    FontChooser = [this](TFont& font, bool fixedOnly, int maxSize) {
        QFontDialog dialog(FontToQFont(font), this);
        if (fixedOnly)
            dialog.setOption(QFontDialog::MonospacedFonts);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        QFont chosen = dialog.selectedFont();
        // A limit of 0 means no limit. With a limit of 26, a chosen size of 30 is stored as 26.
        if (maxSize > 0 && chosen.pointSize() > maxSize)
            chosen.setPointSize(maxSize);
        // A QFont carries no colour, so the old one is kept aside and put back after the
        // conversion.
        const TColor color = font.Color;
        QFontToFont(chosen, font);
        font.Color = color;
        return true;
    };
}

TfmBaseEditorOptions::~TfmBaseEditorOptions() = default;

// Leads into the dialog's private copy, not to the program's settings. The copy is made in
// FormCreate, so neither this nor Formatter may be called earlier.
TEditorProperties* TfmBaseEditorOptions::Editor() const
{
    return FSettings->GetEditor();
}

TBaseSQLFormatterOptions* TfmBaseEditorOptions::Formatter() const
{
    return FSettings->GetFormatter();
}

// The order matters: commands and copies first, then the pages that bind to them, then the base
// class, and the loading of values last, when all controls exist.
void TfmBaseEditorOptions::FormCreate()
{
    // The command captions follow the current language.
    TsqlCommands::LoadDefaultCommands(nullptr, &DefaultCommands(),
                                      ProgramKeyMapping() ? ProgramKeyMapping()->OnGetExtraCommands
                                                          : TGetExtraCommandsEvent());
    // From here on all pages work on this object. If the program has no global settings, the
    // dialog opens with the values of a newly created one.
    FSettings.reset(NewAppSettings());
    if (TIBAppSettings* global = GetAppSettings())
        FSettings->Assign(global);
    // The completion-list styles of the copy start from the Default element again.
    FillQuickCodeAttributes(Editor(), &Editor()->QuickCode);
    // A copy as well, so key changes can be dropped. It has to outlive the key mapping frame's use
    // of it, as the frame gets a plain pointer below.
    FKeyMapping = std::make_unique<TKeyMapping>();
    if (TKeyMapping* program = ProgramKeyMapping())
        FKeyMapping->Assign(*program);
    // The colours depend on the server's version and SQL dialect, so both are set before the
    // element names are localized and the pages are built. Without a server kind the copied values
    // stay.
    if (IServerKind* kind = GetServerKind()) {
        Editor()->Colors.ServerType = TServerType(kind->GetServerVersionKind(nullptr));
        Editor()->Colors.SQLDialect = kind->GetSQLDialect(nullptr);
    }
    TBaseAppSettings::LocalizeEditorColorNames(&Editor()->Colors);

    BuildGeneralPage();
    BuildDisplayPage();
    BuildHighlightPage();
    BuildQuickCodePage();
    BuildFormatterPages();
    tsKeyMapping = AddPage(QStringLiteral("tsKeyMapping"), Loc("sKeyMapping", "Key Mapping"), 600, -1, 11124);
    frKeyMapping = CreateForm<TKeyMappingFrame>(tsKeyMapping);
    HostLayout(tsKeyMapping)->addWidget(frKeyMapping);
    frKeyMapping->ExternalMapping = FKeyMapping.get();
    tsSpellChecking =
        AddPage(QStringLiteral("tsSpellChecking"), Loc("sSpellChecking", "Spell Checking"), 700, -1, 11127);
    frAutoReplace = CreateForm<TAutoReplaceFrame>(tsSpellChecking);
    HostLayout(tsSpellChecking)->addWidget(frAutoReplace);
    // The frame saves into the dialog's copy, not into the program's settings. Its result
    // therefore reaches the program only if SaveSettings runs before the copy is assigned.
    frAutoReplace->External = &Editor()->AutoCorrection;

    TfmDialogTree::FormCreate();
    paTree->setFixedWidth(160);
    // Both frames hold working data outside the bindings, so LoadPages does not reach them and
    // they are loaded here.
    frAutoReplace->LoadSettings();
    frKeyMapping->LoadFromMapping();
    frKeyMapping->HideUnavailableCommands();
    LoadPages();
}

// Pairs are run in the order they were added. The functions hold pointers to controls and to the
// settings copy, so neither may be replaced while the dialog lives.
void TfmBaseEditorOptions::Bind(std::function<void()> load, std::function<void()> save)
{
    FBindings.append({std::move(load), std::move(save)});
}

// Takes a function that returns a reference, so the same access serves for reading and writing.
// The comparison with inverted flips the value when asked: a stored false with inverted set shows
// as checked, and unchecking the box stores true.
QCheckBox* TfmBaseEditorOptions::AddCheck(QWidget* host, const QString& name, const QString& caption,
                                          std::function<bool&()> option, bool inverted)
{
    auto* box = new QCheckBox(caption, host);
    box->setObjectName(name);
    Place(host, box);
    Bind([box, option, inverted] { box->setChecked(option() != inverted); },
         [box, option, inverted] { option() = box->isChecked() != inverted; });
    return box;
}

// For options kept as bits of one number. The set is read again at each save, so many boxes can
// share it and each one changes its own bit alone.
QCheckBox* TfmBaseEditorOptions::AddFlag(QWidget* host, const QString& name, const QString& caption,
                                         std::function<uint32_t()> get, std::function<void(uint32_t)> set,
                                         uint32_t flag, bool inverted)
{
    auto* box = new QCheckBox(caption, host);
    box->setObjectName(name);
    Place(host, box);
    // One member of the set; the others keep their values.
    Bind([box, get, flag, inverted] { box->setChecked(((get() & flag) != 0) != inverted); },
         [box, get, set, flag, inverted] {
             // With a set of 5 and flag 4, an unchecked box stores 5 & ~4 = 1, and a checked one
             // turns 1 back into 5. For an inverted box the two cases change places.
             const bool on = box->isChecked() != inverted;
             set(on ? (get() | flag) : (get() & ~flag));
         });
    return box;
}

// A spin box limits what it is given to its range, and the next save stores that limited value: a
// width of 150 in a field for 0 to 100 is shown and saved as 100.
QSpinBox* TfmBaseEditorOptions::AddSpin(QWidget* host, const QString& name, const QString& caption, int minimum,
                                        int maximum, std::function<int32_t&()> option)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    Labelled(host, caption, spin);
    Bind([spin, option] { spin->setValue(option()); }, [spin, option] { option() = spin->value(); });
    return spin;
}

// Unlike the other helpers it also writes the option as soon as the choice changes, so the
// samples, which are drawn from the settings, show the new colour at once. The regular save later
// stores the same value again.
TColorComboBox* TfmBaseEditorOptions::AddColor(QWidget* host, const QString& name, const QString& caption,
                                               std::function<int32_t&()> option)
{
    auto* box = new TColorComboBox(nullptr, name);
    Labelled(host, caption, box);
    Bind([box, option] { box->SetColorValue(option()); }, [box, option] { option() = box->ColorValue(); });
    connect(box, &QComboBox::currentIndexChanged, this, [this, box, option] {
        // While a page is loading, later controls may still hold old values, so the signal is
        // ignored; LoadPages redraws the samples once at its end.
        if (FLoading)
            return;
        option() = box->ColorValue();
        LoadDisplaySamples();
    });
    return box;
}

// Lays the options out as a grid of check boxes with a smaller grid of fields below. Most boxes
// are single bits of three option sets in General, others are plain booleans.
void TfmBaseEditorOptions::BuildGeneralPage()
{
    tsGeneral = AddPage(QStringLiteral("tsGeneral"), Loc("sGeneral", "General"), 100, -1, 11121);
    TEditorProperties* e = Editor();
    TEditorGeneral* g = &e->General;
    QGroupBox* group = Group(tsGeneral, QStringLiteral("gbEditorOptions"), Loc("sEditorOptions", " Editor options "));
    // Group has already installed a column layout. It must go before the grid is created, as a
    // widget can have just one layout.
    delete group->layout();
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(1);
    // These pairs turn a typed flag set into a plain number and back, which lets AddFlag serve all
    // the sets. They capture g by value, because the bindings call them long after this method has
    // returned.
    auto options = [g] { return uint32_t(g->Options.toInt()); };
    auto setOptions = [g](uint32_t v) { g->Options = TEditorGeneral::TSyntaxMemoOptions::fromInt(int(v)); };
    auto additional = [g] { return uint32_t(g->AdditionalOptions.toInt()); };
    auto setAdditional = [g](uint32_t v) {
        g->AdditionalOptions = TEditorGeneral::TSynMemoExOptions::fromInt(int(v));
    };
    auto optionsEx = [g] { return uint32_t(g->OptionsEx.toInt()); };
    auto setOptionsEx = [g](uint32_t v) { g->OptionsEx = TEditorGeneral::TSyntaxMemoOptionsEx::fromInt(int(v)); };
    int item = 0;
    // Fills the grid column by column with 19 boxes each: the box with number 18 ends column 0,
    // and number 19 goes to row 0 of column 1. The order of the calls below is thus the order on
    // screen.
    auto place = [&](QCheckBox* box) {
        grid->addWidget(box, item % 19, item / 19);
        ++item;
        return box;
    };
    // Captures by reference, which is fine as this helper and the next run only while the page is
    // being built. What they pass on to the bindings is copied.
    auto flag = [&](const char* name, const QString& caption, uint32_t bit, bool inverted = false) {
        return place(AddFlag(group, QString::fromLatin1(name), caption, options, setOptions, bit, inverted));
    };
    auto check = [&](const char* name, const QString& caption, std::function<bool&()> option, bool inverted = false) {
        QCheckBox* box = AddCheck(group, QString::fromLatin1(name), caption, std::move(option), inverted);
        return place(box);
    };
    using G = TEditorGeneral;
    flag("chAutoIndent", Loc("sAutoIndent", "Auto indent"), G::soAutoIndentMode);
    // The setting stores the opposite of the caption, so the box is inverted: ReplaceMode false
    // shows as insert mode on.
    chInsertMode = check("chInsertMode", Loc("sInsertMode", "Insert mode"), [g]() -> bool& { return g->ReplaceMode; },
                         true);
    place(AddFlag(group, QStringLiteral("chFindTextAtCursor"), Loc("sFindTextAtCursor", "Find text from cursor"),
                  additional, setAdditional, G::smeoFindTextAtCursor));
    place(AddFlag(group, QStringLiteral("chShowHyperlinks"), Loc("sShowHyperlinks", "Always show hyperlinks"),
                  additional, setAdditional, G::smeoShowHyperlinks));
    flag("chDoubleClickLine", Loc("sDoubleClickLine", "Double click line"), G::soDoubleClickLine);
    // Inverted as well, since the bit means that trailing blanks are kept: clearing the box sets
    // it.
    chTrimTrailingSpaces =
        flag("chTrimTrailingSpaces", Loc("sTrimTrailingSpaces", "Trim trailing spaces"), G::soKeepTrailingBlanks, true);
    flag("chFixedLineHeight", Loc("sFixedLineHeight", "Fixed line height"), G::soFixedLineHeight);
    flag("chPersistentBlocks", Loc("sPersistentBlocks", "Persistent blocks"), G::soPersistentBlocks);
    flag("chFixedColumnMove", Loc("sFixedColumnMove", "Fixed column move"), G::soFixedColumnMove);
    flag("chOptimalFill", Loc("sOptimalFill", "Optimal fill"), G::soOptimalFill);
    flag("chUnindentKeepAlign", Loc("sUnindentKeepAlign", "Unindent keep align"), G::soUnindentKeepAlign);
    flag("chOverwriteBlocks", Loc("sOverwriteBlocks", "Overwrite blocks"), G::soOverwriteBlocks);
    flag("chAlwaysShowCaret", Loc("sAlwaysShowCaret", "Show caret in read only mode"), G::soAlwaysShowCaret);
    flag("chCopyAsRTF", Loc("sCopyAsRTF", "Copy to clipboard as RTF"), G::soCopyAsRTF);
    flag("chDragText", Loc("sDragText", "Drag and drop text"), G::soDragText);
    flag("chGroupUndo", Loc("sGroupUndo", "Group undo"), G::soGroupUndo);
    flag("chGroupRedo", Loc("sGroupRedo", "Group redo"), G::soGroupRedo);
    flag("chKeepCaretInText", Loc("sKeepCaretInText", "Cursor beyond EOL"), G::soKeepCaretInText);
    flag("chEnableBlockSel", Loc("sEnableBlockSel", "Enable column selection"), G::soEnableBlockSel);
    flag("chHideSelection", Loc("sHideSelection", "Hide selection (no focus)"), G::soHideSelection);
    flag("chHideDynamic", Loc("sHideDynamic", "Hide dynamic (no focus)"), G::soHideDynamic);
    flag("chCollapseEmptyLines", Loc("sCollapseEmptyLines", "Collapse empty lines"), G::soCallapseEmptyLines);
    flag("chSmartCaret", Loc("sSmartCaret", "Smart caret"), G::soSmartCaret);
    check("chWordWrap", Loc("sWordWrap", "Word wrap"), [g]() -> bool& { return g->WordWrap; });
    flag("chVariableHorzScrollBar", Loc("sVariableHorzScrollBar", "Variable horizontal scrollbar"),
         G::soVariableHorzScrollBar);
    flag("chFloatMarkers", Loc("sFloatMarkers", "Float markers"), G::soFloatMarkers);
    flag("chUndoAfterSave", Loc("sUndoAfterSave", "Undo after save"), G::soUndoAfterSave);
    flag("chDisableSelection", Loc("sDisableSelection", "Disable selection"), G::soDisableSelection);
    flag("chDrawCurLineFocus", Loc("sDrawCurLineFocus", "Draw current line focus"), G::soDrawCurLineFocus);
    flag("chHideCursorOnType", Loc("sHideCursorOnType", "Hide cursor on type"), G::soHideCursorOnType);
    flag("chScrollLastLine", Loc("sScrollLastLine", "Scroll last line"), G::soScrollLastLine);
    flag("chGreedySelect", Loc("sGreedySelect", "Greedy selection"), G::soGreedySelect);
    flag("chKeepSelMode", Loc("sKeepSelMode", "Keep selection mode"), G::soKeepSelMode);
    check("chSelectSearchResult", Loc("sSelectSearchResult", "Select search result"),
          [g]() -> bool& { return g->SelectSearchResult; });
    place(AddFlag(group, QStringLiteral("chSmartPaste"), Loc("sSmartPaste", "Smart paste"), optionsEx, setOptionsEx,
                  G::soSmartPaste));
    // This option belongs to Display although its box is on this page. That is one reason why
    // ResetCurrentCategory resets General and Display together.
    chDisableLexer = check("chDisableLexer", Loc("sDisableAllCodeFeatures", "Disable all code features"),
                           [e]() -> bool& { return e->Display.DisableLexer; });
    check("chResolveAliases", Loc("sResolveAliases", "Resolve aliases"), [g]() -> bool& { return g->ResolveAliases; });
    check("chSeekVariables", Loc("sSeekVariables", "Seek variables"), [g]() -> bool& { return g->SeekVariables; });

    QWidget* fields = new QWidget(tsGeneral);
    HostLayout(tsGeneral)->addWidget(fields);
    auto* fieldGrid = Unpadded(new QGridLayout(fields));
    // Each field takes two grid columns, one for the label and one for the control: field column 1
    // uses grid columns 2 and 3.
    auto addField = [&](int row, int column, const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption, fields);
        label->setBuddy(control);
        fieldGrid->addWidget(label, row, column * 2);
        fieldGrid->addWidget(control, row, column * 2 + 1);
    };
    // Binds like AddSpin but builds no labelled row, because addField puts label and control into
    // the grid.
    auto spin = [&](const char* name, int minimum, int maximum, std::function<int32_t&()> option) {
        auto* box = Named(name, new QSpinBox(fields));
        box->setRange(minimum, maximum);
        Bind([box, option] { box->setValue(option()); }, [box, option] { option() = box->value(); });
        return box;
    };
    edCollapseLevel = spin("edCollapseLevel", 0, 10000, [g]() -> int32_t& { return g->CollapseLevel; });
    edUndoLimit = spin("edUndoLimit", 0, 10000, [g]() -> int32_t& { return g->UndoLimit; });
    edBlockIndent = spin("edBlockIndent", 1, 2147483647, [g]() -> int32_t& { return g->BlockIndent; });
    cbTabMode = Named("cbTabMode", new QComboBox(fields));
    cbTabMode->addItems({Loc("sUseTabCharacter", "Use Tab character"), Loc("sInsertSpaces", "Insert spaces"),
                         Loc("sDialogBehaviour", "Dialog behaviour"), Loc("sSmartTab", "Smart Tab")});
    // The index is cast straight to TTabMode, so the captions above must follow the order of its
    // values. Without a selection the index is -1 and the stored mode is kept.
    Bind([this, g] { cbTabMode->setCurrentIndex(int(g->TabMode)); },
         [this, g] {
             if (cbTabMode->currentIndex() >= 0)
                 g->TabMode = TEditorGeneral::TTabMode(cbTabMode->currentIndex());
         });
    edTabStops = Named("edTabStops", new QLineEdit(fields));
    // Accepts digits only, without separators. The empty text matches as well and is stored as an
    // empty value.
    edTabStops->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edTabStops));
    Bind([this, g] { edTabStops->setText(AnsiToWide(g->TabStops)); },
         [this, g] { g->TabStops = WideToAnsi(edTabStops->text()); });
    cbCommentSymbols = Named("cbCommentSymbols", new QComboBox(fields));
    if (IServerKind* kind = GetServerKind())
        for (int32_t i = 0; i < kind->GetCommentStyleCount(); ++i) {
            QString opening, closing;
            bool flag = false;
            if (kind->GetCommentStyle(i, opening, closing, flag))
                cbCommentSymbols->addItem(opening + QStringLiteral("...") + closing);
        }
    // Besides giving a choice when the server kind offers none, this keeps the list from being
    // empty: the clamp below would otherwise get an upper bound of -1, which is less than its
    // lower bound.
    if (cbCommentSymbols->count() == 0)
        cbCommentSymbols->addItems({QStringLiteral("/*...*/"), QStringLiteral("--...")});
    // An index stored with a longer list is brought into range: 5 with two entries selects entry
    // 1, and the next save stores 1.
    Bind([this, g] { cbCommentSymbols->setCurrentIndex(std::clamp(g->CommentIndex, 0, cbCommentSymbols->count() - 1)); },
         [this, g] {
             if (cbCommentSymbols->currentIndex() >= 0)
                 g->CommentIndex = cbCommentSymbols->currentIndex();
         });
    addField(0, 0, Loc("sCollapseLevel", "Collapse level"), edCollapseLevel);
    addField(1, 0, Loc("sUndoLimit", "Undo limit"), edUndoLimit);
    addField(2, 0, Loc("sBlockIndent", "Block indent"), edBlockIndent);
    addField(0, 1, Loc("sTabMode", "Tab mode"), cbTabMode);
    addField(1, 1, Loc("sTabStops", "Tab stops"), edTabStops);
    addField(2, 1, Loc("sCommentSymbols", "Comment symbols"), cbCommentSymbols);
    HostLayout(tsGeneral)->addStretch(1);
}

// Gives an empty pixmap for a kind that has no picture; RefreshSamples tests for that and leaves
// such lines without one.
QPixmap ObjectKindPicture(int kind)
{
    const int index = GetObjectImageIndex(kind);
    if (index < 0)
        return {};
    if (TdmImages* images = dmImages(); images && images->ImageList)
        return images->ImageList->Pixmap(index);
    // Without the program's image module (a dialog on its own): the same pictures.
    static QPointer<TImageList> own;
    // The list belongs to the application object and is shared by later calls. QPointer turns null
    // if the list is destroyed, so it is then created again instead of being used after its end.
    if (!own)
        own = CreateNodeImages(qApp);
    return own->Pixmap(index);
}

// Creates a read-only editor with its own highlighter, set up for the current server kind before
// the editor receives it. Without a server kind the highlighter keeps its initial setup.
TSQLUniMemo* TfmBaseEditorOptions::NewSample(QWidget* host, const QString& name)
{
    auto syn = std::make_unique<TSQLUniSyn>();
    if (IServerKind* kind = GetServerKind()) {
        syn->SetSQLDialect(kind->GetSQLDialect(nullptr));
        syn->SetServerType(TServerType(kind->GetServerVersionKind(nullptr)));
        // The sample shows what the editor of the server kind shows.
        kind->SetupHighlighter(syn.get(), nullptr);
        kind->SetupLexer(syn.get(), nullptr);
        kind->SetupLexerRules(syn.get(), nullptr);
    }
    auto* memo = new TSQLUniMemo(syn.get(), host);
    memo->setObjectName(name);
    memo->SetReadOnly(true);
    // This is the first band, number 0. LoadDisplaySamples shows and hides the line numbers by
    // that number, so no other band may be added before it.
    memo->AddGutterBand({gbLineNumbers, 16, true});
    // The memo was given a plain pointer, so the dialog must keep the highlighter alive; otherwise
    // it would be destroyed when this method returns.
    FSyns.push_back(std::move(syn));
    return memo;
}

// Two columns of groups stand above a live sample. The changes here go into the settings copy at
// once, because LoadDisplaySamples draws from the settings and not from the controls.
void TfmBaseEditorOptions::BuildDisplayPage()
{
    tsDisplay = AddPage(QStringLiteral("tsDisplay"), Loc("sDisplay", "Display"), 201, -1, 11122);
    TEditorProperties* e = Editor();
    TEditorGeneral* g = &e->General;
    TEditorDisplay* d = &e->Display;
    // The page shows bits from the same option sets as the General page, so it needs the same
    // conversions. Each save reads the set afresh, which keeps the bits of the other page.
    auto optionsEx = [g] { return uint32_t(g->OptionsEx.toInt()); };
    auto setOptionsEx = [g](uint32_t v) { g->OptionsEx = TEditorGeneral::TSyntaxMemoOptionsEx::fromInt(int(v)); };
    auto options = [g] { return uint32_t(g->Options.toInt()); };
    auto setOptions = [g](uint32_t v) { g->Options = TEditorGeneral::TSyntaxMemoOptions::fromInt(int(v)); };

    auto* columns = new QWidget(tsDisplay);
    auto* columnLayout = Unpadded(new QHBoxLayout(columns));
    HostLayout(tsDisplay)->addWidget(columns);
    auto* left = new QWidget(columns);
    auto* right = new QWidget(columns);
    columnLayout->addWidget(left);
    columnLayout->addWidget(right);

    QGroupBox* gutter = Group(left, QStringLiteral("gbGutter"), Loc("sGutter", " Gutter "));
    chAutoGutterWidth = AddFlag(gutter, QStringLiteral("chAutoGutterWidth"), Loc("sGutterAutoWidth", "Gutter auto width"),
                                optionsEx, setOptionsEx, TEditorGeneral::soAutoLineNumGutter);
    edGutterWidth = AddSpin(gutter, QStringLiteral("edGutterWidth"), Loc("sWidth", "Width"), 0, 100,
                            [d]() -> int32_t& { return d->GutterWidth; });
    chShowLineNumbers = AddCheck(gutter, QStringLiteral("chShowLineNumbers"), Loc("sShowLineNumbers", "Show line numbers"),
                                 [g]() -> bool& { return g->ShowLineNumbers; });
    cbGutterColor = AddColor(gutter, QStringLiteral("cbGutterColor"), Loc("sColor", "Color"),
                             [d]() -> int32_t& { return d->GutterColor; });
    chCodeFolding = AddCheck(gutter, QStringLiteral("chCodeFolding"), Loc("sUseCodeFolding", "Use code folding"),
                             [g]() -> bool& { return g->CodeFolding; });
    chDisplayLineState = AddCheck(gutter, QStringLiteral("chDisplayLineState"),
                                  Loc("sDisplayLineState", "Display line state"),
                                  [d]() -> bool& { return d->DisplayLineState; });

    QGroupBox* margin = Group(left, QStringLiteral("gbRightMargin"), Loc("sRightMargin", " Right margin "));
    chVisibleRightMargin = AddCheck(margin, QStringLiteral("chVisibleRightMargin"), Loc("sVisible", "Visible"),
                                    [d]() -> bool& { return d->VisibleRightMargin; });
    edRightMargin = AddSpin(margin, QStringLiteral("edRightMargin"), Loc("sPosition", "Position"), 1, 500,
                            [d]() -> int32_t& { return d->RightMargin; });
    cbRightMarginColor = AddColor(margin, QStringLiteral("cbRightMarginColor"), Loc("sColor", "Color"),
                                  [d]() -> int32_t& { return d->RightMarginColor; });
    chWordBreak = AddFlag(margin, QStringLiteral("chWordBreak"), Loc("sWordBreak", "Word break"), options, setOptions,
                          TEditorGeneral::soBreakOnRightMargin);

    QGroupBox* fonts = Group(right, QStringLiteral("gbFonts"), Loc("sDefaultEditorFonts", " Default editor fonts "));
    buEditorFont =
        Named("buEditorFont", new QPushButton(Loc("sSetEditorFont", "Set Editor Font..."), fonts));
    HostLayout(fonts)->addWidget(buEditorFont);
    buNumberFont =
        Named("buNumberFont",
              new QPushButton(Loc("sSetLineNumbersFont", "Set Line Numbers Font..."), fonts));
    HostLayout(fonts)->addWidget(buNumberFont);
    // Belongs to no binding and is not stored: ChooseFont reads it to narrow the font dialog, also
    // for the fonts of element styles.
    chFixedFonts =
        Named("chFixedFonts",
              new QCheckBox(Loc("sShowOnlyFixedFonts", "Show only fixed-width fonts"), fonts));
    HostLayout(fonts)->addWidget(chFixedFonts);
    cbBGColor = AddColor(fonts, QStringLiteral("cbBGColor"), Loc("sBackgroundColor", "Background color"),
                         [d]() -> int32_t& { return d->BGColor; });
    cbNumberingStyle = new QComboBox;
    cbNumberingStyle->setObjectName(QStringLiteral("cbNumberingStyle"));
    cbNumberingStyle->addItems({Loc("sNumberingDefault", "Default"), Loc("sNumberingIDE", "Every tenth row, dots between"),
                                Loc("sNumberingEach5", "Every one in five rows"),
                                Loc("sNumberingCurrent", "Current row only")});
    Labelled(fonts, Loc("sNumberingStyle", "Numbering style"), cbNumberingStyle);
    // The cast follows the order of the four captions above. A stored value outside 0 to 3 is
    // clamped, as the list has no row for it.
    Bind([this, d] { cbNumberingStyle->setCurrentIndex(std::clamp(int(d->NumberingStyle), 0, 3)); },
         [this, d] {
             if (cbNumberingStyle->currentIndex() >= 0)
                 d->NumberingStyle = TEditorDisplay::TLineNumberingStyle(cbNumberingStyle->currentIndex());
         });
    // The font is changed directly in the copy, so no save is needed before the sample is redrawn.
    // Editor fonts are limited to 26 points; the line numbers' font below has no limit.
    connect(buEditorFont, &QPushButton::clicked, this, [this, d] {
        if (ChooseFont(d->EditorFont, 26))
            LoadDisplaySamples();
    });
    connect(buNumberFont, &QPushButton::clicked, this, [this, d] {
        if (ChooseFont(d->NumberFont, 0))
            LoadDisplaySamples();
    });

    QGroupBox* staples = Group(right, QStringLiteral("gbStaples"), Loc("sCodeStaples", " Code staples "));
    chVisibleStaples = AddCheck(staples, QStringLiteral("chVisibleStaples"), Loc("sVisible", "Visible"),
                                [d]() -> bool& { return d->VisibleStaples; });
    edStaplesOffset = AddSpin(staples, QStringLiteral("edStaplesOffset"), Loc("sOffset", "Offset"), 1, 100,
                              [d]() -> int32_t& { return d->StaplesOffset; });
    cbStaplesColor = AddColor(staples, QStringLiteral("cbStaplesColor"), Loc("sColor", "Color"),
                              [d]() -> int32_t& { return d->StaplesColor; });
    chSingleStapleColor = AddCheck(staples, QStringLiteral("chSingleStapleColor"), Loc("sSingleColor", "Single color"),
                                   [d]() -> bool& { return d->RandomStapleColors; });
    HostLayout(left)->addStretch(1);
    HostLayout(right)->addStretch(1);

    smmDisplaySample = NewSample(tsDisplay, QStringLiteral("smmDisplaySample"));
    smmDisplaySample->setMinimumHeight(80);
    HostLayout(tsDisplay)->addWidget(smmDisplaySample, 1);

    // Every change of the page shows at once in both samples.
    for (QCheckBox* box : {chAutoGutterWidth, chShowLineNumbers, chCodeFolding, chDisplayLineState,
                           chVisibleRightMargin, chWordBreak, chVisibleStaples, chSingleStapleColor})
        connect(box, &QCheckBox::toggled, this, [this] {
            // Loading sets the boxes one after another. Saving at the first signal would write the
            // old contents of controls not yet loaded over the settings, hence the guard.
            if (FLoading)
                return;
            // Saving comes first, as the samples are drawn from the settings. This stores the
            // controls of the other bound pages too, but just into the dialog's copy.
            SavePages();
            UpdateEnabling();
            LoadDisplaySamples();
        });
    // Spin boxes switch no other control on or off, so UpdateEnabling is not needed here.
    for (QSpinBox* spin : {edGutterWidth, edRightMargin, edStaplesOffset})
        connect(spin, &QSpinBox::valueChanged, this, [this] {
            if (FLoading)
                return;
            SavePages();
            LoadDisplaySamples();
        });
    connect(cbNumberingStyle, &QComboBox::currentIndexChanged, this, [this] {
        if (FLoading)
            return;
        SavePages();
        LoadDisplaySamples();
    });
}

// Adds the user's fixed-width choice to the request. False when cancelled or when no chooser is
// set; otherwise the font passed in has been changed.
bool TfmBaseEditorOptions::ChooseFont(TFont& font, int maxSize)
{
    return FontChooser && FontChooser(font, chFixedFonts->isChecked(), maxSize);
}

// Links the list of elements, the style editor and a sample that shows the chosen element in use.
// The styles are edited directly in the copy of the colours and so need no bindings.
void TfmBaseEditorOptions::BuildHighlightPage()
{
    tsHighlight = AddPage(QStringLiteral("tsHighlight"), Loc("sHighlight", "Highlight"), 210, -1, 111221);
    auto* top = Row(tsHighlight);
    auto* listColumn = new QWidget(top);
    top->layout()->addWidget(listColumn);
    lbElements = Named("lbElements", new QListWidget(listColumn));
    lbElements->setContextMenuPolicy(Qt::CustomContextMenu);
    HostLayout(listColumn)->addWidget(lbElements);
    buToggleElement = Named("buToggleElement",
                            new QPushButton(Loc("sDisableElement", "Disable element"), listColumn));
    HostLayout(listColumn)->addWidget(buToggleElement);
    frHighlightStyle = Named("frHighlightStyle", CreateForm<TStyleEditFrame>(top));
    top->layout()->addWidget(frHighlightStyle);
    smmHighlightSample = NewSample(tsHighlight, QStringLiteral("smmHighlightSample"));
    smmHighlightSample->SetDebugMode(true);
    FSampleBreakpoints = std::make_unique<TBreakpoints>(smmHighlightSample);
    // The editor's gutter pictures for the debug line and breakpoints; the error line
    // shows its colours only.
    smmHighlightSample->AddGutterBand({gbBookmarks, 16, true});
    smmHighlightSample->SetLineMarkImage(lmDebug, GutterPicture(gpDebugLine));
    smmHighlightSample->SetLineMarkImage(lmBreakpoint, GutterPicture(gpBreakpoint));
    smmHighlightSample->SetLineMarkImage(lmDisabledBreakpoint, GutterPicture(gpDisabledBreakpoint));
    // An empty picture is assigned on purpose, so the error line has a mark image that draws
    // nothing.
    QPixmap noPicture(14, 14);
    noPicture.fill(Qt::transparent);
    smmHighlightSample->SetLineMarkImage(lmError, noPicture);
    smmHighlightSample->setMinimumHeight(120);
    HostLayout(tsHighlight)->addWidget(smmHighlightSample, 1);
    QString sample;
    // The server kind's own text is preferred, as it matches that server's SQL; the built-in one
    // stands in when there is no kind or its text is empty.
    if (IServerKind* kind = GetServerKind())
        sample = kind->GetSampleProcedureText();
    smmHighlightSample->SetText(sample.isEmpty() ? QString::fromLatin1(SampleText) : sample);

    // One menu serves both element lists. It does not know where it was opened, so
    // FResetOnQuickCode records that for the actions.
    pmResetStyles = new QMenu(this);
    QAction* resetStyle = pmResetStyles->addAction(Loc("sResetStyle", "Reset Style"));
    QAction* resetAll = pmResetStyles->addAction(Loc("sResetAllStyles", "Reset All Styles"));
    connect(resetStyle, &QAction::triggered, this, [this] { ResetStyle(false, FResetOnQuickCode); });
    connect(resetAll, &QAction::triggered, this, [this] { ResetStyle(true, FResetOnQuickCode); });
    connect(lbElements, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Must be set before the menu opens, since the actions read it when they are triggered.
        // The completion list sets it to true in the same way.
        FResetOnQuickCode = false;
        pmResetStyles->popup(lbElements->viewport()->mapToGlobal(at));
    });
    // The row is not the element's index, because elements the server kind does not use are left
    // out; the index is read from the row's data. Signals sent while the list is filled are
    // ignored.
    connect(lbElements, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!FLoading && row >= 0)
            SelectHighlightElement(lbElements->item(row)->data(IndexRole).toInt());
    });
    connect(buToggleElement, &QPushButton::clicked, this, &TfmBaseEditorOptions::ToggleHighlightElement);
    // Fonts of elements have no size limit here, and the page's fixed-width choice applies to them
    // too.
    frHighlightStyle->FontChooser = [this](TFont& font) { return ChooseFont(font, 0); };
    frHighlightStyle->OnChange = [this](TStyleEditFrame* frame) { StyleChanged(frame); };
}

// Holds the switches for completion and hints in a grid, and below them the styles of the
// completion list with a sample. It relies on the reset menu made by BuildHighlightPage, which is
// built before it.
void TfmBaseEditorOptions::BuildQuickCodePage()
{
    tsQuickCode = AddPage(QStringLiteral("tsQuickCode"), Loc("sQuickCode", "Quick Code"), 222, -1, 111222);
    TEditorQuickCode* q = &Editor()->QuickCode;
    QGroupBox* features = Group(tsQuickCode, QStringLiteral("gbAutomaticFeatures"),
                                Loc("sAutomaticFeatures", " Automatic features "));
    // Removes the column made by Group to make room for the grid. AddCheck then leaves the placing
    // to the helper below.
    delete features->layout();
    auto* grid = new QGridLayout(features);
    auto check = [&](const char* name, const QString& caption, std::function<bool&()> option, int row, int column) {
        QCheckBox* box = AddCheck(features, QString::fromLatin1(name), caption, std::move(option));
        grid->addWidget(box, row, column);
        return box;
    };
    chCodeCompletion = check("chCodeCompletion", Loc("sCodeCompletion", "Code &completion"),
                             [q]() -> bool& { return q->CodeCompletion; }, 0, 0);
    chCodeParameters = check("chCodeParameters", Loc("sCodeParameters", "Code &parameters"),
                             [q]() -> bool& { return q->CodeParameters; }, 1, 0);
    chUseKeyboardTemplate = check("chUseKeyboardTemplate",
                                  Loc("sUseKeyboardTemplate", "Auto launch &keyboard templates"),
                                  [q]() -> bool& { return q->UseKeyboardTemplate; }, 2, 0);
    chSortFields = check("chSortFields", Loc("sSortFieldNames", "Sort field names"),
                         [q]() -> bool& { return q->CodeComplSortFields; }, 3, 0);
    chShowInfoHint = check("chShowInfoHint", Loc("sShowInfoHint", "Show information hints"),
                           [q]() -> bool& { return q->ShowInfoHint; }, 4, 0);
    chAcceptBySpace = check("chAcceptBySpace", Loc("sAcceptBySpace", "Accept by Space key too"),
                            [q]() -> bool& { return q->AcceptBySpace; }, 5, 0);
    // One decimal and a range of 0.1 to 5.0 also limit what is stored: a delay of 1240 ms is shown
    // as 1.2 and saved as 1200, and one of 50 ms becomes 100.
    edCodeDelay = Named("edCodeDelay", new QDoubleSpinBox(features));
    edCodeDelay->setRange(0.1, 5.0);
    edCodeDelay->setSingleStep(0.1);
    edCodeDelay->setDecimals(1);
    // Seconds shown, milliseconds stored (truncated, without the binary fraction's error).
    Bind([this, q] { edCodeDelay->setValue(q->CodeDelay / 1000.0); },
         [this, q] { q->CodeDelay = int32_t(edCodeDelay->value() * 1000.0 + 1e-6); });
    edCodeSensitivity = Named("edCodeSensitivity", new QSpinBox(features));
    edCodeSensitivity->setRange(1, 100);
    Bind([this, q] { edCodeSensitivity->setValue(q->CodeSensitivity); },
         [this, q] { q->CodeSensitivity = edCodeSensitivity->value(); });
    auto* laDelay = new QLabel(Loc("sDelaySec", "&Delay (sec)"), features);
    laDelay->setBuddy(edCodeDelay);
    grid->addWidget(laDelay, 0, 1);
    grid->addWidget(edCodeDelay, 0, 2);
    auto* laSensitivity = new QLabel(Loc("sSensitivityChar", "Sensitivity (char)"), features);
    laSensitivity->setBuddy(edCodeSensitivity);
    grid->addWidget(laSensitivity, 1, 1);
    grid->addWidget(edCodeSensitivity, 1, 2);
    rgListSort = new TcxRadioGroup(features, QStringLiteral("rgListSort"), Loc("sListSort", " Sort "));
    rgListSort->SetItems({Loc("sSortByType", "Sort by type"), Loc("sSortByName", "Sort by name")});
    grid->addWidget(rgListSort, 2, 1, 3, 2);
    // The two captions are in the order of the enumeration's values, as the index is cast; -1
    // leaves the setting as it is.
    Bind([this, q] { rgListSort->SetItemIndex(int(q->ListSort)); },
         [this, q] {
             if (rgListSort->ItemIndex() >= 0)
                 q->ListSort = TEditorQuickCode::TQuickCodeSort(rgListSort->ItemIndex());
         });
    // Needs no loading guard: UpdateEnabling changes just the enabled state of controls and writes
    // no setting.
    for (QCheckBox* box : {chCodeCompletion, chCodeParameters})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });

    auto* middle = Row(tsQuickCode);
    auto* listColumn = new QGroupBox(Loc("sCompletionListObject", " Completion list object"), middle);
    middle->layout()->addWidget(listColumn);
    lbQuickCodeElements = Named("lbQuickCodeElements", new QListWidget(listColumn));
    lbQuickCodeElements->setContextMenuPolicy(Qt::CustomContextMenu);
    HostLayout(listColumn)->addWidget(lbQuickCodeElements);
    buToggleQuickCode =
        Named("buToggleQuickCode",
              new QPushButton(Loc("sDisableElement", "Disable element"), listColumn));
    HostLayout(listColumn)->addWidget(buToggleQuickCode);
    frQuickCodeStyle = Named("frQuickCodeStyle", CreateForm<TStyleEditFrame>(middle));
    middle->layout()->addWidget(frQuickCodeStyle);
    // Created without a highlighter, because its lines are captions and not SQL. RefreshSamples
    // gives each line its style by hand.
    smmQuickCodeSample = Named("smmQuickCodeSample", new TSQLUniMemo(nullptr, tsQuickCode));
    smmQuickCodeSample->SetReadOnly(true);
    smmQuickCodeSample->setCaretWidth(0);
    smmQuickCodeSample->setMinimumHeight(70);
    // Each line starts with the picture of its object kind.
    smmQuickCodeSample->AddGutterBand({gbObjects, 18, true});
    smmQuickCodeSample->OnGetGutterImage = [](int kind) { return ObjectKindPicture(kind); };
    HostLayout(tsQuickCode)->addWidget(smmQuickCodeSample, 1);
    // Passes the row itself; SelectQuickCodeElement looks up the Tag stored in it.
    connect(lbQuickCodeElements, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!FLoading && row >= 0)
            SelectQuickCodeElement(row);
    });
    connect(lbQuickCodeElements, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        FResetOnQuickCode = true;
        pmResetStyles->popup(lbQuickCodeElements->viewport()->mapToGlobal(at));
    });
    connect(buToggleQuickCode, &QPushButton::clicked, this, &TfmBaseEditorOptions::ToggleQuickCodeElement);
    frQuickCodeStyle->FontChooser = [this](TFont& font) { return ChooseFont(font, 0); };
    frQuickCodeStyle->OnChange = [this](TStyleEditFrame* frame) { StyleChanged(frame); };
}

// Builds two pages on the same formatter options. Their boxes share the Option set, which works
// because each box changes its own bit alone.
void TfmBaseEditorOptions::BuildFormatterPages()
{
    TBaseSQLFormatterOptions* f = Formatter();
    using F = TBaseSQLFormatterOptions;
    auto option = [f] { return uint32_t(f->Option.toInt()); };
    auto setOption = [f](uint32_t v) { f->Option = F::TFormatOptions::fromInt(int(v)); };
    tsFormatter = AddPage(QStringLiteral("tsFormatter"), Loc("sSQLFormatter", "SQL Formatter"), 501, -1, 11123);
    chFormatQuery = AddFlag(tsFormatter, QStringLiteral("chFormatQuery"), Loc("sFormatSQLQuery", "Format SQL query"),
                            option, setOption, F::opFormatQuery);
    chFormatSubQuery = AddFlag(tsFormatter, QStringLiteral("chFormatSubQuery"), Loc("sFormatSubquery", "Format subquery"),
                               option, setOption, F::opFormatSubQuery);
    // Kept hidden; neither read nor written.
    chFormatBeginEnd =
        Named("chFormatBeginEnd",
              new QCheckBox(Loc("sFormatBeginEnd", "Format BEGIN, END "), tsFormatter));
    chFormatBeginEnd->hide();
    HostLayout(tsFormatter)->addStretch(1);

    tsSQLWords = AddPage(QStringLiteral("tsSQLWords"), Loc("sSQLWords", "SQL Words"), 522, -1, 111231);
    // The position in this list ties a caption to its bit in the two arrays below, so all three
    // must keep the same 13 entries in the same order.
    const QStringList words{QStringLiteral("SELECT"),   QStringLiteral("FROM"),   QStringLiteral("WHERE"),
                            QStringLiteral("GROUP BY"), QStringLiteral("HAVING"), QStringLiteral("ORDER BY"),
                            QStringLiteral("INTO"),     QStringLiteral("INSERT"), QStringLiteral("VALUES"),
                            QStringLiteral("UPDATE"),   QStringLiteral("SET"),    QStringLiteral("DELETE"),
                            QStringLiteral("EXECUTE")};
    const uint32_t crFlags[13] = {F::crSelect, F::crFrom,   F::crWhere, F::crGroupBy, F::crHaving,
                                  F::crOrderBy, F::crInto,  F::crInsert, F::crValues, F::crUpdate,
                                  F::crSet,     F::crDelete, F::crExecute};
    const uint32_t ilFlags[13] = {F::ilSelect, F::ilFrom,   F::ilWhere, F::ilGroupBy, F::ilHaving,
                                  F::ilOrderBy, F::ilInto,  F::ilInsert, F::ilValues, F::ilUpdate,
                                  F::ilSet,     F::ilDelete, F::ilExecute};
    auto* groups = Row(tsSQLWords);
    auto checkGroup = [&](const char* name, const QString& caption, const uint32_t* flags,
                          std::function<uint32_t()> get, std::function<void(uint32_t)> set,
                          QList<QCheckBox*>& boxes) {
        auto* group = Named(name, new QGroupBox(caption, groups));
        auto* grid = new QGridLayout(group);
        groups->layout()->addWidget(group);
        for (int i = 0; i < words.size(); ++i) {
            // The number is part of the object name: the box for GROUP BY in the second group is
            // "cgInLine3". The group already has a grid, so AddFlag does not place the box itself.
            QCheckBox* box = AddFlag(group, QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i), words[i], get, set,
                                     flags[i]);
            // Seven words to a column: SELECT to INTO fill column 0, and VALUES, number 8, goes to
            // row 1 of column 1.
            grid->addWidget(box, i % 7, i / 7);
            boxes << box;
        }
    };
    checkGroup("cgCRLFFirstElement", Loc("sWrapFirstElement", " Wrap first element "), crFlags,
               [f] { return uint32_t(f->OptionCRLFFirstElement.toInt()); },
               [f](uint32_t v) { f->OptionCRLFFirstElement = F::TOptionCRLFFirstElement::fromInt(int(v)); }, CRLFBoxes);
    checkGroup("cgInLine", Loc("sParamsInLine", " Params in line/list "), ilFlags,
               [f] { return uint32_t(f->OptionInLine.toInt()); },
               [f](uint32_t v) { f->OptionInLine = F::TOptionInLine::fromInt(int(v)); }, InLineBoxes);
    auto* radios = Row(tsSQLWords);
    rgOrAnd = new TcxRadioGroup(radios, QStringLiteral("rgOrAnd"), Loc("sOrAnd", " OR - AND "));
    rgOrAnd->SetItems({Loc("sLeft", "Left"), Loc("sSeparate", "Separate"), Loc("sRight", "Right")});
    // Translates between the order on screen and the values, so the enumeration may be ordered
    // differently. The bindings capture a copy of the array, as it ends with this method.
    const F::TOptionOrAnd orAnd[3] = {F::opOrAndLeft, F::opOrAndFull, F::opOrAndRight};
    // Loading searches for the stored value. If it matches none of the three, the selection is
    // left as it was.
    Bind([this, f, orAnd] {
        for (int i = 0; i < 3; ++i)
            if (orAnd[i] == f->OptionOrAnd)
                rgOrAnd->SetItemIndex(i);
    },
         [this, f, orAnd] {
             if (rgOrAnd->ItemIndex() >= 0)
                 f->OptionOrAnd = orAnd[rgOrAnd->ItemIndex()];
         });
    const QStringList cases{Loc("sCaseDefault", "Default"), Loc("sCaseUpper", "Upper"), Loc("sCaseLower", "Lower"),
                            Loc("sCaseCapitalize", "Capitalize")};
    rgKeywordsCase = new TcxRadioGroup(radios, QStringLiteral("rgKeywordsCase"), Loc("sKeywordsCase", " Keywords case"));
    rgKeywordsCase->SetItems(cases);
    rgIdentifiersCase =
        new TcxRadioGroup(radios, QStringLiteral("rgIdentifiersCase"), Loc("sIdentifiersCase", " Identifiers case "));
    rgIdentifiersCase->SetItems(cases);
    for (QWidget* w : {static_cast<QWidget*>(rgOrAnd), static_cast<QWidget*>(rgKeywordsCase),
                       static_cast<QWidget*>(rgIdentifiersCase)})
        radios->layout()->addWidget(w);
    // Both groups show the same captions and cast their index to the same type, so the order of
    // the captions must match TCaseWord.
    Bind([this, f] {
        rgKeywordsCase->SetItemIndex(int(f->CaseReservedWord));
        rgIdentifiersCase->SetItemIndex(int(f->CaseIdentifier));
    },
         [this, f] {
             if (rgKeywordsCase->ItemIndex() >= 0)
                 f->CaseReservedWord = F::TCaseWord(rgKeywordsCase->ItemIndex());
             if (rgIdentifiersCase->ItemIndex() >= 0)
                 f->CaseIdentifier = F::TCaseWord(rgIdentifiersCase->ItemIndex());
         });
    chSpaceBeforeBracket = AddFlag(tsSQLWords, QStringLiteral("chSpaceBeforeBracket"),
                                   Loc("sSpaceBeforeBracket", "Space before bracket"), option, setOption,
                                   F::opSpaceBeforeBracket);
    chSpaceIntoBracket = AddFlag(tsSQLWords, QStringLiteral("chSpaceIntoBracket"),
                                 Loc("sSpaceIntoBracket", "Space into brackets"), option, setOption,
                                 F::opSpaceIntoBracket);
    edListIndent = AddSpin(tsSQLWords, QStringLiteral("edListIndent"), Loc("sIndentInList", "Indent in list"), 0,
                           1000, [f]() -> int32_t& { return f->ListIndent; });
    HostLayout(tsSQLWords)->addStretch(1);
}

// Reads boxes of two pages, so it may run only when both are built. The delay serves completion
// and parameters and is usable when either is on; the sensitivity depends on completion alone.
void TfmBaseEditorOptions::UpdateEnabling()
{
    const bool completion = chCodeCompletion->isChecked();
    edCodeDelay->setEnabled(completion || chCodeParameters->isChecked());
    edCodeSensitivity->setEnabled(completion);
    cbStaplesColor->setEnabled(chSingleStapleColor->isChecked());
}

// Shows the settings copy in all bound controls and starts both element lists again at their first
// row. Edits not yet stored are overwritten, so call SavePages first if they should survive.
void TfmBaseEditorOptions::LoadPages()
{
    FLoading = true;
    for (const TBinding& binding : FBindings)
        binding.Load();
    // Cleared before the lists are loaded: they set and clear the flag themselves, and the
    // selection they make at the end must take effect.
    FLoading = false;
    UpdateEnabling();
    LoadHighlightElements();
    LoadQuickCodeElements();
    LoadDisplaySamples();
}

// Stores into the dialog's copy only. It covers all bound controls, not just those of the visible
// page.
void TfmBaseEditorOptions::SavePages()
{
    for (const TBinding& binding : FBindings)
        binding.Save();
}

// Applies the current look to both SQL samples. Controls must have been saved before this, as
// their own values are not looked at.
void TfmBaseEditorOptions::LoadDisplaySamples()
{
    TEditorProperties* e = Editor();
    // The text names the chosen font and so shows it in itself. The empty first line and the tabs
    // move it down and to the right.
    smmDisplaySample->SetText(QStringLiteral("\n\t\t\t\t\t") + AnsiToWide(e->Display.EditorFont.Name));
    for (TSQLUniMemo* memo : {smmDisplaySample, smmHighlightSample}) {
        ApplyEditorLook(memo, e);
        // Band 0 holds the line numbers. It also stays visible without them when the automatic
        // gutter width is on.
        memo->SetGutterBandVisible(0, e->General.ShowLineNumbers ||
                                          e->General.OptionsEx.testFlag(TEditorGeneral::soAutoLineNumGutter));
        memo->setFolding(e->General.CodeFolding ? QsciScintilla::BoxedTreeFoldStyle : QsciScintilla::NoFoldStyle);
    }
}

// Lists the elements the server kind uses and selects the first. The style editors get their
// default style before that, since selecting an element hands it to them.
void TfmBaseEditorOptions::LoadHighlightElements()
{
    FLoading = true;
    lbElements->clear();
    IServerKind* kind = GetServerKind();
    // One bit for each attribute; without a server kind all of them are listed. A mask of 5 lists
    // attributes 0 and 2, so row 1 stands for index 2.
    const uint32_t mask = kind ? kind->GetEditorColorElements() : 0xFFFFFFFFu;
    TEditorColors& colors = Editor()->Colors;
    for (int i = 0; i < TEditorColors::AttributeCount; ++i) {
        // The mask has 32 bits, so AttributeCount must not exceed 32; a shift by 32 or more would
        // be undefined.
        if (!(mask & (1u << i)))
            continue;
        auto* item = new QListWidgetItem(AnsiToWide(colors.Attri(i)->Caption()), lbElements);
        item->setData(IndexRole, i);
    }
    FLoading = false;
    frHighlightStyle->DefaultStyle = colors.Attri(0);
    frQuickCodeStyle->DefaultStyle = colors.Attri(0);
    if (lbElements->count() > 0) {
        // The element is then selected by a direct call as well, so the style editor and sample
        // are set without depending on the row signal.
        lbElements->setCurrentRow(0);
        SelectHighlightElement(lbElements->item(0)->data(IndexRole).toInt());
    }
}

// Expects an attribute index, not a list row, and ignores one out of range. It makes the element
// current, shows its style and puts the sample into a state where the element can be seen.
void TfmBaseEditorOptions::SelectHighlightElement(int index)
{
    TEditorColors& colors = Editor()->Colors;
    if (index < 0 || index >= TEditorColors::AttributeCount)
        return;
    FCurrentElement = colors.Attri(index);
    buToggleElement->setText(FCurrentElement->Enabled ? Loc("sDisableElement", "Disable element")
                                                      : Loc("sEnableElement", "Enable element"));
    frHighlightStyle->SetStyle(FCurrentElement);
    // The sample shows the element's situation.
    TSQLUniMemo* memo = smmHighlightSample;
    // The marks of the element chosen before are removed first; otherwise the sample would collect
    // error lines, breakpoints and selections from one choice to the next.
    memo->ClearErrorLine();
    memo->ShowDebugLine(-1, 0);
    memo->ClearBreakpoints();
    memo->SetSelStart(0);
    // Elements that depend on a situation need one to be visible: a selected text style shows on
    // the first six characters, a breakpoint style on a line with a breakpoint. The others appear
    // in the SQL text itself.
    switch (index) {
    case ssException:
        memo->ShowErrorLine(2, 0);
        break;
    case ssSelectedText:
    case ssSearchMark:
        memo->SelectRange(0, 6);
        break;
    case ssBreakpoint:
        memo->AddBreakpoint(2, bsEnabled);
        break;
    case ssDisabledBreakpoint:
        memo->AddBreakpoint(6, bsDisabled);
        break;
    case ssDebugLine:
        memo->ShowDebugLine(2, 0);
        break;
    default:
        break;
    }
    RefreshSamples();
}

// Selecting the element again after the change updates the button's caption, the style editor and
// the samples in one go.
void TfmBaseEditorOptions::ToggleHighlightElement()
{
    if (!FCurrentElement)
        return;
    FCurrentElement->Enabled = !FCurrentElement->Enabled;
    SelectHighlightElement(int(FCurrentElement->Index()));
}

// Lists all entries of the completion styles. The Tag is stored because it is what FindAttrByTag
// looks for later.
void TfmBaseEditorOptions::LoadQuickCodeElements()
{
    FLoading = true;
    lbQuickCodeElements->clear();
    TEditorColorCollection& list = Editor()->QuickCode.AttrCollection;
    for (int i = 0; i < list.Count(); ++i) {
        auto* item = new QListWidgetItem(AnsiToWide(list.GetItem(i)->Caption()), lbQuickCodeElements);
        item->setData(IndexRole, list.GetItem(i)->Tag);
    }
    FLoading = false;
    if (lbQuickCodeElements->count() > 0) {
        lbQuickCodeElements->setCurrentRow(0);
        SelectQuickCodeElement(0);
    } else {
        // With no entries nothing is selected, so the style editor is emptied and the samples are
        // redrawn here, which SelectQuickCodeElement does in the other case.
        frQuickCodeStyle->SetStyle(nullptr);
        RefreshSamples();
    }
}

// A row outside the list gives no item and so no current element; the style editor then gets null,
// and the button keeps its caption.
void TfmBaseEditorOptions::SelectQuickCodeElement(int row)
{
    QListWidgetItem* item = lbQuickCodeElements->item(row);
    FCurrentQuickCode = item ? Editor()->QuickCode.FindAttrByTag(item->data(IndexRole).toInt()) : nullptr;
    if (FCurrentQuickCode)
        buToggleQuickCode->setText(FCurrentQuickCode->Enabled ? Loc("sDisableElement", "Disable element")
                                                              : Loc("sEnableElement", "Enable element"));
    frQuickCodeStyle->SetStyle(FCurrentQuickCode);
    RefreshSamples();
}

// A disabled element loses its line in the sample, and enabling it brings the line back, as the
// selection at the end redraws the samples.
void TfmBaseEditorOptions::ToggleQuickCodeElement()
{
    if (!FCurrentQuickCode)
        return;
    FCurrentQuickCode->Enabled = !FCurrentQuickCode->Enabled;
    SelectQuickCodeElement(lbQuickCodeElements->currentRow());
}

// Called when a style editor has changed something and after a reset. A change to the default
// element is first handed on to the elements that follow it, then the samples are redrawn.
void TfmBaseEditorOptions::StyleChanged(TStyleEditFrame* frame)
{
    TEditorProperties* e = Editor();
    TEditorColorAttribute* def = e->Colors.Attri(0);
    if (frame == frHighlightStyle && frame->Style() == def) {
        // Font name and size are always taken over, colours only where the element follows the
        // default. If the default goes to size 12 and a red text, all elements get size 12, while
        // one with its own foreground keeps its colour.
        auto follow = [def](TEditorColorAttribute* attr) {
            if (attr == def)
                return;
            attr->Font.Name = def->Font.Name;
            attr->Font.Size = def->Font.Size;
            if (attr->UseDefForeground)
                attr->Font.Color = def->Font.Color;
            if (attr->UseDefBackground)
                attr->BgColor = def->BgColor;
        };
        // Both collections follow the same default element, so the completion styles are updated
        // along with those of the SQL text.
        for (int i = 0; i < e->Colors.Attributes.Count(); ++i)
            follow(e->Colors.Attri(i));
        for (int i = 0; i < e->QuickCode.AttrCollection.Count(); ++i)
            follow(e->QuickCode.AttrCollection.GetItem(i));
    }
    RefreshSamples();
}

// Redraws the SQL sample from the colours and rebuilds the completion sample completely, as
// enabling or disabling an element changes its number of lines.
void TfmBaseEditorOptions::RefreshSamples()
{
    TEditorProperties* e = Editor();
    ApplyHighlightStyles(smmHighlightSample, e->Colors, &e->Display);
    smmHighlightSample->Reanalyse();
    // The completion-list sample: one line per enabled element in its style.
    TSQLUniMemo* memo = smmQuickCodeSample;
    TEditorColorCollection& list = e->QuickCode.AttrCollection;
    // The two lists grow together, so line n of the sample belongs to shown[n]. The styles and
    // pictures below rely on that.
    QStringList lines;
    QList<TEditorColorAttribute*> shown;
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetItem(i)->Enabled) {
            lines << QLatin1Char(' ') + AnsiToWide(list.GetItem(i)->Caption());
            shown << list.GetItem(i);
        }
    // Read-only is lifted for the change of text and set again at once, so the user cannot type
    // into the sample.
    memo->SetReadOnly(false);
    memo->SetText(lines.join(QLatin1Char('\n')));
    memo->SetReadOnly(true);
    std::vector<TStyleRun> runs;
    for (int line = 0; line < shown.size(); ++line) {
        // The name is made from the Tag, for example "qc3" for Tag 3, so the next redraw finds the
        // style and updates it instead of adding another one.
        const QString name = QStringLiteral("qc%1").arg(shown[line]->Tag);
        int style = memo->IndexOfStyle(name);
        TMemoStyle base;
        base.Name = name;
        TMemoStyle look = StyleOfAttribute(*shown[line], e->Colors.Attri(0), base);
        look.Name = name;
        if (style < 0)
            style = memo->AddStyle(look);
        else
            memo->SetStyle(style, look);
        // The index is still negative if no style could be added; such a line then keeps the plain
        // look.
        if (style >= 0)
            runs.push_back({memo->LineOffset(line), memo->LineLength(line), style});
    }
    // With all elements disabled the last line would be -1, so the call is left out.
    if (!shown.isEmpty())
        memo->ApplyStyleRuns(0, int(shown.size()) - 1, runs);
    std::vector<TGutterObject> pictures;
    for (int line = 0; line < shown.size(); ++line)
        if (!ObjectKindPicture(shown[line]->Tag).isNull())
            pictures.push_back({line, shown[line]->Tag, 0, {}});
    // Also called with an empty list, so pictures of lines that are gone do not remain.
    memo->SetGutterObjects(pictures);
}

// Resets one element or, after a question, all of them, in the list the menu was opened on. The
// style editor is given the current element again so that it shows the new values.
void TfmBaseEditorOptions::ResetStyle(bool all, bool quickCode)
{
    if (all && !ConfirmMessage(Loc("sEditorResetAllColors", "Are you sure?")))
        return;
    TEditorProperties* e = Editor();
    if (quickCode) {
        ResetQuickCodeAttribute(e, &e->QuickCode, all ? nullptr : FCurrentQuickCode);
        frQuickCodeStyle->SetStyle(FCurrentQuickCode);
    } else {
        if (all) {
            // Goes through the rows of the list, so elements hidden for this server kind keep
            // their styles.
            for (int i = 0; i < lbElements->count(); ++i)
                e->Colors.ResetToLexerDefaults(e->Colors.Attri(lbElements->item(i)->data(IndexRole).toInt()));
        } else if (FCurrentElement) {
            e->Colors.ResetToLexerDefaults(FCurrentElement);
        }
        frHighlightStyle->SetStyle(FCurrentElement);
    }
    // Also right for the completion list: if the highlight editor shows the default element, its
    // values are handed on to the elements that follow it; otherwise this just redraws the
    // samples.
    StyleChanged(frHighlightStyle);
}

// Also decides whether the reset button can be used. There must be an active page, and it must not
// be tsFindOption, for which ResetCurrentCategory has no case.
bool TfmBaseEditorOptions::CanResetCurrent() const
{
    return pcPages->ActivePage() && pcPages->ActivePage() != tsFindOption;
}

// Sets the options behind the active page to their defaults within the dialog's copy. For the
// bound pages the program's settings change only on Apply or OK.
void TfmBaseEditorOptions::ResetCurrentCategory()
{
    TTabSheet* page = pcPages->ActivePage();
    TEditorProperties* e = Editor();
    // LoadPages at the end refills the controls of all pages from the copy, so edits on the other
    // pages have to be stored first or they would be lost.
    SavePages();
    // The two pages share their data: the General page shows DisableLexer from Display, and the
    // Display page shows line numbers and folding from General. Hence both objects are reset for
    // either page.
    if (page == tsGeneral || page == tsDisplay) {
        e->General.SetDefaults();
        e->Display.SetDefaults();
    } else if (page == tsHighlight) {
        e->Colors.SetDefaults();
    } else if (page == tsQuickCode) {
        e->QuickCode.SetDefaults();
    } else if (page == tsFormatter || page == tsSQLWords) {
        Formatter()->SetDefaults();
    } else if (page == tsKeyMapping) {
        // This frame and the spell checking frame refresh themselves and are not part of the
        // bindings, so LoadPages is not needed. The spell checking defaults are written to storage
        // at once, and cancelling the dialog does not bring the old lists back.
        frKeyMapping->ResetToDefaults();
        return;
    } else if (page == tsSpellChecking) {
        frAutoReplace->ResetToDefaults();
        return;
    }
    LoadPages();
}

// Needs no SavePages, as the objects behind all bound controls are replaced anyway. The two frames
// reset themselves separately.
void TfmBaseEditorOptions::ResetAllCategories()
{
    TEditorProperties* e = Editor();
    e->General.SetDefaults();
    e->Display.SetDefaults();
    e->Colors.SetDefaults();
    e->QuickCode.SetDefaults();
    Formatter()->SetDefaults();
    LoadPages();
    frAutoReplace->ResetToDefaults();
    frKeyMapping->ResetToDefaults();
}

// Tests the page again before asking, as the method can be called without the button. Any answer
// other than Yes leaves everything as it is.
void TfmBaseEditorOptions::ResetCurrentCategoryClick()
{
    if (!CanResetCurrent())
        return;
    const QString text = Loc("sResetEditorCategory",
                             "Editor options in '%s' category will be set to default values. Proceed anyway?")
                             .replace(QStringLiteral("%s"), GetPageCaption(pcPages->ActivePageIndex()));
    if (ShowMessageDialog(text, mtWarning, MsgButton(mbYes) | MsgButton(mbNo)) != mrYes)
        return;
    ResetCurrentCategory();
}

void TfmBaseEditorOptions::ResetAllCategoriesClick()
{
    if (ShowMessageDialog(Loc("sResetEditorOptions", "All editor options will be set to default values. Proceed anyway?"),
                          mtWarning, MsgButton(mbYes) | MsgButton(mbNo)) != mrYes)
        return;
    ResetAllCategories();
}

// Works in two steps: everything on the pages goes into the copies first, then the copies go to
// the program. The copies stay valid, so the user can go on editing and apply again.
void TfmBaseEditorOptions::ApplyOptions()
{
    SavePages();
    // Both frames must hand over their working data before the copies are assigned below, or key
    // and word changes would be missing from what the program receives.
    frKeyMapping->ApplyToMapping();
    frAutoReplace->SaveSettings();
    // One mapping for the whole program: every editor looks its keys up there.
    if (TKeyMapping* program = ProgramKeyMapping())
        program->Assign(*FKeyMapping);
    // Without global settings the key mapping has still been applied, but nothing is saved and no
    // form is refreshed.
    TIBAppSettings* global = GetAppSettings();
    if (!global)
        return;
    // Assigns contents into the existing objects instead of exchanging them, so pointers to them
    // held elsewhere stay valid.
    global->GetEditor()->Assign(Editor());
    global->GetFormatter()->Assign(Formatter());
    global->Save();
    for (TBaseForm* form : ScreenForms())
        if (form != this)
            AdjustFormToServer(form);
    // Comes after the assignment, as it reads the switch from the global settings.
    ApplyLexerSwitch();
    // Edit frames are handled on their own after the forms. Each takes over the settings first and
    // is then analysed again, so the analysis already works with the new options.
    for (TBaseEditFrame* frame : ScreenEditFrames()) {
        frame->ApplyEditorSettings();
        frame->Reanalyze();
    }
}

// Serves both the Apply button and closing with OK, with the wait state shown meanwhile.
bool TfmBaseEditorOptions::ApplyClick()
{
    StartWait();
    ApplyOptions();
    StopWait();
    return true;
}

// QDialog sends both accepting and rejecting through here. On a reject the settings copy is just
// dropped with the dialog, and the key mapping frame is told to discard its changes. What was
// applied earlier with the Apply button stays.
void TfmBaseEditorOptions::done(int result)
{
    if (result == QDialog::Accepted)
        ApplyClick();
    else
        frKeyMapping->DiscardChanges();
    TfmDialogTree::done(result);
}

// A negative index opens the dialog without asking for a page. The dialog is destroyed on return,
// along with its copies, so the next call starts from the current global settings.
bool ShowEditorOptions(int pageIndex)
{
    std::unique_ptr<TfmBaseEditorOptions> dialog(CreateForm<TfmBaseEditorOptions>());
    return pageIndex >= 0 ? dialog->ExecuteAtPage(pageIndex) : dialog->Execute();
}

// Makes the dialog available under a name, so callers can open it without knowing its class. If
// the owner in the request is not a widget, the cast gives null and the dialog is created without
// a parent.
void InstallEditorOptionsDialog()
{
    RegisterFormCreator(creators::kEditorOptions, [](TOwnerRequest& request) -> QObject* {
        return CreateForm<TfmBaseEditorOptions>(qobject_cast<QWidget*>(request.Owner));
    });
}

// Must use the same name as the registration, or the creator would stay registered.
void RemoveEditorOptionsDialog()
{
    UnregisterFormCreator(creators::kEditorOptions);
}

} // namespace harlock
