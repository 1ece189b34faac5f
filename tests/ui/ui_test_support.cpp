/*
 * Keeps the test profile in a folder of the tests' choosing and pumps events for tests that wait.
 * UseProfileFolder must run first, since BrokenProfile builds its path from that folder and points
 * the settings back to it when it ends.
 */
#include "ui_test_support.h"

#include <QCoreApplication>
#include <QSettings>
#include <cstdio>

namespace {

std::string g_profileFolder;

void PointProfileAt(const std::string& folder)
{
    const QString path = QString::fromStdString(folder);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

} // namespace

void UseProfileFolder(const std::string& folder)
{
    g_profileFolder = folder;
    PointProfileAt(folder);
}

const std::string& ProfileFolder()
{
    return g_profileFolder;
}

void ClearProfile()
{
    QSettings settings("Quelmont Corporation", "Tonvera");
    settings.clear();
    settings.sync();
}

BrokenProfile::BrokenProfile()
{
    const std::string file = g_profileFolder + "/not-a-folder";
    if (FILE* f = std::fopen(file.c_str(), "w"))
        std::fclose(f);
    PointProfileAt(file);
}

BrokenProfile::~BrokenProfile()
{
    PointProfileAt(g_profileFolder);
}

bool PumpUntil(const std::function<bool()>& done, uint32_t boundMs)
{
    // The condition is tested before the time limit, so one that already holds succeeds without
    // processing events. Unsigned subtraction keeps the elapsed time right when the tick count
    // wraps.
    for (uint32_t start = GetTickCount(); !done(); Sleep(1)) {
        if (GetTickCount() - start > boundMs)
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}
