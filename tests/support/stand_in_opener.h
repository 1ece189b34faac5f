#pragma once
#include "temp_dir.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QtGlobal>
#include <filesystem>
#include <fstream>
#include <string>

// An xdg-open first in PATH while this object lives. It records each call as a line
// "<number of arguments>|<first argument>", then runs `seconds` and exits with
// `exitStatus` (xdg-open's own: 0 opened, 2 no such file, 3 no program found, 4 the
// program failed, 5 not allowed to read).
class StandInOpener {
public:
    explicit StandInOpener(int exitStatus = 0, int seconds = 0) : m_oldPath(qgetenv("PATH"))
    {
        const std::string bin = m_dir / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << Record() << "'\n"
                                         << (seconds > 0 ? "sleep " + std::to_string(seconds) + "\n" : "")
                                         << "exit " << exitStatus << "\n";
        std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
        qputenv("PATH", QByteArray::fromStdString(bin) + ":" + m_oldPath);
    }
    ~StandInOpener() { qputenv("PATH", m_oldPath); }
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    // Each call's line, in order.
    QStringList Calls() const
    {
        QFile record(QString::fromStdString(Record()));
        if (!record.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(record.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    std::string Record() const { return m_dir / "opened.txt"; }

    TempDir m_dir;
    QByteArray m_oldPath;
};
