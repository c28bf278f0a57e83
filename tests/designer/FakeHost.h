/*
 * Serves a small in-memory database through the host events of TvDBDHostModel. The constructor
 * fills maps of tables, views, procedures and relations, and Install and InstallLists connect
 * callbacks that look things up in them whenever the model asks. Nothing is copied at that point,
 * so a test may change the maps later and the next refresh sees it. The callbacks hold the host's
 * address, so it must stay in place and alive while the model can still call them.
 */
#pragma once
// A database as the diagram's host events describe it, for the box tests and gallery pages.

#include "designer/diagram/vDBDRelations.h"

#include <map>

namespace harlock::testing {

// Serves both columns and procedure parameters. Kind stays 0 for columns and is set to 1 by Param;
// ParamType has meaning for parameters only.
struct TFakeColumn {
    QString Name;
    TvDBDColumnParams Params;
    int32_t Kind = 0;
    TvDBDParamType ParamType = ptIn;
};

// Holder is the table with the foreign key, Referenced the one it points to. Fields and RefFields
// pair up by index, and nothing here checks that they are equally long, which lets tests supply
// uneven lists.
struct TFakeRelation {
    QString Holder;
    QString Referenced;
    QStringList Fields;
    QStringList RefFields;
    QString DisplayName;
};

class TFakeHost {
public:
    // std::map keeps its keys sorted, so objects and relations are reported in name order whatever
    // order they were added in.
    std::map<QString, std::vector<TFakeColumn>> Tables, Views, Procs;
    std::map<QString, TFakeRelation> Relations;
    // The procedures that are functions.
    QStringList FunctionNames{QStringLiteral("ORDER_TOTAL")};
    // One table whose description comes in one piece.
    QString MetadataTable;
    TvDBDEntityMetadata Metadata;
    // Counts each request for a table column's parameters, including those for unknown columns.
    // View and procedure requests are not counted.
    int ColumnQueries = 0;

    // The flags are positional: key, foreign key, not null, auto-increment, unique. Col("ID",
    // "INTEGER", true, false, true) is thus a required key column that is no foreign key.
    static TFakeColumn Col(const QString& name, const QString& type, bool pk = false,
                           bool fk = false, bool notNull = false, bool autoInc = false,
                           bool unique = false)
    {
        TFakeColumn c;
        c.Name = name;
        c.Params.DataType = type;
        c.Params.PrimaryKey = pk;
        c.Params.ForeignKey = fk;
        c.Params.NotNull = notNull;
        c.Params.IsAutoInc = autoInc;
        c.Params.Unique = unique;
        return c;
    }
    static TFakeColumn Param(const QString& name, const QString& type, TvDBDParamType dir)
    {
        TFakeColumn c;
        c.Name = name;
        c.Params.DataType = type;
        // Kind is passed on with the name by the list callbacks, which is how a parameter differs
        // from a column there.
        c.Kind = 1;
        c.ParamType = dir;
        return c;
    }

    // The usual database of the tests.
    TFakeHost()
    {
        Tables[QStringLiteral("CUSTOMERS")] = {
            Col("ID", "INTEGER", true, false, true, true), Col("NAME", "VARCHAR(40)", false, false, true),
            Col("EMAIL", "VARCHAR(80)", false, false, false, false, true), Col("NOTE", "")};
        Tables[QStringLiteral("ORDERS")] = {
            Col("ORDER_ID", "INTEGER", true, false, true), Col("CUSTOMER_ID", "INTEGER", false, true, true),
            Col("AMOUNT", "NUMERIC(15,2)")};
        // ORDER_ID is both part of the key and a foreign key, so the relation to ORDERS lies
        // within the key. CUSTOMER_ID in ORDERS is a required column outside the key, which gives
        // the tests the other kind.
        Tables[QStringLiteral("ORDER_LINES")] = {
            Col("ORDER_ID", "INTEGER", true, true, true), Col("LINE_NO", "SMALLINT", true, false, true),
            Col("QTY", "INTEGER")};
        Views[QStringLiteral("V_BIG_ORDERS")] = {Col("ORDER_ID", "INTEGER", true, false, true),
                                                 Col("AMOUNT", "NUMERIC(15,2)")};
        Procs[QStringLiteral("ADD_ORDER")] = {Param("CUSTOMER_ID", "INTEGER", ptIn),
                                              Param("AMOUNT", "NUMERIC(15,2)", ptInOut),
                                              Param("NEW_ID", "INTEGER", ptOut)};
        // Functions live in the same map as procedures; being named in FunctionNames is what makes
        // this one a function.
        Procs[QStringLiteral("ORDER_TOTAL")] = {Param("ORDER_ID", "INTEGER", ptIn),
                                                Param("RESULT", "NUMERIC(15,2)", ptReturn)};
        Relations[QStringLiteral("FK_ORDERS_CUSTOMERS")] = {
            "ORDERS", "CUSTOMERS", {"CUSTOMER_ID"}, {"ID"}, "FK_ORDERS_CUSTOMERS"};
        Relations[QStringLiteral("ORDER_LINES:0")] = {"ORDER_LINES", "ORDERS", {"ORDER_ID"},
                                                      {"ORDER_ID"}, "ORDER_LINES:0"};
    }

