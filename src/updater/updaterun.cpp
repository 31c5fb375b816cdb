// The update, one step after the other, driven by the event loop so that the dialog stays alive.
#include "updater/updaterun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QProcess>
#include <QTimer>
#include <filesystem>
#include <system_error>

#include "updater/updatersettings.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcUpdate, "qm.update", QtInfoMsg)

namespace {

std::filesystem::path fsPath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Renames over an existing file in one step where the system allows it.
bool replaceFile(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec)
        qCWarning(lcUpdate) << "cannot rename" << from << "to" << to << QString::fromStdString(ec.message());
    return !ec;
}

enum class Exchange { Done, Unsupported, Failed };

// Lets two files trade names in one step: at no instant is either name missing.
Exchange exchangeFiles(const QString& a, const QString& b)
{
#if defined(Q_OS_LINUX) && defined(RENAME_EXCHANGE)
    if (::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                    RENAME_EXCHANGE)
        == 0)
        return Exchange::Done;
    const int error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP)
        return Exchange::Unsupported; // a file system without it (some network ones)
    qCWarning(lcUpdate) << "cannot exchange" << a << "and" << b << qt_error_string(error);
    return Exchange::Failed;
#else
    Q_UNUSED(a);
    Q_UNUSED(b);
    return Exchange::Unsupported;
#endif
}

// Makes the names given in a directory survive a crash of the machine.
void syncDirectory(const QString& dir)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(dir);
#endif
}

// Copies a file and puts its bytes on the disk before returning: a file that is renamed into
// place afterwards is never a file whose contents are still only in memory.
bool copyDurably(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly)) {
        qCWarning(lcUpdate) << "cannot read" << from << in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcUpdate) << "cannot write" << to << out.errorString();
        return false;
    }
    bool ok = true;
    constexpr qint64 kChunk = 256 * 1024;
    while (ok) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty()) {
            ok = in.error() == QFileDevice::NoError;
            break;
        }
        ok = out.write(chunk) == chunk.size();
    }
    ok = ok && out.flush();
#ifdef Q_OS_UNIX
    ok = ok && ::fsync(out.handle()) == 0;
#endif
    if (!ok) {
        qCWarning(lcUpdate) << "cannot copy" << from << "to" << to << out.errorString() << in.errorString();
        out.close();
        QFile::remove(to);
    }
    return ok;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

constexpr QFileDevice::Permissions kProgramPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
    | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::ExeOther;

} // namespace

UpdateRun::UpdateRun(const Setup& setup, QObject* parent) : QObject(parent), m_setup(setup)
{
    m_program = m_setup.programDirectory + UpdaterSettings::programFileName();
    m_oldProgram = m_setup.programDirectory + UpdaterSettings::oldProgramFileName();
    m_staged = m_setup.programDirectory + QLatin1Char('.') + UpdaterSettings::programFileName()
               + QStringLiteral(".update");
}

QString UpdateRun::versionText(VersionReader::Version v)
{
    return QStringLiteral("%1.%2.%3.%4").arg(v.high >> 16).arg(v.high & 0xFFFF).arg(v.low >> 16).arg(v.low & 0xFFFF);
}

void UpdateRun::start()
{
    // What a run that was killed left under the temporary name is no program in use (the lock
    // keeps a second run away).
    if (QFileInfo::exists(m_staged))
        QFile::remove(m_staged);
    // The published folder by the messenger's own rule, so that a path the messenger accepted
    // (without a trailing separator, or naming the program itself) is the folder copied from.
    m_updateDirectory = UpdaterSettings::updateDirectory(m_setup.updatePath);
    const VersionReader::Version local = VersionReader::read(m_program);
    if (!m_updateDirectory.isEmpty()) {
        m_published = m_updateDirectory + UpdaterSettings::programFileName();
        m_publishedVersion = VersionReader::read(m_published);
    }
    if (!local.isNull() && !m_publishedVersion.isNull())
        Q_EMIT versionsFound(versionText(local), versionText(m_publishedVersion));
    if (local.isNull() || m_updateDirectory.isEmpty() || m_publishedVersion.isNull()
        || !VersionReader::isNewer(m_publishedVersion, local)) {
        Q_EMIT message(UpdaterStrings::AlreadyLatest, {}, Severity::Information);
        Q_EMIT finished(false);
        return;
    }
    Q_EMIT stepFinished(1);
    progress(1);
    fetchNewProgram();
}

