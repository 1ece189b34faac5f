/*
 * Runs the six test classes in turn under one QApplication and turns their summed failures into an
 * exit code of 0 or 1.
 */
#include "report_tests.h"

#include <QApplication>
#include <QTest>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ColumnsTest columns;
    SortTest sort;
    EditorTest editor;
    RowsTest rows;
    AppendTest append;
    LookTest look;
    int failures = 0;
    for (QObject* tests : std::initializer_list<QObject*>{&columns, &sort, &editor, &rows, &append, &look})
        failures += QTest::qExec(tests, argc, argv);
    return failures == 0 ? 0 : 1;
}
