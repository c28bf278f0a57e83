#pragma once

// The XML page of the BLOB frame: the value as an editable tree of declarations, elements
// and texts, with node clipboard, attribute editing and moves by drag and drop, written
// back as XML. The parser's message stands above the tree when the value is not
// well-formed.

#include "dataview/editors/XmlDecoder.h"
#include "shell/dialogs/LocFm.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/StatusBar.h"

#include <QPointer>
#include <QTreeWidget>

#include <functional>

class QPlainTextEdit;

namespace harlock {

class TAction;

// The tree of the XML page; a drop marks the value changed.
class TXmlStructureTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TXmlStructureTree(QWidget* parent = nullptr);
    // Commits and closes an open in-place edit.
    void PostEdit();
    std::function<void()> OnDropped;

protected:
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class TXmlEditorFm : public TLocalizedFrame {
    Q_OBJECT
public:
    enum TColumn { colParamName = 0, colId = 1, colAttributes = 2, colValue = 3 };

    explicit TXmlEditorFm(QWidget* parent = nullptr);
    ~TXmlEditorFm() override;

    TXmlStructureTree* tlXmlStructure() const { return FTree; }
    QPlainTextEdit* edErrors() const { return FErrors; }
    TStatusBar* StatusBar() const { return FStatusBar; }
    TAction* aAddNode = nullptr;
    TAction* aRemoveNode = nullptr;
    TAction* aCopyNode = nullptr;
    TAction* aCutNode = nullptr;
    TAction* aPasteNode = nullptr;
    TAction* aCopySource = nullptr;

    // Reads a value (UTF-16LE when wide, else UTF-8) and shows it as a tree.
    void LoadFromBytes(const QByteArray& bytes, bool wide, int loadMode = 0);
    QByteArray SaveToBytes(bool wide) const;
    bool SaveToFile(const QString& fileName, bool wide) const;
    QString LastError() const { return FDecoder.LastError(); }
    // The rows as nodes under the "Root" node.
    std::unique_ptr<TXmlNode> Document() const;
    void Clear();

    bool IsModified() const { return FModified; }
    // Set, it fires the change event every time.
    void SetModified(bool value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    void SetMenuManager(TBarManager* manager);
    // Posts an open in-place edit of the tree.
    void PostEdit();
    void UpdateActions();

    QTreeWidgetItem* RootItem() const;
    // The node clipboard of the frame (not the system clipboard).
    QString NodeClipboard() const { return FNodeClipboard; }
    // Edits the attribute text of a row in the attribute grid; false when cancelled.
    bool EditAttributes(QTreeWidgetItem* item);

    std::function<void(TXmlEditorFm* sender)> OnChange;
    // Replaces the delete question (tests); true deletes.
    std::function<bool(const QString& question)> OnConfirm;
    // Replaces the attribute grid (tests): edits the rows, false cancels.
    std::function<bool(std::vector<std::pair<QString, QString>>& rows)> OnEditAttributes;

private:
    void ShowTree(const TXmlNode& root);
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const TXmlNode& node, int index = -1);
    void ItemToNode(const QTreeWidgetItem* item, TXmlNode& node) const;
    void ItemChanged(QTreeWidgetItem* item, int column);
    void FocusChanged();
    void AddNode();
    void RemoveNode();
    void CopyNode();
    void CutNode();
    void PasteNode();
    void CopySource();
    void WriteStatus();

    TXmlStructureTree* FTree = nullptr;
    QPlainTextEdit* FErrors = nullptr;
    TStatusBar* FStatusBar = nullptr;
    QPointer<TBarManager> FMenuManager;
    TXmlDecoder FDecoder;
    QString FNodeClipboard;
    bool FModified = false;
    bool FReadOnly = false;
    bool FLoading = false;
};

// Kind of a row of the tree.
int XmlItemKind(const QTreeWidgetItem* item);

} // namespace harlock