void UpdateRun::progress(int stepsDone)
{
    Q_EMIT progressed(stepsDone);
}

void UpdateRun::fetchNewProgram()
{
    // Staged beside the old program while that still runs: a copy that fails or comes out
    // different changes nothing at all.
    const bool ok = copyDurably(m_published, m_staged) && VersionReader::read(m_staged) == m_publishedVersion
                    && QFile::setPermissions(m_staged, kProgramPermissions);
    if (!ok) {
        QFile::remove(m_staged);
        fail(UpdaterStrings::CouldNotCopy, {native(m_published), native(m_program)});
        return;
    }
    progress(2);
    Q_EMIT checkpoint(QStringLiteral("fetched"));
    m_waitedMs = 0;
    pollMessenger();
}

void UpdateRun::pollMessenger()
{
    // Asked again at every round while it still listens, as it may be busy the first time.
    const bool listening = messengerAnswers(true);
    const bool running = listening || messengerProcessAlive();
    if (running && m_waitedMs < m_setup.quitWaitMs) {
        m_waitedMs += kQuitPollMs;
        QTimer::singleShot(kQuitPollMs, this, &UpdateRun::pollMessenger);
        return;
    }
    if (running) {
        // Replaced under a running messenger, the old one would go on running (and a new copy
        // would hand over to it and end): nothing is replaced.
        qCWarning(lcUpdate) << "the messenger did not end within" << m_setup.quitWaitMs << "ms";
        QFile::remove(m_staged);
        fail(UpdaterStrings::StillRunning, {});
        return;
    }
    Q_EMIT stepFinished(2);
    progress(3);
    m_renameAttempts = 0;
    exchangePrograms();
}

void UpdateRun::exchangePrograms()
{
    if (!QFileInfo::exists(m_program)) {
        // Nothing to keep: the new program simply takes the name.
        if (!replaceFile(m_staged, m_program)) {
            QFile::remove(m_staged);
            fail(UpdaterStrings::CouldNotCopy, {native(m_published), native(m_program)});
            return;
        }
        syncDirectory(m_setup.programDirectory);
        progress(5);
        copyLanguageModules();
        return;
    }
    switch (m_setup.exchange ? exchangeFiles(m_staged, m_program) : Exchange::Unsupported) {
    case Exchange::Done:
        // The new program runs under its name; the old one waits under the temporary one.
        m_oldAt = m_staged;
        syncDirectory(m_setup.programDirectory);
        progress(4);
        Q_EMIT checkpoint(QStringLiteral("exchanged"));
        if (!replaceFile(m_staged, m_oldProgram)) {
            putOldProgramBack();
            fail(UpdaterStrings::CouldNotRename, {native(m_program), native(m_oldProgram)});
            return;
        }
        m_oldAt = m_oldProgram;
        break;
    case Exchange::Unsupported: {
        // The old program gets its second name first (a hard link, else a copy), then the new
        // one is renamed over the first: the name is never free.
        QFile::remove(m_oldProgram);
        std::error_code ec;
        std::filesystem::create_hard_link(fsPath(m_program), fsPath(m_oldProgram), ec);
        if (ec && !copyDurably(m_program, m_oldProgram)) {
            QFile::remove(m_staged);
            fail(UpdaterStrings::CouldNotRename, {native(m_program), native(m_oldProgram)});
            return;
        }
        if (ec)
            QFile::setPermissions(m_oldProgram, kProgramPermissions);
        syncDirectory(m_setup.programDirectory);
        if (!replaceFile(m_staged, m_program)) {
            // The old program still has its name (and now the second one too).
            QFile::remove(m_staged);
            fail(UpdaterStrings::CouldNotCopy, {native(m_published), native(m_program)});
            return;
        }
        m_oldAt = m_oldProgram;
        progress(4);
        break;
    }
    case Exchange::Failed:
        // Busy or protected; tried again for a while, then the user is told.
        if (++m_renameAttempts < kRenameAttempts) {
            QTimer::singleShot(kRenameRetryMs, this, &UpdateRun::exchangePrograms);
            return;
        }
        QFile::remove(m_staged);
        fail(UpdaterStrings::CouldNotRename, {native(m_program), native(m_oldProgram)});
        return;
    }
    syncDirectory(m_setup.programDirectory);
    progress(5);
    Q_EMIT checkpoint(QStringLiteral("renamed"));
    copyLanguageModules();
}

