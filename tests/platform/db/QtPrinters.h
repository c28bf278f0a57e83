/*
 * Defines PrintTo overloads in Qt's namespace, where GoogleTest finds them by argument-dependent
 * lookup, so that a failed comparison shows texts and a variant's type name.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

// Readable GoogleTest output for Qt values.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << v.metaType().name() << '(' << v.toString().toStdString() << ')';
}
QT_END_NAMESPACE
