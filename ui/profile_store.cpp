/*
 * Stores integers and byte arrays in QSettings under one "section/entry" key. The four calls build
 * that key with KeyOf and pass it to Read or Write, which open a QSettings for the one access. A
 * refused name becomes an empty key, which Read answers with an invalid QVariant and Write with
 * false.
 */
#include "ui/profile_store.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace {

constexpr const char* kOrganisation = "Quelmont Corporation";
constexpr const char* kApplication = "Tonvera";

// The name QSettings gives a section's own value on Windows; on our INI store it is
// just as unambiguous, because "." is not accepted as an entry name.
constexpr const char* kDefaultEntryKey = ".";

bool ValidName(const std::string& name)
{
    return name.find_first_of("/\\") == std::string::npos;
}

// The QSettings key of section/entry, or an empty string for names we cannot store.
QString KeyOf(const std::string& section, const std::string& entry)
{
    // A literal "." is refused because the empty entry is stored under that key; otherwise the two
    // would share one value.
    if (section.empty() || !ValidName(section) || !ValidName(entry) || entry == kDefaultEntryKey)
        return {};
    QString name = entry.empty() ? QString(kDefaultEntryKey) : QString::fromStdString(entry);
    return QString::fromStdString(section) + '/' + name;
}

bool Write(const QString& key, const QVariant& value)
{
    if (key.isEmpty())
        return false;
    QSettings settings(kOrganisation, kApplication);
    settings.setValue(key, value);
    // setValue reports nothing, so sync pushes the change out before status is asked whether it
    // worked.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QVariant Read(const QString& key)
{
    if (key.isEmpty())
        return {};
    QSettings settings(kOrganisation, kApplication);
    return settings.value(key);
}

} // namespace

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    QVariant value = Read(KeyOf(section, entry));
    // QVariant would parse bytes as text, so the stored bytes "42" would pass for the integer 42
    // without this check.
    if (value.typeId() == QMetaType::QByteArray)
        return defaultValue;
    bool ok = false;
    int number = value.toInt(&ok);
    return ok ? number : defaultValue;
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return Write(KeyOf(section, entry), value);
}

bool GetProfileBinary(const std::string& section, const std::string& entry, std::vector<uint8_t>& data)
{
    data.clear();
    QVariant value = Read(KeyOf(section, entry));
    if (value.typeId() != QMetaType::QByteArray)
        return false;
    QByteArray bytes = value.toByteArray();
    data.assign(bytes.begin(), bytes.end());
    return true;
}

bool WriteProfileBinary(const std::string& section, const std::string& entry, const void* data, size_t size)
{
    // Null data is accepted only with size 0, which stores an empty array.
    if (size > 0 && !data)
        return false;
    QByteArray bytes(static_cast<const char*>(data), static_cast<qsizetype>(size));
    return Write(KeyOf(section, entry), bytes);
}
