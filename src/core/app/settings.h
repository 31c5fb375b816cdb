// Typed access to the per-user settings: every section and key with its type and default.
#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QSettings;

// Keys of the settings file, grouped by section as in the key table of settings.cpp.
enum class SettingKey {
    // "General setting"
    LangS, NoSave, Autoload, Fx, Fy, Fxb, Fyb, OnScreen, TrayOnly, OnTop, OnIdle, OnIdleTime,
    ScreenSave, NoShowNew, NoShowisleave, NoShowisbusy, OneWndR, ShowMe, AddOld, NotifyRv,
    NotifyRd, DeskNotify,
    // "Info"
    Nick, Name, Depatment, Job, Room, Phone, NoShowC,
    // "Sound"
    NewMsg, NewUser, DelUser, NewMsgPath, NewUserPath, DelUserPath,
    // "Logs"
    MailLog, MailPath, ChatLog, ChatPath,
    // "Appear"
    FontName, FontSize, SetLines, SetPlus, SetOneClick, SetHotTrack, MainBC, MainBCtxt,
    MainBCform, NewBC, NewBCtxt, NewBCform, ResBC, ResBCtxt, ResBCform, ArcBC, ArcBCtxt,
    ArcBCform, SusBC, SusBCtxt, SusBCform, ChatBC, ChatBCtxt, ChatBCform,
    // "Update"
    Path, UpOnStart, hWnd, VerH, VerL,
    Count
};

struct SettingInfo
{
    SettingKey key;
    const char* section;
    const char* name;
    bool isText;
    int numberDefault;       // for numbers
    const char* textDefault; // for texts
};

// One settings file (QSettings, native format). Values are read from it at every call; a value
// written here is seen by the next read, in this process and (after the write is flushed) in
// others. Defaults that depend on the running program (the nickname's user name, the update
// path's program directory, the version) are set once by the core with setRuntimeDefaults().
class Settings
{
public:
    explicit Settings(const QString& filePath);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Numbers are 32-bit words, as the registry keeps them: number() gives the signed view
    // (window coordinates may be negative), dword() the unsigned one (version words). A value
    // that is not a number, or does not fit in 32 bits, reads as the key's default.
    int number(SettingKey key) const;
    quint32 dword(SettingKey key) const;
    QString text(SettingKey key) const;
    bool contains(SettingKey key) const;
    void setNumber(SettingKey key, int value);
    void setDword(SettingKey key, quint32 value);
    void setText(SettingKey key, const QString& value);
    void remove(SettingKey key);

    void setRuntimeDefaults(const QString& userName, const QString& programDirectory,
                            quint32 versionHigh, quint32 versionLow);

    QString filePath() const;
    void sync();

    // The value of a colour key (0x00BBGGRR) that names no colour of its own: the window
    // takes the desktop palette's. It is what such a key reads as while nothing is stored.
    static constexpr quint32 DesktopColour = 0xFF000000u;

    static const SettingInfo& info(SettingKey key);
    static std::optional<SettingKey> find(const QString& section, const QString& name);

private:
    QString keyPath(SettingKey key) const;
    quint32 numberDefault(SettingKey key) const;

    std::unique_ptr<QSettings> m_settings;
    QString m_userName;
    QString m_programDirectory;
    quint32 m_versionHigh = 0;
    quint32 m_versionLow = 0;
};
