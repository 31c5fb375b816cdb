// The general preferences page.
#include "ui/prefs/cproperty2.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/prefs/adminlocks.h"
#include "core/prefs/preferencesvalues.h"
#include "ui/prefs/idlesecondsbox.h"

CProperty2::CProperty2(CAppCore& core, const AdminLocks& locks, QWidget* parent)
    : PreferencesPage(core, 32808, parent)
{
    auto box = [this](int id, const char* name) {
        auto* b = new QCheckBox(text(id), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_autoload = box(32809, "autoload");
    m_trayOnly = box(32810, "trayOnly");
    m_onIdle = box(32811, "onIdle");
    m_idleSeconds = new IdleSecondsBox(this);
    m_idleSeconds->setObjectName(QStringLiteral("idleSeconds"));
    m_onTop = box(32812, "onTop");
    m_noShowNew = box(32814, "noShowNew");
    m_noShowAway = box(32815, "noShowAway");
    m_noShowBusy = box(32816, "noShowBusy");
    m_addOld = box(32818, "addOld");
    m_notifyReceived = box(32830, "notifyReceived");
    m_notifyRead = box(32831, "notifyRead");
    m_screenSave = box(32817, "screenSave");
    m_oneWindow = box(32819, "oneWindow");
    m_showMe = box(32820, "showMe");
    m_noSave = box(32821, "noSave");
    m_desktopNotify = box(57386, "desktopNotify");

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->addWidget(m_autoload);
    layout->addWidget(m_trayOnly);
    auto* idleRow = new QHBoxLayout;
    // The caption is long: it wraps beside the seconds field.
    m_onIdle->setText(QString());
    auto* idleText = new QLabel(text(32811), this);
    idleText->setWordWrap(true);
    idleText->setBuddy(m_onIdle);
    idleText->installEventFilter(this);
    m_idleText = idleText;
    idleRow->addWidget(m_onIdle);
    idleRow->addWidget(idleText, 1);
    idleRow->addWidget(m_idleSeconds);
    layout->addLayout(idleRow);
    layout->addWidget(m_onTop);
    layout->addWidget(new QLabel(text(32813), this));
    for (QCheckBox* b : {m_noShowNew, m_noShowAway, m_noShowBusy}) {
        auto* row = new QHBoxLayout;
        row->addSpacing(16);
        row->addWidget(b);
        layout->addLayout(row);
    }
    for (QCheckBox* b : {m_desktopNotify, m_addOld, m_notifyReceived, m_notifyRead, m_screenSave, m_oneWindow,
                         m_showMe, m_noSave})
        layout->addWidget(b);
    layout->addStretch(1);

    connect(m_noShowNew, &QCheckBox::toggled, this, &CProperty2::updateEnabled);
    connect(m_onIdle, &QCheckBox::toggled, this, &CProperty2::updateEnabled);
    if (locks.autoload)
        m_autoload->setEnabled(false);
}

bool CProperty2::eventFilter(QObject* watched, QEvent* event)
{
    // The wrapped caption belongs to its check box: a click on it toggles the box.
    if (watched == m_idleText && event->type() == QEvent::MouseButtonRelease && m_onIdle->isEnabled()) {
        m_onIdle->click();
        return true;
    }
    return PreferencesPage::eventFilter(watched, event);
}

void CProperty2::updateEnabled()
{
    // The Away and Busy boxes mean nothing while "always" holds, but keep their values.
    m_noShowAway->setEnabled(!m_noShowNew->isChecked());
    m_noShowBusy->setEnabled(!m_noShowNew->isChecked());
    m_idleSeconds->setEnabled(m_onIdle->isChecked());
}

void CProperty2::load(const PreferencesValues& v)
{
    m_autoload->setChecked(v.autoload != 0);
    m_trayOnly->setChecked(v.trayOnly != 0);
    m_onIdle->setChecked(v.onIdle != 0);
    m_idleSeconds->setValue(v.idleSeconds);
    m_onTop->setChecked(v.onTop != 0);
    m_noShowNew->setChecked(v.noShowNew != 0);
    m_noShowAway->setChecked(v.noShowAway != 0);
    m_noShowBusy->setChecked(v.noShowBusy != 0);
    m_addOld->setChecked(v.addOld != 0);
    m_notifyReceived->setChecked(v.notifyReceived != 0);
    m_notifyRead->setChecked(v.notifyRead != 0);
    m_desktopNotify->setChecked(v.desktopNotify != 0);
    m_screenSave->setChecked(v.screenSave != 0);
    m_oneWindow->setChecked(v.oneWindow != 0);
    m_showMe->setChecked(v.showMe != 0);
    m_noSave->setChecked(v.noSave != 0);
    updateEnabled();
}

void CProperty2::store(PreferencesValues& v) const
{
    v.autoload = m_autoload->isChecked() ? 1 : 0;
    v.trayOnly = m_trayOnly->isChecked() ? 1 : 0;
    v.onIdle = m_onIdle->isChecked() ? 1 : 0;
    v.idleSeconds = m_idleSeconds->value();
    v.onTop = m_onTop->isChecked() ? 1 : 0;
    v.noShowNew = m_noShowNew->isChecked() ? 1 : 0;
    v.noShowAway = m_noShowAway->isChecked() ? 1 : 0;
    v.noShowBusy = m_noShowBusy->isChecked() ? 1 : 0;
    v.addOld = m_addOld->isChecked() ? 1 : 0;
    v.notifyReceived = m_notifyReceived->isChecked() ? 1 : 0;
    v.notifyRead = m_notifyRead->isChecked() ? 1 : 0;
    v.desktopNotify = m_desktopNotify->isChecked() ? 1 : 0;
    v.screenSave = m_screenSave->isChecked() ? 1 : 0;
    v.oneWindow = m_oneWindow->isChecked() ? 1 : 0;
    v.showMe = m_showMe->isChecked() ? 1 : 0;
    v.noSave = m_noSave->isChecked() ? 1 : 0;
}
