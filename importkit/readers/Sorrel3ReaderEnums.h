#pragma once

// The stored enumerations of the XML, XML-document and Access readers.

#include <QObject>

namespace harlock::sorrel {

struct TReaderEnums {
    Q_GADGET
public:
    // The kind of an XML file of rows: a data packet or an Access XML export.
    enum TSlXMLDocType : int { xtDataPacket2, xtAccess, xtUndefined };
    Q_ENUM(TSlXMLDocType)
    // Where the columns of a selected node come from.
    enum TXMLDataLocation : int { tlAttributes, tlSubNodes };
    Q_ENUM(TXMLDataLocation)
    // An Access import reads a table or the result of a query.
    enum TSorrelAccessSourceType : int { isTable, isSQL };
    Q_ENUM(TSorrelAccessSourceType)
};
using TSlXMLDocType = TReaderEnums::TSlXMLDocType;
using TXMLDataLocation = TReaderEnums::TXMLDataLocation;
using TSorrelAccessSourceType = TReaderEnums::TSorrelAccessSourceType;

} // namespace harlock::sorrel
