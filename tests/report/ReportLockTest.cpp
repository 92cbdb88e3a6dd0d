// The report lock shared by the accounts that run reports on one computer:
// under the kernel's protection of files in sticky world-writable folders
// (fs.protected_regular), as a stock Debian 12 has it, against an account
// that must not take it, and at names that are not a lock file. The tests
// run as root: they switch the setting for their own length, act as another
// account in a child process and leave files owned by another account.
#include "report/output/ReportLock.h"
#include "report/model/ReportErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kSetting = "/proc/sys/fs/protected_regular";

std::string readSetting() {
    std::ifstream in(kSetting);
    std::string value;
    in >> value;
    return value;
}

bool writeSetting(const std::string& value) {
    std::ofstream out(kSetting);
    out << value << '\n';
    out.flush();
    return bool(out);
}

/// Sets fs.protected_regular for the life of the object and puts the old
/// value back afterwards, whatever the test's outcome.
class ProtectedRegular {
public:
    explicit ProtectedRegular(const std::string& value) : m_old(readSetting()) {
        m_ok = !m_old.empty() && writeSetting(value) && readSetting() == value;
    }
    ~ProtectedRegular() {
        if (!m_old.empty())
            writeSetting(m_old);
    }
    bool ok() const { return m_ok; }

private:
    std::string m_old;
    bool m_ok = false;
};

} // namespace

TEST(ReportLock, AnotherAccountsLockFileInAStickyFolderIsUsed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to change fs.protected_regular";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ProtectedRegular setting("2");
    if (!setting.ok())
        GTEST_SKIP() << "fs.protected_regular cannot be set here";

    // A folder like /tmp (owned by root, sticky, writable by all) holding
    // the lock file that a run of another account left there.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zemt-lock-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = dir.path().toLocal8Bit();
    ASSERT_EQ(::chmod(folder.constData(), 01777), 0);
    const QString path = dir.filePath(QStringLiteral("report.lock"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QByteArray native = path.toLocal8Bit();
    ASSERT_EQ(::chmod(native.constData(), 0644), 0); // as another account's umask leaves it
    ASSERT_EQ(::chown(native.constData(), nobody->pw_uid, nobody->pw_gid), 0);

    TReportLock lock(path);
    try {
        EXPECT_TRUE(lock.acquire(std::chrono::milliseconds(0)));
    } catch (const Exception& e) {
        ADD_FAILURE() << e.what(); // "Permission denied" before the mend
    }
    EXPECT_TRUE(lock.held());
    lock.release();

    // A lock file this account creates is open to every other account.
    const QString fresh = dir.filePath(QStringLiteral("fresh.lock"));
    TReportLock creator(fresh);
    ASSERT_TRUE(creator.acquire(std::chrono::milliseconds(0)));
    struct stat st {};
    ASSERT_EQ(::stat(fresh.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
}

namespace {

/// A child process that, as the account `who`, opens or creates the lock
/// file with mode 0600 and holds an exclusive lock on it until the object
/// goes. tookLock() says whether it got that far.
class ForeignHolder {
public:
    ForeignHolder(const passwd& who, const QString& path) {
        int ready[2];
        int done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0)
            return;
        const QByteArray native = path.toLocal8Bit();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            char result = 'n';
            if (::setgroups(0, nullptr) == 0 && ::setgid(who.pw_gid) == 0 &&
                ::setuid(who.pw_uid) == 0) {
                int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK);
                if (fd < 0)
                    fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NONBLOCK, 0600);
                if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
                    result = 'y';
            }
            (void)!::write(ready[1], &result, 1);
            char ignored;
            (void)!::read(done[0], &ignored, 1); // holds until the test closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        m_done = done[1];
        char result = 'n';
        m_answered = ::read(ready[0], &result, 1) == 1;
        m_tookLock = result == 'y';
        ::close(ready[0]);
    }
    ~ForeignHolder() {
        if (m_done >= 0)
            ::close(m_done);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    bool answered() const { return m_answered; }
    bool tookLock() const { return m_tookLock; }

private:
    pid_t m_pid = -1;
    int m_done = -1;
    bool m_answered = false;
    bool m_tookLock = false;
};

/// What a report run of the account `who` meets at the lock: the engine's
/// message, or "taken" / "busy".
std::string lockOutcomeAs(const passwd& who, const QString& path) {
    int out[2];
    if (::pipe(out) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        std::string outcome = "could not become the account";
        if (::setgroups(0, nullptr) == 0 && ::setgid(who.pw_gid) == 0 &&
            ::setuid(who.pw_uid) == 0) {
            try {
                TReportLock lock(path);
                outcome = lock.acquire(std::chrono::milliseconds(0)) ? "taken" : "busy";
            } catch (const Exception& e) {
                outcome = e.what();
            }
        }
        (void)!::write(out[1], outcome.data(), outcome.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string outcome;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        outcome.append(buffer, size_t(n));
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    return outcome;
}

} // namespace

// The lock every report run takes lives where an account that may not run
// reports can neither create the file (with a mode that shuts others out)
// nor hold a lock on it: the account that runs reports still gets it, and
// the other account's run says why it cannot have it.
TEST(ReportLock, AnAccountOutsideTheOperatorsCannotTakeTheLock) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another account";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const QString path = TReportLock::defaultPath();
    struct stat before {};
    const bool existed = ::lstat(path.toLocal8Bit().constData(), &before) == 0;

    ForeignHolder foreign(*nobody, path);
    ASSERT_TRUE(foreign.answered());
    EXPECT_FALSE(foreign.tookLock()) << "nobody locked " << path.toStdString();
    TReportLock lock(path);
    try {
        EXPECT_TRUE(lock.acquire(std::chrono::milliseconds(0)));
    } catch (const Exception& e) {
        ADD_FAILURE() << e.what();
    }
    struct stat after {};
    if (!existed && ::lstat(path.toLocal8Bit().constData(), &after) == 0) {
        EXPECT_NE(after.st_uid, nobody->pw_uid) << "nobody created " << path.toStdString();
    }
    // A report run of that account is told why, rather than waiting.
    EXPECT_NE(lockOutcomeAs(*nobody, path).find("is not open to this account"), std::string::npos)
        << lockOutcomeAs(*nobody, path);
}

// Names where no lock can be taken are refused with a message that says
// what to mend, and nothing is created or locked through a link.
TEST(ReportLock, NamesThatAreNoLockFileAreRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("dangling.lock"))));
    {
        QFile file(dir.filePath(QStringLiteral("existing")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("existing")),
                            dir.filePath(QStringLiteral("link.lock"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.lock")));

    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"missing/report.lock", "does not exist"},
        {"dangling.lock", "symbolic link"},
        {"link.lock", "symbolic link"},
        {"folder.lock", "folder.lock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TReportLock lock(dir.filePath(QString::fromLatin1(c.name)));
        try {
            lock.acquire(std::chrono::milliseconds(0));
            ADD_FAILURE() << "the lock was taken";
        } catch (const EReportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_FALSE(lock.held());
    }
    EXPECT_FALSE(QFileInfo::exists(target)) << "a lock file was created through a link";
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("missing"))).exists());
}
