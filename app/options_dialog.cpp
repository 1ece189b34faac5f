#include "app/options_dialog.h"

#include "app/options_note.h"
#include "platform/message_box.h"
#include "ui/folder_dialog.h"

#include "ui_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <cstdio>
#include <vector>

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
    kKeepTree = 1101,
    kSkipExisting = 1102,
    kFilterLabel = 1103,
    kFilterList = 1104,
    kTagLabel = 1105,
    kTagList = 1106,
    kFilesAtOnceLabel = 1107,
    kFilesAtOnceList = 1108,
    kWhenFailsLabel = 1109,
    kWhenFailsList = 1110,
    kAudiobooksLabel = 1111,
    kAudiobooksList = 1112,
};

constexpr unsigned kChooserFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
constexpr int kMostFilesAtOnce = 16;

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

const QStringList& FilterItems()
{
    static const QStringList items = {" Speech Band (100–7000 Hz)", " Full Band"};
    return items;
}

QStringList FilesAtOnceItems()
{
    QStringList items = {" Automatic (One per Processor)"};
    for (int files = 1; files <= kMostFilesAtOnce; ++files)
        items << QString(" %1").arg(files);
    return items;
}

const QStringList& WhenFailsItems()
{
    static const QStringList items = {" Stop the Batch", " Go On with the Next"};
    return items;
}

// A book with chapters: one MP3 carrying them (item 0), or one MP3 per chapter (item 1).
const QStringList& AudiobookItems()
{
    static const QStringList items = {" One File with Chapters", " One File per Chapter"};
    return items;
}

// The lists whose item index is not the value: the tag versions, in the order offered.
const std::vector<int16_t> kTagValues = {kTagsId3v24, kTagsId3v23, kNoTags};

const QStringList& TagItems()
{
    static const QStringList items = {" ID3v2.4", " ID3v2.3 (for Older Players)", " No Tags"};
    return items;
}

void Fill(QComboBox* list, const QStringList& items, int selected)
{
    const QSignalBlocker quiet(list);
    list->clear();
    // A list is announced by the entry it shows, so an entry starts with no blank: the
    // blanks that aligned the entries in a fixed-pitch font only get read out here.
    for (const QString& item : items)
        list->addItem(item.trimmed());
    // An index outside the list selects nothing; OK then keeps the stored value.
    list->setCurrentIndex(selected >= 0 && selected < items.size() ? selected : -1);
    // Never narrower than its widest entry: where the screen is too narrow, the dialog
    // scrolls sideways instead.
    list->setMinimumWidth(list->sizeHint().width());
}

// The selected index, or the old value when nothing is selected.
int16_t SelectedOr(const QComboBox* list, int16_t old)
{
    const int index = list->currentIndex();
    return index >= 0 ? static_cast<int16_t>(index) : old;
}

int IndexOf(const std::vector<int16_t>& values, int16_t value)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value)
            return int(i);
    }
    return -1;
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

// The dialog is laid out by its form, so it grows with the font and scrolls where the
// screen is too small for it.
bool COption::BuildControls(QString&)
{
    Ui::OptionsDialog form;
    form.setupUi(this);
    return true;
}

bool COption::OnInitDialog()
{
    if (auto* browse = qobject_cast<QPushButton*>(GetDlgItem(kBrowse)))
        connect(browse, &QPushButton::clicked, this, &COption::OnBrowse);
    if (auto* reset = qobject_cast<QPushButton*>(GetDlgItem(kReset)))
        connect(reset, &QPushButton::clicked, this, &COption::OnReset);
    NameControls();
    FillControls();
    for (int id : {kFrequencyList, kChannelList, kBitrateList, kFilterList, kTagList, kAudiobooksList, kFilesAtOnceList,
                   kWhenFailsList})
        connect(List(id), &QComboBox::currentIndexChanged, this, &COption::OnChoiceChanged);
    for (int id : {kKeepTree, kSkipExisting})
        connect(Check(id), &QCheckBox::toggled, this, &COption::OnChoiceChanged);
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
    Fill(List(kFilterList), FilterItems(), m_settings.FullBand ? 1 : 0);
    Fill(List(kTagList), TagItems(), IndexOf(kTagValues, m_settings.Id3v2Version));
    Fill(List(kAudiobooksList), AudiobookItems(), m_settings.SplitChapters ? 1 : 0);
    Fill(List(kFilesAtOnceList), FilesAtOnceItems(), m_settings.FilesAtOnce);
    Fill(List(kWhenFailsList), WhenFailsItems(), m_settings.WhenFileFails);
    for (const auto& [id, on] : {std::pair{kKeepTree, m_settings.KeepFolderTree}, std::pair{kSkipExisting, m_settings.SkipExisting}}) {
        const QSignalBlocker quiet(Check(id));
        Check(id)->setChecked(on);
    }
    ShowNote(m_settings);
}

