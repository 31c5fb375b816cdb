// "Appearance": the user tree's options on a sample tree, the colours of every window and the
// font of the tree and the message windows.
#pragma once

#include <QMap>

#include "core/app/settings.h"
#include "core/prefs/preferencestarget.h"
#include "ui/prefs/preferencespage.h"

class CColorLabel;
class CFontListCombo;
class PreferencesServices;
class PreviewTree;
class QCheckBox;
class QComboBox;

class CPage6 : public PreferencesPage
{
    Q_OBJECT
public:
    CPage6(CAppCore& core, PreferencesServices& services, QWidget* parent = nullptr);

    void load(const PreferencesValues& values) override;
    void store(PreferencesValues& values) const override;

    CColorLabel* colourBox(SettingKey key) const { return m_boxes.value(key); }
    QCheckBox* optionBox(PreferencesTarget::TreeOption option) const;
    PreviewTree* sampleTree() const { return m_sample; }
    CFontListCombo* fontList() const { return m_fonts; }
    QComboBox* sizeList() const { return m_sizes; }

private:
    void pickColour(SettingKey key);
    void showOptions();

    PreferencesServices& m_services;
    PreviewTree* m_sample;
    QCheckBox* m_options[4];
    QMap<SettingKey, CColorLabel*> m_boxes;
    QMap<SettingKey, quint32> m_colours;
    CFontListCombo* m_fonts;
    QComboBox* m_sizes;
    // What the font lists showed when loaded: unchanged, the stored values stay as they were.
    QString m_shownFamily;
    QString m_shownSize;
};
