/*
 * Checks a hyperlink label from the outside: which targets it hands to the desktop's opener, what
 * it says when opening fails, and how it colours, underlines and sizes itself. A test that opens
 * something sets up a StandInOpener and ScriptedBoxes first, then calls SetTarget and Open, and
 * reads the outcome from the recorded calls, the caught messages and IsVisited. An accepted target
 * is opened asynchronously, so its outcome is polled with the QTRY macros; a refused one has its
 * message ready when Open returns. The tests share one existing page in a temporary folder and the
 * process environment, which some of them change for a while.
 */
#include "scripted_boxes.h"
#include "temp_dir.h"
#include "stand_in_opener.h"

#include "ui/hyperlink.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Relative luminance contrast, as the link's own check measures it.
double Contrast(const QColor& a, const QColor& b)
{
    // Luminance as WCAG defines it: each sRGB channel is turned into linear light, then weighted,
    // with green counting most. White gives 1 and black 0.
    auto lum = [](const QColor& c) {
        auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    // The lighter colour goes on top of the fraction, so the order of the arguments does not
    // matter and the ratio is at least 1. White and black give (1 + 0.05) / (0 + 0.05) = 21; a
    // colour against itself gives 1.
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Starts from the application's palette, so the roles not named here keep their colours. setColor
// without a group sets the role for active, inactive and disabled widgets alike, so the result
// does not depend on whether the test window gets the focus.
QPalette Palette(const QColor& window, const QColor& link, const QColor& visited)
{
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Link, link);
    p.setColor(QPalette::LinkVisited, visited);
    return p;
}

} // namespace

// Every test builds its own link, so the visited state of one cannot leak into the next. Openers
// and message boxes are local too and must exist before Open is called.
class HyperLinkTest : public QObject {
    Q_OBJECT

private:
    TempDir m_dir;
    QString m_page;

private slots:
    // The page has to exist on disk: a link to a missing local file is refused before any opener
    // runs. QtTest calls this before the _data functions, so they can already use m_page.
    void initTestCase()
    {
        m_page = QString::fromStdString(m_dir / "manual.html");
        std::ofstream(m_page.toStdString()) << "<html></html>\n";
    }

