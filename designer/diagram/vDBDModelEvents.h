#pragma once
// The events through which a diagram model asks its host about the database, and the base
// of the diagram model that carries them.

#include "designer/core/vDBDClasses.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

namespace harlock {

class TvDBDComment;
class TvDBDCustomItemsList;

enum TvDBDModelServer : uint8_t { dmsOther, dmsOracle };
enum TvDBDDBObjectType : uint8_t { otTable, otView, otFunction, otProcedure };

// A list the host fills: one name per entry, each with its attribute kind (0 when none).
struct TvDBDNameList {
    QStringList Names;
    std::vector<int32_t> Kinds;
    void Add(const QString& name, int32_t kind = 0)
    {
        Names.append(name);
        Kinds.push_back(kind);
    }
    int Count() const { return int(Names.size()); }
    int32_t Kind(int i) const { return i < int(Kinds.size()) ? Kinds[size_t(i)] : 0; }
};

// The answers about one column.
struct TvDBDColumnParams {
    bool PrimaryKey = false;
    bool ForeignKey = false;
    bool NotNull = false;
    QString DataType;
    QString Domain;
    bool IsAutoInc = false;
    bool Unique = false;
};

// The answers about one relation.
struct TvDBDRelationParams {
    bool Found = false;
    QString FKTable; // the referenced item
    QStringList Fields;
    QStringList RefFields;
    QString RelDisplayName;
    TvDBDDBObjectType ObjectType = otTable;
};

// The host events; an unassigned event makes the request do nothing.
struct TvDBDModelEvents {
    using TNamesEvent = std::function<void(QObject* sender, QStringList& s)>;
    using TObjNamesEvent =
        std::function<void(QObject* sender, const QString& objName, TvDBDNameList& s)>;
    using TColumnEvent = std::function<void(QObject* sender, const QString& objName,
                                            const QString& fieldName, TvDBDColumnParams& p)>;
    using TViewColumnEvent =
        std::function<void(QObject* sender, const QString& viewName, const QString& fieldName,
                           QString& dataType, QString& domain)>;
    using TParamEvent =
        std::function<void(QObject* sender, const QString& procName, const QString& paramName,
                           TvDBDParamType& paramType, QString& dataType, QString& domain)>;
    using TRelationEvent = std::function<void(QObject* sender, const QString& relName,
                                              const QString& pkTable, TvDBDRelationParams& p)>;
    using TMetadataEvent =
        std::function<void(QObject* sender, const QString& objName, TvDBDEntityMetadata& m)>;
    using TCreateEvent = std::function<void(QObject* sender, bool& created, QString& objName)>;
    using TEditEvent = std::function<void(QObject* sender, const QString& objName, bool& refresh)>;
    using TCreateRelationEvent =
        std::function<void(QObject* sender, bool& created, QString& objName,
                           TvDBDCustomItemsList* pkTable, TvDBDCustomItemsList* fkTable)>;
    using TRelationEditEvent = std::function<void(QObject* sender, const QString& relName,
                                                  const QString& pkTable, bool& refresh)>;
    using TVirtualRelationEvent = std::function<bool(
        QObject* sender, QString& relName, const QString& pkTable, QString& fieldNames,
        QString& refDatabaseName, QString& refTableName, QString& refFieldNames)>;
    using TEditVirtualRelationEvent = std::function<void(
        QObject* sender, QString& relName, const QString& pkTable, QString& fieldNames,
        QString& refDatabaseName, QString& refTableName, QString& refFieldNames, bool& refresh)>;

    TNamesEvent GetTablesList, GetViewsList, GetProcsList, GetFuncsList;
    TObjNamesEvent GetTableColsList, GetViewFieldsList, GetProcParamsList;
    TColumnEvent GetTableColumnParams, GetViewColumnParamsEx;
    TViewColumnEvent GetViewColumnParams;
    TParamEvent GetProcParamParams;
    TObjNamesEvent GetRelationNames, GetViewRelationNames;
    TRelationEvent GetRelationParams, GetRelationParamsEx;
    TMetadataEvent GetEntityMetadata;
    TCreateEvent CreateTable, CreateView, CreateProc, CreateFunc;
    TEditEvent EditTable, EditView, EditProc, EditFunc;
    TCreateRelationEvent CreateRelation, CreateRelationEx;
    TRelationEditEvent EditRelation, DropRelation;
    TVirtualRelationEvent CreateVirtualRelation;
    TEditVirtualRelationEvent EditVirtualRelation;
    std::function<void(QObject* sender, int32_t code, const QString& s)> OnError;
    std::function<void(QObject* sender)> OnChange;
    std::function<void(QObject* sender, const QString& s)> OnHint;
    // What the user is told (a refused pick of a tool); the window shows it.
    std::function<void(QObject* sender, const QString& s)> OnMessage;
    // Opens an in-place editor over a comment on the canvas that asked for it.
    std::function<void(TvDBDComment* comment, QWidget* canvas)> OnEditComment;
};

// The base of the diagram model: the custom model with the diagram options and the host events.
class TvDBDHostModel : public TvDBDCustomModel, public TvDBDModelEvents {
    Q_OBJECT
public:
    explicit TvDBDHostModel(QObject* owner = nullptr);

    TvDBDModelServer Server = dmsOther;
    // The object whose popup menu was opened last; null once that object is gone.
    QPointer<QObject> PopupObject;
    // The menus of foreign keys and virtual relations, taken when they open (not owned).
    TBarPopupMenu *RelationPopupMenu = nullptr, *VirtualRelationPopupMenu = nullptr;

    // OnChange, held back while the model or the object's page is inside an update (once at
    // its end) and dropped in a view's pass (ReportChange).
    void DoChange(const TvDBDFloatObject* source = nullptr) { ReportChange(source ? source->Page() : nullptr); }
    void DoHint(const QString& text)
    {
        if (OnHint)
            OnHint(this, text);
    }
    void DoMessage(const QString& text)
    {
        if (OnMessage)
            OnMessage(this, text);
    }
    void DoError(int32_t code, const QString& text)
    {
        if (OnError)
            OnError(this, code, text);
    }

protected:
    void ChangeReported() override
    {
        if (OnChange)
            OnChange(this);
    }
};

// The diagram model of an object, or nullptr.
TvDBDHostModel* vDBDHostModel(const TvDBDFloatObject* obj);

} // namespace harlock
