#pragma once
// Relations between the boxes of a page: foreign keys and virtual relations, their end facts,
// name labels, the end symbols of the IDEF1X and IE notations, and the two-click adders.

#include "designer/core/vDBDConnector.h"
#include "designer/diagram/vDBDProcs.h"

namespace harlock {

class TvDBDBaseRelation;

// RelationType values.
enum TvDBDRelationKind : uint8_t {
    rkIdentifying = 0,
    rkNonIdentifying = 1,
    rkDashDot = 2,
    rkVirtual = 3
};
// ChildCardinalityType values.
enum TvDBDCardinality : uint8_t { ccNone = 0, ccZeroOrOne = 1, ccOneOrMore = 2, ccExactly = 3 };

// Draws a relation's end symbols for one notation.
class TvDBDRelationStyleController {
public:
    explicit TvDBDRelationStyleController(TvDBDBaseRelation* relation) : Relation(relation) {}
    virtual ~TvDBDRelationStyleController() = default;
    virtual void Apply() = 0;
    virtual TvdModelNotation Notation() const = 0;
    TvDBDBaseRelation* Relation;

protected:
    // A plain part of the relation: clicks and drags go to the relation.
    template <typename T> T* NewPart();
    void ApplyLineStyle();
};

class TvDBDRelationStyleIDEF1X : public TvDBDRelationStyleController {
public:
    explicit TvDBDRelationStyleIDEF1X(TvDBDBaseRelation* relation);
    ~TvDBDRelationStyleIDEF1X() override;
    void Apply() override;
    TvdModelNotation Notation() const override { return mnIDEF1x; }
    TvDBDEllipseObject* ChildDot = nullptr;
    TvDBDPolygonObject* ParentDiamond = nullptr;
    TvDBDRectObject* CardinalityLabel = nullptr;
};

class TvDBDRelationStyleIE : public TvDBDRelationStyleController {
public:
    explicit TvDBDRelationStyleIE(TvDBDBaseRelation* relation);
    ~TvDBDRelationStyleIE() override;
    void Apply() override;
    TvdModelNotation Notation() const override { return mnIE; }
    TvDBDPolyLineFloatObject* CrowsFoot = nullptr;
    TvDBDEllipseObject* ParentCircle = nullptr;
    TvDBDEllipseObject* ChildCircle = nullptr;
    TvDBDPolyLineFloatObject* ParentBar = nullptr;
    TvDBDPolyLineFloatObject* ChildBar = nullptr;
};

// Point P moved D towards its neighbour N: along Y when N has the same X, else along X.
QPoint vDBDMoveTowards(const QPoint& p, const QPoint& n, int32_t d);

class TvDBDBaseRelation : public TvDBDConnector {
    Q_OBJECT
public:
    TvDBDBaseRelation(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);
    ~TvDBDBaseRelation() override;

    uint8_t RelationType() const { return FRelationType; }
    void SetRelationType(uint8_t value);
    bool PartParent() const { return FPartParent; }
    void SetPartParent(bool value);
    bool PartChild() const { return FPartChild; }
    void SetPartChild(bool value);
    uint8_t ChildCardinalityType() const { return FChildCardinalityType; }
    void SetChildCardinalityType(uint8_t value);
    int32_t ChildCardinality() const { return FChildCardinality; }
    void SetChildCardinality(int32_t value);
    bool OneToOne() const { return FOneToOne; }
    QStringList FieldNames;
    QStringList RefFieldNames;
    TvDBDRelationStyleController* StyleController() const { return FController.get(); }
    QString DisplayName() const { return FDisplayName; }
    void SetDisplayName(const QString& value);
    QString Name() const { return FName; }
    void SetName(const QString& value);
    TvDBDRectObject* NameLabel = nullptr;

    void AddColumnPair(const QString& field, const QString& refField);
    // As many pairs as the shorter of the two lists.
    void SetColumnPairs(const QStringList& fields, const QStringList& refFields);
    void PlaceNameLabel();
    // Chooses the controller of the page's notation.
    void ChooseController();

