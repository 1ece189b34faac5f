/*
 * Drives the Options dialog as a user would, finding controls by their ids, and checks what it
 * shows, what it stores in EncoderSettings and what reaches Config.ini. A typical path is
 * Settings, then a COption built on that record, Open, changes to the lists, and a click on OK or
 * Cancel. The dialog works on the caller's record: OK and a confirmed Reset change it, while
 * Cancel and the live note and summary do not. Writing Config.ini is left to SaveSettings, which
 * the tests call themselves; Reset deletes the file. The tests share a temporary folder and the
 * locations in it, and init removes the settings file before each one.
 */
#include "modal_window.h"
#include "scripted_boxes.h"
#include "temp_dir.h"

#include "app/options_dialog.h"
#include "platform/ini_file.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Ids under which GetDlgItem finds the controls. The type is a plain unscoped int, so a name can
// be passed where an id is expected and stored in an int column of a data table. The captions
// beside the lists have ids of their own, written as numbers where they are checked.
enum : int { kOk = 1, kCancel = 2, kReset = 3, kFolderBox = 1012, kBrowse = 1047,
             kFrequencyList = 1088, kChannelList = 1089, kBitrateList = 1090, kBitrateNote = 1091,
             kKeepTree = 1101, kSkipExisting = 1102, kFilterList = 1104, kTagList = 1106,
             kFilesAtOnceList = 1108, kWhenFailsList = 1110, kAudiobooksList = 1112 };

// The three numbers are positions in the dialog's lists, not rates: Settings(7, 3, 1, ...) means
// 64 kbit/s, 12000 Hz and Mono. Fields not named here keep the defaults of EncoderSettings, and
// values outside a list are passed on as they are.
EncoderSettings Settings(int16_t bits, int16_t freq, int16_t channel, const std::string& folder)
{
    EncoderSettings s;
    s.LameBits = bits;
    s.Freq = freq;
    s.LameChannel = channel;
    s.DesDir = folder;
    return s;
}

// Replaces whatever the file held. The folder must already exist, which initTestCase sees to for
// Config.ini.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// Returns the bytes unchanged, so a test can tell that a file was left exactly as it was. A
// missing file reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Each test has its own settings record and dialog, so a choice made in one does not reach
// another. What the tests have in common is the folder on disk.
class OptionsDialogTest : public QObject {
    Q_OBJECT

private:
    TempDir m_dir;
    // Handed to each COption built here, so Reset and the default output folder stay within the
    // test folder.
    SettingsLocations m_loc;

    // The dialog's controls, wherever its layout put them.
    static QList<QWidget*> Controls(COption& d)
    {
        QList<QWidget*> controls;
        // Qt's composite widgets have children of their own, such as the parts of a combo box;
        // only widgets carrying the dlgCtrlId property count as controls. isVisibleTo asks whether
        // a control shows when the dialog does, so it leaves out hidden ones.
        for (QWidget* w : d.findChildren<QWidget*>()) {
            if (w->property("dlgCtrlId").isValid() && w->isVisibleTo(&d))
                controls << w;
        }
        return controls;
    }

    // These look-ups give null when the control with that id is of another kind.
    // eachChoiceRoundTripsThroughConfigIni relies on it to tell a check box from a list.
    QComboBox* List(COption& d, int id) { return qobject_cast<QComboBox*>(d.GetDlgItem(id)); }
    QLineEdit* Folder(COption& d) { return qobject_cast<QLineEdit*>(d.GetDlgItem(kFolderBox)); }
    QPushButton* Button(COption& d, int id) { return qobject_cast<QPushButton*>(d.GetDlgItem(id)); }
    QCheckBox* Check(COption& d, int id) { return qobject_cast<QCheckBox*>(d.GetDlgItem(id)); }
    QLabel* Note(COption& d) { return qobject_cast<QLabel*>(d.GetDlgItem(kBitrateNote)); }

    // Create has to succeed before the controls are looked up. show() does not block, unlike
    // exec(), so the test goes on to click the buttons itself and reads d.result() afterwards.
    void Open(COption& d)
    {
        QVERIFY2(d.Create(), qPrintable(d.CreateError()));
        d.show();
    }

private slots:
    // Config.ini needs its folder, as WriteFile does not create one, and Music/Out is the folder
    // picked in the chooser tests. The default output folder ends with a slash, the form in which
    // OK stores a folder.
    void initTestCase()
    {
        m_loc.folder = m_dir.path() + "/Tonvera";
        m_loc.configIni = m_loc.folder + "/Config.ini";
        m_loc.defaultOutput = m_dir.path() + "/Music/";
        std::filesystem::create_directories(m_loc.folder);
        std::filesystem::create_directories(m_dir / "Music/Out");
        // ShowOptionsDialog uses the program's own locations: keep them in the test folder.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_dir / "xdg"));
    }

