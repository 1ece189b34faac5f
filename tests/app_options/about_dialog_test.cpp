#include "scripted_boxes.h"
#include "stand_in_opener.h"

#include "app/about_dialog.h"
#include "ui/hyperlink.h"

#include "tonvera_version.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QFileInfo>
#include <QTimer>
#include <QtTest>

class AboutDialogTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheVersionAndLinksToTheHomepage()
    {
        CAboutDlg d("https://www.example.org/tonvera/");
        QVERIFY2(d.Create(), qPrintable(d.CreateError()));
        d.show();
        QCOMPARE(d.windowTitle(), QString("About Tonvera"));
        // The version is a string literal joined to the text at compile time, so label and program
        // cannot differ unless the label is set from elsewhere.
        QCOMPARE(qobject_cast<QLabel*>(d.GetDlgItem(1142))->text(), QString("Version " TONVERA_VERSION));
        QVERIFY(QString(TONVERA_VERSION).contains(QRegularExpression("^\\d+\\.\\d+\\.\\d+$")));
        CHyperLink* link = d.Link();
        QVERIFY(link);
        QCOMPARE(link->text(), QString("www.example.org"));
        QCOMPARE(link->Target(), QString("https://www.example.org/tonvera/"));
        QCOMPARE(link->toolTip(), QString("https://www.example.org/tonvera/"));
        // The title bar offers no close button, so the test leaves the dialog through control 1,
        // the OK button.
        QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
        // Direct children only, so the inner widgets of a control need no accessible name.
        for (QWidget* w : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!w->accessibleName().isEmpty(), w->metaObject()->className());
        qobject_cast<QPushButton*>(d.GetDlgItem(1))->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // Enter presses OK, which has the first focus; the link is reached with Tab.
    void enterPressesOk()
    {
        // Records attempts to open a link, so that the last check can show Enter did not follow
        // it.
        StandInOpener opener;
        CAboutDlg d("https://www.example.org/tonvera/");
        QVERIFY(d.Create());
        d.show();
        // The focus is only settled once the window is active; before that focusWidget() may be
        // null.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(QApplication::focusWidget(), d.GetDlgItem(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        QVERIFY(opener.Calls().empty());
    }

    void creditsTheLibrariesWithTheirLicenses()
    {
        CAboutDlg d("https://www.example.org/tonvera/");
        QVERIFY(d.Create());
        // The credits are looked up by accessible name, which holds library and licence together,
        // as in "Qt license: LGPL-3.0".
        QStringList names;
        for (const QLabel* label : d.findChildren<QLabel*>())
            names << label->accessibleName();
        for (const char* credit : {"Tonvera license: GPL-3.0-or-later", "FAAD2 license: GPL-2.0-or-later",
                                   "LAME license: LGPL-2.0-or-later", "libsox license: LGPL-2.1-or-later (GPL parts)",
                                   "TagLib license: LGPL-2.1 or MPL-1.1", "Qt license: LGPL-3.0"})
            QVERIFY2(names.contains(credit), credit);
    }

    void theLinkTextNamesTheHost_data()
    {
        QTest::addColumn<QString>("homepage");
        QTest::addColumn<QString>("text");
        QTest::newRow("web") << "https://www.example.org/x/y.html" << "www.example.org";
        // A file address has no host, so the file name stands in for it.
        QTest::newRow("installed manual") << "file:///usr/local/share/doc/Tonvera/manual.html" << "manual.html";
    }
    void theLinkTextNamesTheHost()
    {
        QFETCH(QString, homepage);
        QFETCH(QString, text);
        QCOMPARE(HomepageLinkText(homepage), text);
    }

    // The default homepage is the installed manual; a build that is not installed links
    // the copy it keeps at the same place relative to the programs. When no browser can
    // be started for it, the dialog says so and the link stays unvisited.
    void theConfiguredHomepageOpensFromTheModalDialog_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("a browser opens it") << 0;
        QTest::newRow("no browser") << 3;
    }
    void theConfiguredHomepageOpensFromTheModalDialog()
    {
        QFETCH(int, status);
        StandInOpener opener(status);
        ScriptedBoxes boxes;
        bool visited = false;
        // Queued before the dialog opens, because ShowAboutDialog does not return while it is up.
        // The timer fires inside the dialog's own event loop, and the click at the end lets the
        // call below return.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<CAboutDlg*>(QApplication::activeModalWidget()));
            auto* d = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
            // Attached before Open() so that a signal sent at once is counted.
            QSignalSpy opened(d->Link(), &CHyperLink::Opened);
            d->Link()->Open();
            // Either outcome ends the wait: the link reports that it opened, or a message box
            // reports that it could not.
            QTRY_VERIFY_WITH_TIMEOUT(opened.count() == 1 || !boxes.texts.empty(), 30000);
            // Read while the dialog still exists; the check itself waits until it has closed.
            visited = d->Link()->IsVisited();
            qobject_cast<QPushButton*>(d->GetDlgItem(1))->click();
        });
        QCOMPARE(ShowAboutDialog(nullptr), int(QDialog::Accepted));
        QCOMPARE(opener.Calls().size(), 1);
        QVERIFY(opener.Calls().front().startsWith("1|"));
        // Drops the two characters "1|" checked above, leaving the address that was passed on.
        const QUrl opened(opener.Calls().front().mid(2));
        QVERIFY(opened.isLocalFile());
        QVERIFY(opened.toLocalFile().endsWith("/manual.html"));
        QVERIFY(QFileInfo(opened.toLocalFile()).isFile());
        // Without an installed manual the address need only be an existing local manual.html; with
        // one it must be exactly the configured homepage.
        if (QFileInfo::exists(QUrl(TONVERA_HOMEPAGE).toLocalFile()))
            QCOMPARE(opened, QUrl(TONVERA_HOMEPAGE));
        QCOMPARE(visited, status == 0);
        // Success must stay silent, while failure must show exactly one box, with the text for a
        // missing association.
        if (status == 0)
            QVERIFY(boxes.texts.empty());
        else
            QCOMPARE(boxes.texts, std::vector<std::string>{CHyperLink::OpenFailureText(CHyperLink::kNoAssociation).toStdString()});
    }
};

QTEST_MAIN(AboutDialogTest)
#include "about_dialog_test.moc"