    // Compares names exactly, including case, and returns null for an unknown object or column.
    // The pointer leads into the map's vector, so it holds only until that vector is changed.
    const TFakeColumn* Find(const std::map<QString, std::vector<TFakeColumn>>& objects,
                            const QString& obj, const QString& name) const
    {
        const auto it = objects.find(obj);
        if (it == objects.end())
            return nullptr;
        for (const TFakeColumn& c : it->second)
            if (c.Name == name)
                return &c;
        return nullptr;
    }

    // The object lists: every table, view, procedure and function the database has.
    void InstallLists(TvDBDHostModel& model)
    {
        model.GetTablesList = [this](QObject*, QStringList& s) {
            for (const auto& [name, columns] : Tables)
                s << name;
        };
        model.GetViewsList = [this](QObject*, QStringList& s) {
            for (const auto& [name, columns] : Views)
                s << name;
        };
        model.GetProcsList = [this](QObject*, QStringList& s) {
            // Together with GetFuncsList this splits Procs in two, so each entry appears in
            // exactly one of the lists.
            for (const auto& [name, params] : Procs)
                if (!FunctionNames.contains(name))
                    s << name;
        };
        model.GetFuncsList = [this](QObject*, QStringList& s) {
            for (const auto& [name, params] : Procs)
                if (FunctionNames.contains(name))
                    s << name;
        };
    }

    void Install(TvDBDHostModel& model)
    {
        // Builds the same callback for three maps. It keeps the map's address and not a copy, so
        // later changes are seen; an unknown object adds no names.
        auto lister = [this](std::map<QString, std::vector<TFakeColumn>>* objects) {
            return [objects](QObject*, const QString& obj, TvDBDNameList& s) {
                const auto it = objects->find(obj);
                if (it != objects->end())
                    for (const TFakeColumn& c : it->second)
                        s.Add(c.Name, c.Kind);
            };
        };
        model.GetTableColsList = lister(&Tables);
        model.GetViewFieldsList = lister(&Views);
        model.GetProcParamsList = lister(&Procs);
        model.GetTableColumnParams = [this](QObject*, const QString& t, const QString& f,
                                            TvDBDColumnParams& p) {
            ++ColumnQueries;
            // An unknown column leaves p as the caller passed it. The other parameter callbacks
            // below treat a miss in the same way.
            if (const TFakeColumn* c = Find(Tables, t, f))
                p = c->Params;
        };
        model.GetViewColumnParams = [this](QObject*, const QString& v, const QString& f,
                                           QString& type, QString& domain) {
            if (const TFakeColumn* c = Find(Views, v, f)) {
                type = c->Params.DataType;
                domain = c->Params.Domain;
            }
        };
        model.GetViewColumnParamsEx = [this](QObject*, const QString& v, const QString& f,
                                             TvDBDColumnParams& p) {
            if (const TFakeColumn* c = Find(Views, v, f))
                p = c->Params;
        };
        model.GetProcParamParams = [this](QObject*, const QString& proc, const QString& name,
                                          TvDBDParamType& dir, QString& type, QString& domain) {
            if (const TFakeColumn* c = Find(Procs, proc, name)) {
                dir = c->ParamType;
                type = c->Params.DataType;
                domain = c->Params.Domain;
            }
        };
        model.GetRelationNames = [this](QObject*, const QString& obj, TvDBDNameList& s) {
            for (const auto& [name, rel] : Relations)
                if (rel.Holder == obj)
                    s.Add(name);
        };
        model.GetRelationParams = [this](QObject*, const QString& name, const QString& holder,
                                         TvDBDRelationParams& p) {
            const auto it = Relations.find(name);
            // The holder has to match as well as the name. Otherwise p, including Found, stays
            // untouched, and that is how the caller learns that the relation is gone.
            if (it == Relations.end() || it->second.Holder != holder)
                return;
            p.Found = true;
            p.FKTable = it->second.Referenced;
            p.Fields = it->second.Fields;
            p.RefFields = it->second.RefFields;
            p.RelDisplayName = it->second.DisplayName;
        };
    }
};

} // namespace harlock::testing