    // Covers the three schemes that are let through: https, http and a local file. The last row
    // shows that the case of the scheme makes no difference.
    void allowedTargetsOpenThroughTheDesktopOpener_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("https") << "https://example.org/tonvera";
        QTest::newRow("http") << "http://example.org/";
        QTest::newRow("file") << QUrl::fromLocalFile(m_page).toString();
        QTest::newRow("file, upper-case scheme") << "FILE://" + m_page;
    }
    // The opener gets the target as its one argument, with no shell between, and the link
    // turns visited once the opener says a program was started.
    void allowedTargetsOpenThroughTheDesktopOpener()
    {
        QFETCH(QString, target);
        StandInOpener opener;
        ScriptedBoxes boxes;
        CHyperLink link;
        QSignalSpy opened(&link, &CHyperLink::Opened);
        link.SetTarget(target);
        link.Open();
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 30000);
        QCOMPARE(opener.Calls(), QStringList{"1|" + QUrl(target).toString(QUrl::FullyEncoded)});
        QVERIFY(link.IsVisited());
        QVERIFY(boxes.texts.empty());
    }

    // When no program can be started (xdg-open finds none, or there is no opener at all)
    // the link says so and stays unvisited.
    void whenNothingCanOpenItTheLinkSaysSo_data()
    {
        // Pairs the opener's exit status with the link's reason for the message. Statuses 3 and 4
        // share one reason; -1 is no exit status but tells the test to run without any opener.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("reason");
        QTest::newRow("no program found") << 3 << int(CHyperLink::kNoAssociation);
        QTest::newRow("the program failed") << 4 << int(CHyperLink::kNoAssociation);
        QTest::newRow("gone meanwhile") << 2 << int(CHyperLink::kFileNotFound);
        QTest::newRow("not allowed to read") << 5 << int(CHyperLink::kAccessDenied);
        QTest::newRow("no opener at all") << -1 << int(CHyperLink::kNoAssociation);
    }
    void whenNothingCanOpenItTheLinkSaysSo()
    {
        QFETCH(int, status);
        QFETCH(int, reason);
        // Built only for the rows with an exit status. In the last row it stays empty and PATH
        // names an empty folder, so a search for the opener finds nothing.
        std::optional<StandInOpener> opener;
        TempDir emptyBin;
        const QByteArray path = qgetenv("PATH");
        if (status >= 0)
            opener.emplace(status);
        else
            qputenv("PATH", QByteArray::fromStdString(emptyBin.path()));
        ScriptedBoxes boxes;
        CHyperLink link;
        QSignalSpy opened(&link, &CHyperLink::Opened);
        // An existing page, so the link's own check for a missing file passes and the failure
        // comes from the opener's side.
        link.SetTarget(QUrl::fromLocalFile(m_page).toString());
        link.Open();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), size_t(1), 30000);
        qputenv("PATH", path);
        QCOMPARE(QString::fromStdString(boxes.texts.front()), CHyperLink::OpenFailureText(reason));
        QCOMPARE(boxes.flags.front(), unsigned(MB_OK | MB_ICONWARNING));
        QVERIFY(!link.IsVisited());
        QCOMPARE(opened.count(), 0);
        // In the rows with an opener the failure must come from a real attempt, and from exactly
        // one: a failed open is not tried again.
        if (opener)
            QCOMPARE(opener->Calls().size(), 1);
    }

    // An opener that runs the program itself in the foreground is still running when the
    // program has long been shown: after a while the link counts as opened.
    void anOpenerStillRunningHasStartedItsProgram()
    {
        StandInOpener opener(0, 50);
        ScriptedBoxes boxes;
        CHyperLink link;
        QSignalSpy opened(&link, &CHyperLink::Opened);
        link.SetTarget("https://example.org/");
        link.Open();
        // Waits longer than the 30 seconds used for an opener that exits at once, because here
        // Opened comes only after the link has stopped waiting for an exit.
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 45000);
        QVERIFY(link.IsVisited());
        QVERIFY(boxes.texts.empty());
    }

    void otherTargetsNeverReachTheOpener_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("ftp") << "ftp://example.org/file";
        QTest::newRow("mailto") << "mailto:someone@example.org";
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("smb") << "smb://server/share";
        QTest::newRow("data") << "data:text/html,<b>x</b>";
        QTest::newRow("no scheme") << "/etc/passwd";
        QTest::newRow("bare host") << "example.org";
        QTest::newRow("command line") << "xdg-open; rm -rf ~";
        QTest::newRow("https without host") << "https:///etc/passwd";
        QTest::newRow("file on another host") << "file://server/share/page.html";
        QTest::newRow("empty") << "";
    }
    void otherTargetsNeverReachTheOpener()
    {
        QFETCH(QString, target);
        StandInOpener opener;
        ScriptedBoxes boxes;
        CHyperLink link("link");
        link.SetTarget(target);
        link.Open();
        // Refused before any opener starts: the message comes within the call.
        QVERIFY2(opener.Calls().isEmpty(), qPrintable(opener.Calls().join(' ')));
        QVERIFY(!link.IsVisited());
        // Exactly one message for each refusal, even for the empty target: a click is never
        // silently ignored.
        QCOMPARE(boxes.texts.size(), size_t(1));
        QCOMPARE(QString::fromStdString(boxes.texts.front()), CHyperLink::OpenFailureText(CHyperLink::kNoAssociation));
        QCOMPARE(boxes.flags.front(), unsigned(MB_OK | MB_ICONWARNING));
    }

    // Tells a missing file from a missing folder. manual-gone.html would lie in the test folder,
    // which exists, so the file is reported; gone/manual.html lies in a folder that does not
    // exist, so the path is reported.
    void aMissingLocalPageIsExplained_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("file") << "manual-gone.html" << "The specified file was not found.";
        QTest::newRow("folder") << "gone/manual.html" << "The specified path was not found.";
    }
    void aMissingLocalPageIsExplained()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        StandInOpener opener;
        ScriptedBoxes boxes;
        CHyperLink link;
        link.SetTarget(QUrl::fromLocalFile(QString::fromStdString(m_dir / path.toStdString())).toString());
        link.Open();
        QVERIFY(!link.IsVisited());
        // The missing page is noticed by the link itself, so the opener is not started at all.
        QVERIFY(opener.Calls().isEmpty());
        QCOMPARE(boxes.texts.size(), size_t(1));
        QCOMPARE(QString::fromStdString(boxes.texts.front()), "Unable to open hyperlink:\n\n" + reason);
    }

    // The texts are compared to the last character, including the trailing blank of 26 and the
    // line breaks of 30. A number without a text of its own falls back to a general one that
    // contains it, as 4 does.
    void failureTexts_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("2") << 2 << "Unable to open hyperlink:\n\nThe specified file was not found.";
        QTest::newRow("26") << 26 << "Unable to open hyperlink:\n\nA sharing violation occurred. ";
        QTest::newRow("30") << 30 << "Unable to open hyperlink:\n\nThe DDE transaction could not\nbe completed because "
                                     "other DDE transactions\nwere being processed.";
        QTest::newRow("4, no text of its own") << 4 << "Unable to open hyperlink:\n\nUnknown Error (4) occurred.";
    }
    void failureTexts()
    {
        QFETCH(int, result);
        QFETCH(QString, text);
        QCOMPARE(CHyperLink::OpenFailureText(result), text);
    }

    // The palette is set on the parent before the link is made and reaches it by inheritance. The
    // colour goes from blue to red on entering and back on leaving; the tooltip shows the target,
    // not the label's text.
    void hoverUnderlinesAndColoursTheLink()
    {
        QWidget window;
        window.setPalette(Palette(QColor(240, 240, 240), QColor(0, 0, 255), QColor(255, 0, 255)));
        CHyperLink link("example.org", &window);
        link.SetTarget("https://example.org/");
        window.show();
        QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(link.toolTip(), QString("https://example.org/"));
        QCOMPARE(link.CurrentColor(), QColor(0, 0, 238)); // the toolkit's bare blue gives the classic link colour
        // Sent straight to the widget, so the result does not depend on where the real mouse
        // pointer is.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&link, &enter);
        QVERIFY(link.IsHovering());
        QCOMPARE(link.CurrentColor(), QColor(255, 0, 0));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&link, &leave);
        QVERIFY(!link.IsHovering());
        QCOMPARE(link.CurrentColor(), QColor(0, 0, 238));
    }

    void theLinkIsUnderlinedOnlyWhileHovered()
    {
        // With the link colour equal to the hover colour, only the underline can differ.
        QWidget window;
        window.setPalette(Palette(QColor(240, 240, 240), QColor(255, 0, 0), QColor(255, 0, 0)));
        CHyperLink link("example.org", &window);
        link.SetTarget("https://example.org/");
        window.show();
        const QImage plain = link.grab().toImage();
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&link, &enter);
        const QImage hovered = link.grab().toImage();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&link, &leave);
        QVERIFY(hovered != plain);
        // Leaving must restore the picture pixel for pixel; an underline left behind would show
        // here.
        QCOMPARE(link.grab().toImage(), plain);
    }

    // Colours of the desktop's own that are readable on the window are taken unchanged, for the
    // unvisited link and for the visited one.
    void theDesktopsLinkColoursAreUsed()
    {
        QWidget window;
        window.setPalette(Palette(QColor(250, 250, 250), QColor(20, 90, 180), QColor(120, 40, 160)));
        CHyperLink link("example.org", &window);
        QCOMPARE(link.CurrentColor(), QColor(20, 90, 180));
        StandInOpener opener;
        link.SetTarget("https://example.org/");
        link.Open();
        // Polls the colour itself, since the link turns visited some time after Open has returned.
        QTRY_COMPARE_WITH_TIMEOUT(link.CurrentColor(), QColor(120, 40, 160), 30000);
    }

    void everyColourIsReadableOnADarkWindow()
    {
        QWidget window;
        const QColor dark(35, 38, 41);
        window.setPalette(Palette(dark, QColor(0, 0, 255), QColor(255, 0, 255)));
        CHyperLink link("example.org", &window);
        // The palette's pure blue has a contrast of only about 1.8 on this window, so the link
        // must pick a lighter colour to reach 3. The hover red, at about 3.8, already passes.
        QVERIFY(Contrast(link.CurrentColor(), dark) >= 3.0);
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&link, &enter);
        QVERIFY(Contrast(link.CurrentColor(), dark) >= 3.0);
    }

    void theLinkIsSizedToItsText_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::newRow("left") << int(Qt::AlignLeft | Qt::AlignTop);
        QTest::newRow("right") << int(Qt::AlignRight | Qt::AlignTop);
        QTest::newRow("centre") << int(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    // SetTarget is the call that shrinks the link, so the alignment and the generous starting
    // rectangle have to be set before it. The edge or centre named by the alignment stays where it
    // was and the other sides move in.
    void theLinkIsSizedToItsText()
    {
        QFETCH(int, alignment);
        QWidget window;
        CHyperLink link("www.example.org", &window);
        link.setAlignment(Qt::Alignment(alignment));
        const QRect before(20, 30, 300, 40);
        link.setGeometry(before);
        link.SetTarget("https://www.example.org/");
        QFont underlined = link.font();
        // The underlined font is the one measured, because the link must not need more room when
        // it is hovered.
        underlined.setUnderline(true);
        const QSize text = QFontMetrics(underlined).size(Qt::TextSingleLine, link.text());
        const QRect after = link.geometry();
        QCOMPARE(after.width(), text.width() + 2);
        QCOMPARE(after.height(), text.height() + 2);
        if (alignment & Qt::AlignRight)
            QCOMPARE(after.right(), before.right());
        else if (alignment & Qt::AlignHCenter)
            QVERIFY(std::abs(after.center().x() - before.center().x()) <= 1);
        else
            QCOMPARE(after.left(), before.left());
        if (alignment & Qt::AlignVCenter)
            QVERIFY(std::abs(after.center().y() - before.center().y()) <= 1);
        else
            QCOMPARE(after.top(), before.top());
    }

    // Three ways to activate the link, used one after another. Waiting for the count to reach 1, 2
    // and 3 in turn ties each call to its own trigger.
    void aClickAndTheKeyboardAndAssistiveToolsOpenIt()
    {
        StandInOpener opener;
        QWidget window;
        CHyperLink link("example.org", &window);
        link.SetTarget("https://example.org/");
        window.show();
        QTest::mouseClick(&link, Qt::LeftButton, {}, link.rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(opener.Calls().size(), 1, 30000);
        link.setFocus();
        QTest::keyClick(&link, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(opener.Calls().size(), 2, 30000);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&link);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Link);
        // A screen reader hears the visible text, not the address behind it.
        QCOMPARE(a->text(QAccessible::Name), QString("example.org"));
        QVERIFY(a->actionInterface());
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE_WITH_TIMEOUT(opener.Calls().size(), 3, 30000);
        QCOMPARE(opener.Calls().back(), QString("1|https://example.org/"));
    }

    // The real xdg-open on a desktop with no browser and no player: it finds nothing, and
    // the link says so instead of turning visited.
    void theRealOpenerWithNoProgramLeavesTheLinkUnvisited()
    {
        // Looks in the same two folders that PATH is set to below; otherwise the test could find
        // an opener here that the link then cannot.
        if (QStandardPaths::findExecutable("xdg-open", {"/usr/bin", "/bin"}).isEmpty())
            QSKIP("xdg-open is not installed");
        TempDir empty;
        const QByteArray none = QByteArray::fromStdString(empty.path());
        std::vector<std::pair<const char*, QByteArray>> saved;
        // Each setting that could lead xdg-open to a program points to an empty folder or a name
        // that does not exist, or is removed. PATH keeps the system folders, because xdg-open is a
        // script that needs the tools there.
        const std::pair<const char*, QByteArray> barren[] = {
            {"PATH", "/usr/bin:/bin"}, {"BROWSER", none + "/no-browser"}, {"XDG_DATA_HOME", none},
            {"XDG_DATA_DIRS", none}, {"XDG_CONFIG_HOME", none}, {"XDG_CONFIG_DIRS", none},
            {"XDG_CURRENT_DESKTOP", {}}, {"DESKTOP_SESSION", {}}, {"KDE_FULL_SESSION", {}},
            {"GNOME_DESKTOP_SESSION_ID", {}}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + none + "/no-bus"}};
        for (const auto& [name, value] : barren) {
            saved.emplace_back(name, qgetenv(name));
            // A null value means "not set", here and when the old values are put back: {} in the
            // list is null, and so is what qgetenv returns for a missing variable. An empty but
            // present variable is not null and is restored as empty.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        ScriptedBoxes boxes;
        CHyperLink link;
        link.SetTarget(QUrl::fromLocalFile(m_page).toString());
        link.Open();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), size_t(1), 60000);
        for (const auto& [name, value] : saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        QCOMPARE(QString::fromStdString(boxes.texts.front()), CHyperLink::OpenFailureText(CHyperLink::kNoAssociation));
        QVERIFY(!link.IsVisited());
    }
};

// Creates the QApplication that widgets need before the first slot runs.
QTEST_MAIN(HyperLinkTest)
#include "hyperlink_test.moc"
