// The one quoting of a drawing's text in dwgdelta-diff's outputs: the JSON, the lines of standard
// output and the HTML report's values all quote with JsonString; and the JSON and the lines of a
// small list of differences, byte for byte as docs/diff-json.md shows them.
#include "DiffRun.h"

#include "diff/ConsoleReport.h"
#include "diff/HtmlReport.h"
#include "diff/JsonReport.h"
#include "diff/ReportText.h"
#include "diff/RunSettings.h"

#include <adslib.h>

#include <gtest/gtest.h>

#include <limits>

using namespace difftool;

namespace {

// The expected texts below hold one of these for each byte of a broken sequence, not one per
// sequence: the three bytes ED A0 80 of a surrogate give three, and E4 B8 cut short by a control
// character gives two.
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Each text is checked three ways: against the quoted form spelled out in the table, by letting
// Qt's JSON parser read that form back, and against what ValueText gives for a text value. The
// parser catches a mistake made alike in the table and in JsonString.
TEST(DiffReportText, OneQuotingEscapesAsJsonAndKeepsEveryOtherCharacterAsUtf8)
{
    struct Case {
        const char* name;
        // A std::string and not a const char*, because the case with a zero byte needs its length
        // given; a C string would end at the "a".
        std::string text;
        std::string quoted;
    } cases[] = {
        {"plain", "LINE 1", "\"LINE 1\""},
        {"empty", "", "\"\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line feed, carriage return, tab", "1\n2\r3\t4", "\"1\\n2\\r3\\t4\""},
        {"other control characters and DEL", "\x01\x08\x0b\x0c\x1b\x1f\x7f", "\"\\u0001\\u0008\\u000b\\u000c\\u001b\\u001f\\u007f\""},
        {"a zero byte", std::string("a\0b", 3), "\"a\\u0000b\""},
        {"slash and markup stay", "</script> & 'x'", "\"</script> & 'x'\""},
        {"non-ASCII as UTF-8", "\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 \xE2\x80\xA8", "\"\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 \xE2\x80\xA8\""},
        {"a stray byte", "a\xFF" "b", "\"a" + kReplacement + "b\""},
        {"a sequence cut short", "a\xC3", "\"a" + kReplacement + "\""},
        {"an overlong form", "\xC0\xAF", "\"" + kReplacement + kReplacement + "\""},
        {"a surrogate", "\xED\xA0\x80", "\"" + kReplacement + kReplacement + kReplacement + "\""},
        {"a control character behind broken UTF-8", "\xE4\xB8\x01", "\"" + kReplacement + kReplacement + "\\u0001\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string quoted = report::JsonString(c.text);
        EXPECT_EQ(quoted, c.quoted);
        // Valid JSON whose string is the text, broken UTF-8 replaced.
        const std::string array = "[" + quoted + "]";
        QJsonParseError error;
        // A QJsonDocument holds an array or an object at its top, so the quoted string is wrapped
        // in brackets and taken out again as element 0. The size is passed explicitly, so nothing
        // depends on a terminating zero.
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray(array.data(), static_cast<qsizetype>(array.size())), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        const QString parsed = document.array().at(0).toString();
        // The parsed string can't be compared with the input itself, which may be broken UTF-8;
        // ValidUtf8 gives the input with the replacements already made. For "a\xFF" "b" both sides
        // are a, U+FFFD, b.
        const std::string expected = report::ValidUtf8(c.text);
        EXPECT_EQ(parsed, QString::fromUtf8(expected.data(), static_cast<qsizetype>(expected.size())));
        // The lines and the HTML report show a text value quoted the same way.
        GroupValue value;
        value.kind = RTSTR;
        value.text = cadtext::FromUtf8(c.text);
        // The expected side goes through ToUtf8(value.text) and not c.text, so only the quoting is
        // compared and not what the conversion to the drawing's string type makes of broken bytes.
        EXPECT_EQ(report::ValueText(value), report::JsonString(cadtext::ToUtf8(value.text)));
    }
}

GroupValue Point(double x, double y, double z)
{
    GroupValue value;
    value.kind = RT3DPOINT;
    value.coordinates[0] = x;
    value.coordinates[1] = y;
    value.coordinates[2] = z;
    return value;
}

// The kind decides how the same text is reported: RTSTR as a quoted text, RTENAME as a handle,
// RTRESBUF as binary data in hex digits. Inside this unnamed namespace the function hides the Text
// of DiffRun.h, which takes a QJsonValue.
GroupValue Text(const std::string& text, int kind = RTSTR)
{
    GroupValue value;
    value.kind = kind;
    value.text = cadtext::FromUtf8(text);
    return value;
}

// For an added or removed group the caller passes {} for the side that isn't there. The reports go
// by the kind of change and not by the empty value: the added -3 group below still prints "new"
// with kind "none", but no "old".
GroupChange Change(GroupChange::Kind kind, int part, const std::string& partType, int code, GroupValue oldValue, GroupValue newValue)
{
    GroupChange change;
    change.kind = kind;
    change.part = part;
    change.partType = cadtext::FromUtf8(partType);
    change.groupCode = code;
    change.oldValue = std::move(oldValue);
    change.newValue = std::move(newValue);
    return change;
}

// An entry of the result file; a modified one's changes are added after.
Difference Entry(const std::string& handle, const std::string& type, const std::string& status, bool changesListed = false)
{
    Difference difference;
    difference.handle = handle;
    difference.type = type;
    difference.status = status;
    // Matters for a DIFF entry only: false gives "changes": null in the JSON and a line of its own
    // in the console text. The DELETE and ADD entries expected below have no "changes" key at all.
    difference.changesListed = changesListed;
    return difference;
}

// The list is built to reach the awkward cases of both reports at once: quotes and non-ASCII in
// paths, a quote in a handle, an infinite real, an empty handle, a group in a part other than 0,
// and a warning.
DifferenceList SmallList()
{
    DifferenceList list;
    list.oldDrawing = "/plans/\"old\".dxf";
    list.newDrawing = "/plans/new\xC3\xA9.dxf";
    list.resultFolder = "/tmp/kedoCmp/compare_\"old\"_dxf/";
    list.ignore.textHeight = true;
    // The counts are set by hand and have to agree with the entries put in the list below: two
    // DIFF, one DELETE and one ADD.
    list.modified = 2;
    list.deleted = 1;
    list.added = 1;
    // A real keeps its number in coordinates[0], the same field that holds a point's x.
    GroupValue real;
    real.kind = RTREAL;
    real.coordinates[0] = 0.1;
    GroupValue infinite = real;
    // JSON has no number for infinity, so the JSON is expected to carry the string "-inf" under
    // kind "real"; the console line shows -inf without quotes.
    infinite.coordinates[0] = -std::numeric_limits<double>::infinity();
    GroupValue none;  // the extended-data marker has no value
    Difference line = Entry("111", "LINE", "DIFF", true);
    // The new point's z is -0.0 and must print as 0 in both reports; otherwise an unchanged z
    // would look like a change. Code 40 has no name for a LINE, so it gives a null name in the
    // JSON and a bare "40:" on the console.
    line.changes = {Change(GroupChange::kChanged, 0, "LINE", 11, Point(250, 200, 0), Point(260.5, 200, -0.0)),
                    Change(GroupChange::kChanged, 0, "LINE", 1, Text("a\"b\\c\n\x01\xC3\xA9"), Text("x\ty")),
                    Change(GroupChange::kChanged, 0, "LINE", 40, real, infinite),
                    Change(GroupChange::kAdded, 0, "LINE", -3, {}, none),
                    Change(GroupChange::kRemoved, 2, "VERTEX", 330, Text("1F", RTENAME), {}),
                    Change(GroupChange::kChanged, 0, "LINE", 340, Text("", RTENAME), Text("2A", RTENAME))};
    // Modified, but with changesListed left false, which must stay distinct from an entry whose
    // list of changes is empty.
    const Difference unlisted = Entry("112", "TEXT", "DIFF");
    // A quote in the handle makes the console line show it quoted and escaped, as "1\"2", where
    // 111 stands bare. Both are padded to the same width, so the type names stay in one column.
    const Difference deleted = Entry("1\"2", "CIRCLE", "DELETE");
    const Difference added = Entry("203", "TEXT", "ADD");
    list.differences = {line, unlisted, deleted, added};
    // The message has no full stop of its own: the console report puts "Warning: " before it and
    // "." after it, while the JSON gives it as it is.
    list.warnings = {{"old", list.oldDrawing, "MULTILEADER", 14, 0,
                      "14 MULTILEADER entities of /plans/\"old\".dxf could not be read and are not compared"}};
    return list;
}

TEST(DiffReportText, TheJsonAndTheLinesOfASmallListByteForByte)
{
    const DifferenceList list = SmallList();
    EXPECT_EQ(JsonReport(list),
              R"({
  "format": "dwgdelta-diff",
  "version": 1,
  "old": {"path": "/plans/\"old\".dxf"},
  "new": {"path": "/plans/new)" "\xC3\xA9" R"(.dxf"},
  "resultFolder": "/tmp/kedoCmp/compare_\"old\"_dxf/",
  "ignore": {"LAYER": false, "TEXTHEIGHT": true, "ZAXIS": false, "COLOR": false, "LINETYPE": false},
  "types": null,
  "counts": {"DIFF": 2, "DELETE": 1, "ADD": 1},
  "warnings": [
    {"drawing": "old", "path": "/plans/\"old\".dxf", "type": "MULTILEADER", "read": 14, "carried": 0, "message": "14 MULTILEADER entities of /plans/\"old\".dxf could not be read and are not compared"}
  ],
  "entries": [
    {"handle": "111", "type": "LINE", "status": "DIFF", "changes": [
      {"part": 0, "partType": "LINE", "code": 11, "name": "point", "change": "changed", "old": {"kind": "point", "value": [250, 200, 0]}, "new": {"kind": "point", "value": [260.5, 200, 0]}},
      {"part": 0, "partType": "LINE", "code": 1, "name": "text", "change": "changed", "old": {"kind": "text", "value": "a\"b\\c\n\u0001)" "\xC3\xA9" R"("}, "new": {"kind": "text", "value": "x\ty"}},
      {"part": 0, "partType": "LINE", "code": 40, "name": null, "change": "changed", "old": {"kind": "real", "value": 0.1}, "new": {"kind": "real", "value": "-inf"}},
      {"part": 0, "partType": "LINE", "code": -3, "name": "extended data", "change": "added", "new": {"kind": "none"}},
      {"part": 2, "partType": "VERTEX", "code": 330, "name": "soft pointer", "change": "removed", "old": {"kind": "handle", "value": "1F"}},
      {"part": 0, "partType": "LINE", "code": 340, "name": "hard pointer", "change": "changed", "old": {"kind": "handle", "value": null}, "new": {"kind": "handle", "value": "2A"}}
    ]},
    {"handle": "112", "type": "TEXT", "status": "DIFF", "changes": null},
    {"handle": "1\"2", "type": "CIRCLE", "status": "DELETE"},
    {"handle": "203", "type": "TEXT", "status": "ADD"}
  ]
}
)");
    // A changed group is written old -> new, an added one with "+", a removed one with "-". Part 0
    // has no prefix, but part 2 gives "VERTEX 2:". An empty handle reads "no object" here and is
    // null in the JSON.
    EXPECT_EQ(ConsoleReport(list),
              "2 modified, 1 deleted, 1 added.\n"
              "Warning: 14 MULTILEADER entities of /plans/\"old\".dxf could not be read and are not compared.\n"
              "  DIFF   111      LINE\n"
              "           11 end point: (250, 200, 0) -> (260.5, 200, 0)\n"
              "           1 text: \"a\\\"b\\\\c\\n\\u0001\xC3\xA9\" -> \"x\\ty\"\n"
              "           40: 0.1 -> -inf\n"
              "           + -3 extended data\n"
              "           VERTEX 2: - 330 soft pointer: handle 1F\n"
              "           340 hard pointer: no object -> handle 2A\n"
              "  DIFF   112      TEXT\n"
              "           (what changed could not be listed)\n"
              "  DELETE \"1\\\"2\"   CIRCLE\n"
              "  ADD    203      TEXT\n");
}

}  // namespace

