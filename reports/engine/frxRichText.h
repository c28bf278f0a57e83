#pragma once

// Rich views of report documents: the RTF they hold, and SQL shown with its syntax
// highlighted (the SQL export's HTML, turned into RTF).

#include <QByteArray>
#include <QString>

namespace harlock {

class TSQLUniSyn;
class TfrxComponent;

// The RTF of SQL with its syntax highlighted; the export's own analyzer when none is given.
QByteArray frxSqlRichText(const QString& sql, TSQLUniSyn* analyzer = nullptr);
// The RTF a rich view shows.
QByteArray frxRichText(const TfrxComponent& view);
void frxSetRichText(TfrxComponent& view, const QByteArray& rtf);

} // namespace harlock
