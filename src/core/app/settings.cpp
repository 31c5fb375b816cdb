// The settings key table and its typed reader/writer.
#include "core/app/settings.h"

#include <QSettings>
#include <array>
#include <limits>

namespace {

constexpr const char* General = "General setting";
constexpr const char* Info = "Info";
constexpr const char* Sound = "Sound";
constexpr const char* Logs = "Logs";
constexpr const char* Appear = "Appear";
constexpr const char* Update = "Update";

// Colour keys that were never stored follow the desktop palette.
constexpr int Desktop = static_cast<int>(Settings::DesktopColour);

#define NUM(sec, k, def) SettingInfo{SettingKey::k, sec, #k, false, def, ""}
#define TXT(sec, k, def) SettingInfo{SettingKey::k, sec, #k, true, 0, def}

constexpr std::array<SettingInfo, static_cast<int>(SettingKey::Count)> kTable = {{
    TXT(General, LangS, ""),
    NUM(General, NoSave, 0),
    NUM(General, Autoload, 0), // autostart only once the user asks for it
    NUM(General, Fx, 0),
    NUM(General, Fy, 0),
    NUM(General, Fxb, 0),
    NUM(General, Fyb, 0),
    NUM(General, OnScreen, 1),
    NUM(General, TrayOnly, 0),
    NUM(General, OnTop, 0),
    NUM(General, OnIdle, 0),
    NUM(General, OnIdleTime, 0),
    NUM(General, ScreenSave, 1),
    NUM(General, NoShowNew, 0),
    NUM(General, NoShowisleave, 0),
    NUM(General, NoShowisbusy, 0),
    NUM(General, OneWndR, 1),
    NUM(General, ShowMe, 0),
    NUM(General, AddOld, 0),
    NUM(General, NotifyRv, 0),
    NUM(General, NotifyRd, 0),
    NUM(General, DeskNotify, 1), // desktop notifications of new messages and chat lines
    TXT(Info, Nick, ""), // default: the login name (runtime default)
    TXT(Info, Name, ""),
    TXT(Info, Depatment, ""),
    TXT(Info, Job, ""),
    TXT(Info, Room, ""),
    TXT(Info, Phone, ""),
    NUM(Info, NoShowC, 0),
    NUM(Sound, NewMsg, 0),
    NUM(Sound, NewUser, 0),
    NUM(Sound, DelUser, 0),
    TXT(Sound, NewMsgPath, ""),
    TXT(Sound, NewUserPath, ""),
    TXT(Sound, DelUserPath, ""),
    NUM(Logs, MailLog, 0),
    TXT(Logs, MailPath, ""),
    NUM(Logs, ChatLog, 0),
    TXT(Logs, ChatPath, ""),
    // No face and no size: the desktop's own UI font. No colour: the desktop palette's.
    TXT(Appear, FontName, ""),
    NUM(Appear, FontSize, 0),
    NUM(Appear, SetLines, 1),
    NUM(Appear, SetPlus, 1),
    NUM(Appear, SetOneClick, 0),
    NUM(Appear, SetHotTrack, 1),
    NUM(Appear, MainBC, Desktop),
    NUM(Appear, MainBCtxt, Desktop),
    NUM(Appear, MainBCform, Desktop),
    NUM(Appear, NewBC, Desktop),
    NUM(Appear, NewBCtxt, Desktop),
    NUM(Appear, NewBCform, Desktop),
    NUM(Appear, ResBC, Desktop),
    NUM(Appear, ResBCtxt, Desktop),
    NUM(Appear, ResBCform, Desktop),
    NUM(Appear, ArcBC, Desktop),
    NUM(Appear, ArcBCtxt, Desktop),
    NUM(Appear, ArcBCform, Desktop),
    NUM(Appear, SusBC, Desktop),
    NUM(Appear, SusBCtxt, Desktop),
    NUM(Appear, SusBCform, Desktop),
    NUM(Appear, ChatBC, Desktop),
    NUM(Appear, ChatBCtxt, Desktop),
    NUM(Appear, ChatBCform, Desktop),
    TXT(Update, Path, ""), // default: the program directory (runtime default)
    NUM(Update, UpOnStart, 1),
    NUM(Update, hWnd, 0),
    NUM(Update, VerH, 0), // default: the running version (runtime default)
    NUM(Update, VerL, 0),
}};

#undef NUM
#undef TXT

// The table must list the keys in enum order; checked once at compile time.
constexpr bool tableInOrder()
{
    for (size_t i = 0; i < kTable.size(); ++i)
        if (static_cast<size_t>(kTable[i].key) != i)
            return false;
    return true;
}
static_assert(tableInOrder(), "settings key table out of enum order");

} // namespace

Settings::Settings(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::NativeFormat))
{
}

Settings::~Settings() = default;

const SettingInfo& Settings::info(SettingKey key)
{
    return kTable[static_cast<size_t>(key)];
}

std::optional<SettingKey> Settings::find(const QString& section, const QString& name)
{
    for (const SettingInfo& i : kTable)
        if (section.compare(QLatin1String(i.section), Qt::CaseInsensitive) == 0
            && name.compare(QLatin1String(i.name), Qt::CaseInsensitive) == 0)
            return i.key;
    return std::nullopt;
}

QString Settings::keyPath(SettingKey key) const
{
    const SettingInfo& i = info(key);
    return QLatin1String(i.section) + QLatin1Char('/') + QLatin1String(i.name);
}

void Settings::setRuntimeDefaults(const QString& userName, const QString& programDirectory,
                                  quint32 versionHigh, quint32 versionLow)
{
    m_userName = userName;
    m_programDirectory = programDirectory;
    m_versionHigh = versionHigh;
    m_versionLow = versionLow;
}

quint32 Settings::numberDefault(SettingKey key) const
{
    if (key == SettingKey::VerH)
        return m_versionHigh;
    if (key == SettingKey::VerL)
        return m_versionLow;
    return static_cast<quint32>(info(key).numberDefault);
}

quint32 Settings::dword(SettingKey key) const
{
    const QVariant v = m_settings->value(keyPath(key));
    if (!v.isValid())
        return numberDefault(key);
    // The file holds text: "-8" and "4294967288" are the same word.
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<quint32>::max())
        return numberDefault(key);
    return static_cast<quint32>(n);
}

int Settings::number(SettingKey key) const
{
    return static_cast<int>(dword(key));
}

QString Settings::text(SettingKey key) const
{
    const SettingInfo& i = info(key);
    QString def = QString::fromLatin1(i.textDefault);
    if (key == SettingKey::Nick)
        def = m_userName;
    else if (key == SettingKey::Path)
        def = m_programDirectory;
    const QVariant v = m_settings->value(keyPath(key));
    if (!v.isValid())
        return def;
    // Qt writes a text with a comma in quotes; a hand-edited file may not, and then the INI
    // reader splits the text into a list.
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

bool Settings::contains(SettingKey key) const
{
    return m_settings->contains(keyPath(key));
}

void Settings::setNumber(SettingKey key, int value)
{
    m_settings->setValue(keyPath(key), value);
    m_settings->sync();
}

void Settings::setDword(SettingKey key, quint32 value)
{
    m_settings->setValue(keyPath(key), value);
    m_settings->sync();
}

void Settings::setText(SettingKey key, const QString& value)
{
    m_settings->setValue(keyPath(key), value);
    m_settings->sync();
}

void Settings::remove(SettingKey key)
{
    m_settings->remove(keyPath(key));
    m_settings->sync();
}

QString Settings::filePath() const
{
    return m_settings->fileName();
}

void Settings::sync()
{
    m_settings->sync();
}
