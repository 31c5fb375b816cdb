// The apply steps of the preferences sheet.
#include "core/prefs/preferencesapply.h"

#include "core/app/appcore.h"
#include "core/prefs/preferencestarget.h"
#include "core/prefs/preferencesvalues.h"
#include "core/store/archivestore.h"

namespace {

// Writes a tree option when it changed and tells the tree.
void treeOption(Settings& s, PreferencesTarget& target, SettingKey key, PreferencesTarget::TreeOption option,
                int before, int after)
{
    if (before == after)
        return;
    s.setNumber(key, after);
    target.setTreeOption(option, after != 0);
}

} // namespace

void PreferencesApply::Apply(CAppCore& core, const PreferencesValues& loaded, const PreferencesValues& v,
                             PreferencesTarget& target, const QDateTime& now)
{
    Settings& s = core.settings();

    s.setNumber(SettingKey::NoShowisbusy, v.noShowBusy);
    s.setNumber(SettingKey::NoShowisleave, v.noShowAway);
    s.setNumber(SettingKey::AddOld, v.addOld);
    s.setNumber(SettingKey::OneWndR, v.oneWindow);
    s.setNumber(SettingKey::ScreenSave, v.screenSave);
    s.setNumber(SettingKey::NotifyRv, v.notifyReceived);
    s.setNumber(SettingKey::NotifyRd, v.notifyRead);
    if (v.desktopNotify != loaded.desktopNotify)
        s.setNumber(SettingKey::DeskNotify, v.desktopNotify);

    for (size_t i = 0; i < v.soundModes.size(); ++i)
        s.setNumber(PreferencesValues::soundModeKeys()[i], v.soundModes[i]);

    s.setText(SettingKey::Path, v.updatePath);
    s.setNumber(SettingKey::UpOnStart, v.checkAtStart);

    s.setText(SettingKey::MailPath, v.mailPath);
    s.setNumber(SettingKey::MailLog, v.mailLog);
    s.setText(SettingKey::ChatPath, v.chatPath);
    s.setNumber(SettingKey::ChatLog, v.chatLog);

    target.setTreeColours(v.colour(SettingKey::MainBC), v.colour(SettingKey::MainBCtxt));
    // What the user never chose stays unstored, so that it keeps following the desktop.
    for (size_t i = 0; i < v.colours.size(); ++i) {
        const SettingKey key = PreferencesValues::colourKeys()[i];
        if (v.colours[i] != Settings::DesktopColour || s.contains(key))
            s.setNumber(key, static_cast<int>(v.colours[i]));
    }

    if (!v.fontName.isEmpty() || s.contains(SettingKey::FontName))
        s.setText(SettingKey::FontName, v.fontName);
    if (v.fontSize > 0 || s.contains(SettingKey::FontSize))
        s.setNumber(SettingKey::FontSize, v.fontSize);
    target.setTreeFont(v.fontName, v.fontSize);

    using Opt = PreferencesTarget::TreeOption;
    treeOption(s, target, SettingKey::SetLines, Opt::LinesAtRoot, loaded.setLines, v.setLines);
    treeOption(s, target, SettingKey::SetPlus, Opt::Lines, loaded.setPlus, v.setPlus);
    treeOption(s, target, SettingKey::SetOneClick, Opt::SingleExpand, loaded.setOneClick, v.setOneClick);
    treeOption(s, target, SettingKey::SetHotTrack, Opt::HotTracking, loaded.setHotTrack, v.setHotTrack);

    if (!v.nickname.isEmpty() && v.nickname != loaded.nickname) {
        s.setText(SettingKey::Nick, v.nickname);
        core.SetNickname(v.nickname);
        target.setTitle(v.nickname);
        target.announceToAll();
    }

    // A field the user emptied keeps what was stored.
    const std::pair<SettingKey, const QString*> info[] = {
        {SettingKey::Name, &v.fullName}, {SettingKey::Depatment, &v.department},
        {SettingKey::Job, &v.jobTitle},  {SettingKey::Phone, &v.phone},
        {SettingKey::Room, &v.room},
    };
    for (const auto& [key, text] : info)
        if (!text->isEmpty())
            s.setText(key, *text);
    s.setNumber(SettingKey::NoShowC, v.noShowC);

    if (v.autoload != loaded.autoload) {
        s.setNumber(SettingKey::Autoload, v.autoload);
        target.setAutorun(v.autoload != 0);
    }

    s.setNumber(SettingKey::TrayOnly, v.trayOnly);

    if (v.onTop != loaded.onTop) {
        s.setNumber(SettingKey::OnTop, v.onTop);
        target.setAlwaysOnTop(v.onTop != 0);
    }

    s.setNumber(SettingKey::OnIdle, v.onIdle);
    s.setNumber(SettingKey::OnIdleTime, v.idleSeconds);
    s.setNumber(SettingKey::NoShowNew, v.noShowNew);

    if (v.showMe != loaded.showMe) {
        s.setNumber(SettingKey::ShowMe, v.showMe);
        if (v.showMe != 0)
            target.sendHello();
        else
            target.removeOwnEntry();
    }

    // The note goes into the archive before the switch, so that turning keeping off is
    // itself still recorded.
    if (v.noSave != loaded.noSave) {
        ArchiveStore::ArchiveSystemNote(core, v.noSave == 0, now);
        s.setNumber(SettingKey::NoSave, v.noSave);
    }

    // The language steps run only when the module really changes: they send the status to
    // everybody again. The hidden single received window is made anew on every OK, so that
    // it shows new colours, font and language when it next opens.
    const bool languageChanged = v.language != loaded.language;
    if (languageChanged) {
        s.setText(SettingKey::LangS, v.language);
        core.SetLanguage(v.language);
        target.rebuildMenus();
        target.retranslateTreeRoots();
    }
    if (v.oneWindow == 1)
        target.renewHiddenReceivedWindow();
    if (languageChanged)
        target.reapplyStatus();
}
