#include "app/about_dialog.h"

#include "ui/hyperlink.h"

#include "tonvera_version.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QUrl>
#include <algorithm>

namespace {

enum ControlId : int { kOk = 1, kLink = 1141, kVersion = 1142, kFirstLicence = 1143, kLastLicence = 1148 };

// What a screen reader says for each licence: the part it belongs to, then the licence.
const char* const kLicensed[] = {"Tonvera", "FAAD2", "LAME", "libsox", "TagLib", "Qt"};

// The program's own icon when it has one, else a theme icon for audio, else the style's.
QIcon ProductIcon()
{
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = QIcon::fromTheme("audio-x-generic");
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_MediaVolume);
    return icon;
}

QLabel* MakeIcon(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAccessibleName("Tonvera");
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QString HomepageLinkText(const QString& homepage)
{
    const QUrl url(homepage);
    if (!url.host().isEmpty())
        return url.host();
    const QString name = url.fileName();
    return name.isEmpty() ? homepage : name;
}

CAboutDlg::CAboutDlg(const QString& homepage, QWidget* parent) : CDialog(100, parent), m_homepage(homepage)
{
    // Only OK closes the dialog: there is no close box.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
}

CHyperLink* CAboutDlg::Link() const
{
    return qobject_cast<CHyperLink*>(GetDlgItem(kLink));
}

QWidget* CAboutDlg::CreateControl(const DialogControl& control)
{
    if (control.kind == "icon")
        return m_icon = MakeIcon(this);
    if (control.kind == "label" && control.text == "Tonvera") {
        m_name = new QLabel(control.text, this);
        m_name->setTextFormat(Qt::PlainText);
        m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return m_name;
    }
    if (control.kind == "link") {
        auto* link = new CHyperLink(HomepageLinkText(m_homepage), this);
        link->setAlignment(Qt::AlignLeft | ((control.styles & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
        return link;
    }
    return nullptr;
}

bool CAboutDlg::OnInitDialog()
{
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->accessibleName().isEmpty())
            label->setAccessibleName(label->text());
    }
    for (QGroupBox* group : findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
        group->setAccessibleName(group->title());
    if (m_icon) {
        const int side = std::min(m_icon->width(), m_icon->height());
        m_icon->setPixmap(ProductIcon().pixmap(QSize(side, side), m_icon->devicePixelRatioF()));
    }
    if (m_name) {
        QFont bold = m_name->font();
        bold.setBold(true);
        m_name->setFont(bold);
    }
    if (auto* version = qobject_cast<QLabel*>(GetDlgItem(kVersion))) {
        version->setText(QString("Version %1").arg(TONVERA_VERSION));
        version->setAccessibleName(version->text());
    }
    if (auto* licence = qobject_cast<QLabel*>(GetDlgItem(kFirstLicence)))
        licence->setText(QStringLiteral(TONVERA_LICENSE));
    for (int id = kFirstLicence; id <= kLastLicence; ++id) {
        if (QWidget* licence = GetDlgItem(id))
            licence->setAccessibleName(QString("%1 license: %2")
                                           .arg(QLatin1String(kLicensed[id - kFirstLicence]), licence->accessibleName()));
    }
    QWidget* ok = GetDlgItem(kOk);
    ok->setAccessibleName("OK");
    if (CHyperLink* link = Link()) {
        link->setAccessibleName("Homepage: " + link->text());
        link->SetTarget(m_homepage);
    }
    // Enter presses OK: the first focus is OK's, the link is reached with Tab.
    ok->setFocus();
    return true;
}

// The default homepage is the installed manual; a program run from its build folder has
// not been installed, so it links the copy that the build keeps in the same place
// relative to the programs.
namespace {
QString Homepage()
{
    const QString homepage = QStringLiteral(TONVERA_HOMEPAGE);
    const QUrl url(homepage);
    if (!url.isLocalFile() || QFileInfo::exists(url.toLocalFile()))
        return homepage;
    const QFileInfo beside(QCoreApplication::applicationDirPath() + "/" TONVERA_MANUAL_FROM_BIN);
    return beside.isFile() ? QUrl::fromLocalFile(beside.canonicalFilePath()).toString() : homepage;
}
} // namespace

int ShowAboutDialog(QWidget* parent)
{
    CAboutDlg dialog(Homepage(), parent);
    return dialog.DoModal();
}

void OpenManual(QObject* context)
{
    CHyperLink::OpenTarget(Homepage(), context, [](int result) {
        if (result > CHyperLink::kOpenSucceeded)
            return;
        QApplication::beep();
        CHyperLink::ShowOpenFailure(result);
    });
}
