#include "report/output/ReportLock.h"
#include "report/model/ReportErrors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void throwLockError(const QString& text) {
    throw EReportError(text.toStdString());
}

QString systemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Names the folder when the folder is what stands in the way (missing, or
// closed to this account): that is what the administrator has to mend, and
// the file's own name would send them looking for a file.
[[noreturn]] void throwOpenError(const QString& path, int error) {
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray nativeFolder = folder.toLocal8Bit();
    if (error == ENOENT || error == ENOTDIR)
        throwLockError(
            QStringLiteral("The report lock folder \"%1\" does not exist. Reports cannot "
                           "run until it is created")
                .arg(folder));
    if (error == EACCES && ::access(nativeFolder.constData(), W_OK | X_OK) != 0)
        throwLockError(
            QStringLiteral("The report lock folder \"%1\" is not open to this account. %2")
                .arg(folder, systemMessage(error)));
    if (error == ELOOP)
        throwLockError(
            QStringLiteral("The report lock file \"%1\" is a symbolic link, which is not "
                           "followed")
                .arg(path));
    throwLockError(QStringLiteral("Cannot open the report lock file \"%1\". %2")
                       .arg(path, systemMessage(error)));
}

// O_NONBLOCK keeps a FIFO planted at the name from stopping the program in
// open(); flock does not look at it.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// An existing file is opened without O_CREAT: in a sticky folder the kernel
// refuses O_CREAT on a file another account owns (protected_regular), even
// though the file itself may be opened.
int openExisting(const QByteArray& native) {
    int fd = ::open(native.constData(), O_RDWR | kOpenFlags);
    if (fd < 0 && errno == EACCES) // flock needs no write access
        fd = ::open(native.constData(), O_RDONLY | kOpenFlags);
    return fd;
}

int createNew(const QByteArray& native) {
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0660);
    if (fd >= 0)
        ::fchmod(fd, 0660); // past the umask: the other operators' programs share this lock
    return fd;
}

int regularFileOnly(int fd, const QString& path) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        return fd;
    ::close(fd);
    throwLockError(QStringLiteral("The report lock file \"%1\" is not a regular file").arg(path));
}

// Opens the lock file, creating it when nobody has yet; never through a
// symbolic link, whoever put one at the name.
int openLockFile(const QString& path) {
    const QByteArray native = path.toLocal8Bit();
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = openExisting(native);
        if (fd >= 0)
            return regularFileOnly(fd, path);
        if (errno != ENOENT)
            throwOpenError(path, errno);
        fd = createNew(native);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) // EEXIST: another program created it just now
            throwOpenError(path, errno);
    }
    throwOpenError(path, EEXIST);
}

QString& lockPath() {
    // A folder that only the accounts allowed to run reports can create or
    // lock a file in (the build's setting): in a folder open to all, any
    // account could take the lock first and hold it for good.
    static QString path = QStringLiteral(ZEMT_LOCK_DIR "/report-data-communication.lock");
    return path;
}

} // namespace

QString TReportLock::defaultPath() {
    return lockPath();
}
void TReportLock::setDefaultPath(const QString& path) {
    lockPath() = path;
}

TReportLock::TReportLock(QString path) : m_path(std::move(path)) {}

TReportLock::~TReportLock() {
    release();
}

bool TReportLock::acquire(std::chrono::milliseconds timeout) {
    if (held())
        return true;
    const int fd = openLockFile(m_path);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int err = errno;
            ::close(fd);
            throwLockError(
                QStringLiteral("Cannot lock \"%1\". %2").arg(m_path, systemMessage(err)));
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    ::close(fd);
    return false;
}

void TReportLock::release() {
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
