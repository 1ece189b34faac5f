#include "application_font.h"
#include "cut_labels.h"

#include "app/about_dialog.h"
#include "app/busy_dialog.h"
#include "app/options_dialog.h"
#include "settings/encoder_settings.h"

#include <QtTest>
#include <functional>
#include <memory>

// No label of a dialog is cut, whatever the desktop font (and, run again at a scale of
// two, whatever the scale).
class DialogLabelsTest : public QObject {
    Q_OBJECT

private slots:
    void everyLabelShowsItsWholeText_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::newRow("About") << 100;
        QTest::newRow("Options") << 172;
        QTest::newRow("Busy") << 157;
    }

    void everyLabelShowsItsWholeText()
    {
        QFETCH(int, dialog);
        for (const QFont& font : DialogTestFonts()) {
            ApplicationFont desktop(font);
            EncoderSettings settings;
            std::unique_ptr<CDialog> d;
            if (dialog == 100)
                d = std::make_unique<CAboutDlg>("https://www.example.org/tonvera/");
            else if (dialog == 172)
                d = std::make_unique<COption>(settings, Locations());
            else
                d = std::make_unique<CBusyDialog>(nullptr);
            QVERIFY2(d->Create(), qPrintable(d->CreateError()));
            // Measured as shown: a dialog laid out by its layouts takes its size on screen.
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d.get()));
            const QStringList cut = CutLabels(*d);
            QVERIFY2(cut.isEmpty(), qPrintable(font.toString() + ": " + cut.join(" | ")));
        }
    }
};

QTEST_MAIN(DialogLabelsTest)
#include "dialog_labels_test.moc"
