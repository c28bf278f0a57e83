#pragma once

#include <QObject>

// Stand-ins named like model classes, for the class-based code tables.
namespace fake {
class TIFConstraint : public QObject {
    Q_OBJECT
};
class TIFPrimary : public TIFConstraint {
    Q_OBJECT
};
class TIFForeign : public TIFConstraint {
    Q_OBJECT
};
class TIFConstraintItem : public QObject {
    Q_OBJECT
};
class TIFProcedure : public QObject {
    Q_OBJECT
};
class TIFFunction : public TIFProcedure {
    Q_OBJECT
};
class TIFTrigger : public QObject {
    Q_OBJECT
};
class TIFDBTrigger : public TIFTrigger {
    Q_OBJECT
};
} // namespace fake
