/*
 * Checks what the properties window of a listed file shows: the chapters of a book, the fields of
 * an unreadable file, and the text made from a chapter's start frame. Qt Test runs the private
 * slots in order, feeding some from the slot of the same name ending in _data. Some tests build
 * the window with MakePropertiesWindow and own it; others call ShowFileProperties, which hands
 * nothing back, and look for the window among the application's top-level widgets. They share one
 * temporary folder but use different file names in it.
 */
#include "application_font.h"
#include "cut_labels.h"
#include "temp_dir.h"

#include "app/file_commands.h"
#include "app/properties_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTreeWidget>
#include <QtTest>
#include <fstream>
#include <memory>

namespace {

constexpr uint32_t kRate = 44100;

// The sample total counts both channels, so it is rate times 2 times seconds. The length, 4000
// seconds or 1:06:40, leaves room for the last start in ThreeChapters.
FileEntry Book()
{
    FileEntry entry;
    entry.sampleRate = kRate;
    entry.channels = 2;
    entry.totalSamples = uint64_t(kRate) * 2 * 4000;
    entry.durationSec = 4000;
    return entry;
}

// Titles in three scripts; the last chapter starts one frame after 1:02:05.
std::vector<reader::Chapter> ThreeChapters()
{
    // Starts are counted in frames, not samples: 44100 * 65 is 00:01:05 whatever the number of
    // channels. The extra frame on the last one shows that a part of a second is dropped.
    return {{0, "Opening"}, {uint64_t(kRate) * 65, "Глава вторая"}, {uint64_t(kRate) * 3725 + 1, "第三章 終わり"}};
}

// Joins start and title with a space, so that one comparison covers the number of rows, their
// order and both columns.
QStringList Rows(const QTreeWidget& list)
{
    QStringList rows;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        rows << list.topLevelItem(row)->text(0) + " " + list.topLevelItem(row)->text(1);
    return rows;
}

} // namespace

class PropertiesTest : public QObject {
    Q_OBJECT

private:
    // Shared by the tests of this class, so a file one of them makes is still there for the next.
    TempDir m_dir;

    std::string Touch(const std::string& name)
    {
        // The stream is a temporary, so the file is written and closed before the path is
        // returned. One byte holds no chapters: those a test expects come from the values it
        // passes in.
        std::ofstream(m_dir / name) << "x";
        return m_dir / name;
    }

private slots:
    void startsReadAsTheDurationColumnDoes_data()
    {
        // The values streamed into a row must have exactly the types of these columns, hence the
        // ull and u suffixes below.
        QTest::addColumn<qulonglong>("frame");
        QTest::addColumn<uint>("rate");
        QTest::addColumn<QString>("text");
        QTest::newRow("first frame") << 0ull << 44100u << "00:00:00";
        QTest::newRow("a frame short of a second") << 44099ull << 44100u << "00:00:00";
        QTest::newRow("one minute at 48 kHz") << 48000ull * 60 << 48000u << "00:01:00";
        // 22049 frames at 22050 Hz is one frame short of another second, so the text stays at
        // 10:00:00 instead of rounding up to 10:00:01.
        QTest::newRow("ten hours in") << 22050ull * 36000 + 22049 << 22050u << "10:00:00";
        // With a rate of zero there is nothing to divide by; the text must still be a plain zero
        // time.
        QTest::newRow("no frequency") << 1000ull << 0u << "00:00:00";
    }
    void startsReadAsTheDurationColumnDoes()
    {
        QFETCH(qulonglong, frame);
        QFETCH(uint, rate);
        QFETCH(QString, text);
        QCOMPARE(ChapterStartText(frame, rate), text);
    }

