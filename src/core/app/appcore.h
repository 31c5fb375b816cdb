// The process-wide core object: names, directories, settings, administrator files, language
// module, quitting flag and the message database. Reachable through CAppCore::instance().
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/app/menutable.h"
#include "core/app/settings.h"
#include "core/app/userinterface.h"

class LanguageModule;
class QDateTime;
class MessageDatabase;
struct Packet;

class CAppCore : public QObject
{
    Q_OBJECT
public:
    // Where the core lives. Empty fields are taken from the environment (QUILLMERE_HOME,
    // QUILLMERE_COMPUTER_NAME, QUILLMERE_USER_NAME) and then from the system.
    struct Options
    {
        QString home;         // program directory override; the settings file lives there too
        QString computerName; // as the network sees it; upper-cased, at most 15 characters
        QString userName;     // login name, at most 15 characters
        QString settingsFile; // explicit settings file (tests); else derived from home
        QString executableDirectory = {}; // where the program file lies (tests); else the running one's
        QString dataDirectory = {};       // explicit data directory (QMMail.db, logs); else chosen as below
    };

    CAppCore();
    explicit CAppCore(const Options& options, QObject* parent = nullptr);
    ~CAppCore() override;

    // The one core object of the process (the most recently constructed one), or null.
    static CAppCore* instance();

    // Runs once after construction: directories, names, administrator overrides, nickname,
    // autorun and the message database, in that order.
    void LoadSettings();

    // Administrator files: "QMMain" or "QMNetwork" (with the QMNet fallback) on the update path.
    QString ReadConfigValue(const QString& key, const QString& name) const;
    // The update path as stored ("Path" of "Update", default the program directory).
    QString UpdatePath() const;

    // The administrator's "NoExit": the Exit command of the main menu is disabled. Read at the
    // moment it is asked, from the update path as it is now.
    bool IsExitDisabled() const;

    // Strings: from the loaded language module first, else the built-in English text.
    QString LoadLangString(int id) const;
    // A menu resource with every item text translated where the module has it.
    QList<MenuTable::Popup> LoadLangMenu(int id) const;
    // Replaces the language module by <program directory><fileName>; an empty name means the
    // built-in English. False (and English) when the module cannot be loaded.
    bool SetLanguage(const QString& fileName);
    // The loaded module's language ("de"); empty for the built-in English.
    QString LanguageCode() const;
    // The string id of the module <program directory><fileName>, for the language page: "" for
    // an empty name, "error" when it cannot be loaded, "???" when it lacks the string.
    QString GetLanguageName(const QString& fileName, int id) const;
    // Where language modules are looked for, in this order: the program directory (a portable
    // folder, or the home), the executable's directory, and the shared data folder of an
    // installed program (<executable>/../share/quillmere/translations).
    QStringList LanguageDirectories() const;
    // The first of those directories that holds a module, else the program directory.
    QString LanguageDirectory() const;
    // The file a module name stands for: the first directory that has it, else the name in the
    // program directory (which then fails to load); empty for a name with a directory in it.
    QString LanguageFilePath(const QString& fileName) const;
    // The names of every module (Lang???.qm) found in those directories, sorted, each once.
    QStringList LanguageModules() const;
    // The search order for a program directory and an executable directory (both with or
    // without a trailing '/'); each entry once, with a trailing '/'.
    static QStringList LanguageSearchPath(const QString& programDirectory, const QString& executableDirectory);
    // Where the help page (index.html) is looked for: <program directory>help/, the same beside
    // the executable, then <executable>/../share/quillmere/help/.
    QStringList HelpDirectories() const;
    // The search order of files that lie beside the program (in the subfolder besideProgram) or
    // in the installed share folder (<executable>/../share/quillmere/<inShare>); each once,
    // with a trailing '/'.
    static QStringList SearchPath(const QString& programDirectory, const QString& executableDirectory,
                                  const QString& besideProgram, const QString& inShare);

    bool IsDatabaseOpen() const;
    MessageDatabase* database() const { return m_database.get(); }

    // The message store's operations for the callers that hold the core; the work is done by
    // ArchiveStore, SuspendedStore and CommandLine.
    bool ArchiveMessage(const Packet& packet, const QString& toName);
    bool InsertSuspended(const QString& to, quint8 flags, const QString& toName, const QString& text,
                         const QString& replyTo, const QDateTime& due, bool online);
    bool SetSuspendedOnline(const QString& to, bool online);
    bool HandleCommandLine(const QString& commandLine);

    void SetQuitting(bool quitting) { m_quitting = quitting; }
    bool IsQuitting() const { return m_quitting; }
    QString GetNickname() const { return m_nickname; }
    void SetNickname(const QString& name);
    // With a trailing '/'.
    QString GetProgramDirectory() const { return m_programDirectory; }
    // Where the files "beside the executable" go: the program directory when writable, else the
    // per-user data directory. With a trailing '/'.
    QString GetDataDirectory() const { return m_dataDirectory; }
    QString GetLocalUserName() const { return m_userName; }
    QString GetLocalComputerName() const { return m_computerName; }

    Settings& settings() { return *m_settings; }
    const Settings& settings() const { return *m_settings; }

    // The person in front of the program (dialogs, event lines, scripted answers).
    UserInterface* userInterface() const { return m_ui; }
    void setUserInterface(UserInterface* ui) { m_ui = ui; }
    // A message box with a string of the table; skipped when the loaded text is empty.
    void showMessage(int stringId, UserInterface::Icon icon) const;
    // The same for a text with "%s" places, filled in order with `args`.
    void showMessage(int stringId, const QStringList& args, UserInterface::Icon icon) const;

    // Seams filled by later layers. The autorun handler is called by LoadSettings with true
    // when the autorun entry is to be (re)written, and with false when the administrator
    // switched autostart off (an entry the user made earlier must go); a 0 flag of the user's
    // own leaves the entry alone (the preferences removed it when he switched it off).
    void setAutorunHandler(std::function<void(bool enable)> handler) { m_autorun = std::move(handler); }

    // The running program's version, from its embedded version record.
    static quint32 versionHigh();
    static quint32 versionLow();
    static QString versionString();

    // The local names as the core resolves them: the given name, else the environment override
    // (QUILLMERE_COMPUTER_NAME, QUILLMERE_USER_NAME), else the system's. The computer name is
    // upper-cased; both are cut to 15 characters; a user name that cannot be found is the
    // computer name.
    static QString ResolveComputerName(const QString& given = {});
    static QString ResolveUserName(const QString& given, const QString& computerName);

    // The per-user data directory used when the program directory is not writable.
    static QString userDataDirectory();

Q_SIGNALS:
    void nicknameChanged(const QString& nick);
    void languageChanged();

private:
    void resolveNames();
    void resolveDirectories();

    Options m_options;
    QString m_nickname;
    QString m_programDirectory;
    QString m_executableDirectory;
    QString m_dataDirectory;
    QString m_userName;
    QString m_computerName;
    bool m_quitting = false;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<MessageDatabase> m_database;
    std::unique_ptr<LanguageModule> m_language;
    UserInterface* m_ui = nullptr;
    std::function<void(bool)> m_autorun;
};