bool UpdateRun::putOldProgramBack()
{
    // Renamed over the new one in one step: the name stays taken throughout.
    if (m_oldAt.isEmpty() || !replaceFile(m_oldAt, m_program))
        return false;
    m_oldAt.clear();
    syncDirectory(m_setup.programDirectory);
    return true;
}

void UpdateRun::copyLanguageModules()
{
    const QStringList modules = QDir(m_updateDirectory)
                                    .entryList({QStringLiteral("Lang???.qm")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : modules) {
        const QString from = m_updateDirectory + name;
        const QString to = m_setup.programDirectory + name;
        const QString staged = m_setup.programDirectory + QLatin1Char('.') + name + QStringLiteral(".update");
        const QFileInfo target(to);
        // A module the user protected against writing stays as it is, and is reported.
        bool ok = !target.exists() || (target.isFile() && target.isWritable());
        if (ok) {
            QFile::remove(staged);
            ok = copyDurably(from, staged) && replaceFile(staged, to);
            if (!ok)
                QFile::remove(staged);
        }
        if (!ok)
            Q_EMIT message(UpdaterStrings::CouldNotCopy, {native(from), native(to)}, Severity::Exclamation);
    }
    syncDirectory(m_setup.programDirectory);
    progress(6);
    Q_EMIT stepFinished(3);
    Q_EMIT checkpoint(QStringLiteral("copied"));
    startNewProgram();
}

void UpdateRun::startNewProgram()
{
    if (QProcess::startDetached(m_program, QStringList(), m_setup.programDirectory)) {
        progress(kSteps);
        Q_EMIT message(UpdaterStrings::Finished, {}, Severity::Information);
        Q_EMIT finished(true);
        return;
    }
    qCWarning(lcUpdate) << "cannot start" << m_program;
    // A new program that does not start is no update: the old one goes back and runs again.
    if (putOldProgramBack()) {
        QProcess::startDetached(m_program, QStringList(), m_setup.programDirectory);
        fail(UpdaterStrings::CouldNotStartOldBack, {native(m_program)});
    } else {
        fail(UpdaterStrings::CouldNotStart, {native(m_program)});
    }
}

void UpdateRun::fail(UpdaterStrings::Id id, const QStringList& args)
{
    Q_EMIT message(id, args, Severity::Error);
    Q_EMIT finished(false);
}

bool UpdateRun::messengerAnswers(bool sendQuit) const
{
    if (m_setup.serverName.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_setup.serverName);
    if (!socket.waitForConnected(1000))
        return false;
    if (sendQuit) {
        socket.write("QUIT\n");
        socket.waitForBytesWritten(1000);
    }
    socket.disconnectFromServer();
    return true;
}

bool UpdateRun::messengerProcessAlive() const
{
    const qint64 pid = m_setup.messengerPid;
    if (pid <= 1 || pid == QCoreApplication::applicationPid())
        return false;
#if defined(Q_OS_LINUX)
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.read(1024);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return false;
    const char state = line.at(close + 2);
    if (state == 'Z' || state == 'X')
        return false; // ended, only not yet reaped
    // The settings may hold the id of a messenger long gone, now worn by another process:
    // only a process running the program being replaced counts.
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (exe.isEmpty())
        return true; // not ours to look at; assume it is the messenger
    return QFileInfo(exe).canonicalFilePath() == QFileInfo(m_program).canonicalFilePath();
#elif defined(Q_OS_UNIX)
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    return false; // the channel alone tells
#endif
}
