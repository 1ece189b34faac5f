/*
 * Drives a dialog from its template to its closing. DoModal and setVisible both go through Create,
 * which builds the controls, connects the command buttons, runs OnInitDialog and then fits the
 * size. Closing goes through done, where EndWindow lets OnDestroy run a single time.
 */
#include "ui/dialog.h"

#include "ui/combo_room.h"
#include "ui/screen_room.h"

#include <QAbstractButton>

namespace {

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

} // namespace

CDialog::CDialog(int templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId) {}

QWidget* CDialog::GetDlgItem(int id) const
{
    const auto known = m_items.find(id);
    // A remembered control counts only while it lives, is still a direct child and keeps its id;
    // otherwise the search runs again.
    if (known != m_items.end() && known->second && known->second->parentWidget() == this &&
        GetDlgCtrlID(known->second) == id)
        return known->second;
    QWidget* item = ::GetDlgItem(this, id);
    if (item)
        m_items[id] = item;
    return item;
}

int CDialog::DoModal()
{
    // Checked before exec, so a failed build returns -1 without entering the event loop.
    if (!Create())
        return -1;
    return exec();
}

bool CDialog::Create()
{
    if (m_initialised)
        return true;
    if (!BuildControls(m_createError))
        return false;
    // Set before OnInitDialog, so an override that shows the dialog does not start a second build.
    m_initialised = true;
    ConnectCommandButtons();
    OnInitDialog();
    if (m_handPlaced) {
        // The combos have their entries and the labels their texts now, so their widths
        // can be checked against them.
        OpenRoomForCombos(this);
        OpenRoomForLabels(this);
        FitHandPlaced();
    } else {
        FitToRoom(this);
    }
    return true;
}

bool CDialog::BuildControls(QString& error)
{
    DialogTemplate dlg;
    auto factory = [this](const DialogControl& c, QWidget*) { return CreateControl(c); };
    if (!LoadDialogTemplate(m_templateId, dlg, &error) || !BuildDialog(this, dlg, factory, &error))
        return false;
    // An override of BuildControls that does not call this one leaves the flag false, and Create
    // then uses FitToRoom.
    m_handPlaced = true;
    return true;
}

void CDialog::FitHandPlaced()
{
    ScrollWhenTooLarge(this);
}

void CDialog::ConnectCommandButtons()
{
    if (auto* ok = qobject_cast<QAbstractButton*>(GetDlgItem(kIdOk)))
        connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = qobject_cast<QAbstractButton*>(GetDlgItem(kIdCancel)))
        connect(cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
}

void CDialog::setVisible(bool visible)
{
    if (visible && !Create()) {
        qWarning("dialog %d: %s", m_templateId, qPrintable(m_createError));
        return;
    }
    QDialog::setVisible(visible);
}

void CDialog::done(int result)
{
    if (EndWindow())
        OnDestroy();
    QDialog::done(result);
}

bool CDialog::EndWindow()
{
    if (!m_initialised || m_destroyed)
        return false;
    m_destroyed = true;
    return true;
}
