#pragma once
#include <QString>
#include <vector>

// Window styles of the classic dialog templates that the builder understands. The
// values are the classic ones; the meaning of the low word depends on the control kind.
enum : unsigned {
    SS_CENTER = 0x1,
    SS_RIGHT = 0x2,
    SS_CENTERIMAGE = 0x200,
    BS_DEFPUSHBUTTON = 0x1,
    ES_RIGHT = 0x2,
    ES_AUTOHSCROLL = 0x80,
    ES_READONLY = 0x800,
    LVS_SHOWSELALWAYS = 0x8,
    WS_BORDER = 0x00800000,
    WS_DISABLED = 0x08000000,
};

// One control of a dialog template, its rectangle in dialog units.
struct DialogControl {
    int id = 0;
    QString kind;
    QString text;
    int x = 0, y = 0, w = 0, h = 0;
    unsigned styles = 0;
};

// A dialog template: client size in dialog units, the dialog font and the controls in
// creation (tab) order.
struct DialogTemplate {
    int width = 0;
    int height = 0;
    QString fontFamily; // the classic font the template was drawn for; the builder
    int fontPoints = 0; // uses the desktop's font instead
    QString caption;
    std::vector<DialogControl> controls;
};

// Reads the text form kept in resources/dialogs/<id>.dlg:
//   # comment
//   DIALOG <width> <height> "<font>" <points> "<caption>"
//   <id> <kind> "<text>" <x> <y> <w> <h> <styles>
// where styles is 0, a number, or style names joined by '|'. On a malformed line returns
// false and names the line in error.
bool ParseDialogTemplate(const QString& text, DialogTemplate& out, QString* error);

// Loads and parses template id from the resources built into the program.
bool LoadDialogTemplate(int id, DialogTemplate& out, QString* error);
