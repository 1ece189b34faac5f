#pragma once
#include <QObject>

// Each test class runs in the same process, with the profile store, Config.ini and the
// runtime folder pointed at temporary folders by main.

// The bound of every wait for a window, a load or another process. The waits poll and
// end as soon as the thing is there; the bound is generous because the tests share a
// machine that may be busy with other builds and tests. A QTRY that fails goes on
// watching for twice its bound to say how late the thing came, and all three stay
// within Qt Test's five minutes for one test function.
inline constexpr int kWaitMs = 60000;

class MainWindowStateTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void roundTripKeepsLayoutAndKeys();
    void storedValuesAreChecked_data();
    void storedValuesAreChecked();
};

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondStartHandsItsFilesToTheFirst();
    void lockLeftByACrashIsTakenOver();
    void liveLockWithoutAnAnswerFails();
    void eachDisplayRunsItsOwnInstance();
};

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firstStartTakesTheDefaults();
    void closeSavesWhatTheNextStartRestores();
    void secondCloseRequestIsIgnored();
    void shortcutsNeverFireInTheEditor();
    void contextMenuHasItsDefaultItem();
    void convertSelectedWithNothingSelectedOnlyMakesTheFolder();
    void foldersGiveTheirMediaFilesRecursively();
    void dropsAddFilesAndFolders();
    void addFolderListsItsAudioFiles();
    void statusPanesShareTheBar_data();
    void statusPanesShareTheBar();
    void shareWidths_data();
    void shareWidths();
};

class MainWindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void storedPlacementOpensTheWindowOnScreen_data();
    void storedPlacementOpensTheWindowOnScreen();
};

class ProgramExitTest : public QObject {
    Q_OBJECT
private slots:
    void closedProgramSavesAndReturnsZero();
    void argumentsAreRead_data();
    void argumentsAreRead();
    void helpAndVersionAnswerWithoutADisplay_data();
    void helpAndVersionAnswerWithoutADisplay();
    void anUnknownOptionEndsTheStart();
};

// Removes every value of the profile store and Config.ini.
void ClearStoredState();
