// The core object: start-up settings, names, directories, strings and languages.
#include "core/app/appcore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "core/app/configreader.h"
#include "core/app/languagemodule.h"
#include "core/app/stringtable.h"
#include "core/app/commandline.h"
#include "core/store/archivestore.h"
#include "core/store/messagedatabase.h"
#include "core/store/suspendedstore.h"
#include "core/update/versionfile.h"

namespace {

CAppCore* g_core = nullptr;

// NetBIOS names are at most 15 characters; user names are cut the same way (16-byte buffers).
constexpr int kNameLength = 15;

QString withSlash(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// A path from the administrator file counts when it is longer than 2 characters: a bare
// drive letter with its colon ("C:") is no update path.
bool usablePath(const QString& value)
{
    return value != QLatin1String("NULL") && value.size() > 2;
}

// A yes/no value from the administrator file counts when it has at least 2 characters, so that
// "NO" switches a feature off as surely as "FALSE" does; only "TRUE" means yes. An empty value
// (or a stray single character) changes nothing.
bool usableFlag(const QString& value)
{
    return value != QLatin1String("NULL") && value.size() >= 2;
}

// Whether files can be created in dir: tried, not guessed from permission bits, so that
// read-only mounts and access lists are seen as they are.
bool canCreateFilesIn(const QString& dir)
{
    QTemporaryFile probe(dir + QStringLiteral(".quillmere-write-test-XXXXXX"));
    return probe.open();
}

} // namespace

CAppCore::CAppCore() : CAppCore(Options{})
{
}

CAppCore::CAppCore(const Options& options, QObject* parent)
    : QObject(parent), m_options(options), m_database(std::make_unique<MessageDatabase>())
{
    // The process's own connection: it alone writes the file back when it was deleted.
    m_database->setOwnsFile(true);
    if (m_options.home.isEmpty())
        m_options.home = qEnvironmentVariable("QUILLMERE_HOME");
    resolveDirectories();
    QString settingsFile = m_options.settingsFile;
    if (settingsFile.isEmpty()) {
        if (!m_options.home.isEmpty())
            settingsFile = withSlash(m_options.home) + QStringLiteral("Quillmere.conf");
        else
            settingsFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                           + QStringLiteral("/Brindle's Application/Quillmere.conf");
    }
    m_settings = std::make_unique<Settings>(settingsFile);
    resolveNames();
    m_settings->setRuntimeDefaults(m_userName, m_programDirectory, versionHigh(), versionLow());
    g_core = this;
}

CAppCore::~CAppCore()
{
    m_database.reset();
    m_language.reset();
    if (g_core == this)
        g_core = nullptr;
}

CAppCore* CAppCore::instance()
{
    return g_core;
}

void CAppCore::resolveDirectories()
{
    QString exe = m_options.executableDirectory;
    if (exe.isEmpty())
        exe = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    m_executableDirectory = withSlash(QDir(exe).absolutePath());
    QString dir = m_options.home.isEmpty() ? exe : m_options.home;
    QDir().mkpath(dir);
    m_programDirectory = withSlash(QDir(dir).absolutePath());
    if (!m_options.dataDirectory.isEmpty()) {
        QDir().mkpath(m_options.dataDirectory);
        m_dataDirectory = withSlash(QDir(m_options.dataDirectory).absolutePath());
    } else if (QFileInfo(m_programDirectory).isDir() && canCreateFilesIn(m_programDirectory)) {
        m_dataDirectory = m_programDirectory;
    } else {
        const QString data = userDataDirectory();
        QDir().mkpath(data);
        m_dataDirectory = withSlash(data);
    }
}

QString CAppCore::userDataDirectory()
{
    // The same place for the window program and the headless peer, whatever their application
    // names: beside the settings, under the organisation's name.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Brindle's Application/Quillmere");
}

QString CAppCore::ResolveComputerName(const QString& given)
{
    QString computer = given;
    if (computer.isEmpty())
        computer = qEnvironmentVariable("QUILLMERE_COMPUTER_NAME");
    if (computer.isEmpty())
        computer = QHostInfo::localHostName().section(QLatin1Char('.'), 0, 0);
    return computer.toUpper().left(kNameLength);
}

QString CAppCore::ResolveUserName(const QString& given, const QString& computerName)
{
    QString user = given;
    if (user.isEmpty())
        user = qEnvironmentVariable("QUILLMERE_USER_NAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME"); // Windows
    if (user.isEmpty())
        user = computerName; // as when the login name cannot be read
    return user.left(kNameLength);
}

void CAppCore::resolveNames()
{
    m_computerName = ResolveComputerName(m_options.computerName);
    m_userName = ResolveUserName(m_options.userName, m_computerName);
}

void CAppCore::LoadSettings()
{
    m_quitting = false;
    resolveDirectories();
    resolveNames();
    m_settings->setRuntimeDefaults(m_userName, m_programDirectory, versionHigh(), versionLow());

    // Every administrator key of this start comes from the file on the update path as it stood
    // before NewPath: a moved path takes effect for the other keys at the next start.
    const QString mainConfig = UpdatePath() + QStringLiteral("QMMain.cfg");
    const auto adminValue = [&mainConfig](const char* key) {
        return ConfigReader::readValue(mainConfig, QLatin1String(key));
    };

    // The new path keeps its case: a path upper-cased on a case-sensitive file system would
    // point nowhere.
    const QString newPath = ConfigReader::readValue(mainConfig, QStringLiteral("NewPath"), true);
    if (usablePath(newPath))
        m_settings->setText(SettingKey::Path, newPath);
    const QString checkStartup = adminValue("Check_Startup");
    if (usableFlag(checkStartup))
        m_settings->setNumber(SettingKey::UpOnStart, checkStartup == QLatin1String("TRUE") ? 1 : 0);
    const QString autoLoad = adminValue("AutoLoad");
    int autorun;
    if (usableFlag(autoLoad)) {
        autorun = autoLoad == QLatin1String("TRUE") ? 1 : 0;
        m_settings->setNumber(SettingKey::Autoload, autorun);
    } else {
        autorun = m_settings->number(SettingKey::Autoload);
    }
    if (m_autorun) {
        if (autorun == 1)
            m_autorun(true);
        else if (usableFlag(autoLoad))
            m_autorun(false); // switched off centrally: no copy may keep starting at login
    }

    const QString showComputer = adminValue("Show_ComputerName");
    if (usableFlag(showComputer))
        m_settings->setNumber(SettingKey::NoShowC, showComputer == QLatin1String("FALSE") ? 1 : 0);

    // With NoNick the user's own Nick stays stored; it is only not used.
    if (adminValue("NoNick") == QLatin1String("TRUE"))
        m_nickname = m_userName;
    else
        m_nickname = m_settings->text(SettingKey::Nick);

    if (adminValue("Use_DAO") != QLatin1String("FALSE"))
        m_database->OpenMessageDatabase(m_dataDirectory + QStringLiteral("QMMail.db"));
}

QString CAppCore::UpdatePath() const
{
    return m_settings->text(SettingKey::Path);
}

QString CAppCore::ReadConfigValue(const QString& key, const QString& name) const
{
    const QString path = UpdatePath() + name + QStringLiteral(".cfg");
    if (!QFileInfo::exists(path)) {
        if (name == QLatin1String("QMNetwork"))
            return ReadConfigValue(key, QStringLiteral("QMNet"));
        return QStringLiteral("NULL");
    }
    return ConfigReader::readValue(path, key);
}

bool CAppCore::IsExitDisabled() const
{
    return ReadConfigValue(QStringLiteral("NoExit"), QStringLiteral("QMMain")) == QLatin1String("TRUE");
}

QStringList CAppCore::SearchPath(const QString& programDirectory, const QString& executableDirectory,
                                 const QString& besideProgram, const QString& inShare)
{
    // A portable folder keeps its files beside the program; an installed program finds them
    // where the package put them, in the shared data folder beside its bin directory.
    QStringList dirs;
    const auto add = [&dirs](const QString& dir) {
        const QString clean = withSlash(QDir::cleanPath(QDir(dir).absolutePath()));
        if (!dirs.contains(clean))
            dirs.append(clean);
    };
    if (!programDirectory.isEmpty())
        add(withSlash(programDirectory) + besideProgram);
    if (!executableDirectory.isEmpty()) {
        add(withSlash(executableDirectory) + besideProgram);
        add(withSlash(executableDirectory) + QStringLiteral("../share/quillmere/") + inShare);
    }
    return dirs;
}

QStringList CAppCore::LanguageSearchPath(const QString& programDirectory, const QString& executableDirectory)
{
    return SearchPath(programDirectory, executableDirectory, QString(), QStringLiteral("translations"));
}

QStringList CAppCore::HelpDirectories() const
{
    return SearchPath(m_programDirectory, m_executableDirectory, QStringLiteral("help"), QStringLiteral("help"));
}

QStringList CAppCore::LanguageDirectories() const
{
    return LanguageSearchPath(m_programDirectory, m_executableDirectory);
}

QString CAppCore::LanguageDirectory() const
{
    for (const QString& dir : LanguageDirectories())
        if (!QDir(dir).entryList({QStringLiteral("Lang???.qm")}, QDir::Files).isEmpty())
            return dir;
    return m_programDirectory;
}

QString CAppCore::LanguageFilePath(const QString& fileName) const
{
    // A module is named by its bare file name; a name with a directory in it names no module.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
        return QString();
    for (const QString& dir : LanguageDirectories())
        if (QFileInfo(dir + fileName).isFile())
            return dir + fileName;
    return m_programDirectory + fileName;
}

QStringList CAppCore::LanguageModules() const
{
    QStringList names;
    for (const QString& dir : LanguageDirectories())
        for (const QString& name : QDir(dir).entryList({QStringLiteral("Lang???.qm")}, QDir::Files))
            if (!names.contains(name))
                names.append(name);
    names.sort();
    return names;
}

QString CAppCore::LoadLangString(int id) const
{
    if (m_language) {
        const QString t = m_language->string(id);
        if (!t.isEmpty())
            return t;
    }
    return StringTable::english(id);
}

QList<MenuTable::Popup> CAppCore::LoadLangMenu(int id) const
{
    QList<MenuTable::Popup> popups = MenuTable::english(id);
    if (!m_language)
        return popups;
    for (MenuTable::Popup& popup : popups) {
        for (MenuTable::Item& item : popup.items) {
            const QString t = m_language->menuText(item.commandId, item.source);
            if (!t.isEmpty())
                item.text = t;
        }
    }
    return popups;
}

bool CAppCore::SetLanguage(const QString& fileName)
{
    m_language.reset();
    bool ok = true;
    if (!fileName.isEmpty()) {
        const QString path = LanguageFilePath(fileName);
        if (!path.isEmpty())
            m_language = LanguageModule::load(path);
        ok = m_language != nullptr;
    }
    Q_EMIT languageChanged();
    return ok;
}

QString CAppCore::LanguageCode() const
{
    return m_language ? m_language->languageCode() : QString();
}

QString CAppCore::GetLanguageName(const QString& fileName, int id) const
{
    if (fileName.isEmpty())
        return QString();
    const QString path = LanguageFilePath(fileName);
    const std::unique_ptr<LanguageModule> module = path.isEmpty() ? nullptr : LanguageModule::load(path);
    if (!module)
        return QStringLiteral("error");
    const QString name = module->string(id);
    return name.isEmpty() ? QStringLiteral("???") : name.left(32);
}

bool CAppCore::IsDatabaseOpen() const
{
    return m_database && m_database->isOpen();
}

bool CAppCore::ArchiveMessage(const Packet& packet, const QString& toName)
{
    return ArchiveStore::ArchiveMessage(*this, packet, toName);
}

bool CAppCore::InsertSuspended(const QString& to, quint8 flags, const QString& toName,
                               const QString& text, const QString& replyTo, const QDateTime& due,
                               bool online)
{
    return SuspendedStore::InsertSuspended(*this, to, flags, toName, text, replyTo, due, online);
}

bool CAppCore::SetSuspendedOnline(const QString& to, bool online)
{
    return SuspendedStore::SetSuspendedOnline(*m_database, to, online);
}

bool CAppCore::HandleCommandLine(const QString& commandLine)
{
    return CommandLine::HandleCommandLine(*this, commandLine);
}

void CAppCore::SetNickname(const QString& name)
{
    m_nickname = name;
    Q_EMIT nicknameChanged(name);
}

void CAppCore::showMessage(int stringId, UserInterface::Icon icon) const
{
    const QString text = LoadLangString(stringId);
    if (text.isEmpty() || !m_ui)
        return;
    m_ui->showMessage(text, icon);
}

void CAppCore::showMessage(int stringId, const QStringList& args, UserInterface::Icon icon) const
{
    const QString pattern = LoadLangString(stringId);
    if (pattern.isEmpty() || !m_ui)
        return;
    // Filled in order; what is filled in is never scanned again.
    QString text;
    qsizetype from = 0;
    for (const QString& arg : args) {
        const qsizetype at = pattern.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        text += pattern.mid(from, at - from) + arg;
        from = at + 2;
    }
    m_ui->showMessage(text + pattern.mid(from), icon);
}

quint32 CAppCore::versionHigh()
{
    return VersionFile::running().high;
}

quint32 CAppCore::versionLow()
{
    return VersionFile::running().low;
}

QString CAppCore::versionString()
{
    return VersionFile::running().toString();
}
