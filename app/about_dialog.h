#pragma once
#include "ui/dialog.h"

#include <QString>

class CHyperLink;
class QLabel;

// The About dialog: the product's name and version, and its homepage as a link.
class CAboutDlg : public CDialog {
    Q_OBJECT
public:
    // homepage: a web address or a file: URL (by default the installed manual).
    explicit CAboutDlg(const QString& homepage, QWidget* parent = nullptr);

    CHyperLink* Link() const;

protected:
    bool OnInitDialog() override;
    QWidget* CreateControl(const DialogControl& control) override;

private:
    QString m_homepage;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr; // the product name, shown in bold
};

// The link's text for a homepage: its host name, or the file name of a local page.
QString HomepageLinkText(const QString& homepage);

// Runs the About dialog modally over parent, linking to the configured homepage; the
// dialog's result (QDialog::Accepted on OK).
int ShowAboutDialog(QWidget* parent);

// Opens the manual that About links to, as a click on its link does; a failure is
// explained in a message box.
void OpenManual(QObject* context);
