/*
 * Compares many drawing pairs by running this same program on each one in a child process, and
 * gathers the outcomes into text, a JSON document and an HTML index. RunFolderJob lists the items,
 * picks the shard's, and moves each pair through a slot: launch starts the child, the wait loop
 * sees which one ended, collect reads its files into an ItemResult, and say prints in list order.
 * The vectors chosen, results and links share one position, while ItemResult::index counts in the
 * full list. With a merge target set, Merge instead joins the JSON of sharded runs.
 */
#include "FolderRun.h"

#include "FolderPairs.h"
#include "JsonReport.h"
#include "PendingFile.h"
#include "ReportText.h"
#include "RunFolder.h"
#include "RunSettings.h"
#include "ToolExit.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using report::JsonString;

using tool::Absolute;
using tool::Fail;
using tool::kDiffer;
using tool::kSame;
using tool::kTrouble;
// Document writes this name and Merge demands it of each part, so changing it makes parts written
// before the change unusable.
constexpr char kFormat[] = "dwgdelta-diff-folders";

// False when the file cannot be opened, and text then keeps what it held: collect counts on that
// to see a missing report as an empty one. An empty file reads as true with empty text.
bool ReadWhole(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return !in.bad();
}

// write may take fewer bytes than asked, so the rest is offered again from where it stopped, and a
// call interrupted by a signal is repeated. After a false return errno is that of the failed
// write, which callers put into their message.
bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// What one item came to.
struct ItemResult {
    // The position in the full list of items, not in the shard's share of it, so that the parts of
    // a sharded run can be put back in order.
    size_t index = 0;
    std::string status;  // same, differ, trouble, onlyOld, onlyNew
    std::string text;    // its element of the document's items
    std::string out, err;  // what its run printed
    std::string report;  // its own JSON, as written
    // Set once the other fields are filled in: say prints nothing past the first result without
    // it, and nextPair takes a result that has it as needing no run.
    bool done = false;
};

// Any exit status besides the two known outcomes counts as trouble, so a child that fails in an
// unforeseen way is never taken for a comparison.
std::string StatusOf(int exitStatus)
{
    return exitStatus == kSame ? "same" : exitStatus == kDiffer ? "differ" : "trouble";
}

// A missing side of an item becomes the JSON null rather than an empty string.
std::string OrNull(const std::string& text)
{
    return text.empty() ? std::string("null") : JsonString(text);
}

// Where a pair's own files go under a folder (--keep, the HTML reports): its relative name, or for
// a name that is not one (a list's absolute path), its index and file name.
std::string ItemKey(const FolderItem& item, size_t index)
{
    // A name that is absolute or has a dot part would lead out of the folder it is joined to. With
    // index 7, "a/b.dwg" stays as it is, while "../b.dwg" and "/x/b.dwg" both become "7-b.dwg";
    // the index keeps equal file names apart.
    const fs::path name(item.name);
    bool plain = name.is_relative() && !item.name.empty();
    for (const fs::path& part : name) plain = plain && part != ".." && part != ".";
    return plain ? item.name : std::to_string(index) + "-" + name.filename().string();
}

// The lines of a run's standard error without the program's name, as one reason.
std::string Reason(const std::string& err)
{
    std::string reason;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        // 15 is the length of the prefix. Two lines "dwgdelta-diff: a" and "b" come out as "a; b".
        if (line.rfind("dwgdelta-diff: ", 0) == 0) line = line.substr(15);
        if (line.empty()) continue;
        reason += (reason.empty() ? "" : "; ") + line;
    }
    return reason.empty() ? std::string("the comparison ended without a word") : reason;
}

// The result folder of a pair's report goes with the run unless it is kept: the report then names none.
std::string WithoutResultFolder(const std::string& report)
{
    // The search is on text, so it depends on how the report is laid out: the field on a line of
    // its own, indented by two spaces. Starting with the line break keeps a deeper-nested field of
    // the same name from matching.
    const std::string key = "\n  \"resultFolder\": ";
    const size_t at = report.find(key);
    if (at == std::string::npos) return report;
    const size_t end = report.find('\n', at + 1);
    // The old value runs to the next line break and is replaced together with its comma, which is
    // why "null," brings one. This holds as long as the field is not the last of its object.
    return report.substr(0, at) + key + "null," + report.substr(end);
}

