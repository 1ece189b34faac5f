#include "application_font.h"
#include "temp_dir.h"
#include "window_fit.h"

#include "app/about_dialog.h"
#include "app/busy_dialog.h"
#include "app/main_window.h"
#include "app/options_dialog.h"
#include "app/progress_window.h"
#include "app/properties_dialog.h"
#include "settings/encoder_settings.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QSettings>
#include <QTest>
#include <fstream>
#include <functional>
#include <memory>

// Every window of the program fits the available area of a small screen (the offscreen
// screen of this test is 800 x 500 logical pixels, run once at a scale of one and once at
// two), and no text of any of its controls is cut, in the desktop's usual font and in
// larger ones.
class WindowFitTest : public QObject {
    Q_OBJECT

    using Opener = std::function<std::unique_ptr<QWidget>()>;

    static FileEntry Book()
    {
        FileEntry entry;
        entry.sampleRate = 44100;
        entry.channels = 2;
        entry.totalSamples = uint64_t(44100) * 2 * 4000;
        entry.durationSec = 4000;
        return entry;
    }

    TempDir m_dir;
    EncoderSettings m_settings;

private slots:
    void initTestCase()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(area.size(), QSize(800, 500));
        std::ofstream(m_dir / "book.m4b") << "not audio";
    }

    void fitsAndCutsNothing_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* name : {"Options", "About", "Busy", "Properties", "Progress", "Main"})
            QTest::newRow(name) << QString(name);
    }

    void fitsAndCutsNothing()
    {
        QFETCH(QString, window);
        const std::map<QString, Opener> openers = {
            {"Options", [this] { return std::unique_ptr<QWidget>(new COption(m_settings, Locations())); }},
            {"About", [] { return std::unique_ptr<QWidget>(new CAboutDlg("https://www.example.org/tonvera/")); }},
            {"Busy", [] { return std::unique_ptr<QWidget>(new CBusyDialog(nullptr)); }},
            {"Properties",
             [this] {
                 // A book of many chapters, whose list would open on many rows.
                 std::vector<reader::Chapter> chapters;
                 for (uint64_t n = 0; n < 12; ++n)
                     chapters.push_back({44100 * 30 * n, "Chapter " + std::to_string(n + 1)});
                 return std::unique_ptr<QWidget>(
                     MakePropertiesWindow(nullptr, QString::fromStdString(m_dir / "book.m4b"), Book(), chapters));
             }},
            {"Progress", [] { return std::unique_ptr<QWidget>(new CConvProgWindow()); }},
            {"Main",
             [] {
                 QSettings("Quelmont Corporation", "Tonvera").clear();
                 auto main = std::make_unique<CKIRODlg>();
                 main->OnInitDialog();
                 return std::unique_ptr<QWidget>(main.release());
             }},
        };
        // The usual desktop font, a larger one, and a wide one.
        for (const QFont& font : {QFont("DejaVu Sans", 9), QFont("DejaVu Sans", 12), QFont("DejaVu Sans Mono", 12)}) {
            ApplicationFont desktop(font);
            std::unique_ptr<QWidget> shown = openers.at(window)();
            shown->show();
            QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
            if (window == "Main")
                QTRY_VERIFY_WITH_TIMEOUT(shown->isMaximized(), 20000);
            const QStringList findings = window_fit::Findings(*shown);
            QVERIFY2(findings.isEmpty(), qPrintable(font.toString() + ":\n  " + findings.join("\n  ")));
            shown->close();
        }
    }

    // A dialog placed by hand that the font makes too tall for the screen scrolls, with
    // every control in reach of the scroll bar.
    void aHandPlacedDialogTooLargeScrolls()
    {
        ApplicationFont desktop(QFont("DejaVu Sans", 18));
        CAboutDlg about("https://www.example.org/tonvera/");
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto* area = about.findChild<QScrollArea*>();
        QVERIFY(area);
        QVERIFY(area->widget()->isAncestorOf(about.GetDlgItem(1)));
        QVERIFY(area->widget()->height() > area->viewport()->height());
        const QStringList findings = window_fit::Findings(about);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join("\n  ")));
    }
};

int main(int argc, char** argv)
{
    // Never the user's own settings or profile.
    TempDir home;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home / "config"));
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Quelmont Corporation");
    QApplication::setApplicationName("Tonvera");
    WindowFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_fit_test.moc"
