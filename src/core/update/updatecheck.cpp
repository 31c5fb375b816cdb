// Version check against the update path and start of the update program.
#include "core/update/updatecheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>

#include "core/app/appcore.h"

Q_LOGGING_CATEGORY(lcUpdate, "qm.update", QtWarningMsg)

namespace {

constexpr int kStrAlreadyLatest = 57365;
constexpr int kStrNothingPublished = 57389;
constexpr int kStrPathUnreadable = 57390;
constexpr int kStrUpdateFailed = 57351;
constexpr int kStrNewVersion = 57352;
constexpr int kStrNoUpdater = 57366;

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

QString withSlash(const QString& dir)
{
    if (dir.isEmpty() || isSeparator(dir.back()))
        return dir;
    return dir + QLatin1Char('/');
}

} // namespace

UpdateCheck::UpdateCheck(CAppCore& core, QObject* parent) : UpdateCheck(core, Options{}, parent) {}

UpdateCheck::UpdateCheck(CAppCore& core, const Options& options, QObject* parent)
    : QObject(parent), m_core(core), m_running(options.running), m_installDirectory(options.installDirectory)
{
    if (m_running.isNull())
        m_running = VersionFile::running();
    if (m_installDirectory.isEmpty())
        m_installDirectory = QCoreApplication::applicationDirPath();
    m_installDirectory = withSlash(m_installDirectory);
}

QString UpdateCheck::programFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("quillmere.exe");
#else
    return QStringLiteral("quillmere");
#endif
}

QString UpdateCheck::updaterFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("qmupdate.exe");
#else
    return QStringLiteral("qmupdate");
#endif
}

QString UpdateCheck::UpdateDirectory(const QString& path)
{
    if (path.isEmpty())
        return QString();
    if (isSeparator(path.back()))
        return path;
    qsizetype cut = path.size() - 1;
    while (cut >= 0 && !isSeparator(path.at(cut)))
        --cut;
    const QString last = path.mid(cut + 1);
#ifdef Q_OS_WIN
    const bool namesProgram = last.compare(programFileName(), Qt::CaseInsensitive) == 0;
#else
    const bool namesProgram = last == programFileName();
#endif
    // The administrator may give the published program's own path. A folder that carries the
    // same name is still a folder.
    if (namesProgram && cut >= 0 && !QFileInfo(path).isDir())
        return path.left(cut + 1);
    return path + QLatin1Char('/');
}