// A reader of the screen hears the note as it reads.
void COption::ShowNote(const EncoderSettings& settings)
{
    const QString note = BitrateNote(settings);
    SetText(GetDlgItem(kBitrateNote), note);
    GetDlgItem(kBitrateNote)->setAccessibleName(note);
}

EncoderSettings COption::Chosen() const
{
    EncoderSettings chosen = m_settings;
    chosen.Freq = SelectedOr(List(kFrequencyList), m_settings.Freq);
    chosen.LameChannel = SelectedOr(List(kChannelList), m_settings.LameChannel);
    chosen.LameBits = SelectedOr(List(kBitrateList), m_settings.LameBits);
    chosen.FilesAtOnce = SelectedOr(List(kFilesAtOnceList), m_settings.FilesAtOnce);
    chosen.WhenFileFails = SelectedOr(List(kWhenFailsList), m_settings.WhenFileFails);
    if (const int tag = List(kTagList)->currentIndex(); tag >= 0)
        chosen.Id3v2Version = kTagValues[size_t(tag)];
    if (const int band = List(kFilterList)->currentIndex(); band >= 0)
        chosen.FullBand = band == 1;
    if (const int books = List(kAudiobooksList)->currentIndex(); books >= 0)
        chosen.SplitChapters = books == 1;
    chosen.KeepFolderTree = Check(kKeepTree)->isChecked();
    chosen.SkipExisting = Check(kSkipExisting)->isChecked();
    return chosen;
}

void COption::OnChoiceChanged()
{
    const EncoderSettings chosen = Chosen();
    ShowNote(chosen);
    emit SummaryChanged(SettingsSummaryText(chosen));
}

void COption::NameControls()
{
    const std::pair<int, const char*> names[] = {
        {1, "OK"}, {2, "Cancel"}, {kReset, "Reset"},
        {kFolderBox, "Output Folder"}, {kBrowse, "Choose the Output Folder"},
        {kFrequencyList, "Sampling Frequency"}, {kChannelList, "Channel Mode"}, {kBitrateList, "Bits per Second"},
        {kFilterList, "Filter"}, {kTagList, "Tags"}, {kFilesAtOnceList, "Files at Once"},
        {kWhenFailsList, "When a File Fails"}, {kAudiobooksList, "Audiobooks"},
    };
    for (const auto& [id, name] : names) {
        if (QWidget* control = GetDlgItem(id))
            control->setAccessibleName(name);
    }
    GetDlgItem(kBrowse)->setToolTip("Choose the Output Folder");
    // Each list is announced by the label beside it (the form makes it the label's buddy),
    // and each label, check box and group box by the text it shows.
}

QLineEdit* COption::FolderBox() const
{
    return qobject_cast<QLineEdit*>(GetDlgItem(kFolderBox));
}

QComboBox* COption::List(int id) const
{
    return qobject_cast<QComboBox*>(GetDlgItem(id));
}

QCheckBox* COption::Check(int id) const
{
    return qobject_cast<QCheckBox*>(GetDlgItem(id));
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
    // A typed relative folder would be found from wherever the program was started.
    if (IsRelativeFolder(folder.toStdString())) {
        ShowMessageBox("The output folder must be an absolute path, one that starts with /.", MB_OK | MB_ICONERROR);
        return;
    }
    if (!folder.endsWith('/'))
        folder += '/';
    m_settings = Chosen();
    m_settings.DesDir = folder.toStdString();
    CDialog::OnOK();
}

void COption::OnReset()
{
    if (ShowMessageBox("Reset ALL Options, Are You Sure?", MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // The file the settings are read from and saved to; a missing file is no failure.
    std::remove(m_locations.configIni.c_str());
    m_settings = EncoderSettings{};
    LoadSettings(m_settings, m_locations.configIni, m_locations.defaultOutput);
    FillControls();
    emit SettingsReset();
    emit SummaryChanged(SettingsSummaryText(m_settings));
}

int ShowOptionsDialog(QWidget* parent, EncoderSettings& settings, const std::function<void(const QString& summary)>& onSummary)
{
    COption dialog(settings, Locations(), parent);
    if (onSummary)
        QObject::connect(&dialog, &COption::SummaryChanged, &dialog, onSummary);
    return dialog.DoModal();
}

QString SettingsSummaryText(const EncoderSettings& settings)
{
    return QString::fromStdString(SettingsSummary(settings));
}