std::string TrimmedEnd(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Builds the item's element by hand so that the pair's report goes in exactly as its run wrote it.
// A pair always has a "report" field, null when its run left none; an item with one side has no
// such field. The four leading spaces are the indentation Merge puts back in front of an element
// it has cut out.
std::string ItemText(size_t index, const FolderItem& item, const std::string& status, const std::string& error,
                     const std::string& report)
{
    std::string text = "    {\"index\": " + std::to_string(index) + ", \"name\": " + JsonString(item.name) +
                       ", \"status\": " + JsonString(status) + ", \"old\": " + OrNull(item.oldPath.empty() ? "" : Absolute(item.oldPath)) +
                       ", \"new\": " + OrNull(item.newPath.empty() ? "" : Absolute(item.newPath));
    if (!error.empty()) text += ", \"error\": " + JsonString(error);
    // The report's closing line break is cut off so that the item's own brace follows it directly.
    if (item.paired()) text += ", \"report\": " + (report.empty() ? std::string("null") : TrimmedEnd(report));
    return text + "}";
}

// What stands above the items in the document. Merge compares these values between parts to tell
// whether they come from one comparison.
struct Head {
    std::string oldFolder, newFolder;  // JSON values
    bool sharded = false;
    Shard shard;
    // The length of the whole list even in a shard's document; Merge needs it to know when the
    // parts are complete.
    size_t total = 0;
};

// Tallies statuses for the document, the HTML index and the exit status. The sum of same, differ
// and trouble is pairs; items with one side are counted apart. A status it does not know, as a
// part given to Merge might hold, falls under trouble.
struct Counts {
    size_t pairs = 0, same = 0, differ = 0, trouble = 0, onlyOld = 0, onlyNew = 0;
    void add(const std::string& status)
    {
        if (status == "onlyOld") ++onlyOld;
        else if (status == "onlyNew") ++onlyNew;
        else {
            ++pairs;
            if (status == "same") ++same;
            else if (status == "differ") ++differ;
            else ++trouble;
        }
    }
    // Trouble outweighs a difference, and a drawing found in one folder alone is a difference:
    // three equal pairs and one onlyOld give kDiffer, and one troubled pair beside them gives
    // kTrouble.
    int exitStatus() const { return trouble ? kTrouble : differ || onlyOld || onlyNew ? kDiffer : kSame; }
};

// Joins texts that are JSON already, so the head's folders and each item's text must come in
// quoted and escaped. The counts are of the items passed in, which for a shard is its part and not
// the whole list.
std::string Document(const Head& head, const std::vector<const ItemResult*>& items)
{
    Counts counts;
    for (const ItemResult* item : items) counts.add(item->status);
    std::string out = "{\n  \"format\": \"" + std::string(kFormat) + "\",\n  \"version\": " + std::to_string(kFolderReportVersion) + ",\n";
    if (head.sharded) {
        out += "  \"shard\": {\"part\": " + std::to_string(head.shard.part) + ", \"of\": " + std::to_string(head.shard.of) +
               ", \"items\": " + std::to_string(head.total) + "},\n";
    }
    out += "  \"old\": " + head.oldFolder + ",\n  \"new\": " + head.newFolder + ",\n";
    out += "  \"counts\": {\"pairs\": " + std::to_string(counts.pairs) + ", \"same\": " + std::to_string(counts.same) +
           ", \"differ\": " + std::to_string(counts.differ) + ", \"trouble\": " + std::to_string(counts.trouble) +
           ", \"onlyOld\": " + std::to_string(counts.onlyOld) + ", \"onlyNew\": " + std::to_string(counts.onlyNew) + "},\n";
    out += "  \"items\": [";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ",\n" : "\n") + items[i]->text;
    // An empty list closes on the line that opened it, giving "items": [].
    out += items.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// The double quote is replaced too because the result is also put inside href="...".
std::string HtmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Percent-encodes a path byte by byte and leaves its slashes, so "a b#1.html" becomes
// "a%20b%231.html"; a bare # would end the path and begin a fragment. The bytes are taken as
// unsigned because isalnum and the hex index must not get a negative value.
std::string LinkPath(const std::string& relative)
{
    std::string out;
    const char* hex = "0123456789ABCDEF";
    for (unsigned char c : relative) {
        if (std::isalnum(c) || std::strchr("/-_.~", c)) out += static_cast<char>(c);
        else out += std::string("%") + hex[c >> 4] + hex[c & 15];
    }
    return out;
}

// The index of the HTML reports: one row per item with its counts and a link to its report.
std::string HtmlIndex(const Head& head, const std::vector<FolderItem>& items, const std::vector<const ItemResult*>& results,
                      const std::vector<std::string>& links)
{
    Counts counts;
    for (const ItemResult* item : results) counts.add(item->status);
    std::string rows;
    // links runs in step with results, but items is the full list, hence the detour through
    // result.index.
    for (size_t i = 0; i < results.size(); ++i) {
        const ItemResult& result = *results[i];
        const FolderItem& item = items[result.index];
        std::string modified, deleted, added;
        // The figures come from the pair's own report. Without one, as for a drawing in one folder
        // only, parsing yields an empty object and the three cells stay blank.
        const QJsonObject counted = QJsonDocument::fromJson(QByteArray::fromStdString(result.report)).object().value("counts").toObject();
        if (!counted.isEmpty()) {
            modified = std::to_string(counted.value("DIFF").toInt());
            deleted = std::to_string(counted.value("DELETE").toInt());
            added = std::to_string(counted.value("ADD").toInt());
        }
        const std::string status = result.status == "onlyOld" ? "only in the old folder" : result.status == "onlyNew" ? "only in the new folder" : result.status;
        std::string name = HtmlEscaped(item.name);
        if (!links[i].empty()) name = "<a href=\"" + HtmlEscaped(LinkPath(links[i])) + "\">" + name + "</a>";
        rows += "<tr class=\"" + result.status + "\"><td>" + name + "</td><td>" + HtmlEscaped(status) + "</td><td>" + modified +
                "</td><td>" + deleted + "</td><td>" + added + "</td></tr>\n";
    }
    // The head holds a JSON value, a quoted string or null. It is wrapped in brackets because the
    // parser wants an array or object at the top; null, which a run from a pair list has, turns
    // into the words below.
    auto folder = [](const std::string& value) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString("[" + value + "]"));
        return document.array().at(0).isString() ? HtmlEscaped(document.array().at(0).toString().toStdString()) : std::string("a list of pairs");
    };
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>dwgdelta-diff: " + folder(head.oldFolder) + " and " +
           folder(head.newFolder) + "</title>\n<style>body{font-family:sans-serif}table{border-collapse:collapse}"
           "td,th{padding:2px 8px;border-bottom:1px solid #ccc;text-align:left}tr.differ td:nth-child(2){font-weight:bold}"
           "tr.trouble td:nth-child(2){color:#b00}</style></head><body>\n<h1>" + folder(head.oldFolder) + " &rarr; " +
           folder(head.newFolder) + "</h1>\n<p>" + std::to_string(counts.pairs) + " pairs: " + std::to_string(counts.differ) +
           " differ, " + std::to_string(counts.same) + " do not, " + std::to_string(counts.trouble) + " could not be compared; " +
           std::to_string(counts.onlyOld) + " drawings only in the old folder, " + std::to_string(counts.onlyNew) +
           " only in the new one.</p>\n<table>\n<tr><th>Drawing</th><th>Status</th><th>Modified</th><th>Deleted</th><th>Added</th></tr>\n" +
           rows + "</table>\n</body></html>\n";
}