    // A book lists every chapter, start and title, in order, each whole on screen; the
    // controls have names a screen reader can say.
    void aBookListsItsChapters()
    {
        const std::string path = Touch("book.m4b");
        // The window has no parent, so the unique_ptr is its only owner and deletes it even when a
        // check returns early.
        std::unique_ptr<QDialog> dialog(MakePropertiesWindow(nullptr, QString::fromStdString(path), Book(), ThreeChapters()));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* list = dialog->findChild<QTreeWidget*>();
        QVERIFY(list);
        QCOMPARE(list->accessibleName(), QString("Chapters"));
        QCOMPARE(list->headerItem()->text(0), QString("Start"));
        QCOMPARE(list->headerItem()->text(1), QString("Title"));
        QCOMPARE(Rows(*list), QStringList({"00:00:00 Opening", "00:01:05 Глава вторая", "01:02:05 第三章 終わり"}));
        // Takes the label found last as the caption of the list. A label added to the window after
        // it would be picked up here instead.
        QLabel* caption = dialog->findChildren<QLabel*>().last();
        QCOMPARE(caption->buddy(), list);
        QCOMPARE(caption->accessibleName(), QString("Chapters (3):"));
        for (QWidget* control : dialog->findChildren<QWidget*>()) {
            // Only direct children that are visible and can take the focus count. Inner parts of a
            // control, such as the viewport of the list, have another parent and need no name of
            // their own.
            if (control->focusPolicy() != Qt::NoFocus && control->isVisible() && control->parentWidget() == dialog.get())
                QVERIFY2(!control->accessibleName().isEmpty(), control->metaObject()->className());
        }
        // No row and no title is cut: the three rows are on screen, each title whole.
        const QRect shown = list->viewport()->rect();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = list->topLevelItem(row);
            // Both rectangles are in viewport coordinates, so containment means that the row is
            // neither scrolled off nor cut at an edge.
            QVERIFY(shown.contains(list->visualItemRect(item)));
            const QFontMetrics metrics(list->font());
            QVERIFY2(list->columnWidth(1) > metrics.horizontalAdvance(item->text(1)), qPrintable(item->text(1)));
        }
        QVERIFY(CutLabels(*dialog).isEmpty());
    }

    // Many chapters with long titles, in every test font: the list shows ten rows whole
    // and scrolls to the rest; the window stays smaller than the screen.
    void aLongBookShowsTenRowsWholeAndScrolls()
    {
        // 200 chapters 30 seconds apart. The later ones start beyond the 4000 seconds of Book(),
        // and the list is still expected to show their starts as given.
        std::vector<reader::Chapter> chapters;
        for (uint64_t n = 0; n < 200; ++n)
            chapters.push_back({n * kRate * 30, "Chapter " + std::to_string(n + 1) +
                                                    ": In Which the Travellers Reach the Far Shore at Last"});
        for (const QFont& font : DialogTestFonts()) {
            // Made before the dialog, so the dialog is built while it is in place and is destroyed
            // before it.
            ApplicationFont desktop(font);
            std::unique_ptr<QDialog> dialog(
                MakePropertiesWindow(nullptr, QString::fromStdString(Touch("long.m4b")), Book(), chapters));
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            auto* list = dialog->findChild<QTreeWidget*>();
            QCOMPARE(list->topLevelItemCount(), 200);
            // Row 199 starts at 199 * 30 = 5970 seconds, which is 1 hour, 39 minutes and 30
            // seconds.
            QCOMPARE(list->topLevelItem(199)->text(0), QString("01:39:30"));
            const QFontMetrics metrics(list->font());
            for (int row = 0; row < 10; ++row) {
                QTreeWidgetItem* item = list->topLevelItem(row);
                QVERIFY2(list->viewport()->rect().contains(list->visualItemRect(item)), qPrintable(font.toString()));
                QVERIFY2(list->columnWidth(1) > metrics.horizontalAdvance(item->text(1)), qPrintable(font.toString()));
            }
            // It opens on whole rows: nothing of an eleventh shows.
            QVERIFY2(!list->viewport()->rect().intersects(list->visualItemRect(list->topLevelItem(10))),
                     qPrintable(font.toString()));
            QVERIFY(dialog->height() < dialog->screen()->availableGeometry().height());
        }
    }

    // A file without chapters gets no empty list, and no caption for one.
    void aFileWithoutChaptersShowsNoList()
    {
        std::unique_ptr<QDialog> dialog(MakePropertiesWindow(nullptr, QString::fromStdString(Touch("song.mp4")), Book(), {}));
        QVERIFY(!dialog->findChild<QTreeWidget*>());
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            QVERIFY2(!label->text().contains("Chapters"), qPrintable(label->text()));
    }

    // The file manager knows nothing of chapters: a book's properties are ours, at once.
    void aBookOpensOurWindowAtOnce()
    {
        // The folder is given with its closing slash and the name apart from it; the chapters
        // travel in the last field.
        ListedFile file{m_dir.path() + "/", "now.m4b", Book(), {}, {}, ThreeChapters()};
        Touch("now.m4b");
        ShowFileProperties(nullptr, file);
        QDialog* shown = nullptr;
        // Searched straight after the call, without running the event loop, so a window that
        // opened later would be missed. The visibility check passes over closed windows that still
        // exist.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->accessibleName() == "File properties" && top->isVisible())
                shown = qobject_cast<QDialog*>(top);
        }
        QVERIFY(shown);
        QCOMPARE(shown->windowTitle(), QString("now.m4b Properties"));
        QCOMPARE(shown->findChild<QTreeWidget*>()->topLevelItemCount(), 3);
        shown->close();
    }

    // Nor does it know why a file cannot be converted: ours says why, at once.
    void anUnreadableFileSaysWhy_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not MP4") << "not an MP4 file" << "not an MP4 file";
        QTest::newRow("no AAC") << "no AAC track" << "no AAC track";
        QTest::newRow("reader died") << "reading it stopped the reader (segmentation fault)"
                                     << "reading it stopped the reader (segmentation fault)";
        QTest::newRow("no reason kept") << "" << "cannot be read";
    }
    void anUnreadableFileSaysWhy()
    {
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        FileEntry entry;
        // Only this mark is set, so the entry carries no audio details and the Audio field has to
        // read Unknown.
        entry.unreadable = 1;
        // The reason goes in the field before the chapters, which are left out and so stay empty.
        ListedFile file{m_dir.path() + "/", "bad.mp4", entry, {}, reason.toStdString()};
        Touch("bad.mp4");
        ShowFileProperties(nullptr, file);
        QDialog* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->accessibleName() == "File properties" && top->isVisible())
                window = qobject_cast<QDialog*>(top);
        }
        QVERIFY(window);
        QStringList fields;
        for (const QLineEdit* field : window->findChildren<QLineEdit*>())
            fields << field->accessibleName() + ": " + field->text();
        // Closed before the checks, because a failing check returns at once and would leave a
        // visible window for the next row to find.
        window->close();
        QVERIFY2(fields.contains("Audio: Unknown"), qPrintable(fields.join(" | ")));
        QVERIFY2(fields.contains("Reason: " + shown), qPrintable(fields.join(" | ")));
    }
};

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(PropertiesTest)
#include "properties_test.moc"