    void GetKey(QString& s) const override { s = FName; }
    void GetHint(QString& text) override;
    void DoChanged(TvDBDChangeFlags flags, bool& parentChanged) override;
    void RouteChanged() override;
    TvDBDObjectAttr* GetObjectAttr() const override;
    TvDBDObjectType GetObjectType() const override { return vdbdRelation; }
    void SetBrushColor(TColor value) override;
    void SetFontColor(TColor value) override;
    void SetFontName(const QByteArray& value) override;
    void SetFontSize(int value) override;
    void SetFontStyle(TFont::TFontStyles value) override;
    void SetPenColor(TColor value) override;

protected:
    void Created() override;
    // Recomputes the end facts from the two ends' rows.
    void ComputeFacts();
    uint8_t FRelationType = rkIdentifying;

private:
    template <typename F> void SetLook(bool differs, F apply);
    bool FPartParent = false;
    bool FPartChild = false;
    uint8_t FChildCardinalityType = ccNone;
    int32_t FChildCardinality = -1;
    bool FOneToOne = false;
    QString FDisplayName;
    QString FName;
    std::unique_ptr<TvDBDRelationStyleController> FController;
};

// A foreign key of the database.
class TvDBDRelation : public TvDBDBaseRelation {
    Q_OBJECT
public:
    TvDBDRelation(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);
    // Reads the relation from the host; nullptr when it was freed (unknown, or its
    // referenced item is not on the page). Re-attaches only when Target is null or an end.
    TvDBDRelation* LoadParams(TvDBDFloatObject* target);
    TvDBDObjectType GetObjectType() const override { return vdbdForeignKey; }
    // Asks the host to edit the foreign key; the holder re-reads its relations on Refresh.
    void DblClick(IvDBDWindow* window, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers, const QPoint& pointL, const QPoint& point,
                  int32_t hitKind) override;
    void BeforePopup() override;
};

// A relation that exists only in the diagram.
class TvDBDVirtualRelation : public TvDBDBaseRelation {
    Q_OBJECT
public:
    TvDBDVirtualRelation(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);
    QString RefTableName;
    QString PKTable;
    QString RefDatabaseName;
    void GetHint(QString& text) override;
    void DoChanged(TvDBDChangeFlags flags, bool& parentChanged) override;
    void DblClick(IvDBDWindow* window, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers, const QPoint& pointL, const QPoint& point,
                  int32_t hitKind) override;
    void BeforePopup() override;
    // Drops it by hiding it, undoably.
    void Drop();
};

// Asks the host to confirm a virtual relation from the holder (the child) to the referenced item
// with their selected rows; nullptr when the host declines.
TvDBDVirtualRelation* vDBDCreateVirtualRelation(TvDBDHostModel* model, TvDBDBaseTable* holder,
                                                TvDBDBaseTable* referenced);
// Asks the host to edit a virtual relation and takes the answer back.
void vDBDEditVirtualRelation(TvDBDHostModel* model, TvDBDVirtualRelation* relation);

// The two clicks that draw a relation: the referenced parent first, the child that holds the
// relation second.
class TvDBDBaseRelationAdder : public TvDBDFloatObjectAdder {
public:
    TvDBDBaseRelationAdder(TvDBDCustomModel* model, TvDBDFloatObjectClass objectClass);
    ~TvDBDBaseRelationAdder() override;
    void MouseDown(IvDBDWindow* window, Qt::MouseButton button, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers, const QPoint& pointL, const QPoint& point,
                   int32_t hitKind) override;
    TvDBDHostModel* HostModel() const { return qobject_cast<TvDBDHostModel*>(Model); }
    // The referenced parent (first pick) and the child that holds the relation (second pick).
    TvDBDBaseTable* First = nullptr;
    TvDBDBaseTable* Second = nullptr;
};

class TvDBDRelationAdder : public TvDBDBaseRelationAdder {
public:
    using TvDBDBaseRelationAdder::TvDBDBaseRelationAdder;
    // Asks the host for the foreign key; the relation comes when the holder reads it back.
    TvDBDFloatObject* CreateObject() override;
    void SetupObject(TvDBDFloatObject*) override {}
};

class TvDBDVirtualRelationAdder : public TvDBDBaseRelationAdder {
public:
    using TvDBDBaseRelationAdder::TvDBDBaseRelationAdder;
    TvDBDFloatObject* CreateObject() override;
    void SetupObject(TvDBDFloatObject* obj) override { obj->SetVisible(true); }
};

// The adders' class descriptions, for the model's SetAdder.
std::unique_ptr<TvDBDFloatObjectAdder> vDBDNewRelationAdder(TvDBDCustomModel* model);
std::unique_ptr<TvDBDFloatObjectAdder> vDBDNewVirtualRelationAdder(TvDBDCustomModel* model);

} // namespace harlock
