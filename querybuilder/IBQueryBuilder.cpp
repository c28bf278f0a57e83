/*
 * Connects each query's diagram to the full builder control that holds it. A query finds that
 * control by climbing its widget parents and hands it drags, drops and entered parameter rows,
 * which go on to callbacks that may be left unset. The dialect and the server kind are stored in
 * the parsers and their scanners, so the getters read them back from the template parser.
 */
#include "querybuilder/IBQueryBuilder.h"

#include "querybuilder/QBFloatPanel.h"
#include "querybuilder/QBFloatTable.h"
#include "widgets/core/DragRegistry.h"

#include <QDropEvent>

namespace harlock {

TIBQueryBuilder::TIBQueryBuilder(QWidget* parent)
    : TCustomQueryBuilder(parent, std::make_unique<TQBIBSelectParser>())
{
}

// A table EMPLOYEE with alias E and an open box gives EID for a field aliased EID, and E.ID for an
// unaliased field ID. Tables whose box is missing or closing add nothing, and neither do *
// entries.
void TIBQueryBuilder::ListQueryColumns(QStringList& list) const
{
    list.clear();
    auto add = [&list](const QString& name) {
        if (!list.contains(name))
            list << name;
    };
    auto output = [](uint8_t type) { return type == qptOutput || type == qptInputOutput; };
    TQBTableDefs* tables = Parser()->Tables;
    for (int t = 0; t < tables->Count(); ++t) {
        TQBTableDef* table = tables->Items(t);
        const QString qualifier = table->Alias.isEmpty() ? table->Name : table->Alias;
        TQBFloatBox* box = WorkArea()->FindBox(qualifier);
        if (box && box->Closing())
            continue;
        if (!box)
            continue;
        for (int f = 0; f < table->Fields->Count(); ++f) {
            TQBFieldDef* field = table->Fields->Items(f);
            if (field->GetName() == QLatin1String("*") || !output(field->ParamType))
                continue;
            if (!field->Alias.isEmpty() && field->Alias != field->GetName())
                add(field->Alias);
            else
                add(qualifier + u'.' + field->GetName());
        }
        if (!ListUnselectedColumns)
            continue;
        for (TQBListItem* row : box->Rows())
            if (row->RowKind == qrkField && !row->Defined())
                add(box->Alias() + u'.' + row->Name);
    }
}

namespace {

// The search starts at the parent and passes through whatever widgets lie between; null means the
// query stands outside a full control, and the callers then refuse or do nothing.
TInterBaseQueryBuilder* FullControlOf(QWidget* query)
{
    for (QWidget* w = query ? query->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* full = qobject_cast<TInterBaseQueryBuilder*>(w))
            return full;
    return nullptr;
}

} // namespace

void TIBQueryBuilder::DragOver(QDropEvent* event, const QPoint&, bool& accept)
{
    accept = false;
    const TDragPayload* payload = TDragRegistry::Find(event->mimeData());
    TInterBaseQueryBuilder* full = FullControlOf(this);
    if (payload && payload->Source && full && full->OnDragOver)
        accept = full->OnDragOver(payload->Source);
}

void TIBQueryBuilder::DragDrop(QDropEvent* event, const QPoint& point)
{
    const TDragPayload* payload = TDragRegistry::Find(event->mimeData());
    TInterBaseQueryBuilder* full = FullControlOf(this);
    if (!payload || !payload->Source || !full || !full->OnDragDrop)
        return;
    // mapFrom needs this control to be an ancestor of the viewport; ToArea then turns the viewport
    // point into the area point the handler expects.
    QWidget* viewport = WorkArea()->viewport();
    full->OnDragDrop(payload->Source, WorkArea()->ToArea(viewport->mapFrom(this, point)));
}

void TIBQueryBuilder::ParameterValue(TQBFloatBox* box, TQBListItem* row)
{
    TInterBaseQueryBuilder* full = FullControlOf(this);
    if (full && full->OnEnterProcParameter)
        full->OnEnterProcParameter(box, row);
}

void TIBQueryBuilder::SetFieldAlias(const QString& text, const QString& oldName, QString& newName)
{
    // The base call comes first because it may change newName, which is then searched for in ORDER
    // BY. If newName is TOTAL and sits at index 1, entry 1 becomes text; later duplicates stay.
    TCustomQueryBuilder::SetFieldAlias(text, oldName, newName);
    const int at = Parser()->OrderBy->indexOf(newName);
    if (at >= 0 && !newName.isEmpty())
        (*Parser()->OrderBy)[at] = text;
}

TInterBaseQueryBuilder::TInterBaseQueryBuilder(QWidget* parent)
    : TFullQueryBuilder(parent, [] { return CreateParser(); },
                        [](QWidget* owner) -> TCustomQueryBuilder* { return new TIBQueryBuilder(owner); })
{
}

std::unique_ptr<TQBSelectParser> TInterBaseQueryBuilder::CreateParser()
{
    return std::make_unique<TQBIBSelectParser>();
}

uint8_t TInterBaseQueryBuilder::SQLDialect() const
{
    auto* scanner = dynamic_cast<TQBIBScanner*>(TemplateParser()->Scanner);
    return scanner ? scanner->Dialect : uint8_t(qibDialect1);
}

void TInterBaseQueryBuilder::SetSQLDialect(uint8_t value)
{
    if (auto* scanner = dynamic_cast<TQBIBScanner*>(TemplateParser()->Scanner))
        scanner->Dialect = value;
    // Every query's parser has its own scanner, so setting the template alone would leave open
    // queries reading their text in the former dialect.
    for (int i = 0; i < QueryCount(); ++i)
        if (auto* scanner = dynamic_cast<TQBIBScanner*>(Query(i)->Parser()->Scanner))
            scanner->Dialect = value;
}

uint8_t TInterBaseQueryBuilder::SQLServer() const
{
    auto* parser = dynamic_cast<TQBIBSelectParser*>(TemplateParser());
    return parser ? parser->SQLServer : uint8_t(qssDontCare);
}

void TInterBaseQueryBuilder::SetSQLServer(uint8_t value)
{
    if (auto* parser = dynamic_cast<TQBIBSelectParser*>(TemplateParser()))
        parser->SQLServer = value;
}

} // namespace harlock
