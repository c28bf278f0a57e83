#pragma once

// The query builder control: a work area with a box per table of the query and a link per
// join condition above the five editing pages. It keeps the parser's model and the diagram
// in step both ways: SetSQL builds boxes, check marks and links from a text, every edit in
// the diagram changes the model, and GetSQL writes the text from the model. Fields come only
// from the host through OnGetTableFieldsW; the control never talks to a database.

#include "querybuilder/QBLinkProp.h"
#include "sqlparse/qb/QBOwner.h"
#include "sqlparse/qb/QBParser.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace harlock {

class TDataSet;
class TQBPageControl;
class TTabSheet;

enum TQBStorageType : uint8_t { qstNone = 0, qstIniFile = 1, qstRegistry = 2 };

// Where the control keeps its layout between sessions.
struct TQBStorage {
    bool IncludeSQL = true;
    QString IniFileName;
    // Kept as given; every root means the user's registry store.
    uint32_t RegistryRoot = 0x80000001u;
    QString RegistryPath;
    TQBStorageType StorageType = qstNone;
};

// Bits of VisibleTabs, one per page in page order.
enum : uint8_t {
    qbtCriterions = 1,
    qbtSelection = 2,
    qbtGroupCriterions = 4,
    qbtSorting = 8,
    qbtData = 16,
    qbtAll = 31,
};

class TCustomQueryBuilder : public QWidget, public TQBWorkAreaOwner {
    Q_OBJECT
public:
    // Without a parser the control gets a base-dialect one; a flavour passes its own.
    explicit TCustomQueryBuilder(QWidget* parent = nullptr, std::unique_ptr<TQBSelectParser> parser = {});
    ~TCustomQueryBuilder() override;

    TQBSelectParser* Parser() const { return FParser.get(); }
    TQBWorkArea* WorkArea() const { return FWorkArea; }
    TQBPageControl* PageCtrl() const { return FPages; }
    TTabSheet* Page(int index) const;

    // The data set lists the table's columns; none stops the boxes at that table. The data
    // set stays the host's.
    std::function<void(const QString& nameOfTable, TDataSet*& dataSet)> OnGetTableFieldsW;
    TQBParserErrorEventW OnParserErrorW;

    // Builds the diagram from a text; a parse error leaves what was built before it.
    virtual void SetSQL(const QString& text);
    virtual QString GetSQL();
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdating; }

    uint8_t VisibleTabs() const { return FVisibleTabs; }
    void SetVisibleTabs(uint8_t value);
    void SwitchToSelect();
    void SwitchToInsert();
    void SwitchToUpdate();
    void SwitchToDelete();

    bool NeedRefreshQueryFields = false;
    bool CheckLinkFieldsType() const;
    void SetCheckLinkFieldsType(bool value);

    // Equal types, or both in the numeric group, or both in the text group.
    static bool FieldTypesCompatible(uint8_t a, uint8_t b);

    // The diagram for printing: its extent, and one page of it painted at the painter's
    // origin; true when a box or link lies on the page.
    QSize GetDiagramExtent() const { return FWorkArea->DiagramExtent(); }
    bool PaintDiagram(QPainter& painter, bool fillBackground, int pageHeight, int pageWidth, int pageTop,
                      int pageLeft)
    {
        return FWorkArea->DrawDiagramPart(painter, fillBackground, pageLeft, pageTop, pageWidth, pageHeight);
    }

    // Layout: each returns false when anything on the way failed.
    TQBStorage Storage;
    bool SaveToIniFile(const QString& fileName, bool includeSQL);
    bool LoadFromIniFile(const QString& fileName, bool includeSQL);
    bool SaveToRegistry(uint32_t root, const QString& path, bool includeSQL);
    bool LoadFromRegistry(uint32_t root, const QString& path, bool includeSQL);
    // Reads the layout as Storage says; the destructor writes it the same way.
    void LoadStoredLayout();

    // TQBWorkAreaOwner
    TQBSelectParser* QueryParser() const override { return FParser.get(); }

protected:
    virtual void SetFieldAlias(const QString& text, const QString& oldName, QString& newName);

private:
    void FieldCheckChanged(TQBFloatBox* box, TQBListItem* row);
    void TableAdded(TQBFloatBox* box);
    void TableRemoved(TQBFloatBox* box);
    void TableAliasChanged(TQBFloatBox* box, const QString& oldName);
    // Gives a later output column that repeats an earlier output name the name and a number.
    void MakeOutputNamesUnique();
    TQBTableDef* FindTableDef(const QString& qualifier) const;
    void ApplyTabs(uint8_t kindPages);
    void SaveStoredLayout();

    // The parser's owner while the control stands alone: no query tabs.
    class TStandaloneOwner;
    std::unique_ptr<TQBParserOwner> FParserOwner;
    std::unique_ptr<TQBSelectParser> FParser;
    TQBWorkArea* FWorkArea = nullptr;
    TQBPageControl* FPages = nullptr;
    uint8_t FVisibleTabs = qbtAll;
    bool FUpdating = false;
    // Set while SetSQL builds the diagram: the model already holds what the boxes show.
    bool FBuilding = false;
};

} // namespace harlock
