#pragma once
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Stands in for the desktop's opener: every URL of the given schemes that reaches
// QDesktopServices::openUrl is recorded here instead of being opened.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    explicit UrlRecorder(const QStringList& schemes) : m_schemes(schemes)
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "Record");
    }
    ~UrlRecorder() override
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QStringList opened;

public slots:
    void Record(const QUrl& url) { opened << url.toString(); }

private:
    QStringList m_schemes;
};

// The allowed schemes and some that a link must never hand to the opener.
inline QStringList AllSchemes()
{
    return {"http", "https", "file", "ftp", "mailto", "javascript", "smb", "sftp", "data", "tel"};
}
