// "General preferences": start-up, window, pop-up, reply, notification and archive switches.
#pragma once

#include "ui/prefs/preferencespage.h"

class IdleSecondsBox;
class QCheckBox;
class QLabel;
struct AdminLocks;

class CProperty2 : public PreferencesPage
{
    Q_OBJECT
public:
    CProperty2(CAppCore& core, const AdminLocks& locks, QWidget* parent = nullptr);

    void load(const PreferencesValues& values) override;
    void store(PreferencesValues& values) const override;

    QCheckBox* autoloadBox() const { return m_autoload; }
    QCheckBox* onIdleBox() const { return m_onIdle; }
    IdleSecondsBox* idleSecondsBox() const { return m_idleSeconds; }
    QCheckBox* noShowNewBox() const { return m_noShowNew; }
    QCheckBox* noShowAwayBox() const { return m_noShowAway; }
    QCheckBox* noShowBusyBox() const { return m_noShowBusy; }
    QCheckBox* showMeBox() const { return m_showMe; }
    QCheckBox* noSaveBox() const { return m_noSave; }
    QCheckBox* desktopNotifyBox() const { return m_desktopNotify; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateEnabled();

    QCheckBox* m_autoload;
    QCheckBox* m_trayOnly;
    QCheckBox* m_onIdle;
    QLabel* m_idleText;
    IdleSecondsBox* m_idleSeconds;
    QCheckBox* m_onTop;
    QCheckBox* m_noShowNew;
    QCheckBox* m_noShowAway;
    QCheckBox* m_noShowBusy;
    QCheckBox* m_addOld;
    QCheckBox* m_notifyReceived;
    QCheckBox* m_notifyRead;
    QCheckBox* m_screenSave;
    QCheckBox* m_oneWindow;
    QCheckBox* m_showMe;
    QCheckBox* m_noSave;
    QCheckBox* m_desktopNotify;
};
