#pragma once
#include "ui/dialog_builder.h"

#include <QDialog>
#include <QPointer>
#include <unordered_map>

// A dialog made from a template of resources/dialogs, in the manner of the classic
// framework: the controls are created and OnInitDialog runs once, just before the
// dialog is first shown; OnDestroy runs once when the dialog is closed. A dialog deleted
// while still open never gets there (a base destructor cannot reach derived overrides),
// so a class that must also act then calls EndWindow from its own destructor and acts
// when it returns true.
class CDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDialog(int templateId, QWidget* parent = nullptr);

    // Runs the dialog modally: its result code, or -1 when the template cannot be built.
    int DoModal();

    // Creates the controls and runs OnInitDialog, unless that has happened already.
    // False when the template is missing or malformed (the reason is in CreateError);
    // such a dialog is never shown.
    bool Create();
    const QString& CreateError() const { return m_createError; }

    // The control with that id among the dialog's children: searched for once, then kept
    // while it lives (a window may set its figures many times a second).
    QWidget* GetDlgItem(int id) const;

    void setVisible(bool visible) override;
    void done(int result) override;
    // Escape, the close box and the button with id 2 all cancel, as in the classic
    // framework, so that OnCancel decides whether the dialog closes.
    void reject() override { OnCancel(); }

protected:
    virtual bool OnInitDialog() { return true; }
    // The buttons with ids 1 (OK) and 2 (Cancel); by default they close the dialog.
    virtual void OnOK() { QDialog::accept(); }
    virtual void OnCancel() { QDialog::reject(); }
    virtual void OnDestroy() {}
    // Makes the widget of one template control; null gives the built-in kind.
    virtual QWidget* CreateControl(const DialogControl&) { return nullptr; }
    // Makes the controls: by default from the dialog's template, placed by hand. A dialog
    // with a form of its own (Qt Designer's kind, laid out by Qt's layouts) builds it here
    // instead; it is then sized to its content within the screen's room. False, with the
    // reason in error, when the controls cannot be made.
    virtual bool BuildControls(QString& error);
    // Fits a dialog placed by hand into the screen's room once it is initialised: one that
    // is too large shows its controls in a scroll area.
    virtual void FitHandPlaced();

    // True once, for the first caller after the window was created: the window ends now.
    bool EndWindow();

private:
    void ConnectCommandButtons();

    int m_templateId;
    bool m_initialised = false;
    bool m_handPlaced = false;
    bool m_destroyed = false;
    QString m_createError;
    mutable std::unordered_map<int, QPointer<QWidget>> m_items;
};