namespace {

TEST(DiffGroupNames, OneTableNamesACodeForItsTypeOverTheNameItHasEverywhere)
{
    struct Case {
        const char* type;
        int code;
        const char* name;  // for the type
        const char* common;  // in every entity
    } cases[] = {
        {"CIRCLE", 40, "radius", ""},
        {"ARC", 51, "end angle", ""},
        {"LINE", 10, "start point", "point"},
        {"LINE", 11, "end point", "point"},
        {"TEXT", 1, "text", "text"},
        {"ATTRIB", 1, "value", "text"},
        {"VERTEX", 10, "location", "point"},
        {"LWPOLYLINE", 42, "bulge", ""},
        {"INSERT", 2, "block", ""},
        {"DIMENSION", 42, "measurement", ""},
        {"HATCH", 10, "point", "point"},  // a hatch's 10 means one thing inside its boundary and another outside
        {"LINE", 8, "layer", "layer"},
        {"CIRCLE", 62, "colour", "colour"},
        {"MTEXT", 1001, "application", "application"},
        {"MTEXT", 1040, "extended real", "extended real"},
        {"LINE", 330, "soft pointer", "soft pointer"},
        {"LINE", 340, "hard pointer", "hard pointer"},
        {"LINE", 360, "hard owner", "hard owner"},
        {"LINE", 40, "", ""},
        {"NO SUCH TYPE", 40, "", ""},
        {"NO SUCH TYPE", 10, "point", "point"},
        {"circle", 40, "", ""},  // type names are as group 0 spells them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.code));
        EXPECT_EQ(report::GroupName(c.type, c.code), c.name);
        EXPECT_EQ(report::CommonGroupName(c.code), c.common);
        // A code without a name is labelled by its number alone, with no trailing space: "40" for
        // a LINE, but "40 radius" for a CIRCLE.
        EXPECT_EQ(report::GroupLabel(c.type, c.code), std::to_string(c.code) + (*c.name ? std::string(" ") + c.name : ""));
    }
}

// Two hex digits stand for one byte, so the digit counts in the table below are twice the byte
// counts in the expected texts.
GroupValue Bytes(const std::string& hex)
{
    return Text(hex, RTRESBUF);
}

// Values of at most 32 bytes are shown whole. Longer ones show a window of up to 32 bytes that
// starts 4 bytes before the first difference, or at byte 0 if that is nearer, with "..." on each
// side where bytes are left out.
TEST(DiffGroupNames, TwoBinaryValuesShowWhereTheyDifferSoThatTheyNeverPrintAlike)
{
    const std::string head(80, 'A');  // 40 bytes alike
    // In the 91-byte pair, byte 40 is the first to differ, so the window starts at 36: 4 bytes of
    // A, the differing byte and 27 bytes of F make 32. In the pair where one is longer, the first
    // difference is byte 42, just past the shorter value's end, hence "from byte 38".
    struct Case {
        const char* name;
        std::string oldHex, newHex;
        std::string oldText, newText;
    } cases[] = {
        {"short", "0102", "0103", "bytes 0102", "bytes 0103"},
        {"32 bytes each", std::string(64, '0'), std::string(62, '0') + "01", "bytes " + std::string(64, '0'), "bytes " + std::string(62, '0') + "01"},
        {"apart after the first 32", head + "01" + std::string(40, 'F'), head + "02" + std::string(40, 'F'),
         "61 bytes, from byte 36: ..." + std::string(8, 'A') + "01" + std::string(40, 'F'),
         "61 bytes, from byte 36: ..." + std::string(8, 'A') + "02" + std::string(40, 'F')},
        {"apart in the middle of a long pair", head + "01" + std::string(100, 'F'), head + "02" + std::string(100, 'F'),
         "91 bytes, from byte 36: ..." + std::string(8, 'A') + "01" + std::string(54, 'F') + "...",
         "91 bytes, from byte 36: ..." + std::string(8, 'A') + "02" + std::string(54, 'F') + "..."},
        {"one longer", head + "0102", head + "010203", "42 bytes, from byte 38: ..." + std::string(4, 'A') + "0102",
         "43 bytes, from byte 38: ..." + std::string(4, 'A') + "010203"},
        {"apart at the start", "FF" + head, "EE" + head, "41 bytes, from byte 0: FF" + std::string(62, 'A') + "...",
         "41 bytes, from byte 0: EE" + std::string(62, 'A') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values go in together, since where the window starts depends on comparing them;
        // ValueText sees a single value and can only show its beginning.
        const report::ChangedTexts texts = report::ChangeValueTexts(Bytes(c.oldHex), Bytes(c.newHex));
        EXPECT_EQ(texts.oldText, c.oldText);
        EXPECT_EQ(texts.newText, c.newText);
        EXPECT_NE(texts.oldText, texts.newText);
    }
    // On its own a long value shows its start, and whole where asked for (the drawing text).
    EXPECT_EQ(report::ValueText(Bytes(head + "01")), "bytes " + head.substr(0, 64) + "... (41 bytes)");
    // The second argument turns the shortening off, and the byte count in brackets goes with it.
    EXPECT_EQ(report::ValueText(Bytes(head + "01"), true), "bytes " + head + "01");
    // Other values are as ValueText gives them.
    const report::ChangedTexts points = report::ChangeValueTexts(Point(1, 2, 3), Point(1, 2, 4));
    EXPECT_EQ(points.oldText, "(1, 2, 3)");
    EXPECT_EQ(points.newText, "(1, 2, 4)");
}

// Pictures are handed out in rounds, one each to the next DIFF, DELETE and ADD of the list, until
// the budget is spent; a status that has run out is passed over. This keeps many modified entities
// from using up the budget before any deleted or added one gets a picture.
TEST(DiffHtmlPictures, ThePictureBudgetIsSharedByTheStatusesInTurn)
{
    // Worked through for DDDDXXXXA with 6: the first round pictures one D, one X and the A, the
    // second one D and one X, and the last picture goes to a third D. That leaves 111 of the D, 11
    // of the X and the A, so 111011001.
    struct Case {
        const char* name;
        std::string statuses;  // D modified, X deleted, A added, in list order
        size_t budget;
        std::string pictured;  // 1 for each difference with pictures
    } cases[] = {
        {"enough for all", "DDDXA", 10, "11111"},
        {"none", "DDDXA", 0, "00000"},
        {"one each", "DDDDXXA", 3, "1000101"},
        {"the first modified and the first deleted", "DDDXA", 2, "10010"},
        {"a status with few has all of them", "DDDDDDXA", 4, "11000011"},
        {"what is left goes round again", "DDDDXXXXA", 6, "111011001"},
        {"only modified", "DDDD", 2, "1100"},
        {"no differences", "", 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DifferenceList list;
        for (const char status : c.statuses) {
            Difference difference;
            difference.status = status == 'D' ? "DIFF" : status == 'X' ? "DELETE" : "ADD";
            list.differences.push_back(difference);
        }
        std::string pictured;
        // The result has one flag for each difference, in list order, so the string built here
        // lines up character by character with c.statuses.
        for (const bool on : PicturedDifferences(list, c.budget)) pictured += on ? '1' : '0';
        EXPECT_EQ(pictured, c.pictured);
    }
}

TEST(DiffRunChoices, IgnoreOptionsAndEntityTypesAreReadByTheirNames)
{
    // Names are read without regard to case or surrounding spaces, and both "color" and "colour"
    // are taken. "none" can't be combined with another name, and an empty item, as after the comma
    // of "layer,", makes the whole list invalid.
    struct IgnoreCase {
        const char* list;
        bool valid;
        const char* flags;  // layer, text height, z axis, colour, linetype
    } ignores[] = {
        {"layer", true, "10000"}, {"LAYER,Color", true, "10010"}, {" colour , linetype ", true, "00011"},
        {"textheight,zaxis", true, "01100"}, {"none", true, "00000"}, {"all", true, "11111"},
        {"layer,none", false, ""}, {"layers", false, ""}, {"layer,", false, ""}, {",", false, ""},
    };
    for (const IgnoreCase& c : ignores) {
        SCOPED_TRACE(c.list);
        IgnoreOptions ignore;
        std::string why;
        EXPECT_EQ(ParseIgnoreList(c.list, ignore, why), c.valid) << why;
        if (!c.valid) {
            // After a refusal only the message is checked, not the flags, so nothing is promised
            // here about what ignore holds then.
            EXPECT_TRUE(Holds(why, "--ignore takes")) << why;
            continue;
        }
        std::string flags;
        for (const bool on : {ignore.layer, ignore.textHeight, ignore.zAxis, ignore.colour, ignore.linetype}) flags += on ? '1' : '0';
        EXPECT_EQ(flags, c.flags);
    }
    // The parsed types don't keep the order typed: "line,arc" comes back as ARC, LINE, in
    // capitals, and a type named twice appears once. An unknown name or an empty item refuses the
    // whole list.
    struct TypeCase {
        const char* list;
        bool valid;
        std::vector<std::string> types;  // in the catalogue's order
    } types[] = {
        {"LINE", true, {"LINE"}},
        {"line,arc", true, {"ARC", "LINE"}},
        {"Text, MText ,3dface", true, {"3DFACE", "MTEXT", "TEXT"}},
        {"LINE,LINE", true, {"LINE"}},
        {"LINES", false, {}},
        {"UNKOWN", false, {}},
        {"LINE,", false, {}},
    };
    for (const TypeCase& c : types) {
        SCOPED_TRACE(c.list);
        std::vector<std::string> parsed;
        std::string why;
        EXPECT_EQ(ParseTypeList(c.list, parsed, why), c.valid) << why;
        if (c.valid) EXPECT_EQ(parsed, c.types);
        else EXPECT_TRUE(Holds(why, "--types takes the entity types 3DFACE, 3DSOLID, ACADPROXY, ARC")) << why;
    }
}

// The counterpart of the small list above, whose types were left empty and gave "types": null.
// Here the types are listed and the result folder is empty, so it is the folder that becomes null;
// an empty list of warnings stays [].
TEST(DiffReportText, TheJsonNamesTheTypesOfTheRunAndNoResultFolderWhereNoneIsLeft)
{
    DifferenceList list;
    list.oldDrawing = "/dev/null";
    list.newDrawing = "/plans/new.dxf";
    list.types = {"ARC", "LINE"};
    list.added = 1;
    list.differences = {Entry("2A", "LINE", "ADD")};
    EXPECT_EQ(JsonReport(list),
              R"({
  "format": "dwgdelta-diff",
  "version": 1,
  "old": {"path": "/dev/null"},
  "new": {"path": "/plans/new.dxf"},
  "resultFolder": null,
  "ignore": {"LAYER": false, "TEXTHEIGHT": false, "ZAXIS": false, "COLOR": false, "LINETYPE": false},
  "types": ["ARC", "LINE"],
  "counts": {"DIFF": 0, "DELETE": 0, "ADD": 1},
  "warnings": [],
  "entries": [
    {"handle": "2A", "type": "LINE", "status": "ADD"}
  ]
}
)");
    // The line uses the two names passed in and not the paths kept in the list, which differ here
    // on purpose. A list without differences gives an empty text, not a line saying that the
    // drawings are alike.
    EXPECT_EQ(BriefReport(list, "a/new.dxf", "b/new.dxf"), "Drawings a/new.dxf and b/new.dxf differ\n");
    EXPECT_EQ(BriefReport(DifferenceList(), "a", "b"), "");
}

}  // namespace
