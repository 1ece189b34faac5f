#pragma once
#include "settings/encoder_settings.h"
#include "ui/dialog.h"

#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;

// The Options dialog: the output folder and the encoder settings, edited in place in the
// settings record. OK stores the dialog's values; Reset deletes the settings file and
// brings every default back at once (Cancel does not undo it). The dialog never writes
// the settings file; the main window saves the settings when it closes.
class COption : public CDialog {
    Q_OBJECT
public:
    COption(EncoderSettings& settings, const SettingsLocations& locations, QWidget* parent = nullptr);

signals:
    // After Reset: the settings hold their defaults now, whatever the dialog's result.
    void SettingsReset();

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void FillControls();
    void OnBrowse();
    void OnReset();
    void NameControls();
    QLineEdit* FolderBox() const;
    QComboBox* List(int id) const;

    EncoderSettings& m_settings;
    const SettingsLocations& m_locations;
};

// Runs the Options dialog modally over parent; its result (QDialog::Accepted on OK). The
// main window refreshes its settings summary afterwards whatever the result; onReset,
// when given, runs at once after a Reset so the summary shows the defaults while the
// dialog stays open.
int ShowOptionsDialog(QWidget* parent, EncoderSettings& settings, const std::function<void()>& onReset = {});

// The status-bar summary of the settings (status pane 2), as a QString.
QString SettingsSummaryText(const EncoderSettings& settings);
