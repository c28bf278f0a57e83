#pragma once

#include <QString>

namespace harlock {

// The text helpers of the HTML report.

// Markup of a plain text: & < > and " as entities.
QString EscapeHTML(const QString& s);
// A link text: markup-escaped, every space a non-breaking one.
QString EscapeText(const QString& s);
// A comment as markup: escaped, line breaks as "<br>".
QString CommentToHTML(const QString& s);
QString ToURLPath(const QString& s);
QString EscapeHash(const QString& s);
// The base file name of an object page made from its name.
QString MakeFileName(const QString& s);
// A file or link name part without the characters that break paths and links.
QString MakePathPart(const QString& s);
// An href attribute value of a relative page path: "\\" as "/"; "%", "#", quotes and angle
// brackets percent-coded; "&" as an entity.
QString MakeHref(const QString& path);

} // namespace harlock
