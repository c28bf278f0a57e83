#pragma once

// The plug-in list dialog: adds and removes plug-in libraries, arranges the common tools
// into the sub-menus of the Plugins menu, switches tools on and off and edits the captions
// and shortcuts of their commands.

#include "shell/dialogs/DialogF.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace harlock {

class TIBPluginManager;
class TIBPluginRegistration;
class TIBPluginTree;

class TfmPlugins : public TfmDialog {
    Q_OBJECT
public:
    // Node kinds of the tree (by their glyphs in the menu images).
    static constexpr int GlyphActive = 21;
    static constexpr int GlyphInactive = 22;
    static constexpr int GlyphSubmenu = 25;
    static constexpr int GlyphRoot = 69;

    explicit TfmPlugins(TIBPluginManager* manager, QWidget* parent = nullptr);
    ~TfmPlugins() override;

    TIBPluginRegistration* SelectedRegistration() const;
    static int GlyphOf(const QTreeWidgetItem* node);
    static TIBPluginRegistration* RegistrationOf(const QTreeWidgetItem* node);

    void aAddExecute();
    // The files of the open dialog, one after the other.
    void AddFiles(const QStringList& files);
    void aRemoveExecute();
    void aAddMenuExecute();
    void aRenameExecute();
    void aDeleteMenuExecute();
    void aUpExecute();
    void aDownExecute();
    void UpdateActions();
    void ShowSelected();
    void SetPluginInfo();
    void ToggleNode(QTreeWidgetItem* node);

    QTabWidget* pcMain = nullptr;
    QTabWidget* pcPlugins = nullptr;
    QTreeWidget* tvPlugins = nullptr;
    QListWidget* clbPlugins = nullptr;
    QTreeWidgetItem* RootNode = nullptr;
    QAction* aAdd = nullptr;
    QAction* aRemove = nullptr;
    QAction* aAddMenu = nullptr;
    QAction* aRename = nullptr;
    QAction* aDeleteMenu = nullptr;
    QAction* aUp = nullptr;
    QAction* aDown = nullptr;
    QLabel* laPath = nullptr;
    QPlainTextEdit* meDescription = nullptr;
    QLabel* laName = nullptr;
    QCheckBox* chCommonTool = nullptr;
    QCheckBox* chBuildIn = nullptr;
    QCheckBox* chHasOptions = nullptr;
    QCheckBox* chUnload = nullptr;
    QListWidget* clbEditors = nullptr;
    QLabel* laMenuCaption = nullptr;
    QLineEdit* edMenuCaption = nullptr;
    QKeySequenceEdit* hkMenu = nullptr;
    QLineEdit* edOptionsCaption = nullptr;
    QKeySequenceEdit* hkOptions = nullptr;
    QCheckBox* chPlaceOnToolbar = nullptr;

    void done(int result) override;

private:
    void FillTree();
    void FillLevel(QTreeWidgetItem* parent, const TIBPluginTree& level);
    void FillCheckList();
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& caption, int glyph,
                             TIBPluginRegistration* registration);
    void SetGlyph(QTreeWidgetItem* node, int glyph);
    void ClearOptions();
    void BuildTree(QTreeWidgetItem* node, TIBPluginTree& level);
    bool CommonPageShown() const;
    QTreeWidgetItem* Selected() const;
    QTreeWidgetItem* Above(QTreeWidgetItem* node) const;
    QTreeWidgetItem* Below(QTreeWidgetItem* node) const;
    void Move(QTreeWidgetItem* node, QTreeWidgetItem* parent, int index);
    void CheckListChanged(QListWidgetItem* item);

    TIBPluginManager* FManager = nullptr;
    bool FShowing = false;
    bool FChecking = false;
};

// Runs the dialog on the one manager; OK saves the list. True when closed with OK.
bool ShowPluginsDialog(QWidget* parent);

} // namespace harlock
