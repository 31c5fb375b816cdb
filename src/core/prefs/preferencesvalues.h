// Every value the preferences sheet edits, as loaded from the settings when the sheet opens,
// and the checks the sheet runs on OK before anything is written.
#pragma once

#include <QString>
#include <array>
#include <optional>

#include "core/app/settings.h"

class CAppCore;

struct PreferencesValues
{
    // Personal info
    QString version;      // the running program's, shown only
    QString computerName; // the local one, shown only
    QString nickname;
    QString fullName;
    QString department;
    QString jobTitle;
    QString phone;
    QString room;
    int noShowC = 0;

    // General preferences
    int autoload = 0;
    int trayOnly = 0;
    int onTop = 0;
    int noShowNew = 0;
    int noShowBusy = 0;
    int noShowAway = 0;
    int showMe = 0;
    int noSave = 0;
    int addOld = 0;
    int oneWindow = 1;
    int screenSave = 1;
    int onIdle = 0;
    int idleSeconds = 0;
    int notifyReceived = 0;
    int notifyRead = 0;
    int desktopNotify = 1;

    // Sound: the modes (0 none, 1 speaker, 2 sound card) of the three events, in the order
    // incoming message, user joins, user leaves. The wave files are written by the page itself.
    std::array<int, 3> soundModes{0, 0, 0};

    // Update and Administration
    QString updatePath;
    int checkAtStart = 1;

    // Language: the module's file name; empty for the built-in English.
    QString language;

    // Appearance: the colours (0x00BBGGRR, or Settings::DesktopColour) in the order of
    // colourKeys(); an empty font name and a size 0 stand for the desktop's UI font.
    std::array<quint32, 18> colours{};
    QString fontName;
    int fontSize = 0;
    int setLines = 1;    // lines and buttons at the root
    int setPlus = 1;     // lines between the items
    int setOneClick = 0; // a click expands and folds the others
    int setHotTrack = 1;

    // Logs
    QString chatPath;
    int chatLog = 0;
    QString mailPath;
    int mailLog = 0;

    bool operator==(const PreferencesValues&) const = default;

    // The keys of the eighteen colours, in the order they are written.
    static const std::array<SettingKey, 18>& colourKeys();
    quint32 colour(SettingKey key) const;
    void setColour(SettingKey key, quint32 value);

    // The wave file keys and the mode keys of the three sound events.
    static const std::array<SettingKey, 3>& soundModeKeys();
    static const std::array<SettingKey, 3>& soundPathKeys();

    // Everything the sheet shows, from the settings and the core as they are now. Texts that
    // were never stored read as their defaults: the nickname as the current one, the update
    // path as the program directory, the logs as QMChat.log and QMMail.log beside the program.
    static PreferencesValues load(const CAppCore& core);

    static constexpr int MaxNickname = 30;
    static constexpr int MaxIdleSeconds = 3600;

    // The first value that cannot be stored, and the message that says why.
    struct Problem
    {
        enum Field { Nickname, IdleSeconds };
        Field field;
        QString message;
    };
    std::optional<Problem> validate() const;
};
