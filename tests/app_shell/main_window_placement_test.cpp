#include "app/main_window.h"
#include "app_shell_tests.h"
#include "placement_cases.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <memory>

namespace {

constexpr const char* kMainEntry = "{08498238-9FCE-4F3C-861C-BE77C5E25FD5}";

QRect AvailableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

void MainWindowPlacementTest::init()
{
    ClearStoredState();
}

void MainWindowPlacementTest::storedPlacementOpensTheWindowOnScreen_data()
{
    QTest::addColumn<int>("index");
    const auto cases = PlacementCases(AvailableArea());
    for (size_t i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << int(i);
}

// Whatever placement the last run kept, the next start shows its window, in the state the
// store gives back and wholly on the screen there is now.
void MainWindowPlacementTest::storedPlacementOpensTheWindowOnScreen()
{
    QFETCH(int, index);
    const QRect area = AvailableArea();
    const PlacementCase c = PlacementCases(area)[index];
    QVERIFY(StorePlacementCase(kMainEntry, c));

    CKIRODlg window;
    window.OnInitDialog();
    QCoreApplication::processEvents();
    QCOMPARE(PlacementProblem(window, c, area), QString());
}
