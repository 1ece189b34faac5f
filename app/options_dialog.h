#pragma once
#include "settings/encoder_settings.h"
#include "ui/dialog.h"

#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The Options dialog: the output folder, the encoder settings and how a batch runs,
// edited in place in the settings record. OK stores the dialog's values; Reset deletes
// the settings file and brings every default back at once (Cancel does not undo it). The
// dialog never writes the settings file; the main window saves the settings when it
// closes. While it is open, its NOTE line says at which bitrate the MP3 is really written.
class COption : public CDialog {
    Q_OBJECT
public:
    COption(EncoderSettings& settings, const SettingsLocations& locations, QWidget* parent = nullptr);

    // The settings as OK would store them (the output folder aside).
    EncoderSettings Chosen() const;

signals:
    // After Reset: the settings hold their defaults now, whatever the dialog's result.
    void SettingsReset();
    // A choice changed, or Reset brought the defaults back: the status-bar summary of
    // what OK would store.
    void SummaryChanged(const QString& summary);

protected:
    bool BuildControls(QString& error) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void FillControls();
    void OnChoiceChanged();
    void ShowNote(const EncoderSettings& settings);
    void OnBrowse();
    void OnReset();
    void NameControls();
    QLineEdit* FolderBox() const;
    QComboBox* List(int id) const;
    QCheckBox* Check(int id) const;

    EncoderSettings& m_settings;
    const SettingsLocations& m_locations;
};

// Runs the Options dialog modally over parent; its result (QDialog::Accepted on OK). The
// main window refreshes its settings summary afterwards whatever the result; onSummary,
// when given, gets the summary of what OK would store whenever a choice changes and after
// a Reset, so the status bar shows it while the dialog is open.
int ShowOptionsDialog(QWidget* parent, EncoderSettings& settings,
                      const std::function<void(const QString& summary)>& onSummary = {});

// The status-bar summary of the settings (status pane 2), as a QString.
QString SettingsSummaryText(const EncoderSettings& settings);
