#pragma once
#include <QApplication>
#include <QFont>

// Sets the application font for the life of the object.
class ApplicationFont {
public:
    explicit ApplicationFont(const QFont& font) : m_saved(QApplication::font()) { QApplication::setFont(font); }
    ~ApplicationFont() { QApplication::setFont(m_saved); }

    ApplicationFont(const ApplicationFont&) = delete;
    ApplicationFont& operator=(const ApplicationFont&) = delete;

private:
    QFont m_saved;
};
