#pragma once

// A small writer of Jet 4 database files (".mdb", and ".accdb" by the header's version
// byte) for test fixtures: one catalog, tables of boolean, long, currency, double,
// date/time, text, memo and OLE columns with nulls, no indexes. Values are stored inline;
// texts in UCS-2. A fixture counts only after mdbtools reads it back as written.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

namespace harlock::testsupport {

struct TJetColumn {
    enum TKind { Bool, Long, Money, Double, DateTime, Text, Memo, Ole };
    QString Name;
    TKind Kind = Text;
    int Chars = 50; // Text
    bool AutoNumber = false;
};

// A null QVariant is Null. Bool: bool; Long: int; Money: double (four decimals);
// Double: double; DateTime: QDateTime; Text and Memo: QString; Ole: QByteArray.
struct TJetTable {
    QString Name;
    std::vector<TJetColumn> Columns;
    std::vector<std::vector<QVariant>> Rows;
    // Flagged as a system table in the catalog.
    bool System = false;
};

struct TJetOptions {
    // 1: Jet 4 (".mdb"); 2 and up: the ACE formats (".accdb").
    int Version = 1;
    // An ACE file that carries an encryption header.
    bool EncryptedAce = false;
};

QByteArray WriteJet4(const std::vector<TJetTable>& tables, const TJetOptions& options = {});

} // namespace harlock::testsupport
