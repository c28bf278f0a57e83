#pragma once

#include "sqlparse/script/PrecompilerError.h"

#include <QString>
#include <QStringList>

namespace harlock {

class TIFDatabase;
class TIFParameters;

// Checks an edited procedure or function without the server: the header,
// declarations and body run together behind CREATE PROCEDURE (CREATE OR ALTER
// PROCEDURE where the server and odoCreateOrAlter allow, CREATE FUNCTION) and
// the name, or the body alone when the header and declarations are blank. On
// success the parameters and variables are refilled in declaration order
// (changed ones record an alteration), the header, declarations and body lists
// are rewritten, definition receives the checked text and name the declared
// name; on failure only the error changes. The error's line counts from the
// CREATE line, which also holds the first header line.
bool ParseProcedureSource(TIFDatabase* database, bool isFunction, QStringList& header,
                          TPrecompilerError& error, QString& definition, QString& name,
                          TIFParameters* variables, TIFParameters* outputs, TIFParameters* inputs,
                          QStringList& body, QStringList& declarations);

// Precompiles a module text and refills the variables collection from its
// declarations (the variables must belong to a database).
bool ParseBodyVariables(TIFParameters* variables, const QString& text, TPrecompilerError& error,
                        bool& hasSuspend);

} // namespace harlock
