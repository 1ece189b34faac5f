/*
 * Turns the text form of a dialog into a DialogTemplate. The resource is read whole and split into
 * lines, each line becomes tokens, and the tokens are checked by count and converted into the
 * header or one control. The first line that is neither blank nor a comment must be the header,
 * and later ones must be controls. A failure in a helper comes back as an empty optional or false
 * and stops the parse at that line.
 */
#include "ui/dialog_template.h"

#include <QFile>
#include <QStringList>
#include <map>
#include <optional>

namespace {

const std::map<QString, unsigned>& StyleNames()
{
    static const std::map<QString, unsigned> names = {
        {"SS_CENTER", SS_CENTER},           {"SS_RIGHT", SS_RIGHT},
        {"SS_CENTERIMAGE", SS_CENTERIMAGE}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
        {"ES_RIGHT", ES_RIGHT},             {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
        {"ES_READONLY", ES_READONLY},       {"LVS_SHOWSELALWAYS", LVS_SHOWSELALWAYS},
        {"WS_BORDER", WS_BORDER},           {"WS_DISABLED", WS_DISABLED},
    };
    return names;
}

// Splits a line into blank-separated tokens; a token in double quotes may hold blanks,
// and \" and \\ inside it stand for a quote and a backslash. Null on an open quote.
std::optional<QStringList> Tokenize(const QString& line)
{
    QStringList tokens;
    qsizetype i = 0;
    while (i < line.size()) {
        if (line[i].isSpace()) {
            ++i;
            continue;
        }
        QString token;
        // An unquoted token runs to the next blank, so a quote in its middle is an ordinary
        // character.
        if (line[i] != '"') {
            while (i < line.size() && !line[i].isSpace())
                token += line[i++];
            tokens << token;
            continue;
        }
        for (++i; i < line.size() && line[i] != '"'; ++i) {
            // A backslash makes the next character literal whatever it is, so an escaped quote
            // does not end the token.
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            token += line[i];
        }
        if (i >= line.size())
            return std::nullopt;
        ++i;
        // Added even when empty: "" must count as a token, or a control without text would miss
        // the eight fields ParseControl asks for.
        tokens << token;
    }
    return tokens;
}

// Base 0 lets the prefix choose the base: 16, 0x10 and 020 all give 16. Trailing characters or a
// value too large for int give no result.
std::optional<int> Number(const QString& token)
{
    bool ok = false;
    int value = token.toInt(&ok, 0);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Each part is tried as a number first, then as a name: "SS_RIGHT|0x200" gives 0x2 | 0x200 =
// 0x202. An empty part, as in "A||B", is neither and fails the whole token.
std::optional<unsigned> Styles(const QString& token)
{
    unsigned styles = 0;
    for (const QString& part : token.split('|')) {
        bool ok = false;
        unsigned value = part.toUInt(&ok, 0);
        if (!ok) {
            auto it = StyleNames().find(part);
            if (it == StyleNames().end())
                return std::nullopt;
            value = it->second;
        }
        styles |= value;
    }
    return styles;
}

bool ParseHeader(const QStringList& t, DialogTemplate& out)
{
    if (t.size() != 6 || t[0] != "DIALOG")
        return false;
    auto w = Number(t[1]), h = Number(t[2]), points = Number(t[4]);
    if (!w || !h || !points || *w <= 0 || *h <= 0 || *points <= 0)
        return false;
    out.width = *w;
    out.height = *h;
    out.fontFamily = t[3];
    out.fontPoints = *points;
    out.caption = t[5];
    return true;
}

bool ParseControl(const QStringList& t, DialogControl& out)
{
    if (t.size() != 8)
        return false;
    auto id = Number(t[0]), x = Number(t[3]), y = Number(t[4]), w = Number(t[5]), h = Number(t[6]);
    auto styles = Styles(t[7]);
    // A position may be negative and a size may be zero, unlike the dialog's own size, which must
    // be positive.
    if (!id || !x || !y || !w || !h || !styles || *w < 0 || *h < 0)
        return false;
    out = DialogControl{*id, t[1], t[2], *x, *y, *w, *h, *styles};
    return true;
}

} // namespace

bool ParseDialogTemplate(const QString& text, DialogTemplate& out, QString* error)
{
    out = DialogTemplate{};
    bool haveHeader = false;
    const QStringList lines = text.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        auto tokens = Tokenize(line);
        DialogControl control;
        // Tokens are tested first because an open quote leaves nothing to dereference.
        bool ok = tokens && (haveHeader ? ParseControl(*tokens, control) : ParseHeader(*tokens, out));
        if (!ok) {
            // Skipped lines count too, so the number matches what an editor shows.
            if (error)
                *error = QString("line %1: %2").arg(n + 1).arg(line);
            return false;
        }
        if (haveHeader)
            out.controls.push_back(control);
        haveHeader = true;
    }
    if (!haveHeader && error)
        *error = "no DIALOG line";
    return haveHeader;
}

bool LoadDialogTemplate(int id, DialogTemplate& out, QString* error)
{
    QFile file(QString(":/dialogs/%1.dlg").arg(id));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QString("no dialog template %1").arg(id);
        return false;
    }
    return ParseDialogTemplate(QString::fromUtf8(file.readAll()), out, error);
}
