/*
 * Lets tests describe table columns in memory: Add builds a data set without rows, and Install
 * answers the builder's field requests with pointers into the map.
 */
#pragma once

// Columns a host hands the query control, by table name: memory data sets that stay here.

#include "platform/db/MemData.h"
#include "querybuilder/QBWindow.h"

#include <map>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace harlock::test {

struct TFieldSource {
    std::map<QString, std::unique_ptr<TdxMemData>> Tables;
    void Add(const QString& name, const QList<QPair<QString, TFieldType>>& columns)
    {
        auto data = std::make_unique<TdxMemData>();
        // Only strings need a length, and they all get 20.
        for (const auto& [column, type] : columns)
            data->FieldDefs().Add(column, type, type == ftString ? 20 : 0);
        Tables[name] = std::move(data);
    }
    void Install(TCustomQueryBuilder& builder)
    {
        builder.OnGetTableFieldsW = [this](const QString& name, TDataSet*& data) {
            // The requested name is raised to upper case but Add stores names as given, so tables
            // must be added in upper case.
            auto it = Tables.find(name.toUpper());
            data = it == Tables.end() ? nullptr : it->second.get();
        };
    }
};

} // namespace harlock::test
