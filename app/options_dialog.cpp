#include "app/options_dialog.h"

#include "platform/message_box.h"
#include "ui/folder_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

namespace {

enum ControlId : int {
    kReset = 3,
    kFolderBox = 1012,
    kBrowse = 1047,
    kFrequencyLabel = 1084,
    kChannelLabel = 1085,
    kBitrateLabel = 1086,
    kFrequencyList = 1088,
    kChannelList = 1089,
    kBitrateList = 1090,
    kBitrateNote = 1091,
};

constexpr unsigned kChooserFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;

const QStringList& FrequencyItems()
{
    static const QStringList items = {
        " Automatic (Fastest & Optimal Way, Recommended)",
        "   8000 Hertz", " 11025 Hertz", " 12000 Hertz", " 16000 Hertz",
        " 22050 Hertz", " 24000 Hertz", " 32000 Hertz", " 44100 Hertz",
    };
    return items;
}

const QStringList& ChannelItems()
{
    static const QStringList items = {" Automatic (Fastest & Optimal Way, Recommended)", " Mono", " Stereo", " Joint Stereo"};
    return items;
}

QStringList BitrateItems()
{
    QStringList items;
    for (int kbps : BitrateTable)
        items << QString::asprintf("%4d kbits per second", kbps);
    return items;
}

void Fill(QComboBox* list, const QStringList& items, int selected)
{
    list->clear();
    list->addItems(items);
    // An index outside the list selects nothing; OK then keeps the stored value.
    list->setCurrentIndex(selected >= 0 && selected < items.size() ? selected : -1);
}

// The selected index, or the old value when nothing is selected.
int16_t SelectedOr(const QComboBox* list, int16_t old)
{
    const int index = list->currentIndex();
    return index >= 0 ? static_cast<int16_t>(index) : old;
}

void SetText(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
}

} // namespace

COption::COption(EncoderSettings& settings, const SettingsLocations& locations, QWidget* parent)
    : CDialog(172, parent), m_settings(settings), m_locations(locations)
{
}

bool COption::OnInitDialog()
{
    if (auto* browse = qobject_cast<QPushButton*>(GetDlgItem(kBrowse)))
        connect(browse, &QPushButton::clicked, this, &COption::OnBrowse);
    if (auto* reset = qobject_cast<QPushButton*>(GetDlgItem(kReset)))
        connect(reset, &QPushButton::clicked, this, &COption::OnReset);
    NameControls();
    FillControls();
    return true;
}

void COption::FillControls()
{
    GetDlgItem(kBrowse)->setEnabled(true);
    FolderBox()->setText(QString::fromStdString(m_settings.DesDir));
    FolderBox()->setCursorPosition(0);
    GetDlgItem(kBitrateNote)->show();
    // The template's labels of rows two and three are in the old order; the lists are not.
    SetText(GetDlgItem(kChannelLabel), "Channel Mode:");
    SetText(GetDlgItem(kBitrateLabel), "Bits per Second:");
    Fill(List(kFrequencyList), FrequencyItems(), m_settings.Freq);
    Fill(List(kChannelList), ChannelItems(), m_settings.LameChannel);
    Fill(List(kBitrateList), BitrateItems(), m_settings.LameBits);
}

void COption::NameControls()
{
    const std::pair<int, const char*> names[] = {
        {1, "OK"}, {2, "Cancel"}, {kReset, "Reset"},
        {kFolderBox, "Output Folder"}, {kBrowse, "Choose the Output Folder"},
        {kFrequencyList, "Sampling Frequency"}, {kChannelList, "Channel Mode"}, {kBitrateList, "Bits per Second"},
        {kBitrateNote, "NOTE: The Bitrate is Estimated for Stereo 44100 Hz."},
    };
    for (const auto& [id, name] : names) {
        if (QWidget* control = GetDlgItem(id))
            control->setAccessibleName(name);
    }
    GetDlgItem(kBrowse)->setToolTip("Choose the Output Folder");
    const std::pair<int, int> buddies[] = {
        {kFrequencyLabel, kFrequencyList}, {kChannelLabel, kChannelList}, {kBitrateLabel, kBitrateList}};
    for (const auto& [label, list] : buddies) {
        if (auto* l = qobject_cast<QLabel*>(GetDlgItem(label)))
            l->setBuddy(GetDlgItem(list));
    }
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->accessibleName().isEmpty())
            continue;
        if (auto* label = qobject_cast<QLabel*>(child))
            label->setAccessibleName(label->text());
        else if (auto* group = qobject_cast<QGroupBox*>(child))
            group->setAccessibleName(group->title());
    }
}

QLineEdit* COption::FolderBox() const
{
    return qobject_cast<QLineEdit*>(GetDlgItem(kFolderBox));
}

QComboBox* COption::List(int id) const
{
    return qobject_cast<QComboBox*>(GetDlgItem(id));
}

void COption::OnBrowse()
{
    CFolderDialog chooser("Specify the Output Folder", QString::fromStdString(m_settings.DesDir), this, kChooserFlags);
    if (chooser.DoModal() == IDOK) {
        FolderBox()->setText(chooser.GetFolderPath());
        FolderBox()->setCursorPosition(0);
    }
}

// The folder is checked before anything is stored, so a refused OK changes nothing.
void COption::OnOK()
{
    QString folder = FolderBox()->text();
    if (folder.isEmpty()) {
        ShowMessageBox("Invalidate Output Folder!", MB_OK | MB_ICONERROR);
        return;
    }
    if (!folder.endsWith('/'))
        folder += '/';
    m_settings.DesDir = folder.toStdString();
    m_settings.Freq = SelectedOr(List(kFrequencyList), m_settings.Freq);
    m_settings.LameChannel = SelectedOr(List(kChannelList), m_settings.LameChannel);
    m_settings.LameBits = SelectedOr(List(kBitrateList), m_settings.LameBits);
    CDialog::OnOK();
}

void COption::OnReset()
{
    if (ShowMessageBox("Reset ALL Options, Are You Sure?", MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // The file the settings are read from and saved to; a missing file is no failure.
    std::remove(m_locations.configIni.c_str());
    LoadSettings(m_settings, m_locations.configIni, m_locations.defaultOutput);
    FillControls();
    emit SettingsReset();
}

int ShowOptionsDialog(QWidget* parent, EncoderSettings& settings, const std::function<void()>& onReset)
{
    COption dialog(settings, Locations(), parent);
    if (onReset)
        QObject::connect(&dialog, &COption::SettingsReset, &dialog, onReset);
    return dialog.DoModal();
}

QString SettingsSummaryText(const EncoderSettings& settings)
{
    return QString::fromStdString(SettingsSummary(settings));
}
