// Loading and checking the preferences values.
#include "core/prefs/preferencesvalues.h"

#include <algorithm>

#include "core/app/appcore.h"

const std::array<SettingKey, 18>& PreferencesValues::colourKeys()
{
    static const std::array<SettingKey, 18> keys = {
        SettingKey::MainBC, SettingKey::MainBCtxt, SettingKey::MainBCform,
        SettingKey::ArcBC,  SettingKey::ArcBCtxt,  SettingKey::ArcBCform,
        SettingKey::NewBC,  SettingKey::NewBCtxt,  SettingKey::NewBCform,
        SettingKey::ResBC,  SettingKey::ResBCtxt,  SettingKey::ResBCform,
        SettingKey::SusBC,  SettingKey::SusBCtxt,  SettingKey::SusBCform,
        SettingKey::ChatBC, SettingKey::ChatBCtxt, SettingKey::ChatBCform,
    };
    return keys;
}

static size_t colourSlot(SettingKey key)
{
    const auto& keys = PreferencesValues::colourKeys();
    const auto it = std::find(keys.begin(), keys.end(), key);
    Q_ASSERT(it != keys.end());
    return static_cast<size_t>(it - keys.begin());
}

quint32 PreferencesValues::colour(SettingKey key) const
{
    return colours[colourSlot(key)];
}

void PreferencesValues::setColour(SettingKey key, quint32 value)
{
    colours[colourSlot(key)] = value;
}

const std::array<SettingKey, 3>& PreferencesValues::soundModeKeys()
{
    static const std::array<SettingKey, 3> keys = {SettingKey::NewMsg, SettingKey::NewUser,
                                                   SettingKey::DelUser};
    return keys;
}

const std::array<SettingKey, 3>& PreferencesValues::soundPathKeys()
{
    static const std::array<SettingKey, 3> keys = {SettingKey::NewMsgPath, SettingKey::NewUserPath,
                                                   SettingKey::DelUserPath};
    return keys;
}

PreferencesValues PreferencesValues::load(const CAppCore& core)
{
    const Settings& s = core.settings();
    PreferencesValues v;
    v.version = CAppCore::versionString();
    v.computerName = core.GetLocalComputerName();
    v.nickname = s.contains(SettingKey::Nick) ? s.text(SettingKey::Nick) : core.GetNickname();
    v.fullName = s.text(SettingKey::Name);
    v.department = s.text(SettingKey::Depatment);
    v.jobTitle = s.text(SettingKey::Job);
    v.phone = s.text(SettingKey::Phone);
    v.room = s.text(SettingKey::Room);
    v.noShowC = s.number(SettingKey::NoShowC);

    v.autoload = s.number(SettingKey::Autoload);
    v.trayOnly = s.number(SettingKey::TrayOnly);
    v.onTop = s.number(SettingKey::OnTop);
    v.noShowNew = s.number(SettingKey::NoShowNew);
    v.noShowBusy = s.number(SettingKey::NoShowisbusy);
    v.noShowAway = s.number(SettingKey::NoShowisleave);
    v.showMe = s.number(SettingKey::ShowMe);
    v.noSave = s.number(SettingKey::NoSave);
    v.addOld = s.number(SettingKey::AddOld);
    v.oneWindow = s.number(SettingKey::OneWndR);
    v.screenSave = s.number(SettingKey::ScreenSave);
    v.onIdle = s.number(SettingKey::OnIdle);
    v.idleSeconds = s.number(SettingKey::OnIdleTime);
    v.notifyReceived = s.number(SettingKey::NotifyRv);
    v.notifyRead = s.number(SettingKey::NotifyRd);
    v.desktopNotify = s.number(SettingKey::DeskNotify);

    for (size_t i = 0; i < v.soundModes.size(); ++i)
        v.soundModes[i] = s.number(soundModeKeys()[i]);

    v.updatePath = s.text(SettingKey::Path);
    v.checkAtStart = s.number(SettingKey::UpOnStart);

    v.language = s.text(SettingKey::LangS);

    for (size_t i = 0; i < v.colours.size(); ++i) {
        const quint32 ref = s.dword(colourKeys()[i]);
        v.colours[i] = ref == Settings::DesktopColour ? ref : ref & 0xFFFFFFu;
    }
    v.fontName = s.text(SettingKey::FontName);
    v.fontSize = s.number(SettingKey::FontSize);
    v.setLines = s.number(SettingKey::SetLines);
    v.setPlus = s.number(SettingKey::SetPlus);
    v.setOneClick = s.number(SettingKey::SetOneClick);
    v.setHotTrack = s.number(SettingKey::SetHotTrack);

    // The logs' defaults are where the text log writes when no path is stored.
    v.chatPath = s.text(SettingKey::ChatPath);
    if (v.chatPath.isEmpty())
        v.chatPath = core.GetDataDirectory() + QStringLiteral("QMChat.log");
    v.chatLog = s.number(SettingKey::ChatLog);
    v.mailPath = s.text(SettingKey::MailPath);
    if (v.mailPath.isEmpty())
        v.mailPath = core.GetDataDirectory() + QStringLiteral("QMMail.log");
    v.mailLog = s.number(SettingKey::MailLog);
    return v;
}

std::optional<PreferencesValues::Problem> PreferencesValues::validate() const
{
    if (nickname.size() > MaxNickname)
        return Problem{Problem::Nickname,
                       QStringLiteral("Please enter no more than %1 characters.").arg(MaxNickname)};
    if (idleSeconds < 0 || idleSeconds > MaxIdleSeconds)
        return Problem{Problem::IdleSeconds,
                       QStringLiteral("Please enter an integer between %1 and %2.").arg(0).arg(MaxIdleSeconds)};
    return std::nullopt;
}
