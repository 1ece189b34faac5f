/*
 * Declares the test classes for Qt Test, which finds the private slots through the meta-object and
 * runs them in the order declared. A slot ending in _data is not a test but fills the table for
 * the slot of the same name without that ending, so the two must be renamed together.
 */
#pragma once
#include <QObject>

// Each class is one group of report list tests; main.cpp runs them all.

class ColumnsTest : public QObject {
    Q_OBJECT
private slots:
    void hiddenColumnStaysInFrontAtWidthZero();
    void headerMenuListsColumns_data();
    void headerMenuListsColumns();
    void headerMenuTogglesColumns();
};

// Covers the sort keys, the resulting row order, and what has to travel with a row when it moves.
class SortTest : public QObject {
    Q_OBJECT
private slots:
    void headerClicksUpdateKeys_data();
    void headerClicksUpdateKeys();
    void sortOrders_data();
    void sortOrders();
    void wholeNumbersSortByValue_data();
    void wholeNumbersSortByValue();
    void statesAndRecordsMoveWithRows();
    void singleRowStillNotifiesAndRecolours();
};

class EditorTest : public QObject {
    Q_OBJECT
private slots:
    void keysMoveTheEditor_data();
    void keysMoveTheEditor();
    void enterAndEscape_data();
    void enterAndEscape();
    void openingSelectsTheName_data();
    void openingSelectsTheName();
    void secondClickOpens();
    void doubleClickKeepsEverySelectedRow_data();
    void doubleClickKeepsEverySelectedRow();
    void rightClickCommitsBeforeTheOwnersMenu();
    void spaceBarDoesNothing();
    void checkBoxClickTellsTheParent();
};

// Drives the list mainly through its own methods, including calls with rows and columns out of
// range.
class RowsTest : public QObject {
    Q_OBJECT
private slots:
    void createForcesStyles();
    void cellNumbers_data();
    void cellNumbers();
    void filters_data();
    void filters();
    void bulkStateChanges();
    void removingRows();
    void colourAddressing_data();
    void colourAddressing();
    void bandedColoursArePainted();
    void emptyListHint();
    void workerThreadFillsAndSorts();
};

class AppendTest : public QObject {
    Q_OBJECT
private slots:
    void bulkAppendIsOneInsertion();
    void appendsLeaveTheEditorAlone_data();
    void appendsLeaveTheEditorAlone();
    void pageKeysStayInTheEditor_data();
    void pageKeysStayInTheEditor();
    void noRowIsFocusedUntilTheUserFocusesOne();
};

// Covers derived colours, painted pixels, tooltips and column widths; several tests need a window
// that is really exposed.
class LookTest : public QObject {
    Q_OBJECT
private slots:
    void lightPaletteGivesTheClassicColours();
    void everyPaletteKeepsTextReadable_data();
    void everyPaletteKeepsTextReadable();
    void darkRowsArePaintedDark();
    void darkHintHasNoWhiteBox();
    void cutCellsShowTheirTextAsTooltip();
    void headingsAreCutWithAnEllipsis();
    void scaledWidthsFitTheHeadings_data();
    void scaledWidthsFitTheHeadings();
    void rowsFollowAChangeOfPalette();
};
