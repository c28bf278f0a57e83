/*
 * Creates the log with POSIX calls so that the mode applies from creation on; every failure is
 * silent.
 */
#include "sqleditor/SQLLogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace harlock {

void CreateSQLLogFile(const QString& fileName, bool unicode)
{
    if (QFile::exists(fileName))
        return;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    const QByteArray path = QFile::encodeName(fileName);
    // O_EXCL makes the open fail if the file appeared since the check above, which leaves its
    // content alone.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (unicode) {
        const char bom[2] = {'\xFF', '\xFE'};
        [[maybe_unused]] const auto written = ::write(fd, bom, 2);
    }
    ::close(fd);
}

} // namespace harlock