    // Runs before every test and every data row. A file left over from an earlier one would break
    // the check that the dialog itself writes none; removing a file that is not there is no error.
    void init() { std::filesystem::remove(m_loc.configIni); }

    void controlsShowTheSettingsWithTheTextsOfTheLists()
    {
        // Three different positions, none of them a default, so lists filled from the wrong field
        // or left at their first entry are noticed.
        EncoderSettings s = Settings(7, 3, 1, "/music/out/");
        COption d(s, m_loc);
        Open(d);
        QCOMPARE(d.windowTitle(), QString("Options"));
        QCOMPARE(Folder(d)->text(), QString("/music/out/"));
        QVERIFY(Folder(d)->isReadOnly());
        QVERIFY(Folder(d)->isEnabled()); // readable and reachable, just not editable
        QCOMPARE(qobject_cast<QLabel*>(d.GetDlgItem(1085))->text(), QString("Channel Mode:"));
        QCOMPARE(qobject_cast<QLabel*>(d.GetDlgItem(1086))->text(), QString("Bits per Second:"));
        // The frequency and channel lists start with Automatic, so their real values begin at 1:
        // eight frequencies make 9 entries. The bitrate list has no such entry and its position 0
        // is already 8 kbit/s.
        QCOMPARE(List(d, kFrequencyList)->count(), 9);
        QCOMPARE(List(d, kChannelList)->count(), 4);
        QCOMPARE(List(d, kBitrateList)->count(), 17);
        QCOMPARE(List(d, kFrequencyList)->currentIndex(), 3);
        QCOMPARE(List(d, kChannelList)->currentIndex(), 1);
        QCOMPARE(List(d, kBitrateList)->currentIndex(), 7);
        const QString automatic = "Automatic (Fastest & Optimal Way, Recommended)";
        QCOMPARE(List(d, kFrequencyList)->itemText(0), automatic);
        QCOMPARE(List(d, kFrequencyList)->itemText(1), QString("8000 Hertz"));
        QCOMPARE(List(d, kFrequencyList)->itemText(8), QString("44100 Hertz"));
        QCOMPARE(List(d, kChannelList)->itemText(0), automatic);
        QCOMPARE(List(d, kChannelList)->itemText(2), QString("Stereo"));
        QCOMPARE(List(d, kChannelList)->itemText(3), QString("Joint Stereo"));
        QCOMPARE(List(d, kBitrateList)->itemText(0), QString("8 kbits per second"));
        QCOMPARE(List(d, kBitrateList)->itemText(7), QString("64 kbits per second"));
        QCOMPARE(List(d, kBitrateList)->itemText(16), QString("320 kbits per second"));
        // A list is announced by the entry it shows: no entry starts with a blank to be read out.
        for (QWidget* w : Controls(d)) {
            if (auto* list = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < list->count(); ++i)
                    QVERIFY2(list->itemText(i) == list->itemText(i).trimmed(), qPrintable(list->itemText(i)));
            }
        }
        // A screen reader names every control; a list by the label beside it, and that
        // label by the text it shows.
        for (QWidget* w : Controls(d)) {
            // Asks Qt's accessibility layer, which is what a screen reader sees, rather than the
            // property the dialog sets. A control passes whether its name is set directly or taken
            // from its text or its label.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
            QVERIFY2(accessible && !accessible->text(QAccessible::Name).trimmed().isEmpty(), w->metaObject()->className());
        }
        // Pairs the id of each caption with the id of its list. The buddy link gives the list its
        // spoken name, so a caption tied to the wrong list would have the wrong name read out.
        for (const auto& [label, list] : {std::pair{1084, kFrequencyList}, std::pair{1085, kChannelList},
                                          std::pair{1086, kBitrateList}, std::pair{1103, kFilterList},
                                          std::pair{1105, kTagList}, std::pair{1107, kFilesAtOnceList},
                                          std::pair{1109, kWhenFailsList}, std::pair{1111, kAudiobooksList}}) {
            auto* caption = qobject_cast<QLabel*>(d.GetDlgItem(label));
            QCOMPARE(caption->buddy(), d.GetDlgItem(list));
            QCOMPARE(QAccessible::queryAccessibleInterface(caption)->text(QAccessible::Name), caption->text());
        }
        // The captions are read once more after the accessible names were asked for, and must
        // still show the same text.
        QCOMPARE(qobject_cast<QLabel*>(d.GetDlgItem(1085))->text(), QString("Channel Mode:"));
        QCOMPARE(qobject_cast<QLabel*>(d.GetDlgItem(1086))->text(), QString("Bits per Second:"));
    }

    void bitrate64AndMonoAreStoredSavedAndSummarised()
    {
        // Starts from 128 kbit/s and automatic channels, so both changes below are real ones.
        EncoderSettings s = Settings(11, 0, 0, m_loc.defaultOutput);
        COption d(s, m_loc);
        Open(d);
        List(d, kBitrateList)->setCurrentIndex(7);
        List(d, kChannelList)->setCurrentIndex(1);
        QTest::mouseClick(Button(d, kOk), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The clicked OK has written into the caller's record: the two changed positions are there
        // and the untouched frequency is still 0.
        QCOMPARE(s.LameBits, int16_t(7));
        QCOMPARE(s.LameChannel, int16_t(1));
        QCOMPARE(s.Freq, int16_t(0));
        QVERIFY(!std::filesystem::exists(m_loc.configIni)); // the dialog itself never writes it
        QVERIFY(SaveSettings(s, m_loc.configIni));          // as the main window does when it closes
        QCOMPARE(GetPrivateProfileInt("MP3", "LameBits", -1, m_loc.configIni), 7);
        QCOMPARE(GetPrivateProfileInt("MP3", "LameChannel", -1, m_loc.configIni), 1);
        // The rate is padded to three places, which is why 64 has two blanks before it and 128 has
        // one. The text is built from the stored positions 7, 0 and 1.
        QCOMPARE(SettingsSummaryText(s), QString("  MP3:  CBR  64 kbps; Automatic Frequency; Mono; Speech Band;"));
    }

    void okEndsTheFolderWithTheSeparator_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("without") << "/home/u/Music" << "/home/u/Music/";
        QTest::newRow("with") << "/home/u/Music/" << "/home/u/Music/";
    }
    // The slash is added only when it is missing, so a folder that already ends in one does not
    // get a second. The folder is not created by the test: OK does not ask for it to exist.
    void okEndsTheFolderWithTheSeparator()
    {
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        EncoderSettings s = Settings(11, 0, 0, shown.toStdString());
        COption d(s, m_loc);
        Open(d);
        Button(d, kOk)->click();
        QCOMPARE(QString::fromStdString(s.DesDir), stored);
    }

    // The box can only be emptied from outside; what matters is that a refused OK stores
    // nothing, and that a later Cancel leaves the old values in effect.
    void anEmptyFolderIsRefusedAndNothingIsStored()
    {
        ScriptedBoxes boxes;
        EncoderSettings s = Settings(11, 0, 0, "/keep/");
        COption d(s, m_loc);
        Open(d);
        Folder(d)->setText("");
        // A second change besides the folder. If OK stored the lists before checking the folder,
        // LameBits would be 7 after the refusal instead of 11.
        List(d, kBitrateList)->setCurrentIndex(7);
        Button(d, kOk)->click();
        QCOMPARE(boxes.texts, std::vector<std::string>{"Invalidate Output Folder!"});
        QCOMPARE(boxes.flags.front(), unsigned(MB_OK | MB_ICONERROR));
        // The refusal leaves the dialog open, so the user can correct the folder or cancel.
        QVERIFY(d.isVisible());
        QCOMPARE(s.DesDir, std::string("/keep/"));
        QCOMPARE(s.LameBits, int16_t(11));
        Button(d, kCancel)->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(s.DesDir, std::string("/keep/"));
    }

    // A relative folder would be found from wherever the program was started.
    void aRelativeFolderIsRefusedAndNothingIsStored()
    {
        // A path through parent folders, a bare name and a home shortcut. The ~ is expanded by a
        // shell, not by the file system, so it counts as relative here.
        for (const char* typed : {"../../etc", "Music", "~/Music"}) {
            // Made anew in each round, so the comparison below sees the one message of this round.
            ScriptedBoxes boxes;
            EncoderSettings s = Settings(11, 0, 0, "/keep/");
            COption d(s, m_loc);
            Open(d);
            Folder(d)->setText(typed);
            Button(d, kOk)->click();
            QCOMPARE(boxes.texts, std::vector<std::string>{"The output folder must be an absolute path, one that starts with /."});
            QCOMPARE(boxes.flags.front(), unsigned(MB_OK | MB_ICONERROR));
            QVERIFY(d.isVisible());
            Button(d, kCancel)->click();
            QCOMPARE(s.DesDir, std::string("/keep/"));
        }
    }

    // An empty folder in the settings is shown as it is, not replaced by the default. Each OK is
    // refused anew: two clicks give two messages and the record stays empty.
    void anEmptyStoredFolderKeepsRefusingOk()
    {
        ScriptedBoxes boxes;
        EncoderSettings s = Settings(11, 0, 0, "");
        COption d(s, m_loc);
        Open(d);
        QVERIFY(Folder(d)->text().isEmpty());
        Button(d, kOk)->click();
        Button(d, kOk)->click();
        QCOMPARE(boxes.texts.size(), size_t(2));
        QVERIFY(d.isVisible());
        QVERIFY(s.DesDir.empty());
    }

    // The three lists are tested one at a time, so a missing guard in one of them shows by name.
    void aListWithoutSelectionKeepsItsValue_data()
    {
        QTest::addColumn<int>("list");
        QTest::newRow("frequency") << int(kFrequencyList);
        QTest::newRow("channel") << int(kChannelList);
        QTest::newRow("bitrate") << int(kBitrateList);
    }
    void aListWithoutSelectionKeepsItsValue()
    {
        QFETCH(int, list);
        // None of the three values is a default (11, 0 and 0). Falling back to a default would
        // therefore fail here, and so would storing the -1 of a list without a selection.
        EncoderSettings s = Settings(5, 2, 1, "/out/");
        COption d(s, m_loc);
        Open(d);
        List(d, list)->setCurrentIndex(-1);
        Button(d, kOk)->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(s.LameBits, int16_t(5));
        QCOMPARE(s.Freq, int16_t(2));
        QCOMPARE(s.LameChannel, int16_t(1));
    }

    // The lists end at 16, 8 and 3, so 40 and 9 lie above their lists and -3 below its own. The
    // dialog shows no selection instead of the nearest entry, and OK leaves the numbers as they
    // were rather than overwrite them with -1.
    void anIndexOutsideItsListSelectsNothingAndIsKept()
    {
        EncoderSettings s = Settings(40, -3, 9, "/out/");
        COption d(s, m_loc);
        Open(d);
        QCOMPARE(List(d, kBitrateList)->currentIndex(), -1);
        QCOMPARE(List(d, kFrequencyList)->currentIndex(), -1);
        QCOMPARE(List(d, kChannelList)->currentIndex(), -1);
        Button(d, kOk)->click();
        QCOMPARE(s.LameBits, int16_t(40));
        QCOMPARE(s.Freq, int16_t(-3));
        QCOMPARE(s.LameChannel, int16_t(9));
    }

    void resetDeletesTheSettingsFileInUseAndShowsTheDefaults()
    {
        // The values in the file all differ from the defaults, so each check after the reset
        // proves a change: 3 must become 11, 2 and 4 must become 0.
        WriteFile(m_loc.configIni, "[OUTPUT]\nDesDir=/old/\n[MP3]\nLameBits=3\nLameChannel=2\nFreq=4\n");
        EncoderSettings s;
        QVERIFY(LoadSettings(s, m_loc.configIni, m_loc.defaultOutput));
        QCOMPARE(s.LameBits, int16_t(3));
        // Answers the confirmation with Yes. It has to be in place before the click, because the
        // question is asked during it.
        ScriptedBoxes boxes(IDYES);
        COption d(s, m_loc);
        QSignalSpy reset(&d, &COption::SettingsReset);
        Open(d);
        Button(d, kReset)->click();
        QCOMPARE(boxes.texts, std::vector<std::string>{"Reset ALL Options, Are You Sure?"});
        QCOMPARE(boxes.flags.front(), unsigned(MB_YESNO | MB_ICONWARNING));
        QVERIFY(!std::filesystem::exists(m_loc.configIni));
        // A confirmed reset takes effect in the caller's record at once, without waiting for OK.
        // The signal, counted below, tells the owner of the dialog about it once.
        QCOMPARE(s.LameBits, int16_t(11));
        QCOMPARE(s.LameChannel, int16_t(0));
        QCOMPARE(s.Freq, int16_t(0));
        QCOMPARE(s.DesDir, m_loc.defaultOutput);
        QCOMPARE(reset.count(), 1);
        QVERIFY(d.isVisible());
        QCOMPARE(List(d, kBitrateList)->currentIndex(), 11);
        QCOMPARE(List(d, kChannelList)->currentIndex(), 0);
        QCOMPARE(List(d, kFrequencyList)->currentIndex(), 0);
        QCOMPARE(Folder(d)->text(), QString::fromStdString(m_loc.defaultOutput));
        Button(d, kCancel)->click(); // Reset is not undone by Cancel
        QCOMPARE(s.LameBits, int16_t(11));
        QCOMPARE(SettingsSummaryText(s), QString("  MP3:  CBR 128 kbps; Automatic Frequency; Automatic Channel; Speech Band;"));
    }

    // With No as the answer, the file must stay the same to the byte and the record must keep its
    // values. The file holds one key only, so a rewrite that filled in the others would be
    // noticed.
    void resetAnsweredNoChangesNothing()
    {
        const std::string ini = "[MP3]\nLameBits=3\n";
        WriteFile(m_loc.configIni, ini);
        ScriptedBoxes boxes(IDNO);
        EncoderSettings s = Settings(3, 0, 0, "/old/");
        COption d(s, m_loc);
        Open(d);
        Button(d, kReset)->click();
        QCOMPARE(ReadFile(m_loc.configIni), ini);
        QCOMPARE(s.LameBits, int16_t(3));
        QCOMPARE(s.DesDir, std::string("/old/"));
    }

    void enterPressesOkNotReset()
    {
        // A Yes is kept ready although no question is expected: if Enter reached Reset, the reset
        // would go through and show both as a recorded message and as LameBits 11 instead of 3.
        ScriptedBoxes boxes(IDYES);
        EncoderSettings s = Settings(3, 0, 0, "/old/");
        COption d(s, m_loc);
        Open(d);
        QVERIFY(Button(d, kOk)->isDefault());
        QVERIFY(!Button(d, kReset)->isDefault());
        // The focus is on a list, not on a button. The key has to travel from the list up to the
        // dialog, which then presses its default button.
        List(d, kBitrateList)->setFocus();
        QTest::keyClick(List(d, kBitrateList), Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(boxes.texts.empty());
        QCOMPARE(s.LameBits, int16_t(3));
    }

    void theChooserOpensOnTheFolderAndItsChoiceIsStoredOnOk()
    {
        const QString music = QString::fromStdString(m_dir / "Music");
        EncoderSettings s = Settings(11, 0, 0, (music + "/").toStdString());
        COption d(s, m_loc);
        Open(d);
        QString title, shown;
        // Registered before the click on Browse, because that click does not return until the
        // chooser has closed. The function runs while the chooser is up and stands in for the
        // user.
        WhenModalIsUp<QFileDialog>([&](QFileDialog& chooser) {
            title = chooser.windowTitle();
            shown = chooser.directory().absolutePath();
            chooser.selectFile(music + "/Out");
            // accept() is protected in QFileDialog but public in QDialog, so it is called through
            // the base class. It is virtual, so the chooser's own version still runs.
            static_cast<QDialog&>(chooser).accept();
        });
        Button(d, kBrowse)->click();
        QCOMPARE(title, QString("Specify the Output Folder"));
        // The chooser reports its folder without the trailing slash that the setting has.
        QCOMPARE(shown, music);
        QCOMPARE(Folder(d)->text(), music + "/Out");
        QCOMPARE(s.DesDir, (music + "/").toStdString()); // not before OK
        Button(d, kOk)->click();
        // The box shows the choice as the chooser gave it, ending in Out; the slash is added when
        // OK stores it.
        QCOMPARE(QString::fromStdString(s.DesDir), music + "/Out/");
    }

    // The chosen folder goes into the box only. Cancel therefore has nothing to undo, and the
    // record still holds the folder it started with.
    void cancelAfterChoosingKeepsTheOldFolder()
    {
        const QString music = QString::fromStdString(m_dir / "Music");
        EncoderSettings s = Settings(11, 0, 0, (music + "/").toStdString());
        COption d(s, m_loc);
        Open(d);
        WhenModalIsUp<QFileDialog>([&](QFileDialog& chooser) {
            chooser.selectFile(music + "/Out");
            static_cast<QDialog&>(chooser).accept();
        });
        Button(d, kBrowse)->click();
        Button(d, kCancel)->click();
        QCOMPARE(QString::fromStdString(s.DesDir), music + "/");
    }

    void aCancelledChooserLeavesTheBoxAlone()
    {
        EncoderSettings s = Settings(11, 0, 0, "/old/");
        COption d(s, m_loc);
        Open(d);
        // reject() can be called directly, since QFileDialog leaves it public.
        WhenModalIsUp<QFileDialog>([](QFileDialog& chooser) { chooser.reject(); });
        Button(d, kBrowse)->click();
        QCOMPARE(Folder(d)->text(), QString("/old/"));
    }

    // Each row lays the dialog out with another font. The rows by family name depend on the fonts
    // installed; Qt picks a substitute for a missing family.
    void everyListShowsItsWidestEntryAndNothingOverlaps_data()
    {
        QTest::addColumn<QFont>("font");
        // The first four cut the frequency list at the template's width; the last fits.
        QTest::newRow("desktop") << QApplication::font();
        QTest::newRow("mono 10") << QFont("DejaVu Sans Mono", 10);
        QTest::newRow("condensed 11") << QFont("DejaVu Sans Condensed", 11);
        QTest::newRow("serif bold 7") << QFont("DejaVu Serif", 7, QFont::Bold);
        QTest::newRow("sans 14") << QFont("DejaVu Sans", 14);
    }

    void everyListShowsItsWidestEntryAndNothingOverlaps()
    {
        QFETCH(QFont, font);
        // The longest note: a bitrate the chosen mode and frequency cannot carry.
        EncoderSettings s = Settings(0, 0, 3, "/music/out/");
        COption d(s, m_loc);
        // Set before Open, so that the dialog is created and laid out with this font.
        d.setFont(font);
        Open(d);
        const QList<QWidget*> controls = Controls(d);
        for (QWidget* control : controls) {
            const QString name = control->accessibleName();
            if (auto* list = qobject_cast<QComboBox*>(control)) {
                // The width is taken before the policy changes, as it is the width the user sees.
                // With AdjustToContents the size hint covers the widest entry, not just the
                // current one.
                const int width = list->width();
                list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
                QVERIFY2(width >= list->sizeHint().width(), qPrintable(name));
            }
            // No text is cut: a label's lines fit its box, a check box's text its width.
            if (auto* label = qobject_cast<QLabel*>(control))
                QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(name));
            if (auto* check = qobject_cast<QCheckBox*>(control))
                QVERIFY2(check->sizeHint().width() <= check->width(), qPrintable(name));
            // Controls sit side by side, or inside a group box.
            const QRect at(control->mapTo(&d, QPoint(0, 0)), control->size());
            // Compares every control with every other. Positions are mapped to the dialog first,
            // because a control in a group box has coordinates relative to that box, and the raw
            // numbers would not compare.
            for (QWidget* other : controls) {
                const QRect there(other->mapTo(&d, QPoint(0, 0)), other->size());
                const bool inside = qobject_cast<QGroupBox*>(other) && there.contains(at);
                const bool around = qobject_cast<QGroupBox*>(control) && at.contains(there);
                // Controls that merely touch do not intersect: one 10 pixels wide at x = 0 covers
                // 0 to 9, and its neighbour may start at 10. A group box may contain others,
                // whichever of the two comes first in the comparison.
                QVERIFY2(other == control || inside || around || !there.intersects(at),
                         qPrintable(name + " / " + other->accessibleName()));
            }
        }
        // The lists keep their common right edge.
        QCOMPARE(List(d, kChannelList)->geometry().right(), List(d, kFrequencyList)->geometry().right());
        // geometry() is relative to the parent widget, so these edges can be compared only while
        // the three lists have the same parent.
        QCOMPARE(List(d, kBitrateList)->geometry().right(), List(d, kFrequencyList)->geometry().right());
    }

    // Each new choice: the dialog shows what the settings hold, OK stores the choice, it
    // reads back from Config.ini and the next dialog shows it again. The two batch choices
    // travel in the same record.
    void eachChoiceRoundTripsThroughConfigIni_data()
    {
        // The key is written as section/name. The position in a list and the number in the file
        // need not agree: the second entry of the tag list is stored as version 3, and the third,
        // no tags, as 0.
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("index"); // the item chosen, or for a check box 1 = checked
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value"); // in Config.ini
        QTest::newRow("keep the folder structure") << int(kKeepTree) << 1 << "OUTPUT/KeepFolderTree" << 1;
        QTest::newRow("skip files already converted") << int(kSkipExisting) << 1 << "OUTPUT/SkipExisting" << 1;
        QTest::newRow("full band") << int(kFilterList) << 1 << "MP3/FullBand" << 1;
        QTest::newRow("ID3v2.3") << int(kTagList) << 1 << "MP3/Id3v2Version" << 3;
        QTest::newRow("no tags") << int(kTagList) << 2 << "MP3/Id3v2Version" << 0;
        QTest::newRow("files at once 3") << int(kFilesAtOnceList) << 3 << "BATCH/FilesAtOnce" << 3;
        QTest::newRow("files at once 16") << int(kFilesAtOnceList) << 16 << "BATCH/FilesAtOnce" << 16;
        QTest::newRow("go on with the next") << int(kWhenFailsList) << 1 << "BATCH/WhenFileFails" << 1;
        QTest::newRow("one file per chapter") << int(kAudiobooksList) << 1 << "OUTPUT/SplitChapters" << 1;
    }
    void eachChoiceRoundTripsThroughConfigIni()
    {
        QFETCH(int, control);
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(int, value);
        EncoderSettings s = Settings(11, 0, 0, m_loc.defaultOutput);
        COption d(s, m_loc);
        Open(d);
        // Reads a check box as 0 or 1 and a list as its position, so one comparison serves both
        // kinds of control.
        auto shown = [this](COption& dialog, int id) {
            QCheckBox* check = Check(dialog, id);
            return check ? int(check->isChecked()) : List(dialog, id)->currentIndex();
        };
        QCOMPARE(shown(d, control), 0); // every default is the first item, or unchecked
        if (QCheckBox* check = Check(d, control))
            check->setChecked(index == 1);
        else
            List(d, control)->setCurrentIndex(index);
        Button(d, kOk)->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));

        EncoderSettings again = s;
        if (!key.isEmpty()) {
            QVERIFY(SaveSettings(s, m_loc.configIni));
            const QStringList where = key.split('/');
            // The fallback of -1 tells a key that is missing from one stored as 0, which matters
            // for the row without tags.
            QCOMPARE(GetPrivateProfileInt(where[0].toStdString(), where[1].toStdString(), -1, m_loc.configIni), value);
            // Starts over from a fresh record, so the choice can only come from the file and not
            // from the copy made above.
            again = EncoderSettings{};
            QVERIFY(LoadSettings(again, m_loc.configIni, m_loc.defaultOutput));
        }
        COption next(again, m_loc);
        Open(next);
        QCOMPARE(shown(next, control), index);
        // OK in the second dialog, without any change, must store the same values again. Comparing
        // all seven fields also catches a control that writes into a neighbour's field.
        Button(next, kOk)->click();
        QCOMPARE(again.KeepFolderTree, s.KeepFolderTree);
        QCOMPARE(again.SkipExisting, s.SkipExisting);
        QCOMPARE(again.FullBand, s.FullBand);
        QCOMPARE(again.Id3v2Version, s.Id3v2Version);
        QCOMPARE(again.FilesAtOnce, s.FilesAtOnce);
        QCOMPARE(again.WhenFileFails, s.WhenFileFails);
        QCOMPARE(again.SplitChapters, s.SplitChapters);
        // The choices not made must keep their defaults. In the row with 3 files at once,
        // SplitChapters stays false and WhenFileFails stays 0.
        QCOMPARE(s.SplitChapters, control == kAudiobooksList);
        QCOMPARE(s.FilesAtOnce, int16_t(control == kFilesAtOnceList ? index : 0));
        QCOMPARE(s.WhenFileFails, int16_t(control == kWhenFailsList ? index : 0));
    }

    // The NOTE line says what is really written before OK: a bitrate the frequency cannot
    // carry shows as the nearest one it can, with the channels and the frequency it speaks
    // of; the status bar's summary follows the choice as it is made.
    void theNoteAndTheSummaryShowTheBitrateReallyWritten_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("freq");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("summary");
        // List positions again: 13 is 192 kbit/s and frequency 1 is 8000 Hz, where 64 is the
        // highest rate available, so both texts say 64. Only the note also names the rate asked
        // for.
        QTest::newRow("192 at 8000 Hz") << 13 << 1 << 1
            << "NOTE: A Mono 8000 Hz MP3 is written at 64 kbit/s, the nearest to 192 kbit/s at 8000 Hz."
            << "  MP3:  CBR  64 kbps;  8000 Hz; Mono; Speech Band;";
        QTest::newRow("320 at 22050 Hz") << 16 << 5 << 2
            << "NOTE: A Stereo 22050 Hz MP3 is written at 160 kbit/s, the nearest to 320 kbit/s at 22050 Hz."
            << "  MP3:  CBR 160 kbps; 22050 Hz; Stereo; Speech Band;";
        // The limit also works upwards: at 44100 Hz nothing below 32 kbit/s can be written, so 8
        // becomes 32.
        QTest::newRow("8 at 44100 Hz") << 0 << 8 << 3
            << "NOTE: A Joint Stereo 44100 Hz MP3 is written at 32 kbit/s, the nearest to 8 kbit/s at 44100 Hz."
            << "  MP3:  CBR  32 kbps; 44100 Hz; Joint Stereo; Speech Band;";
        // A rate the frequency can carry gets the short note. Automatic Channel remains in the
        // summary, while the note speaks of Stereo as its example.
        QTest::newRow("64 at 12000 Hz") << 7 << 3 << 0
            << "NOTE: A Stereo 12000 Hz MP3 is written at 64 kbit/s."
            << "  MP3:  CBR  64 kbps; 12000 Hz; Automatic Channel; Speech Band;";
        // With an automatic frequency the note takes 44100 Hz as its example. 128 is more than the
        // 64 possible at 8000 Hz, so it adds that other frequencies may differ; 48 in the next row
        // fits there too and needs no such addition.
        QTest::newRow("128 automatic") << 11 << 0 << 0
            << "NOTE: A Stereo 44100 Hz file is written at 128 kbit/s; at other frequencies it may differ."
            << "  MP3:  CBR 128 kbps; Automatic Frequency; Automatic Channel; Speech Band;";
        QTest::newRow("48 automatic") << 5 << 0 << 1
            << "NOTE: A Mono 44100 Hz file is written at 48 kbit/s."
            << "  MP3:  CBR  48 kbps; Automatic Frequency; Mono; Speech Band;";
    }
    void theNoteAndTheSummaryShowTheBitrateReallyWritten()
    {
        QFETCH(int, bits);
        QFETCH(int, freq);
        QFETCH(int, channel);
        QFETCH(QString, note);
        QFETCH(QString, summary);
        EncoderSettings s = Settings(int16_t(bits), int16_t(freq), int16_t(channel), "/out/");
        {
            // The first dialog opens on the finished combination and gets no input, so the note
            // must be filled in while the dialog is being set up.
            COption d(s, m_loc);
            Open(d);
            QCOMPARE(Note(d)->text(), note); // as it opens
            QCOMPARE(Note(d)->accessibleName(), note);
        }
        // The second dialog starts elsewhere and is led to the same combination. Every row differs
        // from 11, 8, 2 in at least one list, so at least one change is reported; a list already
        // at its target reports none.
        EncoderSettings other = Settings(11, 8, 2, "/out/");
        COption d(other, m_loc);
        QSignalSpy summaries(&d, &COption::SummaryChanged);
        Open(d);
        List(d, kFrequencyList)->setCurrentIndex(freq);
        List(d, kChannelList)->setCurrentIndex(channel);
        List(d, kBitrateList)->setCurrentIndex(bits);
        QCOMPARE(Note(d)->text(), note); // as the choice is made
        QVERIFY(!summaries.isEmpty());
        // Each change sends a summary, and those in between describe a half-made choice; only the
        // last one is compared.
        QCOMPARE(summaries.last().at(0).toString(), summary);
        Button(d, kCancel)->click();
        QCOMPARE(other.LameBits, int16_t(11)); // the preview stores nothing
    }

    // A book becomes one MP3 with its chapters unless the user chooses otherwise; the
    // status bar says so only when a book is split.
    void theAudiobooksChoiceIsOfferedAndSummarisedWhenItSplits()
    {
        EncoderSettings s = Settings(11, 0, 0, "/out/");
        COption d(s, m_loc);
        // Connected before the dialog opens, so no summary can be missed.
        QSignalSpy summaries(&d, &COption::SummaryChanged);
        Open(d);
        QComboBox* books = List(d, kAudiobooksList);
        QCOMPARE(books->accessibleName(), QString("Audiobooks"));
        QCOMPARE(qobject_cast<QLabel*>(d.GetDlgItem(1111))->text(), QString("Audiobooks:"));
        QCOMPARE(qobject_cast<QLabel*>(d.GetDlgItem(1111))->buddy(), books);
        QCOMPARE(books->count(), 2);
        QCOMPARE(books->itemText(0), QString("One File with Chapters"));
        QCOMPARE(books->itemText(1), QString("One File per Chapter"));
        QCOMPARE(books->currentIndex(), 0);
        const QString plain = "  MP3:  CBR 128 kbps; Automatic Frequency; Automatic Channel; Speech Band;";
        books->setCurrentIndex(1);
        // The extra words follow the usual summary when books are split and disappear when the
        // first entry is chosen again.
        QCOMPARE(summaries.last().at(0).toString(), plain + " One File per Chapter;");
        books->setCurrentIndex(0);
        QCOMPARE(summaries.last().at(0).toString(), plain);
        // Left on the splitting choice on purpose: Cancel then has a change to discard.
        books->setCurrentIndex(1);
        Button(d, kCancel)->click();
        QVERIFY(!s.SplitChapters); // the preview stores nothing
    }

    void showOptionsDialogRunsModallyAndReportsAReset()
    {
        ScriptedBoxes boxes(IDYES);
        EncoderSettings s = Settings(3, 2, 2, "/old/");
        QStringList summaries;
        // ShowOptionsDialog blocks until the dialog closes, so the clicks are arranged beforehand.
        // The dialog belongs to that function, so it is reached only through the reference passed
        // in here.
        WhenModalIsUp<COption>([](COption& d) {
            qobject_cast<QPushButton*>(d.GetDlgItem(kReset))->click();
            qobject_cast<QPushButton*>(d.GetDlgItem(kCancel))->click();
        });
        const int result = ShowOptionsDialog(nullptr, s, [&](const QString& summary) { summaries << summary; });
        // The result is that of Cancel although the settings have changed. A caller therefore
        // cannot take a rejected dialog as a sign that nothing happened; the callback reports the
        // reset, and exactly once.
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(summaries.size(), 1);
        QCOMPARE(summaries.front(), QString("  MP3:  CBR 128 kbps; Automatic Frequency; Automatic Channel; Speech Band;"));
        QCOMPARE(s.LameBits, int16_t(11));
        // This function takes the program's own locations, not m_loc, so the default folder is
        // compared with Locations().
        QCOMPARE(s.DesDir, Locations().defaultOutput);
        // Confirms that XDG_CONFIG_HOME, set in initTestCase, was followed and that the settings
        // path the reset used lies in the test folder, not in the user's own configuration.
        QVERIFY(QString::fromStdString(Locations().configIni).startsWith(QString::fromStdString(m_dir.path())));
    }
};

// Supplies the QApplication that the dialogs and the accessibility queries need, then runs the
// slots in the order they are declared.
QTEST_MAIN(OptionsDialogTest)
#include "options_dialog_test.moc"