void UpdateCheck::CheckForUpdate(bool interactive, std::function<void(bool)> done)
{
    // One question at a time: a second request while the user is still deciding gets no
    // second box.
    if (m_asking || m_running.isNull()) {
        done(false);
        return;
    }
    const QString dir = UpdateDirectory(m_core.UpdatePath());
    if (dir.isEmpty()) {
        if (interactive)
            m_core.showMessage(kStrPathUnreadable, {m_core.UpdatePath()}, UserInterface::Icon::Error);
        done(false);
        return;
    }
    // At start an unreachable update path or a missing program is no news to the user; asked
    // for, every outcome gets its answer.
    const QString program = dir + programFileName();
    const ProgramVersion published = VersionFile::read(program);
    if (published.isNull()) {
        const QFileInfo folder(dir);
        const QFileInfo file(program);
        // What cannot be read: the folder, or the program in it; else nothing (with a
        // version) is published.
        QString unreadable;
        if (!folder.isDir() || !folder.isReadable() || !folder.isExecutable())
            unreadable = dir;
        else if (file.exists() && (!file.isFile() || !file.isReadable()))
            unreadable = program;
        if (!unreadable.isEmpty())
            qCWarning(lcUpdate) << "cannot read" << unreadable;
        else if (file.exists())
            qCInfo(lcUpdate) << program << "carries no version record";
        if (interactive) {
            if (unreadable.isEmpty())
                m_core.showMessage(kStrNothingPublished, {QDir::toNativeSeparators(dir)},
                                   UserInterface::Icon::Information);
            else
                m_core.showMessage(kStrPathUnreadable, {QDir::toNativeSeparators(unreadable)},
                                   UserInterface::Icon::Error);
        }
        done(false);
        return;
    }
    if (!VersionFile::isNewer(published, m_running)) {
        if (interactive)
            m_core.showMessage(kStrAlreadyLatest, UserInterface::Icon::Information);
        done(false);
        return;
    }

    Settings& settings = m_core.settings();
    // Never recorded means: no update pending for this version.
    const ProgramVersion recorded{
        settings.contains(SettingKey::VerH) ? quint32(settings.number(SettingKey::VerH)) : m_running.high,
        settings.contains(SettingKey::VerL) ? quint32(settings.number(SettingKey::VerL)) : m_running.low};
    if (!(recorded == m_running)) {
        // The user accepted an update to the recorded version before, yet this is still the old
        // program: that update failed. Say so once and stop asking at every start.
        m_core.showMessage(kStrUpdateFailed, UserInterface::Icon::Error);
        settings.setNumber(SettingKey::UpOnStart, 0);
        settings.setNumber(SettingKey::VerH, int(m_running.high));
        settings.setNumber(SettingKey::VerL, int(m_running.low));
        done(false);
        return;
    }

    UserInterface* ui = m_core.userInterface();
    if (!ui) {
        done(false);
        return;
    }
    m_asking = true;
    QPointer<UpdateCheck> self(this);
    ui->ask(m_core.LoadLangString(kStrNewVersion), [self, dir, published, done](bool yes) {
        if (!self)
            return;
        self->m_asking = false;
        if (!yes) {
            done(false);
            return;
        }
        Settings& s = self->m_core.settings();
        s.setNumber(SettingKey::VerH, int(published.high));
        s.setNumber(SettingKey::VerL, int(published.low));
        // A failed copy is not reported here: an update program left from before still does
        // the work, and a missing one is reported when it cannot be started.
        self->copyUpdater(dir + updaterFileName());
        done(true);
    });
}

bool UpdateCheck::copyUpdater(const QString& from) const
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QString target = m_installDirectory + updaterFileName();
    // Written beside the target and renamed over it at the end, so that a copy broken off
    // half-way never replaces a working update program.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    constexpr qint64 kChunk = 256 * 1024;
    for (;;) {
        const QByteArray chunk = source.read(kChunk);
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            break;
        }
    }
    if (source.error() != QFileDevice::NoError)
        out.cancelWriting();
    if (!out.commit())
        return false;
    return QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser
                                             | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

bool UpdateCheck::StartUpdater()
{
    m_core.SetQuitting(true);
    const QString program = m_installDirectory + updaterFileName();
    const bool started = QProcess::startDetached(program, QStringList(), m_installDirectory);
    if (!started)
        m_core.showMessage(kStrNoUpdater, UserInterface::Icon::Error);
    return started;
}

void UpdateCheck::checkAndStart(bool interactive, std::function<void(bool)> finished)
{
    QPointer<UpdateCheck> self(this);
    CheckForUpdate(interactive, [self, finished](bool accepted) {
        bool started = false;
        if (accepted && self)
            started = self->StartUpdater();
        // When no update starts the quitting flag is left alone: it is down since the
        // settings were loaded, unless the user chose Exit or the update program asked this
        // copy to quit while the question was open, and that must stand.
        if (finished)
            finished(started);
    });
}

void UpdateCheck::RunStartupCheck(std::function<void(bool)> finished)
{
    if (m_core.settings().number(SettingKey::UpOnStart) == 0) {
        if (finished)
            finished(false);
        return;
    }
    checkAndStart(false, std::move(finished));
}

void UpdateCheck::UpdateNow(std::function<void(bool)> finished)
{
    checkAndStart(true, std::move(finished));
}
