/*
 * Declares the Qt Test classes for the file list, one for each area tested, so that their slots
 * can be defined in separate sources and run by a single program. Qt finds the tests by itself:
 * each private slot is a test, and one whose name ends in _data runs first and fills a table for
 * the slot of the same name, which then runs once per row. The two names must change together, or
 * the test runs without its rows.
 */
#pragma once
#include <QObject>

class FileListTest : public QObject {
    Q_OBJECT
private slots:
    void totalsText_data();
    void totalsText();
    void removingEveryRowLeavesNoFile();
    void selectionText_data();
    void selectionText();
};

class RenameTest : public QObject {
    Q_OBJECT
private slots:
    void refusesNamesOutsideTheFolder_data();
    void refusesNamesOutsideTheFolder();
    void neverReplacesAnExistingFile();
    void renamesInPlace();
};

class FileLoaderTest : public QObject {
    Q_OBJECT
private slots:
    void specialFilesBecomeUnknownUnread_data();
    void specialFilesBecomeUnknownUnread();
    void probesARealFile();
    void takesWildcardCharactersLiterally();
    void typeIsTheUpperCaseExtension_data();
    void typeIsTheUpperCaseExtension();
    void missingPathGivesNoRow();
    void handsRowsOverInBatches();
    void slowFilesAreShownBeforeABatchIsFull();
};

/* The slots share no members: each builds its own window and panel, so they can run in any order
   or alone. */
class PanelLoadTest : public QObject {
    Q_OBJECT
private slots:
    void loadsRealFilesWithTotals();
    void rowsLandRightUnderSortAndRemoveDuringALoad();
    void cancelStopsTheLoad_data();
    void cancelStopsTheLoad();
    void aLoadAskedForDuringALoadFollowsIt();
    void addFilesReplacesARunningLoad();
    void removeAndSelectAllNeverStopALoad();
    void anErrorClearsEveryFlag();
    void shortLoadNeverShowsTheBusyWindow();
    void stopLoadingEndsTheLoadBounded();
    void survivesItsWindowGoingFirst();
    void unknownTypeReadsOnItsRow_data();
    void unknownTypeReadsOnItsRow();
    void aFolderKeepsItsTreeBelowTheOutputFolder();
    void aBookShowsHowManyChaptersItHolds();
};

/* Here too each slot makes its own folder, window and panel, so no file or selection carries over
   between tests. */
class PanelCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void renameRefusalsKeepBothFiles_data();
    void renameRefusalsKeepBothFiles();
    void renameChangesTheFileOnDisk();
    void renameFollowsItsRowThroughALoad();
    void openRefusesASpecialFile();
    void openSaysWhenNoProgramCanOpenTheFile_data();
    void openSaysWhenNoProgramCanOpenTheFile();
    void openOfAMissingFileOffersRemoval_data();
    void openOfAMissingFileOffersRemoval();
    void filesGivesFolderAndName();
    void namesThatAreNotUtf8KeepTheirBytes();
    void outcomeFillsTheStatusOfTheRowThatListsTheFile();
    void aSplitBookShowsTheWorstOfItsChapters_data();
    void aSplitBookShowsTheWorstOfItsChapters();
    void aBatchClearsTheStatusOfTheFilesItTakes();
};
