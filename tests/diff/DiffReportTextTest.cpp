// The one quoting of a drawing's text in dwgdelta-diff's outputs: the JSON, the lines of standard
// output and the HTML report's values all quote with JsonString; and the JSON and the lines of a
// small list of differences, byte for byte as docs/diff-json.md shows them.
#include "DiffRun.h"

#include "diff/ConsoleReport.h"
#include "diff/JsonReport.h"
#include "diff/ReportText.h"

#include <adslib.h>

#include <gtest/gtest.h>

#include <limits>

using namespace difftool;

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

TEST(DiffReportText, OneQuotingEscapesAsJsonAndKeepsEveryOtherCharacterAsUtf8)
{
    struct Case {
        const char* name;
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
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray(array.data(), static_cast<qsizetype>(array.size())), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        const QString parsed = document.array().at(0).toString();
        const std::string expected = report::ValidUtf8(c.text);
        EXPECT_EQ(parsed, QString::fromUtf8(expected.data(), static_cast<qsizetype>(expected.size())));
        // The lines and the HTML report show a text value quoted the same way.
        GroupValue value;
        value.kind = RTSTR;
        value.text = cadtext::FromUtf8(c.text);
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

GroupValue Text(const std::string& text, int kind = RTSTR)
{
    GroupValue value;
    value.kind = kind;
    value.text = cadtext::FromUtf8(text);
    return value;
}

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

DifferenceList SmallList()
{
    DifferenceList list;
    list.oldDrawing = "/plans/\"old\".dxf";
    list.newDrawing = "/plans/new\xC3\xA9.dxf";
    list.resultFolder = "/tmp/kedoCmp/compare_\"old\"_dxf/";
    list.ignore.textHeight = true;
    list.modified = 2;
    list.deleted = 1;
    list.added = 1;
    GroupValue real;
    real.kind = RTREAL;
    real.coordinates[0] = 0.1;
    GroupValue infinite = real;
    infinite.coordinates[0] = -std::numeric_limits<double>::infinity();
    GroupValue none;  // the extended-data marker has no value
    Difference line{"111", "LINE", "DIFF", {}, true};
    line.changes = {Change(GroupChange::kChanged, 0, "LINE", 11, Point(250, 200, 0), Point(260.5, 200, -0.0)),
                    Change(GroupChange::kChanged, 0, "LINE", 1, Text("a\"b\\c\n\x01\xC3\xA9"), Text("x\ty")),
                    Change(GroupChange::kChanged, 0, "LINE", 40, real, infinite),
                    Change(GroupChange::kAdded, 0, "LINE", -3, {}, none),
                    Change(GroupChange::kRemoved, 2, "VERTEX", 330, Text("1F", RTENAME), {}),
                    Change(GroupChange::kChanged, 0, "LINE", 340, Text("", RTENAME), Text("2A", RTENAME))};
    Difference unlisted{"112", "TEXT", "DIFF", {}, false};
    Difference deleted{"1\"2", "CIRCLE", "DELETE", {}, false};
    Difference added{"203", "TEXT", "ADD", {}, false};
    list.differences = {line, unlisted, deleted, added};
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
    EXPECT_EQ(ConsoleReport(list),
              "Result folder: /tmp/kedoCmp/compare_\"old\"_dxf/\n"
              "2 modified, 1 deleted, 1 added.\n"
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
