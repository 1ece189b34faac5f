/*
 * Runs the five test objects one after another under one QApplication and turns their summed
 * failures into the exit status.
 */
#include "filelist_tests.h"

#include <QApplication>
#include <QTest>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FileListTest state;
    RenameTest rename;
    FileLoaderTest loader;
    PanelLoadTest load;
    PanelCommandsTest commands;
    int failures = 0;
    for (QObject* tests : std::initializer_list<QObject*>{&state, &rename, &loader, &load, &commands})
        failures += QTest::qExec(tests, argc, argv);
    // An exit status keeps only eight bits, so a bare sum of 256 failures would read as success.
    return failures == 0 ? 0 : 1;
}
