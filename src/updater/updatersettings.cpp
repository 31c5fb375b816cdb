// The update program's view of the messenger's settings and names.
#include "updater/updatersettings.h"

#include "core/app/instancechannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

} // namespace

UpdaterSettings::UpdaterSettings()
    : m_settings(new QSettings(settingsFilePath(), QSettings::NativeFormat))
{
}

UpdaterSettings::~UpdaterSettings()
{
    delete m_settings;
}

QString UpdaterSettings::settingsFilePath()
{
    const QString home = qEnvironmentVariable("QUILLMERE_HOME");
    if (!home.isEmpty()) {
        QString dir = QDir(home).absolutePath();
        if (!dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        return dir + QStringLiteral("Quillmere.conf");
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Brindle's Application/Quillmere.conf");
}

QString UpdaterSettings::updatePath() const
{
    return m_settings->value(QStringLiteral("Update/Path")).toString();
}

QString UpdaterSettings::languageFile() const
{
    return m_settings->value(QStringLiteral("General setting/LangS")).toString();
}

qint64 UpdaterSettings::messengerProcessId() const
{
    bool ok = false;
    const qint64 pid = m_settings->value(QStringLiteral("Update/hWnd")).toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

QString UpdaterSettings::messengerServerName()
{
    // The same names as the messenger resolves them.
    QString computer = qEnvironmentVariable("QUILLMERE_COMPUTER_NAME");
    if (computer.isEmpty())
        computer = QHostInfo::localHostName().section(QLatin1Char('.'), 0, 0);
    computer = computer.toUpper().left(15);
    QString user = qEnvironmentVariable("QUILLMERE_USER_NAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME"); // Windows
    if (user.isEmpty())
        user = computer;
    user = user.left(15);

    return InstanceChannel::name(user, qEnvironmentVariable("QUILLMERE_HOME"));
}

QString UpdaterSettings::programDirectory()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString UpdaterSettings::programFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("quillmere.exe");
#else
    return QStringLiteral("quillmere");
#endif
}

QString UpdaterSettings::oldProgramFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("quillmere-old.exe");
#else
    return QStringLiteral("quillmere-old");
#endif
}

QString UpdaterSettings::updateDirectory(const QString& path)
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
    if (namesProgram && cut >= 0 && !QFileInfo(path).isDir())
        return path.left(cut + 1);
    return path + QLatin1Char('/');
}
