#pragma once

// Extract Database templates (".emt"): the wizard's choices as INI text.

#include "reports/ExtractMetadataRun.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace harlock {

struct TExtractTemplate {
    QString Database;
    TExtractRunChoices Choices;
    QString ScriptCharset;
    bool LoadToEditor = false;
};

// The kinds of the object sections, with the built-in plural captions the sections are
// written under ("Tables" with keys "Table_0", …).
struct TExtractTemplateKind {
    TIFDBObject Kind;
    QString Caption;
};
const std::vector<TExtractTemplateKind>& ExtractTemplateKinds();

// Writes the template (an existing file is replaced; owner-only when it holds the
// password choice). kinds: the object kinds of the bound database; journals: whether
// it has journals (the journal key is written only then). Throws on failure.
void SaveExtractTemplate(const QString& fileName, const TExtractTemplate& data,
                         const QList<TIFDBObject>& kinds, bool journals);

// Reads a template over data (missing keys take the defaults of a fresh wizard).
// registered: the names the "Database" key may match (case-insensitive; data.Database
// becomes the registered spelling); localized: the current language's plural caption of
// a kind, under which a section is also looked for. Throws with the user's message when
// the file is missing or names an unknown database.
void LoadExtractTemplate(const QString& fileName, const QStringList& registered, bool journals,
                         const std::function<QString(TIFDBObject)>& localized,
                         TExtractTemplate& data);

} // namespace harlock