// The link names the running executable whatever the current folder or the name it was called by,
// so the children are the same program as the parent.
std::string SelfPath()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string("dwgdelta-diff") : self.string();
}

// A slot runs one pair at a time: its module copy, whose settings name its result base.
struct Slot {
    // Each slot has its own folders, so pairs running at the same time do not mix their output,
    // reports or results.
    std::unique_ptr<RunFolder> folder;
    std::string module, base, scratch;
    // The process now running here. collect sets it back to -1, so a finished slot no longer
    // matches a process number that the system may hand out again.
    pid_t child = -1;
    // The position in chosen and results, not in the full list.
    size_t item = 0;
};

// Starts this program on one pair, its output into the slot's scratch folder.
pid_t Start(const std::vector<std::string>& words, const std::string& scratch)
{
    // From here the child shares nothing with the parent but copies: the parent returns at once
    // with the process number, or -1 when there is no new process.
    const pid_t child = ::fork();
    if (child != 0) return child;
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open((scratch + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open((scratch + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit, unlike exit or a return, skips the parent's exit handlers and unflushed buffers,
    // which the child holds copies of. The child must not go on into the parent's code.
    if (in < 0 || out < 0 || err < 0) _exit(kTrouble);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // execv wants writable, null-ended strings; the copy has to stay unchanged once argv points
    // into it.
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    for (std::string& word : copy) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    // Reached only when execv failed. Descriptor 2 is already the slot's err file, so the message
    // comes back through collect as the reason for this pair.
    const std::string why = std::string("dwgdelta-diff: cannot run ") + words[0] + ": " + std::strerror(errno) + "\n";
    WriteAll(2, why);
    _exit(kTrouble);
}

// Removes what is in the folder but not the folder itself, which the slot's next pair uses again.
// Failures are passed over, so one entry that cannot go does not stop the rest.
void EmptyFolder(const std::string& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

bool ModulePathOf(const FolderJob& job, std::string& module, std::string& why)
{
    module = job.module;
    if (module.empty()) {
        // Without --module the plug-in is looked for beside the program's folder: a program in
        // /opt/x/bin looks in /opt/x/bin/../modules.
        module = fs::path(SelfPath()).parent_path().string() + "/../modules/dwgdelta" + std::to_string(CADPLATFORM_RELEASE) + ".arx";
    }
    module = Absolute(module);
    if (::access(module.c_str(), R_OK) != 0) {
        why = "no plug-in module " + module + " (--module names another)";
        return false;
    }
    return true;
}

// Asks about standard error, where the progress line goes, so it still shows when standard output
// is sent to a file.
bool IsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void Progress(size_t done, size_t total, const std::string& name)
{
    // The carriage return and the erase sequence write each line over the last one. They are 4 of
    // the 100 bytes kept below; the cut is there because a line that wraps could not be wiped by
    // going back to the start of its last row.
    std::string line = "\r\033[K[" + std::to_string(done) + "/" + std::to_string(total) + "] " + name;
    if (line.size() > 100) line = line.substr(0, 100);
    WriteAll(STDERR_FILENO, line);
}

// Accepts the parts only if together they hold each item of one comparison exactly once. Each part
// is checked for format, head, shard number and the items it may hold, then the whole for missing
// shards, the number of items and repeats. Nothing is written until all of this has passed.
int Merge(const FolderJob& job)
{
    if (job.words.empty()) return Fail("--merge needs the parts to join");
    if (job.recursive || !job.pairsFile.empty() || !job.shard.empty() || job.listPairs || !job.json.empty() || !job.html.empty())
        return Fail("--merge takes only the parts");
    Head head;
    bool first = true;
    std::vector<bool> seen;
    std::vector<ItemResult> results;
    for (const std::string& part : job.words) {
        std::string text;
        if (!ReadWhole(part, text)) return Fail("cannot read the part " + part);
        QJsonParseError error;
        const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error).object();
        const QJsonObject shard = document.value("shard").toObject();
        if (error.error != QJsonParseError::NoError || document.value("format").toString() != kFormat ||
            document.value("version").toInt() != kFolderReportVersion || shard.isEmpty())
            return Fail("not a part of a dwgdelta-diff folder comparison (--shard K/N --json): " + part);
        Head own;
        own.sharded = true;
        own.shard = {static_cast<size_t>(shard.value("part").toInteger()), static_cast<size_t>(shard.value("of").toInteger())};
        own.total = static_cast<size_t>(shard.value("items").toInteger());
        // Brings the folder back to the form Head keeps, so it can be compared and written out
        // again; what is not a string becomes null, as in a run from a pair list.
        const auto value = [](const QJsonValue& v) {
            return v.isString() ? JsonString(v.toString().toStdString()) : std::string("null");
        };
        own.oldFolder = value(document.value("old"));
        own.newFolder = value(document.value("new"));
        // The first part sets the measure for the others, including how many shards are to be
        // seen.
        if (first) {
            head = own;
            seen.assign(head.shard.of, false);
            first = false;
        } else if (own.shard.of != head.shard.of || own.total != head.total || own.oldFolder != head.oldFolder || own.newFolder != head.newFolder) {
            return Fail("the part " + part + " is of another comparison than " + job.words[0]);
        }
        // The range is tested before seen is indexed; shard numbers start at 1 and the vector at
        // 0.
        if (own.shard.part < 1 || own.shard.part > own.shard.of || seen[own.shard.part - 1])
            return Fail("the part " + part + " is shard " + std::to_string(own.shard.part) + " again, or none of " + std::to_string(own.shard.of));
        seen[own.shard.part - 1] = true;
        std::vector<std::string> elements;
        // The elements are cut from the raw text and not written anew from the parsed document, so
        // the reports inside keep their bytes and order of fields.
        if (!TopLevelArray(text, "items", elements)) return Fail("the part " + part + " has no items");
        for (const std::string& element : elements) {
            const QJsonObject item = QJsonDocument::fromJson(QByteArray::fromStdString(element)).object();
            ItemResult result;
            result.index = static_cast<size_t>(item.value("index").toInteger());
            result.status = item.value("status").toString().toStdString();
            result.text = "    " + element;
            // InShard ties the item to its part: shard 2/3 of 7 items may hold items 1 and 4, and
            // finding item 2 there is an error.
            if (result.index >= head.total || !InShard(result.index, own.shard))
                return Fail("the part " + part + " holds item " + std::to_string(result.index) + ", which is not of its shard");
            results.push_back(std::move(result));
        }
    }
    for (size_t k = 0; k < seen.size(); ++k) {
        if (!seen[k]) return Fail("the shard " + std::to_string(k + 1) + "/" + std::to_string(seen.size()) + " is missing");
    }
    std::sort(results.begin(), results.end(), [](const ItemResult& a, const ItemResult& b) { return a.index < b.index; });
    if (results.size() != head.total) return Fail("the parts hold " + std::to_string(results.size()) + " items of " + std::to_string(head.total));
    // The count equals the total and each index is below it, so a sorted list that does not run 0,
    // 1, 2 and on must hold some index more than once: 0, 1, 1, 3 stops at position 2.
    for (size_t i = 0; i < results.size(); ++i) {
        if (results[i].index != i) return Fail("the parts hold item " + std::to_string(results[i].index) + " twice");
    }
    // The merged document has no "shard" field, like that of a run over the whole list, and so
    // cannot itself be given to Merge as a part.
    head.sharded = false;
    std::vector<const ItemResult*> order;
    Counts counts;
    for (const ItemResult& result : results) {
        order.push_back(&result);
        counts.add(result.status);
    }
    const std::string document = Document(head, order);
    std::string why;
    if (job.merge == "-") {
        if (!WriteAll(STDOUT_FILENO, document)) return Fail(std::string("cannot write to standard output: ") + std::strerror(errno));
    } else {
        PendingFile out;
        if (!out.open(Absolute(job.merge), why) || !out.write(document, why) || !out.commit(why)) return Fail(why);
    }
    return counts.exitStatus();
}

}  // namespace

// Finds the array under key in the outermost object and returns the source text of each element,
// without the space around it. It tracks just strings and nesting, and so expects JSON that has
// parsed already. False when there is no such array or it does not end; elements may by then hold
// some.
bool TopLevelArray(const std::string& json, const std::string& key, std::vector<std::string>& elements)
{
    int depth = 0;
    bool inString = false;
    size_t stringStart = 0;
    std::string lastString;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string. Escapes are not
            // decoded, and key is compared with the raw text.
            if (c == '\\') ++i;
            else if (c == '"') {
                inString = false;
                lastString = json.substr(stringStart, i - stringStart);
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            stringStart = i + 1;
        } else if (c == '{' || c == '[') {
            // Depth 1 is inside the outermost object, so an "items" array within a nested report
            // is passed by. lastString is the name just before the colon, as the comma after each
            // member clears it.
            if (c == '[' && depth == 1 && lastString == key) {
                // The elements, each from its first character to its last.
                int inner = 0;
                bool quoted = false;
                size_t start = std::string::npos;
                for (size_t j = i + 1; j < json.size(); ++j) {
                    const char d = json[j];
                    if (quoted) {
                        if (d == '\\') ++j;
                        else if (d == '"') quoted = false;
                        continue;
                    }
                    if (d == ' ' || d == '\n' || d == '\r' || d == '\t') continue;
                    // An element starts at its first character that is not space; a ] found before
                    // any start means an empty array, or the end after the last element.
                    if (start == std::string::npos && d != ']') start = j;
                    if (d == '"') quoted = true;
                    else if (d == '{' || d == '[') ++inner;
                    else if ((d == ',' || d == ']') && inner == 0) {
                        if (start != std::string::npos) {
                            size_t end = j;
                            while (end > start && std::isspace(static_cast<unsigned char>(json[end - 1]))) --end;
                            elements.push_back(json.substr(start, end - start));
                        }
                        start = std::string::npos;
                        // inner is 0 here, so this bracket closes the array itself; those of
                        // nested arrays reach the branch below.
                        if (d == ']') return true;
                    } else if (d == '}' || d == ']') --inner;
                }
                return false;
            }
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ':' || c == ',') {
            if (c == ',') lastString.clear();
        }
    }
    return false;
}

// Checks the options and opens the report files first, then runs the pairs, then writes the
// reports. A pair that fails does not stop the others: the reports are still written, with the
// pair marked as trouble, and the failure is told at the end.
int RunFolderJob(const FolderJob& job)
{
    if (!job.merge.empty()) return Merge(job);
    std::string why;
    std::vector<FolderItem> items;
    Head head;
    // Stays null for a pair list, which has no two folders to name.
    head.oldFolder = head.newFolder = "null";
    if (job.recursive) {
        if (!job.pairsFile.empty()) return Fail("-r and --pairs cannot go together");
        if (job.words.size() != 2) return Fail("-r needs two folders, " + std::to_string(job.words.size()) + " given");
        if (!ListFolderItems(job.words[0], job.words[1], items, why)) return Fail(why);
        head.oldFolder = JsonString(Absolute(job.words[0]));
        head.newFolder = JsonString(Absolute(job.words[1]));
    } else if (!job.pairsFile.empty()) {
        if (!job.words.empty()) return Fail("--pairs takes its pairs from the list, not from the command line");
        std::string text;
        if (!ReadWhole(job.pairsFile == "-" ? "/dev/stdin" : job.pairsFile, text)) return Fail("cannot read the pair list " + job.pairsFile);
        if (!ReadPairList(text, items, why)) return Fail(job.pairsFile + ": " + why);
    } else {
        return Fail("-j, --shard and --list-pairs go with -r DIR1 DIR2 or --pairs FILE");
    }
    head.total = items.size();
    Shard shard;
    if (!job.shard.empty()) {
        if (!ParseShard(job.shard, shard, why)) return Fail(why);
        head.sharded = true;
        head.shard = shard;
    }
    std::vector<size_t> chosen;
    for (size_t i = 0; i < items.size(); ++i) {
        // Without --shard the default 1/1 takes every item. With 2/3 and 7 items, chosen is 1 and
        // 4.
        if (InShard(i, shard)) chosen.push_back(i);
    }
    for (const FolderItem& item : items) {
        for (const std::string* path : {&item.name, &item.oldPath, &item.newPath}) {
            // Tabs and line breaks separate the fields and items of a pair list, so such a path
            // could not be read back. The whole list is tested, not just this shard, so each shard
            // of a run gives the same answer.
            if (path->find_first_of("\t\r\n") != std::string::npos) return Fail("a drawing path holds a tab or a line break: " + *path);
        }
    }
    // Listing ends before the module is looked for, so it works where no plug-in is installed.
    if (job.listPairs) {
        std::vector<FolderItem> part;
        for (size_t i : chosen) part.push_back(items[i]);
        return WriteAll(STDOUT_FILENO, PairListText(part)) ? kSame : Fail(std::string("cannot write to standard output: ") + std::strerror(errno));
    }
    if (job.html == "-") return Fail("the folder comparison writes its HTML index to a file, beside the reports of its pairs");
    if (job.json == "-" && job.brief) return Fail("only one of --json - and --brief can write standard output");
    std::string module;
    if (!ModulePathOf(job, module, why)) return Fail(why);

    // The reports are made now, so that a place that cannot take them is known before the runs.
    PendingFile json, html;
    if (!job.json.empty() && job.json != "-" && !json.open(Absolute(job.json), why)) return Fail(why);
    if (!job.html.empty() && !html.open(Absolute(job.html), why)) return Fail(why);
    // The pairs' pages go beside the index: out/index.html gets the folder out/index-pairs.
    const std::string htmlFolder = job.html.empty() ? "" : Absolute(fs::path(job.html).replace_extension("").string() + "-pairs");
    const std::string keepFolder = job.keep.empty() ? "" : Absolute(job.keep);

    // hardware_concurrency may return 0 when it cannot tell, hence the lower bound. There are no
    // more slots than items: 8 jobs for 3 items make 3 slots, and an empty list still makes one.
    size_t jobs = job.jobs ? job.jobs : std::max(1u, std::thread::hardware_concurrency());
    jobs = std::max<size_t>(1, std::min(jobs, chosen.size()));
    std::vector<Slot> lanes(jobs);
    for (Slot& slot : lanes) {
        slot.folder = std::make_unique<RunFolder>();
        if (!slot.folder->makeFolder("base", slot.base, why) || !slot.folder->makeFolder("pair", slot.scratch, why)) return Fail(why);
        RunChoices choices;
        choices.resultBase = slot.base + "/";
        if (!PrepareRunModule(module, choices, *slot.folder, slot.module, why)) return Fail(why);
    }

    std::vector<ItemResult> results(chosen.size());
    std::vector<std::string> links(chosen.size());
    size_t next = 0, finished = 0, printed = 0;
    // Off with --verbose as well, whose text on standard error would be mixed up with a line that
    // keeps rewriting itself.
    const bool progress = IsTerminal() && !job.verbose;
    // With --json - standard output carries the document, and lines of text in it would break the
    // JSON.
    const bool lines = job.json != "-";
    bool writeFailed = false;

    // Starts pair k in a slot that must be idle. The index is recorded first because collect finds
    // the item through it.
    auto launch = [&](Slot& slot, size_t k) {
        const size_t index = chosen[k];
        const FolderItem& item = items[index];
        results[k].index = index;
        std::vector<std::string> words = {SelfPath(), "--module", slot.module};
        words.insert(words.end(), job.forward.begin(), job.forward.end());
        if (job.brief) words.push_back("--brief");
        if (job.verbose) words.push_back("--verbose");
        words.insert(words.end(), {"--json", slot.scratch + "/report.json"});
        const std::string key = ItemKey(item, index);
        if (!keepFolder.empty()) words.insert(words.end(), {"--keep", keepFolder + "/" + key});
        if (!htmlFolder.empty()) {
            const std::string page = htmlFolder + "/" + key + ".html";
            std::error_code error;
            fs::create_directories(fs::path(page).parent_path(), error);
            words.insert(words.end(), {"--html", page});
            // The link is relative to the index's folder, so the index and its pages can be moved
            // together.
            links[k] = fs::path(page).lexically_relative(fs::path(Absolute(job.html)).parent_path()).generic_string();
        }
        // The -- ends the options, so a path that begins with a dash is still read as a path.
        words.insert(words.end(), {"--", item.oldPath, item.newPath});
        slot.item = k;
        slot.child = Start(words, slot.scratch);
    };
    // Turns the files an ended child left in its slot into a result, then frees the slot. The
    // files are read before the folders are emptied, and the emptying is needed before the next
    // pair: a report.json left behind would pass for that of a pair that wrote none.
    auto collect = [&](Slot& slot, int status) {
        ItemResult& result = results[slot.item];
        const FolderItem& item = items[result.index];
        ReadWhole(slot.scratch + "/out", result.out);
        ReadWhole(slot.scratch + "/err", result.err);
        ReadWhole(slot.scratch + "/report.json", result.report);
        if (keepFolder.empty()) result.report = WithoutResultFolder(result.report);
        // A child ended by a signal has no exit status and counts as trouble.
        const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : kTrouble;
        result.status = StatusOf(exitStatus);
        if (result.status != "trouble") result.err.clear();
        if (exitStatus != kSame && exitStatus != kDiffer) result.err = WIFEXITED(status) ? result.err : result.err + "dwgdelta-diff: ended by a signal\n";
        const std::string error = result.status == "trouble" ? Reason(result.err) : "";
        if (result.status == "trouble" && result.report.empty()) {
            // No report came back, so the index should not link to a page for this pair.
            links[slot.item].clear();
            // The kept folder the run made for a pair it could not compare says nothing: it goes.
            std::error_code ignored;
            // remove takes away a folder only when it is empty, so anything the run did put there
            // stays.
            if (!keepFolder.empty()) fs::remove(keepFolder + "/" + ItemKey(item, result.index), ignored);
        }
        result.text = ItemText(result.index, item, result.status, error, result.report);
        result.done = true;
        EmptyFolder(slot.scratch);
        EmptyFolder(slot.base);
        slot.child = -1;
    };
    // What is done at the front of the list is said at once, in list order.
    auto say = [&]() {
        // With two pairs running, if the second ends first nothing is printed; once the first is
        // done both come out in turn. The output therefore does not depend on the number of jobs.
        while (printed < results.size() && results[printed].done) {
            const ItemResult& result = results[printed];
            const FolderItem& item = items[result.index];
            std::string out;
            if (lines && result.status == "differ") out = job.brief ? result.out : "dwgdelta-diff -r " + item.oldPath + " " + item.newPath + "\n" + result.out;
            if (lines && result.status == "onlyOld") out = "Only in " + fs::path(item.oldPath).parent_path().string() + ": " + fs::path(item.oldPath).filename().string() + "\n";
            if (lines && result.status == "onlyNew") out = "Only in " + fs::path(item.newPath).parent_path().string() + ": " + fs::path(item.newPath).filename().string() + "\n";
            // Wipes the progress line first, or the text would start behind it on the terminal.
            if (progress && (!out.empty() || !result.err.empty())) WriteAll(STDERR_FILENO, "\r\033[K");
            if (!result.err.empty()) WriteAll(STDERR_FILENO, result.err);
            // A failed write is only noted, so that the remaining pairs run and the report files
            // are still written.
            if (!out.empty() && !WriteAll(STDOUT_FILENO, out)) writeFailed = true;
            ++printed;
        }
    };

    // Items with one side need no run and are finished here. This has to come before the first
    // nextPair, which skips them by their done flag.
    for (size_t k = 0; k < chosen.size(); ++k) {
        const FolderItem& item = items[chosen[k]];
        if (item.paired()) continue;
        results[k].index = chosen[k];
        results[k].status = item.oldPath.empty() ? "onlyNew" : "onlyOld";
        results[k].text = ItemText(chosen[k], item, results[k].status, "", "");
        results[k].done = true;
        ++finished;
    }
    auto nextPair = [&]() {
        while (next < chosen.size() && results[next].done) ++next;
        // The size of chosen stands for "none left".
        return next < chosen.size() ? next++ : chosen.size();
    };
    size_t running = 0;
    for (Slot& slot : lanes) {
        const size_t k = nextPair();
        // Some chosen items may have needed no run, so there can be fewer pairs than slots.
        if (k == chosen.size()) break;
        launch(slot, k);
        ++running;
    }
    // One-sided drawings at the front of the list are printed now, without waiting for the first
    // pair to end.
    say();
    while (running > 0) {
        int status = 0;
        const pid_t ended = ::waitpid(-1, &status, 0);
        if (ended < 0) {
            // A signal interrupted the wait itself; no child has been lost.
            if (errno == EINTR) continue;
            return Fail(std::string("lost the comparisons' processes: ") + std::strerror(errno));
        }
        auto slot = std::find_if(lanes.begin(), lanes.end(), [&](const Slot& s) { return s.child == ended; });
        if (slot == lanes.end()) continue;
        collect(*slot, status);
        --running;
        ++finished;
        // Must come before the next launch, which gives slot->item a new pair.
        if (progress) Progress(finished, chosen.size(), items[results[slot->item].index].name);
        const size_t k = nextPair();
        if (k < chosen.size()) {
            launch(*slot, k);
            ++running;
        }
        // Printing comes after the slot has its next pair, so a slow reader of the output does not
        // leave it idle.
        say();
    }
    if (progress) WriteAll(STDERR_FILENO, "\r\033[K");
    say();

    std::vector<const ItemResult*> order;
    Counts counts;
    std::vector<std::string> troubled;
    for (const ItemResult& result : results) {
        order.push_back(&result);
        counts.add(result.status);
        if (result.status == "trouble") troubled.push_back(items[result.index].name);
    }
    // The document holds this shard's items in list order, since results follows chosen whatever
    // order the pairs ended in.
    if (!job.json.empty()) {
        const std::string document = Document(head, order);
        if (job.json == "-") {
            if (!WriteAll(STDOUT_FILENO, document)) writeFailed = true;
        } else if (!json.write(document, why) || !json.commit(why)) {
            return Fail(why);
        }
    }
    if (!job.html.empty() && (!html.write(HtmlIndex(head, items, order, links), why) || !html.commit(why))) return Fail(why);
    for (Slot& slot : lanes) {
        EmptyFolder(slot.base);
        EmptyFolder(slot.scratch);
    }
    // Told only now, after the report files are finished.
    if (writeFailed) return Fail(std::string("cannot write to standard output: ") + std::strerror(errno));
    if (!troubled.empty()) {
        std::string list;
        for (const std::string& name : troubled) list += (list.empty() ? "" : ", ") + name;
        return Fail(std::to_string(troubled.size()) + " of " + std::to_string(counts.pairs) + " pairs could not be compared: " + list);
    }
    // Troubled pairs have returned above, so this gives kSame or kDiffer.
    return counts.exitStatus();
}
