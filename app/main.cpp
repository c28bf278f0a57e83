#include "platform/Registry.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Harlock"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HARLOCK_VERSION));
    QTextStream out(stdout);
    out << "Harlock " << QCoreApplication::applicationVersion() << Qt::endl;
    out << "Registry file: " << harlock::RegistryFileName() << Qt::endl;
    return 0;
}
