#pragma once

// The well-formedness check of outside XML over libxml2: no network, no external
// entities, no DTD loading and no entity substitution. A document that declares an
// external entity is refused before anything could be fetched, and any attempt of the
// parser to load a resource is refused as well.

#include <QByteArray>
#include <QString>

#include <functional>

struct _xmlDoc;

namespace harlock {

// False with the parser's message (line number included) when the bytes are not
// well-formed XML or declare an external entity. The parser detects the encoding.
bool CheckXmlWellFormed(const QByteArray& bytes, QString* error = nullptr);
// The same for a text (handed to the parser as UTF-8, its declaration's encoding ignored).
bool CheckXmlTextWellFormed(const QString& text, QString* error = nullptr);
// Parses the bytes with the same set-up and hands the whole document to Use (freed
// afterwards); false with the parser's message when they are not well-formed. Blank
// text nodes are dropped unless keepBlanks (mixed content, where a blank between two
// elements is text).
bool ParseXmlDocument(const QByteArray& bytes, const std::function<void(_xmlDoc* doc)>& use,
                      QString* error = nullptr, bool keepBlanks = false);
// Installs, once per process, the loader that refuses every resource libxml2 would read
// (external subsets, entities, XInclude). Readers that parse outside XML themselves call it.
void InstallRefusingXmlLoader();
// Resource loads the parser asked for since the program started (all refused).
int RefusedXmlLoads();

} // namespace harlock
